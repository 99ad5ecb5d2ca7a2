#include "player/PlayerWindow.h"

#include <sstream>

#include "player/DisplayLookup.h"

namespace player {
namespace {

const char kClassName[] = "GlintwheelPlayer";
constexpr int32_t kFirstSubMenuItem = 256;  // item k of a submenu arrives as 256 + k
constexpr unsigned char kBullet = 0x95;     // marks the items in force

}  // namespace

PlayerWindow::PlayerWindow(host::HostedMachine& machine, const host::MachineDescription& description)
    : machine_(machine), description_(description) {}

// A run that ends with the window open (a frame limit) closes it as the user would.
PlayerWindow::~PlayerWindow() {
    if (window_) SendMessageA(window_, WM_CLOSE, 0, 0);
}

bool PlayerWindow::Create(std::string& error) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);  // a second window of the process finds it registered
    std::string title = std::string("glintwheel-host: ") + description_.name;
    window_ = CreateWindowExA(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 700, 40, 420, 120, nullptr,
                              BuildMenu(), GetModuleHandleA(nullptr), this);
    if (!window_) {
        error = "cannot create the main window (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    return true;
}

// One menu entry per line of the command list: "/Name" is a submenu whose
// items come from the machine each time it opens; entry i is command i.
HMENU PlayerWindow::BuildMenu() {
    HMENU bar = CreateMenu();
    std::istringstream lines(description_.commands ? description_.commands : "");
    std::string entry;
    for (UINT_PTR number = 0; std::getline(lines, entry); ++number) {
        if (!entry.empty() && entry[0] == '/') {
            HMENU popup = CreatePopupMenu();
            subMenus_.push_back(popup);
            AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), entry.c_str() + 1);
        } else {
            AppendMenuA(bar, MF_STRING, number, entry.c_str());
        }
    }
    return bar;
}

// The machine's item texts: "--------" a separator, a leading bullet a check mark.
void PlayerWindow::FillSubMenu(HMENU popup, int32_t number) {
    while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
    std::vector<std::string> items = machine_.SubMenu(number);
    for (size_t k = 0; k < items.size(); ++k) {
        std::string text = items[k].c_str();  // up to the terminating zero
        if (text.empty() || text[0] == '-') {
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        bool marked = static_cast<unsigned char>(text[0]) == kBullet;
        std::string label = text.substr(text.find_first_not_of(" \x95"));
        AppendMenuA(popup, MF_STRING | (marked ? MF_CHECKED : MF_UNCHECKED), kFirstSubMenuItem + k, label.c_str());
    }
}

LRESULT CALLBACK PlayerWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto self = reinterpret_cast<PlayerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && self->window_ == window) return self->Handle(message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT PlayerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITMENUPOPUP:
            for (size_t k = 0; k < subMenus_.size(); ++k)
                if (reinterpret_cast<HMENU>(wParam) == subMenus_[k]) FillSubMenu(subMenus_[k], k);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0) machine_.Command(LOWORD(wParam));  // from the menu
            return 0;
        case WM_CLOSE:
            // Close the display through its own close path first: it is owned
            // by this window and would otherwise be destroyed without its teardown.
            if (HWND display = FindDisplayWindow()) SendMessageA(display, WM_CLOSE, 0, 0);
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace player
