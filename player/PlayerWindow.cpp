#include "player/PlayerWindow.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "player/DisplayLookup.h"
#include "player/WindowPlacement.h"
#include "player/host/MachineMenu.h"
#include "player/panel/PanelKeys.h"
#include "player/report/Report.h"

namespace player {
namespace {

const char kClassName[] = "GlintwheelPlayer";
constexpr UINT_PTR kFollowTimer = 1;        // moves the controls to the values in force
constexpr UINT kFollowMs = 40;
constexpr int kStatusPartPadding = 16;   // a status bar part's edges and margins around its text
constexpr int kMessageMargin = 3;        // the message's margin inside its part, as the bar's own text has
// The message is drawn whole, broken at blanks onto as many lines as it
// takes, a word wider than the part (a long path) inside it.
constexpr UINT kMessageFormat = DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
// The player's own menu item, numbered clear of the machine's commands (0 up
// to its entry count, 256 up for submenu items).
constexpr UINT_PTR kRecordItem = 0x7000;
const char kRecordText[] = "Record";
const char kStopText[] = "Stop recording";
const char kRecordHint[] = "Record, in the menu, writes what is played to a song file";

// The system's font for dialogs, which the controls are drawn with.
HFONT MessageFont() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return CreateFontIndirectA(&metrics.lfMessageFont);
    return nullptr;
}

// The window size for a client area of `client` under a menu bar.
SIZE WindowSizeFor(SIZE client) {
    RECT frame = {0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, TRUE, 0);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

PlayerWindow::PlayerWindow(host::HostedMachine& machine, const host::MachineDescription& description,
                           TickExchange& exchange, Recording& recording)
    : machine_(machine), description_(description), panel_(description, exchange), recording_(recording),
      exchange_(exchange) {}

// A run that ends with the window open (a frame limit) closes it as the user would.
PlayerWindow::~PlayerWindow() {
    if (window_) SendMessageA(window_, WM_CLOSE, 0, 0);
    if (font_) DeleteObject(font_);
}

bool PlayerWindow::Create(std::string& error) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);  // as the controls' own
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);  // a second window of the process finds it registered
    std::string title = std::string(kProgramName) + ": " + description_.name;
    window_ = CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                              nullptr, BuildMenu(), GetModuleHandleA(nullptr), this);
    if (!window_) {
        error = "cannot create the main window: " + Win32ErrorText(GetLastError());
        return false;
    }
    font_ = MessageFont();
    panel_.Create(window_, font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    panel_.SetNotify([this](const std::string& text) { Say(text); });
    statusBar_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                 window_, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ShowRecordingStatus();
    if (playing_) ShowPlaying(*playing_, where_);
    if (!snapshotsNote_.empty()) Say(snapshotsNote_);
    SIZE size = WindowSizeFor(ClientSizeFor(panel_.MinimumSize()));
    SetWindowPos(window_, nullptr, 0, 0, size.cx + size.cx / 4, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    PlaceBesideDisplay();
    SetTimer(window_, kFollowTimer, kFollowMs, nullptr);
    ShowWindow(window_, SW_SHOW);
    SetFocus(panel_.FirstControl());
    SetForegroundWindow(window_);
    return true;
}

void PlayerWindow::PlaceBesideDisplay() {
    SIZE chosen = ChosenDisplaySize();
    if (placedFor_ && placedFor_->cx == chosen.cx && placedFor_->cy == chosen.cy) return;
    placedFor_ = chosen;
    RECT workArea = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT own = {};
    GetWindowRect(window_, &own);
    RECT place = PlaceBeside(DisplayFrameFor(chosen.cx, chosen.cy), {own.right - own.left, own.bottom - own.top},
                             workArea);
    SetWindowPos(window_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The size marked in the machine's Video submenu ("640x480"), which the next display opens at.
SIZE PlayerWindow::ChosenDisplaySize() {
    const host::MenuEntry* video = host::FindEntry(host::MenuEntries(description_), "Video");
    if (video && video->subMenu >= 0) {
        for (const host::SubMenuItem& item : host::ReadSubMenu(machine_.SubMenu(video->subMenu))) {
            int width = 0, height = 0;
            if (item.marked && std::sscanf(item.label.c_str(), "%dx%d", &width, &height) == 2) return {width, height};
        }
    }
    return {640, 480};  // the display's size at every start
}

SIZE PlayerWindow::ClientSizeFor(SIZE panel) const {
    RECT bar = {};
    if (statusBar_) GetWindowRect(statusBar_, &bar);
    // The status bar's position part beside room for a short message.
    int statusWidth = positionWidth_ ? positionWidth_ + leastMessageWidth_ : 0;
    return {std::max<LONG>(panel.cx, statusWidth), panel.cy + (bar.bottom - bar.top)};
}

void PlayerWindow::ShowPlaying(const NowPlaying& playing, std::function<PlayPosition()> where) {
    playing_ = playing;
    where_ = std::move(where);
    if (!window_) return;  // Create shows it
    SetWindowTextA(window_, PlayingTitle(playing).c_str());
    // The position's part holds the song's longest position text, the size
    // grip beside it; the message part at least the hint shown before any message.
    positionWidth_ = StatusTextWidth(LongestPositionText(playing)) + GetSystemMetrics(SM_CXVSCROLL);
    leastMessageWidth_ = StatusTextWidth(kRecordHint);
    RECT frame{};
    GetWindowRect(window_, &frame);
    SIZE least = WindowSizeFor(ClientSizeFor(panel_.MinimumSize()));
    if (frame.right - frame.left < least.cx)
        SetWindowPos(window_, nullptr, 0, 0, least.cx, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{};
    GetClientRect(window_, &client);
    SendMessageA(window_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    positionShown_.clear();
    ShowPosition();
}

// How wide `text` is in a part of the status bar, with the part's edges.
int PlayerWindow::StatusTextWidth(const std::string& text) const {
    HDC context = GetDC(statusBar_);
    HGDIOBJ before = SelectObject(context, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(context, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(context, before);
    ReleaseDC(statusBar_, context);
    return size.cx + kStatusPartPadding;
}

void PlayerWindow::Say(const std::string& text) {
    message_ = text;
    if (!statusBar_) return;
    // Drawn by the window (DrawMessage): the bar's own text is one line, cut at the part's end.
    SendMessageA(statusBar_, SB_SETTEXTA, 0 | SBT_OWNERDRAW, 0);
    FitMessage();
    InvalidateRect(statusBar_, nullptr, TRUE);
}

// The message's height broken into lines `width` wide; 0 for no width.
int PlayerWindow::MessageHeight(int width) const {
    if (width <= 0) return 0;
    HDC context = GetDC(statusBar_);
    HGDIOBJ before = SelectObject(context, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    RECT box = {0, 0, width, 0};
    DrawTextA(context, message_.c_str(), -1, &box, kMessageFormat | DT_CALCRECT);
    SelectObject(context, before);
    ReleaseDC(statusBar_, context);
    return box.bottom;
}

// The status bar as tall as the message's lines in its part; the window
// taller when the panel above it would lose room.
void PlayerWindow::FitMessage() {
    RECT part{};
    SendMessageA(statusBar_, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    int height = MessageHeight(part.right - part.left - 2 * kMessageMargin);
    if (height != messageHeight_) {
        messageHeight_ = height;
        SendMessageA(statusBar_, SB_SETMINHEIGHT, height ? height + 2 : 0, 0);
        SendMessageA(statusBar_, WM_SIZE, 0, 0);
    }
    RECT client{};
    GetClientRect(window_, &client);
    LONG missing = ClientSizeFor(panel_.MinimumSize()).cy - client.bottom;
    if (client.right > 0 && missing > 0) {
        RECT frame{};
        GetWindowRect(window_, &frame);
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + missing,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void PlayerWindow::DrawMessage(const DRAWITEMSTRUCT& item) const {
    RECT box = item.rcItem;
    InflateRect(&box, -kMessageMargin, 0);
    // One line or more, in the middle of the part's height as the bar's own text is.
    int height = MessageHeight(box.right - box.left);
    box.top += std::max(0, static_cast<int>(box.bottom - box.top) - height) / 2;
    HGDIOBJ before = SelectObject(item.hDC, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(item.hDC, message_.c_str(), -1, &box, kMessageFormat);
    SelectObject(item.hDC, before);
}

void PlayerWindow::KeepSnapshotsIn(const std::string& path, const std::string& why) {
    snapshotsNote_.clear();
    snapshots_.reset();
    if (path.empty()) {
        snapshotsNote_ = why;
        return;
    }
    snapshots_.emplace(panel_.Rows(), path);
    snapshots_->Load(snapshotsNote_);
    if (!snapshotsNote_.empty()) Say(snapshotsNote_);
}

// A snapshot recalled goes to the next tick as a hand's changes do, and so
// into a recording; one stored is written to the file at once.
void PlayerWindow::Snapshot(int slot, bool store) {
    std::string name = "F" + std::to_string(slot + 1);
    if (!snapshots_) {
        Say("No snapshots: " + snapshotsNote_);
        return;
    }
    std::string error;
    if (store) {
        if (snapshots_->Store(slot, exchange_.ValuesInForce(), error))
            Say("Snapshot " + name + " holds every value in force (kept in " + snapshots_->ShownPath() + ")");
        else
            Say(error);
    } else if (const std::optional<Snapshots::Snapshot>& snapshot = snapshots_->At(slot)) {
        panel_.Recall(*snapshot);
        Say("Snapshot " + name + " recalled: its values reach the next tick");
    } else {
        Say("No snapshot " + name + " yet: Shift+" + name + " stores every value in force");
    }
}

void PlayerWindow::ShowPosition() {
    if (!playing_ || !where_) return;
    std::string text = PositionText(*playing_, where_());
    if (text == positionShown_) return;
    SendMessageA(statusBar_, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(text.c_str()));
    positionShown_ = text;
}

// The message part takes what the position's part leaves.
void PlayerWindow::PlaceStatusParts(int width) {
    if (!positionWidth_) return;
    int rightEdges[2] = {std::max(0, width - positionWidth_), -1};
    SendMessageA(statusBar_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rightEdges));
}

// One menu entry per entry of the command list: a submenu's items come from
// the machine each time it opens.
HMENU PlayerWindow::BuildMenu() {
    HMENU bar = CreateMenu();
    std::vector<host::MenuEntry> entries = host::MenuEntries(description_);
    for (const host::MenuEntry& entry : entries) {
        if (entry.subMenu >= 0) {
            HMENU popup = CreatePopupMenu();
            subMenus_.push_back(popup);
            AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), entry.label.c_str());
        } else {
            AppendMenuA(bar, MF_STRING, entry.command, entry.label.c_str());
        }
    }
    if (const host::MenuEntry* display = host::FindEntry(entries, "Display")) displayCommand_ = display->command;
    AppendMenuA(bar, MF_STRING, kRecordItem, kRecordText);
    return bar;
}

// The machine's items, a mark a check mark.
void PlayerWindow::FillSubMenu(HMENU popup, int32_t number) {
    while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
    for (const host::SubMenuItem& item : host::ReadSubMenu(machine_.SubMenu(number))) {
        if (item.separator)
            AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(popup, MF_STRING | (item.marked ? MF_CHECKED : MF_UNCHECKED), item.command, item.label.c_str());
    }
}

void PlayerWindow::RecordOrStop() {
    if (recording_.Look().recording) {
        recording_.Stop();
    } else {
        char path[MAX_PATH] = {};
        SYSTEMTIME now{};
        GetLocalTime(&now);
        // A full path, which the dialog opens in whatever folder it last used.
        std::snprintf(path, sizeof path, "%s\\take-%04d%02d%02d-%02d%02d%02d.song", RecordFolder().c_str(),
                      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
        OPENFILENAMEA dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = window_;
        dialog.lpstrFilter = "Songs (*.song)\0*.song\0All files\0*.*\0";
        dialog.lpstrFile = path;
        dialog.nMaxFile = sizeof path;
        dialog.lpstrDefExt = "song";
        dialog.lpstrTitle = "Record to a song file";
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
        if (!GetSaveFileNameA(&dialog)) return;
        std::string error;
        // The dialog has asked before a file is replaced.
        if (!recording_.Start(path, Recording::Existing::Replace, error))
            MessageBoxA(window_, error.c_str(), "Cannot record", MB_OK | MB_ICONERROR);
    }
    ShowRecordingStatus();
}

void PlayerWindow::RecordBeside(const std::string& songPath) { songPath_ = songPath; }

// The song's folder, or the user's documents (the program's folder is no place for takes).
std::string PlayerWindow::RecordFolder() const {
    char folder[MAX_PATH] = {};
    char* name = nullptr;
    if (!songPath_.empty() && GetFullPathNameA(songPath_.c_str(), sizeof folder, folder, &name) && name) {
        *name = '\0';
        return std::string(folder, std::strlen(folder) - 1);  // without the last backslash
    }
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder))) return folder;
    return ".";
}

void PlayerWindow::ShowRecordingStatus() {
    Recording::Status status = recording_.Look();
    if (recordingShown_ && status.recording == recordingShown_->recording && status.ticks == recordingShown_->ticks &&
        status.error == recordingShown_->error && status.path == recordingShown_->path)
        return;
    std::string text;
    if (status.recording)
        text = "Recording to " + status.path + ": " + Counted(status.ticks, "tick");
    else if (!status.error.empty())
        text = "The recording stopped: " + status.error + "; the " + Counted(status.ticks, "tick") + " before " +
               (status.ticks == 1 ? "is" : "are") + " kept";
    else if (!status.path.empty())
        text = "Recorded " + Counted(status.ticks, "tick") + " to " + status.path;
    else
        text = kRecordHint;
    Say(text);
    if (!recordingShown_ || status.recording != recordingShown_->recording) {
        ModifyMenuA(GetMenu(window_), kRecordItem, MF_BYCOMMAND | MF_STRING, kRecordItem,
                    status.recording ? kStopText : kRecordText);
        DrawMenuBar(window_);
    }
    recordingShown_ = status;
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

bool PlayerWindow::PreTranslate(MSG& message) {
    if (!window_) return false;
    // The keys that play work in the display window too, which a hand
    // watches while it plays; the display's own keys (F, Esc) stay its own.
    if (IsDisplayWindow(message.hwnd)) return message.message == WM_KEYDOWN && PlayKey(message, false);
    if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
    return HandleKey(message) || IsDialogMessageA(window_, &message);
}

// A key of the panel's table, unless it goes to an open list or comes with
// Ctrl or Alt (the menu's and the system's).
bool PlayerWindow::HandleKey(const MSG& message) {
    if (message.message != WM_KEYDOWN) return false;
    HWND focus = GetFocus();
    if (focus && SendMessageA(focus, CB_GETDROPPEDSTATE, 0, 0)) return false;
    // A value field takes the keys typed into it; Enter and Esc end the typing.
    char className[32] = {};
    if (focus && GetClassNameA(focus, className, sizeof className) && lstrcmpiA(className, "Edit") == 0) {
        if (panel_.FieldKey(focus, message.wParam)) return true;
        const KeyBinding* binding = FindKeyBinding(static_cast<unsigned>(message.wParam));
        return binding && binding->action == KeyAction::Snapshot && PlayKey(message, true);
    }
    // The dialog keys' own meaning would send the window IDOK or IDCANCEL,
    // which are the machine's commands 1 and 2 here: Enter presses the
    // focused button instead, Esc does nothing.
    if (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) {
        if (message.wParam == VK_RETURN && focus && GetClassNameA(focus, className, sizeof className) &&
            lstrcmpiA(className, "Button") == 0)
            SendMessageA(focus, BM_CLICK, 0, 0);
        return true;
    }
    return PlayKey(message, true);
}

bool PlayerWindow::PlayKey(const MSG& message, bool opensDisplay) {
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    const KeyBinding* binding = FindKeyBinding(static_cast<unsigned>(message.wParam));
    if (!binding || (binding->action == KeyAction::OpenDisplay && !opensDisplay)) return false;
    switch (binding->action) {
        case KeyAction::ChooseMode:
            panel_.ChooseMode(binding->number + static_cast<int32_t>(message.wParam - binding->firstKey));
            break;
        case KeyAction::FireTrigger: panel_.FireTrigger(binding->number); break;
        case KeyAction::Snapshot:
            Snapshot(static_cast<int>(message.wParam - binding->firstKey), GetKeyState(VK_SHIFT) < 0);
            break;
        case KeyAction::OpenDisplay:
            if (displayCommand_ >= 0) machine_.Command(displayCommand_);
            break;
    }
    return true;
}

LRESULT PlayerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (panel_.Handle(message, wParam, lParam)) return 0;
    switch (message) {
        case WM_SIZE:
            if (statusBar_) {
                SendMessageA(statusBar_, WM_SIZE, 0, 0);
                PlaceStatusParts(LOWORD(lParam));
                FitMessage();  // more lines in a narrower part, fewer in a wider one
            }
            panel_.Layout(LOWORD(lParam));
            // The window's old pixels stay where nothing new is drawn over
            // them (the values' and descriptions' old places, the status
            // bar's old grip): everything is drawn again at its new place.
            RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            return 0;
        case WM_GETMINMAXINFO: {
            SIZE least = WindowSizeFor(ClientSizeFor(panel_.MinimumSize()));
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
            return 0;
        }
        case WM_TIMER:
            if (wParam == kFollowTimer) {
                panel_.ShowValuesInForce();
                ShowRecordingStatus();
                ShowPosition();
            }
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE && IsChild(window_, GetFocus())) lastFocus_ = GetFocus();
            return 0;
        case WM_SETFOCUS:
            SetFocus(lastFocus_ ? lastFocus_ : panel_.FirstControl());
            return 0;
        case WM_DRAWITEM:
            if (reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem != statusBar_) break;
            DrawMessage(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_INITMENUPOPUP:
            for (size_t k = 0; k < subMenus_.size(); ++k)
                if (reinterpret_cast<HMENU>(wParam) == subMenus_[k]) FillSubMenu(subMenus_[k], k);
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) != 0 || lParam != 0) return 0;  // not from the menu
            if (LOWORD(wParam) == kRecordItem) {
                RecordOrStop();
            } else {
                machine_.Command(LOWORD(wParam));
                PlaceBesideDisplay();  // a Video item may have chosen another size
            }
            return 0;
        case WM_CLOSE:
            // Close the display through its own close path first: it is owned
            // by this window and would otherwise be destroyed without its teardown.
            if (HWND display = FindDisplayWindow()) SendMessageA(display, WM_CLOSE, 0, 0);
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            KillTimer(window_, kFollowTimer);
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace player
