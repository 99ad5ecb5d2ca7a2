/*
 * Shows a sound's features as four bars and two lamps. Publish leaves each tick's features behind
 * a mutex; Update copies them out, moves the bars and runs down the lamps' lit time, and Draw
 * paints a lamp when its owner-draw message arrives. Onsets and beats travel as running counts
 * rather than flags, so an event that falls between two updates still lights its lamp. Create has
 * to run before the rest: it fills the parallel vectors, in which the meters' labels come first
 * and the lamps' after them, and Layout divides by the number of bars.
 */
#include "player/panel/SoundMeters.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "player/panel/Controls.h"

namespace player {
namespace {

const char* const kMeterNames[] = {"level", "bass", "mid", "treble"};
const char* const kLampNames[] = {"onset", "beat"};
constexpr int kMeterRange = 1000;
constexpr int kLeastBarWidth = 50;
constexpr int kLampSize = 14;
constexpr int kGap = 8;
// Follow-timer updates a lamp stays lit after its event: long enough to see
// even when two ticks' events come on one update.
constexpr int kLitUpdates = 3;
const COLORREF kLampColours[] = {RGB(255, 160, 0), RGB(40, 200, 60)};  // onset amber, beat green

// The order here must match kMeterNames, because a bar's index picks both its label and its value.
float MeterValue(const sound::SoundFeatures& features, size_t meter) {
    const float values[] = {features.level, features.bass, features.mid, features.treble};
    return values[meter];
}

}  // namespace

// The levels are overwritten by each tick, but events add up, so a slow reader loses old levels
// and no hits.
void FeatureFeed::Publish(const sound::SoundFeatures& features) {
    std::lock_guard<std::mutex> hold(lock_);
    reading_.latest = features;
    reading_.onsets += features.onset;
    reading_.beats += features.beat;
}

// Returns a copy made under the lock, so the levels and counts in it belong to the same tick.
FeatureFeed::Reading FeatureFeed::Read() const {
    std::lock_guard<std::mutex> hold(lock_);
    return reading_;
}

void SoundMeters::Create(HWND parent, HFONT font, int firstId) {
    firstId_ = firstId;
    const DWORD label = SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
    HDC context = GetDC(parent);
    // Text is measured with the font selected into the context, so the labels must use this same
    // font for their widths to fit. The context gets its old font back before it is released.
    HGDIOBJ before = SelectObject(context, font);
    auto widthOf = [&](const char* text) {
        SIZE size{};
        GetTextExtentPoint32A(context, text, lstrlenA(text), &size);
        return static_cast<int>(size.cx);
    };
    for (const char* name : kMeterNames) {
        labels_.push_back(AddControl(parent, font, WC_STATICA, name, label));
        labelWidths_.push_back(widthOf(name) + 4);
        HWND bar = AddControl(parent, font, PROGRESS_CLASSA, "", PBS_SMOOTH);
        SendMessageA(bar, PBM_SETRANGE32, 0, kMeterRange);
        bars_.push_back(bar);
        shown_.push_back(0);
    }
    for (size_t i = 0; i < 2; ++i) {
        // The ids run on from `firstId` in lamp order, which lets Draw turn a control id back into
        // an index. SS_OWNERDRAW makes the parent receive WM_DRAWITEM, which it has to pass to
        // Draw.
        lamps_.push_back({AddControl(parent, font, WC_STATICA, "", SS_OWNERDRAW, firstId + static_cast<int>(i)), 0, 0});
        labels_.push_back(AddControl(parent, font, WC_STATICA, kLampNames[i], label));
        labelWidths_.push_back(widthOf(kLampNames[i]));
    }
    SelectObject(context, before);
    ReleaseDC(parent, context);
}

// Adds up the same pieces as Layout with every bar at its least width. A change to the spacing in
// one must be made in the other.
int SoundMeters::MinimumWidth() const {
    int width = 0;
    for (size_t i = 0; i < bars_.size(); ++i) width += labelWidths_[i] + kLeastBarWidth + kGap;
    for (size_t i = 0; i < lamps_.size(); ++i) width += kLampSize + 4 + labelWidths_[bars_.size() + i] + kGap;
    return width;
}

// The meters share what the lamps leave; the lamps stand at the line's end.
void SoundMeters::Layout(HDWP& moves, int x, int y, int width, int height) {
    auto place = [&](HWND window, int left, int top, int w, int h) {
        // DeferWindowPos may return a different handle, so `moves` is replaced on each call and
        // the caller goes on with the latest one.
        moves = DeferWindowPos(moves, window, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    };
    int lampsWidth = 0;
    for (size_t i = 0; i < lamps_.size(); ++i) lampsWidth += kLampSize + 4 + labelWidths_[bars_.size() + i] + kGap;
    int labelsWidth = 0;
    for (size_t i = 0; i < bars_.size(); ++i) labelsWidth += labelWidths_[i] + kGap;
    // With a width of 600, 120 for the lamps and 160 for the labels, each of the four bars gets
    // 320 / 4 = 80. On a line too narrow the bars stop at 50 and the controls run past `width`.
    int barWidth = std::max(kLeastBarWidth, (width - lampsWidth - labelsWidth) / static_cast<int>(bars_.size()));
    int left = x;
    // Bars take half the height and are centred: at height 24 a bar is 12 high and starts 6 down,
    // a lamp of 14 starts 5 down.
    int barHeight = height / 2;
    for (size_t i = 0; i < bars_.size(); ++i) {
        place(labels_[i], left, y, labelWidths_[i], height);
        left += labelWidths_[i];
        place(bars_[i], left, y + (height - barHeight) / 2, barWidth, barHeight);
        left += barWidth + kGap;
    }
    for (size_t i = 0; i < lamps_.size(); ++i) {
        place(lamps_[i].window, left, y + (height - kLampSize) / 2, kLampSize, kLampSize);
        left += kLampSize + 4;
        size_t label = bars_.size() + i;
        place(labels_[label], left, y, labelWidths_[label], height);
        left += labelWidths_[label] + kGap;
    }
}

void SoundMeters::Update() {
    FeatureFeed::Reading reading = feed_.Read();
    for (size_t i = 0; i < bars_.size(); ++i) {
        int position = static_cast<int>(std::lround(std::clamp(MeterValue(reading.latest, i), 0.0f, 1.0f) * kMeterRange));
        // An unchanged bar gets no message. `shown_` starts at 0, where a new progress bar stands.
        if (position == shown_[i]) continue;
        shown_[i] = position;
        SendMessageA(bars_[i], PBM_SETPOS, position, 0);
    }
    const uint64_t counts[] = {reading.onsets, reading.beats};
    for (size_t i = 0; i < lamps_.size(); ++i) {
        Lamp& lamp = lamps_[i];
        bool wasLit = lamp.litFor > 0;
        // Any change in the count lights the lamp, however many events it covers. An event seen on
        // update 10 sets 3, updates 11 and 12 leave 2 and 1, and on update 13 the lamp goes dark.
        // Another event meanwhile starts the count again.
        if (counts[i] != lamp.seen) {
            lamp.seen = counts[i];
            lamp.litFor = kLitUpdates;
        } else if (lamp.litFor > 0) {
            --lamp.litFor;
        }
        // Repaints only when the lamp turns on or off, not on each step of the countdown.
        if (wasLit != (lamp.litFor > 0)) InvalidateRect(lamp.window, nullptr, FALSE);
    }
}

bool SoundMeters::Draw(const DRAWITEMSTRUCT& item) const {
    int lamp = static_cast<int>(item.CtlID) - firstId_;
    if (lamp < 0 || lamp >= static_cast<int>(lamps_.size())) return false;
    // The ellipse leaves the corners uncovered, so the background is painted first. The system
    // owns this brush; it must not be deleted.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    bool lit = lamps_[lamp].litFor > 0;
    HBRUSH fill = CreateSolidBrush(lit ? kLampColours[lamp] : RGB(90, 90, 90));
    HGDIOBJ oldBrush = SelectObject(item.hDC, fill);
    HGDIOBJ oldPen = SelectObject(item.hDC, GetStockObject(BLACK_PEN));
    Ellipse(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
    // The old pen and brush go back before DeleteObject, since a brush still selected into a
    // context cannot be deleted properly.
    SelectObject(item.hDC, oldPen);
    SelectObject(item.hDC, oldBrush);
    DeleteObject(fill);
    return true;
}

}  // namespace player
