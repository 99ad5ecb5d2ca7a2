// The player's main window: its menu is the machine's command list, as the
// host shows it, and its client area the machine's parameters, which a hand
// plays through the panel's controls and keys. UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"
#include "player/panel/NowPlaying.h"
#include "player/panel/ParameterPanel.h"
#include "player/transport/Recording.h"
#include "player/panel/Snapshots.h"

namespace player {

class PlayerWindow {
public:
    // `machine`, `exchange` (where the changes by hand go) and `recording` must outlive the window.
    PlayerWindow(host::HostedMachine& machine, const host::MachineDescription& description,
                 TickExchange& exchange, Recording& recording);
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Creates and shows the window in the foreground, so that the display it
    // opens is owned by it. False, with the reason, on failure.
    bool Create(std::string& error);
    HWND Window() const { return window_; }  // null until created and after it closed
    ParameterPanel& Panel() { return panel_; }

    // Every message of the UI thread before it is translated: the panel's
    // keys (in the display window too), and Tab and the other dialog keys
    // between its controls. True when the message was handled and must not
    // be dispatched.
    bool PreTranslate(MSG& message);

    // The menu's Record item: asks for a file and starts a recording, or stops
    // the one running.
    void RecordOrStop();
    // Places the window beside the display's area for the size chosen in the
    // Video submenu, inside the work area; once for each size chosen, so a
    // window moved by hand stays until another size is chosen.
    void PlaceBesideDisplay();
    // Record's dialog starts in the folder of the song played; without a
    // song (empty), in the user's documents folder.
    void RecordBeside(const std::string& songPath);
    // Shows the recording's state in the status bar and the menu.
    void ShowRecordingStatus();

    // Where the snapshots are kept; read at once, and written at each store.
    // Empty: none can be kept, for the reason `why`.
    void KeepSnapshotsIn(const std::string& path, const std::string& why = "");

    // What is playing, in the title and the status bar; `where` is asked on
    // the UI thread, as the controls follow the values, for the position.
    void ShowPlaying(const NowPlaying& playing, std::function<PlayPosition()> where);

    // The status bar's message, shown whole on as many lines as it takes.
    const std::string& Message() const { return message_; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HMENU BuildMenu();
    void FillSubMenu(HMENU popup, int32_t number);
    bool HandleKey(const MSG& message);
    // A key of the panel's table: true if it played; D too if `opensDisplay`.
    bool PlayKey(const MSG& message, bool opensDisplay);
    SIZE ClientSizeFor(SIZE panel) const;
    std::string RecordFolder() const;
    void ShowPosition();
    void Snapshot(int slot, bool store);
    void Say(const std::string& text);
    int MessageHeight(int width) const;
    void FitMessage();
    void DrawMessage(const DRAWITEMSTRUCT& item) const;
    int StatusTextWidth(const std::string& text) const;
    void PlaceStatusParts(int width);
    SIZE ChosenDisplaySize();

    host::HostedMachine& machine_;
    const host::MachineDescription& description_;
    ParameterPanel panel_;
    Recording& recording_;
    std::optional<Recording::Status> recordingShown_;  // none until first shown
    HWND window_ = nullptr;
    HWND statusBar_ = nullptr;
    HFONT font_ = nullptr;
    HWND lastFocus_ = nullptr;     // the control to give the focus back to when the window is active again
    std::vector<HMENU> subMenus_;  // entry k: submenu number k of the command list
    int32_t displayCommand_ = -1;  // the command list's "Display", if it has one
    std::string songPath_;         // the song played, if any
    std::optional<NowPlaying> playing_;   // none until ShowPlaying
    TickExchange& exchange_;
    std::optional<Snapshots> snapshots_;  // none until KeepSnapshotsIn
    std::string snapshotsNote_;           // what reading them found, or why there are none
    std::function<PlayPosition()> where_;
    int positionWidth_ = 0;               // the status bar's position part; 0: none
    int leastMessageWidth_ = 0;           // its message part at the window's least width
    std::string positionShown_;
    std::string message_;            // the status bar's message part, drawn by the window
    int messageHeight_ = 0;          // its lines' height in the part; 0: none yet
    std::optional<SIZE> placedFor_;  // the display size the window was last placed beside
};

}  // namespace player
