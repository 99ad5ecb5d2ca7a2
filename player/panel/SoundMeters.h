// The sound's features in the player's window while --audio plays: a meter
// for each level of the features' table (the level and the bass, mid and
// treble bands: comctl32 progress bars), and a lamp for each event (the
// onsets and the beats), lit a moment after each one; beside them the
// picture's offset against the sound, in a field with arrows. The ticks leave
// what they read in the TickExchange, and the offset goes to their clock
// through it; the meters show the latest on the window's follow timer. UI
// thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/transport/TickExchange.h"

namespace player {

class SoundMeters {
public:
    // `exchange` must outlive the meters: the features come from it and the
    // picture's offset against the sound (--av-offset, then the field's) goes to it.
    explicit SoundMeters(TickExchange& exchange) : exchange_(exchange) {}

    // Creates the controls as children of `parent`, drawn with `font`; the
    // lamps' and the offset's ids run from `firstId`.
    void Create(HWND parent, HFONT font, int firstId);
    // The least width of the line from `x`, and placing it there in `width`.
    int MinimumWidth() const;
    void Layout(HDWP& moves, int x, int y, int width, int height);
    // Moves the meters and lamps to the ticks' latest.
    void Update();
    // A lamp's WM_DRAWITEM; false for any other control.
    bool Draw(const DRAWITEMSTRUCT& item) const;
    // The offset's field and arrows. What the arrows step to goes to the
    // clock at once; what is typed when Enter is pressed or the field is
    // left, Esc drops it. Each is false for other controls or keys; a typed
    // offset that is not a whole number of milliseconds within the range is
    // refused, with the reason in `refused`, the field showing the offset in
    // force again.
    bool Command(WPARAM wParam, std::string& refused);
    bool Stepped(HWND from);
    bool FieldKey(HWND field, WPARAM key, std::string& refused);
    size_t Controls() const { return labels_.size() + bars_.size() + lamps_.size() + 2; }

private:
    struct Bar {
        HWND window;
        const sound::FeatureSpec* spec;
        int shown;  // its position
    };
    struct Lamp {
        HWND window;
        const sound::FeatureSpec* spec;
        uint64_t seen;    // the ticks' count when last looked at
        int litFor;       // updates it stays lit
    };

    int EndWidth() const;
    void TakeTypedOffset(std::string& refused);
    void ShowOffset();

    TickExchange& exchange_;
    int firstId_ = 0;
    std::vector<HWND> labels_;  // each meter's and lamp's name
    std::vector<Bar> bars_;
    std::vector<Lamp> lamps_;
    std::vector<int> labelWidths_;  // the meters', the lamps', then the offset's before and after its field
    HWND offsetField_ = nullptr, offsetArrows_ = nullptr;
    int offsetFieldWidth_ = 0;
};

}  // namespace player
