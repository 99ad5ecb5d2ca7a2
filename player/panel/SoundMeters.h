// The sound's features in the player's window while --audio plays: a meter
// each for the level and the bass, mid and treble bands (comctl32 progress
// bars), and a lamp each for the onsets and the beats, lit a moment after
// each one. The ticks publish what they read into a FeatureFeed; the meters
// show the latest on the window's follow timer. UI thread, but for Publish.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "player/sound/SoundFeatures.h"

namespace player {

// Where the tick thread leaves each tick's features for the UI thread.
class FeatureFeed {
public:
    struct Reading {
        sound::SoundFeatures latest;
        uint64_t onsets = 0, beats = 0;  // counted since the start
    };
    void Publish(const sound::SoundFeatures& features);  // tick thread
    Reading Read() const;                                 // any thread

private:
    mutable std::mutex lock_;
    Reading reading_;
};

class SoundMeters {
public:
    // `feed` must outlive the meters.
    explicit SoundMeters(const FeatureFeed& feed) : feed_(feed) {}

    // Creates the controls as children of `parent`, drawn with `font`; the
    // lamps' ids run from `firstId`.
    void Create(HWND parent, HFONT font, int firstId);
    // The least width of the line from `x`, and placing it there in `width`.
    int MinimumWidth() const;
    void Layout(HDWP& moves, int x, int y, int width, int height);
    // Moves the meters and lamps to the feed's latest.
    void Update();
    // A lamp's WM_DRAWITEM; false for any other control.
    bool Draw(const DRAWITEMSTRUCT& item) const;
    size_t Controls() const { return labels_.size() + bars_.size() + lamps_.size(); }

private:
    struct Lamp {
        HWND window;
        uint64_t seen;    // the feed's count when last looked at
        int litFor;       // updates it stays lit
    };

    const FeatureFeed& feed_;
    int firstId_ = 0;
    std::vector<HWND> labels_;  // each meter's and lamp's name
    std::vector<HWND> bars_;
    std::vector<int> shown_;    // each bar's position
    std::vector<Lamp> lamps_;   // onset, beat
    std::vector<int> labelWidths_;
};

}  // namespace player
