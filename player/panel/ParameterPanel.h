// The machine's parameters as controls in the player's window: per parameter
// its name, a slider over the values the scene shown tells apart (Mode: a
// list of the scenes; a trigger: a button), a field with its value in
// hexadecimal to type into and what it does in that scene; below them a swatch of the background colour that opens the
// colour dialog, and the panel's keys. What a hand changes goes to the ticks
// through the TickExchange; the controls follow the values in force. UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/panel/ParameterTable.h"
#include "player/transport/TickExchange.h"
#include "player/panel/Snapshots.h"
#include "player/panel/SoundMeters.h"

namespace player {

// A parameter that follows the sound, and the rule it follows, as given.
struct ReactingRow {
    int parameter;
    std::string rule;
};

class ParameterPanel {
public:
    // The changes by hand go to the ticks through `exchange`, which must outlive the panel.
    ParameterPanel(const host::MachineDescription& description, TickExchange& exchange);
    ~ParameterPanel();
    ParameterPanel(const ParameterPanel&) = delete;
    ParameterPanel& operator=(const ParameterPanel&) = delete;

    // Before Create, while a sound plays: a line of the sound's meters and
    // lamps below the colour, fed by the ticks through `exchange` (which must
    // outlive the panel), with the field of the picture's offset against the
    // sound, which goes to the ticks' clock through it, and the reacting rows
    // marked, their names in bold and their rules before what they do.
    void ListenTo(TickExchange& exchange, std::vector<ReactingRow> reacting);

    // Creates the controls as children of `parent`, in Tab order, drawn with `font`.
    void Create(HWND parent, HFONT font);
    // Places the controls in the parent's client area from (0, 0) to `width`
    // across; the sliders take what the labels leave.
    void Layout(int width);
    // The client size the panel needs: its height, and the least width that
    // keeps every label readable.
    SIZE MinimumSize() const;

    // The parent's WM_HSCROLL, WM_COMMAND and WM_DRAWITEM from the panel's
    // controls; false for any other message.
    bool Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // A key going down in a value field: Enter takes the value typed, Esc
    // drops it; either hands the keys back to the row's control, where they
    // play. False for other keys and other windows.
    bool FieldKey(HWND field, WPARAM key);
    // Where the panel says what it did or refused (the window's status bar).
    void SetNotify(std::function<void(const std::string&)> notify) { notify_ = std::move(notify); }

    // A hand's choices, from the controls and the keys. A scene that would
    // show nothing with the values in force gets starting values with it.
    void ChooseMode(int32_t mode);
    void FireTrigger(int number);  // 1 to the number of triggers
    // Every value of the snapshot, for the next tick.
    void Recall(const Snapshots::Snapshot& snapshot);

    // Moves every control whose value in force changed (a song's value, or a
    // change by hand from elsewhere) to it, a slider being dragged left
    // alone; and the sound's meters to the latest tick's features.
    void ShowValuesInForce();

    const std::vector<PanelRow>& Rows() const { return rows_; }
    HWND FirstControl() const;
    HWND Swatch() const { return swatch_; }

private:
    struct Metrics {
        int rowHeight, fieldHeight, keyLineHeight;
        int nameWidth, valueWidth, descriptionWidth, swatchNoteWidth, keysWidth, keyNoteWidth;
    };

    void CreateRow(const PanelRow& row);
    HWND Add(const char* className, const char* text, DWORD style, int id = 0, DWORD extendedStyle = 0);
    void Show(const PanelRow& row, int32_t value);
    void ShowScene(int32_t mode);
    int32_t SceneInForce() const;
    std::string DescriptionIn(const PanelRow& row, int32_t mode) const;
    void MarkReactingRows();
    void TakeTypedValue(const PanelRow& row);
    void Notify(const std::string& text);
    const PanelRow* RowOfField(HWND field) const;
    void ChooseColour();
    void DrawSwatch(const DRAWITEMSTRUCT& item) const;
    const PanelRow* RowOfControl(int id) const;
    COLORREF Background() const;

    std::vector<PanelRow> rows_;
    TickExchange& exchange_;
    HWND parent_ = nullptr;
    HFONT font_ = nullptr;
    Metrics metrics_{};
    std::vector<int32_t> shown_;             // what each control shows
    std::vector<HWND> controls_;             // each row's slider, list or button
    std::vector<HWND> nameLabels_, valueFields_, descriptionLabels_;
    int32_t sceneShown_ = -1;                // the scene the descriptions and slider ranges are of
    HWND swatchLabel_ = nullptr, swatch_ = nullptr, swatchNote_ = nullptr;
    std::vector<HWND> keyLabels_, keyNotes_;
    COLORREF customColours_[16] = {};        // the colour dialog's own, kept between openings
    std::function<void(const std::string&)> notify_;
    std::optional<SoundMeters> meters_;      // while a sound plays
    HWND soundLabel_ = nullptr;
    std::vector<std::string> rules_;         // per parameter: the rule it follows, or empty
    HFONT boldFont_ = nullptr;               // the reacting rows' names
};

}  // namespace player
