// The player's main window: a small window whose menu is the machine's
// command list, as the host shows it. UI thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "player/host/MachineHost.h"

namespace player {

class PlayerWindow {
public:
    // `machine` must outlive the window.
    explicit PlayerWindow(host::HostedMachine& machine, const host::MachineDescription& description);
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Creates and shows the window in the foreground, so that the display it
    // opens is owned by it. False, with the reason, on failure.
    bool Create(std::string& error);
    HWND Window() const { return window_; }  // null until created and after it closed

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HMENU BuildMenu();
    void FillSubMenu(HMENU popup, int32_t number);

    host::HostedMachine& machine_;
    const host::MachineDescription& description_;
    HWND window_ = nullptr;
    std::vector<HMENU> subMenus_;  // entry k: submenu number k of the command list
};

}  // namespace player
