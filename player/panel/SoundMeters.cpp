/*
 * Shows the sound's features as progress bars and lamps, and edits the picture's offset in a field
 * with arrows. Create must run first: it makes the controls from the features' table and measures
 * their labels, and Layout and the width methods depend on those measurements. The labels and
 * their widths share one order: the bars', the lamps', then the two around the offset's field.
 * Update polls the TickExchange for the latest reading. Offsets go the other way, from Stepped or
 * TakeTypedOffset into the exchange, and ShowOffset reads back the one in force.
 */
#include "player/panel/SoundMeters.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "player/panel/Controls.h"
#include "player/sound/SoundClock.h"

namespace player {
namespace {

// The offset's field between its two labels: "picture [ 40 ] ms later".
const char* const kOffsetLabels[] = {"picture", "ms later"};
constexpr int kArrowsWidth = 16;
// A progress bar's position is an integer, so a level from 0 to 1 is shown in thousandths.
constexpr int kMeterRange = 1000;
constexpr int kLeastBarWidth = 50;
constexpr int kLampSize = 14;
constexpr int kGap = 8;
// Follow-timer updates a lamp stays lit after its event: long enough to see
// even when two ticks' events come on one update.
constexpr int kLitUpdates = 3;
// The lamps' colours in the features' order: onset amber, beat green, then round again.
const COLORREF kLampColours[] = {RGB(255, 160, 0), RGB(40, 200, 60), RGB(80, 160, 255)};

}  // namespace

void SoundMeters::Create(HWND parent, HFONT font, int firstId) {
    firstId_ = firstId;
    const DWORD label = SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
    HDC context = GetDC(parent);
    // Text is measured with the font selected in the context, so it must be the font the labels
    // are drawn with. The old one is selected again before the context is released.
    HGDIOBJ before = SelectObject(context, font);
    auto widthOf = [&](const char* text) {
        SIZE size{};
        GetTextExtentPoint32A(context, text, lstrlenA(text), &size);
        return static_cast<int>(size.cx);
    };
    // A meter for each level, then a lamp for each event.
    for (const sound::FeatureSpec& spec : sound::kFeatureSpecs) {
        // The table is walked twice, so that all the bars' labels come before the lamps' however
        // the table mixes them. The other methods find a lamp's label at the number of bars plus
        // the lamp's index.
        if (!spec.level) continue;
        labels_.push_back(AddControl(parent, font, WC_STATICA, spec.name, label));
        labelWidths_.push_back(widthOf(spec.name) + 4);
        HWND bar = AddControl(parent, font, PROGRESS_CLASSA, "", PBS_SMOOTH);
        SendMessageA(bar, PBM_SETRANGE32, 0, kMeterRange);
        // A new progress bar stands at 0, so the position recorded as shown starts there too.
        bars_.push_back({bar, &spec, 0});
    }
    for (const sound::FeatureSpec& spec : sound::kFeatureSpecs) {
        if (!spec.event) continue;
        // Lamp ids run on from `firstId` without gaps, which lets Draw get the lamp's index by
        // subtraction. The offset's field takes the next id after the last lamp.
        int id = firstId + static_cast<int>(lamps_.size());
        lamps_.push_back({AddControl(parent, font, WC_STATICA, "", SS_OWNERDRAW, id), &spec, 0, 0});
        labels_.push_back(AddControl(parent, font, WC_STATICA, spec.name, label));
        labelWidths_.push_back(widthOf(spec.name));
    }
    // The field holds "-1000" inside its edge; its arrows step by 5 ms, by 50 when held.
    labels_.push_back(AddControl(parent, font, WC_STATICA, kOffsetLabels[0], label));
    labelWidths_.push_back(widthOf(kOffsetLabels[0]) + 4);
    offsetField_ = AddControl(parent, font, WC_EDITA, "", ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP,
                              firstId + static_cast<int>(lamps_.size()), WS_EX_CLIENTEDGE);
    SendMessageA(offsetField_, EM_LIMITTEXT, 5, 0);
    offsetFieldWidth_ = widthOf("-0000") + 12;
    // The arrows write their position into the field themselves. Without UDS_NOTHOUSANDS 1000
    // could appear as "1,000", and strtol would stop at the separator. No alignment style is set,
    // so Layout has to place the arrows beside the field.
    offsetArrows_ = AddControl(parent, font, UPDOWN_CLASSA, "",
                               UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS);
    SendMessageA(offsetArrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(offsetField_), 0);
    SendMessageA(offsetArrows_, UDM_SETRANGE32, -sound::kMostAvOffsetMs, sound::kMostAvOffsetMs);
    UDACCEL steps[] = {{0, 5}, {1, 50}};
    SendMessageA(offsetArrows_, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(steps));
    // This needs the buddy and the range in place, since the position is held to the range and
    // written into the buddy.
    ShowOffset();
    labels_.push_back(AddControl(parent, font, WC_STATICA, kOffsetLabels[1], label));
    labelWidths_.push_back(widthOf(kOffsetLabels[1]));
    SelectObject(context, before);
    ReleaseDC(parent, context);
}

// The lamps and the offset, which stand at the line's end.
int SoundMeters::EndWidth() const {
    // A lamp whose label is 30 wide takes 14 + 4 + 30 + 8 = 56.
    int width = 0;
    for (size_t i = 0; i < lamps_.size(); ++i) width += kLampSize + 4 + labelWidths_[bars_.size() + i] + kGap;
    size_t offsetLabels = bars_.size() + lamps_.size();
    return width + labelWidths_[offsetLabels] + offsetFieldWidth_ + kArrowsWidth + 4 + labelWidths_[offsetLabels + 1];
}

int SoundMeters::MinimumWidth() const {
    int width = EndWidth();
    for (size_t i = 0; i < bars_.size(); ++i) width += labelWidths_[i] + kLeastBarWidth + kGap;
    return width;
}

// The meters share what the lamps and the offset leave.
void SoundMeters::Layout(HDWP& moves, int x, int y, int width, int height) {
    auto place = [&](HWND window, int left, int top, int w, int h) {
        // DeferWindowPos may return a different handle, so the result replaces the caller's own
        // through the reference.
        moves = DeferWindowPos(moves, window, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    };
    int labelsWidth = 0;
    for (size_t i = 0; i < bars_.size(); ++i) labelsWidth += labelWidths_[i] + kGap;
    // There must be at least one bar, as the remainder is divided by their number. Say four bars
    // have labels 30 wide, 152 with their gaps, and the end takes 260. A width of 700 leaves 288,
    // or 72 a bar; 500 leaves 88, or 22, which is raised to 50, and the line then runs past its
    // width.
    int barWidth = std::max(kLeastBarWidth, (width - EndWidth() - labelsWidth) / static_cast<int>(bars_.size()));
    int left = x;
    int barHeight = height / 2;
    for (size_t i = 0; i < bars_.size(); ++i) {
        place(labels_[i], left, y, labelWidths_[i], height);
        left += labelWidths_[i];
        place(bars_[i].window, left, y + (height - barHeight) / 2, barWidth, barHeight);
        left += barWidth + kGap;
    }
    for (size_t i = 0; i < lamps_.size(); ++i) {
        place(lamps_[i].window, left, y + (height - kLampSize) / 2, kLampSize, kLampSize);
        left += kLampSize + 4;
        size_t label = bars_.size() + i;
        place(labels_[label], left, y, labelWidths_[label], height);
        left += labelWidths_[label] + kGap;
    }
    size_t label = bars_.size() + lamps_.size();
    place(labels_[label], left, y, labelWidths_[label], height);
    left += labelWidths_[label];
    int fieldHeight = std::min(height, height / 2 + 10);
    place(offsetField_, left, y + (height - fieldHeight) / 2, offsetFieldWidth_, fieldHeight);
    left += offsetFieldWidth_;
    place(offsetArrows_, left, y + (height - fieldHeight) / 2, kArrowsWidth, fieldHeight);
    left += kArrowsWidth + 4;
    place(labels_[label + 1], left, y, labelWidths_[label + 1], height);
}

void SoundMeters::Update() {
    FeatureReading reading = exchange_.Features();
    for (Bar& bar : bars_) {
        float level = reading.latest.*bar.spec->level;
        // A level of 0.2537 gives position 254; anything outside 0 to 1 stops at the bar's end.
        int position = static_cast<int>(std::lround(std::clamp(level, 0.0f, 1.0f) * kMeterRange));
        if (position == bar.shown) continue;
        bar.shown = position;
        SendMessageA(bar.window, PBM_SETPOS, position, 0);
    }
    for (Lamp& lamp : lamps_) {
        bool wasLit = lamp.litFor > 0;
        uint64_t count = reading.happened[static_cast<size_t>(lamp.spec->feature)];
        // Counts are compared rather than flags, so an event between two updates is not missed,
        // and several together light the lamp once. The update that sees the new count sets 3 and
        // the next three count down to 0, so the lamp goes dark on the third update after it.
        // Another event meanwhile starts the count again.
        if (count != lamp.seen) {
            lamp.seen = count;
            lamp.litFor = kLitUpdates;
        } else if (lamp.litFor > 0) {
            --lamp.litFor;
        }
        // A repaint is asked for only when the lamp turns on or off.
        if (wasLit != (lamp.litFor > 0)) InvalidateRect(lamp.window, nullptr, FALSE);
    }
}

bool SoundMeters::Command(WPARAM wParam, std::string& refused) {
    if (LOWORD(wParam) != GetDlgCtrlID(offsetField_)) return false;
    // The field's other notifications are claimed as well but change nothing, so a half-typed
    // number is left alone.
    if (HIWORD(wParam) == EN_KILLFOCUS) TakeTypedOffset(refused);
    return true;
}

bool SoundMeters::Stepped(HWND from) {
    if (from != offsetArrows_) return false;
    exchange_.SetAvOffsetMs(static_cast<int>(SendMessageA(offsetArrows_, UDM_GETPOS32, 0, 0)));
    return true;
}

bool SoundMeters::FieldKey(HWND field, WPARAM key, std::string& refused) {
    if (field != offsetField_ || (key != VK_RETURN && key != VK_ESCAPE)) return false;
    if (key == VK_RETURN)
        TakeTypedOffset(refused);
    else
        ShowOffset();
    // With the whole text selected, the next digit typed replaces it.
    SendMessageA(offsetField_, EM_SETSEL, 0, -1);
    return true;
}

void SoundMeters::TakeTypedOffset(std::string& refused) {
    // ShowOffset clears the modified mark, so leaving the field after Enter does not take or
    // refuse the same text a second time.
    if (!SendMessageA(offsetField_, EM_GETMODIFY, 0, 0)) return;
    char text[16] = {};
    GetWindowTextA(offsetField_, text, sizeof text);
    char* end = nullptr;
    long ms = std::strtol(text, &end, 10);
    // The whole text must be used up by the number: "4x" stops at the x and a lone "-" at its
    // start, and both are refused. An empty field needs its own test, because there the end is the
    // closing null as well.
    if (text[0] != '\0' && *end == '\0' && std::labs(ms) <= sound::kMostAvOffsetMs)
        exchange_.SetAvOffsetMs(static_cast<int>(ms));
    else
        refused = std::string("The picture's offset against the sound is a whole number of milliseconds from -") +
                  std::to_string(sound::kMostAvOffsetMs) + " to " + std::to_string(sound::kMostAvOffsetMs) + "; \"" +
                  text + "\" is not one of them";
    ShowOffset();
}

// Setting the arrows' position also rewrites the field's text. The mark is cleared afterwards, so
// that only what a hand types counts as modified.
void SoundMeters::ShowOffset() {
    SendMessageA(offsetArrows_, UDM_SETPOS32, 0, exchange_.AvOffsetMs());
    SendMessageA(offsetField_, EM_SETMODIFY, FALSE, 0);
}

bool SoundMeters::Draw(const DRAWITEMSTRUCT& item) const {
    int lamp = static_cast<int>(item.CtlID) - firstId_;
    if (lamp < 0 || lamp >= static_cast<int>(lamps_.size())) return false;
    // The ellipse leaves the corners of the rectangle bare, so the background goes on first.
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    bool lit = lamps_[lamp].litFor > 0;
    HBRUSH fill = CreateSolidBrush(lit ? kLampColours[lamp % std::size(kLampColours)] : RGB(90, 90, 90));
    HGDIOBJ oldBrush = SelectObject(item.hDC, fill);
    HGDIOBJ oldPen = SelectObject(item.hDC, GetStockObject(BLACK_PEN));
    Ellipse(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom);
    // The brush has to be out of the context before it can be deleted.
    SelectObject(item.hDC, oldPen);
    SelectObject(item.hDC, oldBrush);
    DeleteObject(fill);
    return true;
}

}  // namespace player
