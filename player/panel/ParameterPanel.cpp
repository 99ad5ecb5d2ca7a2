#include "player/panel/ParameterPanel.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cctype>

#include "player/panel/Controls.h"
#include "player/panel/PanelKeys.h"
#include "player/song/SceneNames.h"
#include "player/song/SceneParameters.h"
#include "player/song/Song.h"

namespace player {
namespace {

constexpr int kMargin = 10;
constexpr int kGap = 8;             // between the columns
constexpr int kLeastSliderWidth = 160;
constexpr int kSwatchWidth = 90;
constexpr int kTriggerButtonWidth = 90;
constexpr int kSwatchId = 1200;
constexpr int kLampIds = 1210;      // the sound's lamps, then its offset field
constexpr int kFieldFrame = 12;     // a value field's edge and margins around its text
constexpr int kSceneListDropHeight = 200;  // the open list: all seven scenes
const char kSwatchNote[] = "the background: click, or Enter, for the colour dialog";

int TextWidth(HDC context, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(context, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// A value field takes hexadecimal digits only (typed in upper case); the
// keys that edit (Backspace, Ctrl+V's control characters) pass.
LRESULT CALLBACK HexDigitsOnly(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CHAR && wParam >= ' ' && !std::isxdigit(static_cast<int>(wParam))) {
        MessageBeep(MB_OK);
        return 0;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

// A channel as the machine takes it: the dialog's 255 would be the no-value mark.
int32_t Channel(BYTE value, const PanelRow& row) { return std::min<int32_t>(value, row.maxValue); }

}  // namespace

ParameterPanel::ParameterPanel(const host::MachineDescription& description, TickExchange& exchange)
    : rows_(PanelRowsOf(description)), exchange_(exchange), shown_(exchange.ValuesInForce()) {}

ParameterPanel::~ParameterPanel() {
    if (boldFont_) DeleteObject(boldFont_);
}

void ParameterPanel::ListenTo(TickExchange& exchange, std::vector<ReactingRow> reacting) {
    meters_.emplace(exchange);
    rules_.assign(rows_.size(), "");
    for (const ReactingRow& row : reacting)
        if (row.parameter >= 0 && row.parameter < static_cast<int>(rules_.size())) rules_[row.parameter] = row.rule;
}

HWND ParameterPanel::Add(const char* className, const char* text, DWORD style, int id, DWORD extendedStyle) {
    return AddControl(parent_, font_, className, text, style, id, extendedStyle);
}

void ParameterPanel::Create(HWND parent, HFONT font) {
    parent_ = parent;
    font_ = font;
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    const DWORD label = SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
    for (const PanelRow& row : rows_) CreateRow(row);
    swatchLabel_ = Add(WC_STATICA, "Colour", label);
    swatch_ = Add(WC_BUTTONA, "Background colour", BS_OWNERDRAW | WS_TABSTOP, kSwatchId);
    swatchNote_ = Add(WC_STATICA, kSwatchNote, label);
    if (meters_) {
        soundLabel_ = Add(WC_STATICA, "Sound", label);
        meters_->Create(parent_, font_, kLampIds);
        MarkReactingRows();
    }
    for (const KeyLine& key : PanelKeyLines()) {
        keyLabels_.push_back(Add(WC_STATICA, key.keys, label));
        keyNotes_.push_back(Add(WC_STATICA, key.what, label));
    }

    HDC context = GetDC(parent_);
    HGDIOBJ before = SelectObject(context, font_);
    TEXTMETRICA text{};
    GetTextMetricsA(context, &text);
    metrics_.rowHeight = std::max<int>(26, text.tmHeight + 12);
    metrics_.keyLineHeight = text.tmHeight + 4;
    metrics_.fieldHeight = text.tmHeight + 8;
    // A field holds the widest four digits, inside its edge and margins.
    metrics_.valueWidth = TextWidth(context, "DDDD") + kFieldFrame;
    for (const PanelRow& row : rows_) {
        metrics_.nameWidth = std::max(metrics_.nameWidth, TextWidth(context, row.name) + kGap);
        for (int32_t mode = 0; mode < kSceneCount; ++mode)
            metrics_.descriptionWidth =
                std::max(metrics_.descriptionWidth, TextWidth(context, DescriptionIn(row, mode)));
    }
    for (const KeyLine& key : PanelKeyLines()) {
        metrics_.keysWidth = std::max(metrics_.keysWidth, TextWidth(context, key.keys) + kGap);
        metrics_.keyNoteWidth = std::max(metrics_.keyNoteWidth, TextWidth(context, key.what));
    }
    metrics_.swatchNoteWidth = TextWidth(context, kSwatchNote);
    metrics_.nameWidth = std::max(metrics_.nameWidth, TextWidth(context, "Colour") + kGap);
    if (boldFont_) {
        SelectObject(context, boldFont_);
        for (const PanelRow& row : rows_)
            metrics_.nameWidth = std::max(metrics_.nameWidth, TextWidth(context, row.name) + kGap);
    }
    SelectObject(context, before);
    ReleaseDC(parent_, context);

    ShowScene(SceneInForce());
    for (const PanelRow& row : rows_) Show(row, shown_[row.index]);
}

void ParameterPanel::CreateRow(const PanelRow& row) {
    const DWORD label = SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
    nameLabels_.push_back(Add(WC_STATICA, row.name.c_str(), label));
    HWND control = nullptr;
    switch (row.kind) {
        case ControlKind::Slider:
            // Its range is the scene's (ShowScene).
            control = Add(TRACKBAR_CLASSA, "", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, row.controlId);
            break;
        case ControlKind::SceneList:
            control = Add(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, row.controlId);
            for (int32_t mode = 0; mode < kSceneCount; ++mode) {
                std::string item = FormatValue(mode, row.digits) + "  " + SceneName(mode);
                SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            }
            break;
        case ControlKind::Trigger:
            control = Add(WC_BUTTONA, "Fire", BS_PUSHBUTTON | WS_TABSTOP, row.controlId);
            break;
    }
    controls_.push_back(control);
    HWND field = Add(WC_EDITA, "", ES_UPPERCASE | ES_AUTOHSCROLL | WS_TABSTOP, row.valueId, WS_EX_CLIENTEDGE);
    SendMessageA(field, EM_LIMITTEXT, row.digits, 0);
    SetWindowSubclass(field, HexDigitsOnly, 0, 0);
    valueFields_.push_back(field);
    descriptionLabels_.push_back(Add(WC_STATICA, "", label));
}

SIZE ParameterPanel::MinimumSize() const {
    const Metrics& m = metrics_;
    // The parameters, the swatch and the sound's line.
    int rowsHeight = static_cast<int>(rows_.size() + 1 + (meters_ ? 1 : 0)) * m.rowHeight;
    int keysHeight = static_cast<int>(keyLabels_.size()) * m.keyLineHeight;
    // The widest of the three kinds of line: a parameter's, the swatch's and a key's.
    int rowWidth = m.nameWidth + kLeastSliderWidth + kGap + m.valueWidth + kGap + m.descriptionWidth;
    int swatchWidth = m.nameWidth + kSwatchWidth + kGap + m.swatchNoteWidth;
    int keyWidth = m.keysWidth + m.keyNoteWidth;
    int soundWidth = meters_ ? m.nameWidth + meters_->MinimumWidth() : 0;
    int width = kMargin + std::max({rowWidth, swatchWidth, keyWidth, soundWidth}) + kMargin;
    return {width, kMargin + rowsHeight + kMargin + keysHeight + kMargin};
}

void ParameterPanel::Layout(int width) {
    if (controls_.empty()) return;  // the parent's first WM_SIZE comes before the controls
    const Metrics& m = metrics_;
    int controlX = kMargin + m.nameWidth;
    int descriptionX = std::max(width - kMargin - m.descriptionWidth,
                                controlX + kLeastSliderWidth + kGap + m.valueWidth + kGap);
    int valueX = descriptionX - kGap - m.valueWidth;
    int sliderWidth = valueX - kGap - controlX;
    size_t soundControls = meters_ ? meters_->Controls() + 1 : 0;
    HDWP moves = BeginDeferWindowPos(static_cast<int>(4 * rows_.size() + 3 + soundControls + 2 * keyLabels_.size()));
    auto place = [&](HWND window, int x, int y, int w, int h) {
        // Without copying the old pixels along: a moved label drawn from them
        // would keep what was beside it before.
        moves = DeferWindowPos(moves, window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    };
    int y = kMargin;
    for (size_t i = 0; i < rows_.size(); ++i, y += m.rowHeight) {
        place(nameLabels_[i], kMargin, y, m.nameWidth, m.rowHeight);
        switch (rows_[i].kind) {
            case ControlKind::Slider: place(controls_[i], controlX, y + 1, sliderWidth, m.rowHeight - 2); break;
            case ControlKind::SceneList:
                place(controls_[i], controlX, y + 2, sliderWidth, m.rowHeight + kSceneListDropHeight);
                break;
            case ControlKind::Trigger:
                place(controls_[i], controlX, y + 2, kTriggerButtonWidth, m.rowHeight - 4);
                break;
        }
        place(valueFields_[i], valueX, y + (m.rowHeight - m.fieldHeight) / 2, m.valueWidth, m.fieldHeight);
        place(descriptionLabels_[i], descriptionX, y, m.descriptionWidth, m.rowHeight);
    }
    place(swatchLabel_, kMargin, y, m.nameWidth, m.rowHeight);
    place(swatch_, controlX, y + 2, kSwatchWidth, m.rowHeight - 4);
    place(swatchNote_, controlX + kSwatchWidth + kGap, y, width - kMargin - (controlX + kSwatchWidth + kGap),
          m.rowHeight);
    if (meters_) {
        y += m.rowHeight;
        place(soundLabel_, kMargin, y, m.nameWidth, m.rowHeight);
        meters_->Layout(moves, controlX, y, width - kMargin - controlX, m.rowHeight);
    }
    y += m.rowHeight + kMargin;
    for (size_t i = 0; i < keyLabels_.size(); ++i, y += m.keyLineHeight) {
        place(keyLabels_[i], kMargin, y, m.keysWidth, m.keyLineHeight);
        place(keyNotes_[i], kMargin + m.keysWidth, y, width - 2 * kMargin - m.keysWidth, m.keyLineHeight);
    }
    EndDeferWindowPos(moves);
}

HWND ParameterPanel::FirstControl() const { return controls_.empty() ? swatch_ : controls_.front(); }

const PanelRow* ParameterPanel::RowOfControl(int id) const {
    for (const PanelRow& row : rows_)
        if (row.controlId == id) return &row;
    return nullptr;
}

const PanelRow* ParameterPanel::RowOfField(HWND field) const {
    for (const PanelRow& row : rows_)
        if (valueFields_[row.index] == field) return &row;
    return nullptr;
}

bool ParameterPanel::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND from = reinterpret_cast<HWND>(lParam);
    switch (message) {
        case WM_VSCROLL: return meters_ && from && meters_->Stepped(from);
        case WM_HSCROLL: {
            const PanelRow* row = from ? RowOfControl(GetDlgCtrlID(from)) : nullptr;
            if (!row) return false;
            if (LOWORD(wParam) == TB_ENDTRACK) return true;  // follows the moves already reported
            int32_t value = static_cast<int32_t>(SendMessageA(from, TBM_GETPOS, 0, 0));
            exchange_.Change(row->index, value);
            Show(*row, value);
            return true;
        }
        case WM_COMMAND: {
            if (!from) return false;  // a menu item
            if (LOWORD(wParam) == kSwatchId) {
                if (HIWORD(wParam) == BN_CLICKED) ChooseColour();
                return true;
            }
            std::string refused;
            if (meters_ && meters_->Command(wParam, refused)) {
                if (!refused.empty()) Notify(refused);
                return true;
            }
            if (const PanelRow* typed = RowOfField(from)) {
                if (HIWORD(wParam) == EN_KILLFOCUS) TakeTypedValue(*typed);
                return true;
            }
            const PanelRow* row = RowOfControl(LOWORD(wParam));
            if (!row) return false;
            if (row->kind == ControlKind::SceneList && HIWORD(wParam) == CBN_SELCHANGE) {
                LRESULT chosen = SendMessageA(from, CB_GETCURSEL, 0, 0);
                if (chosen != CB_ERR) ChooseMode(static_cast<int32_t>(chosen));
            } else if (row->kind == ControlKind::Trigger && HIWORD(wParam) == BN_CLICKED) {
                exchange_.Change(row->index, row->maxValue);
            }
            return true;
        }
        case WM_DRAWITEM: {
            auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (meters_ && meters_->Draw(item)) return true;
            if (item.CtlID != kSwatchId) return false;
            DrawSwatch(item);
            return true;
        }
    }
    return false;
}

// A scene chosen by hand while the values in force leave it showing nothing
// (the swarm without points) gets the demo's starting values with it, on the
// same tick, and the status bar says which.
void ParameterPanel::ChooseMode(int32_t mode) {
    std::vector<int32_t> values = exchange_.ValuesInForce();
    for (const PanelRow& row : rows_) {
        if (row.kind != ControlKind::SceneList) continue;
        exchange_.Change(row.index, mode);
        Show(row, mode);
    }
    std::vector<std::string> names;
    for (const PanelRow& row : rows_) names.push_back(row.name);
    std::string given;
    for (const StartingValue& start : StartingValuesFor(mode, names, values)) {
        const PanelRow& row = rows_[start.index];
        exchange_.Change(row.index, start.value);
        Show(row, start.value);
        given += (given.empty() ? " " : ", ") + row.name + " " + FormatValue(start.value, row.digits);
    }
    if (!given.empty())
        Notify(std::string("The ") + SceneName(mode) + " showed nothing with these at 0; the demo's starting values:" +
               given);
}

void ParameterPanel::Recall(const Snapshots::Snapshot& snapshot) {
    for (const Snapshots::Value& value : snapshot) {
        exchange_.Change(value.index, value.value);
        Show(rows_[value.index], value.value);
    }
}

void ParameterPanel::FireTrigger(int number) {
    std::vector<const PanelRow*> triggers = TriggerRows(rows_);
    if (number >= 1 && number <= static_cast<int>(triggers.size()))
        exchange_.Change(triggers[number - 1]->index, triggers[number - 1]->maxValue);
}

bool ParameterPanel::FieldKey(HWND field, WPARAM key) {
    std::string refused;
    if (meters_ && meters_->FieldKey(field, key, refused)) {
        if (!refused.empty()) Notify(refused);
        return true;
    }
    const PanelRow* row = RowOfField(field);
    if (!row || (key != VK_RETURN && key != VK_ESCAPE)) return false;
    if (key == VK_RETURN)
        TakeTypedValue(*row);
    else
        Show(*row, shown_[row->index]);  // Esc: the typing is dropped
    // The typing has ended: the keys play again, from the row's own control.
    SetFocus(controls_[row->index]);
    return true;
}

// The value typed into the row's field goes to the next tick as the control's
// would; one outside the parameter's range is refused and the field shows
// the value in force again.
void ParameterPanel::TakeTypedValue(const PanelRow& row) {
    HWND field = valueFields_[row.index];
    if (!SendMessageA(field, EM_GETMODIFY, 0, 0)) return;
    char text[16] = {};
    GetWindowTextA(field, text, sizeof text);
    std::optional<int32_t> typed = TypedHexNumber(text);
    int32_t value = typed.value_or(-1);
    if (!typed || value < row.minValue || value > row.maxValue) {
        Notify(row.name + " takes " + FormatValue(row.minValue, 1) + " to " + FormatValue(row.maxValue, row.digits) +
               " in hexadecimal; \"" + text + "\" is not one of them");
        Show(row, shown_[row.index]);
        return;
    }
    if (row.kind == ControlKind::SceneList) {
        ChooseMode(value);
        return;
    }
    exchange_.Change(row.index, value);
    Show(row, value);
}

void ParameterPanel::ShowValuesInForce() {
    std::vector<int32_t> values = exchange_.ValuesInForce();
    for (const PanelRow& row : rows_) {
        HWND control = controls_[row.index];
        HWND field = valueFields_[row.index];
        bool inHand = GetCapture() == control ||
                      (row.kind == ControlKind::SceneList && SendMessageA(control, CB_GETDROPPEDSTATE, 0, 0)) ||
                      (GetFocus() == field && SendMessageA(field, EM_GETMODIFY, 0, 0));
        if (values[row.index] != shown_[row.index] && !inHand) Show(row, values[row.index]);
    }
    if (meters_) meters_->Update();
}

// Shows `value` in the row's control and field, and in the swatch for a
// background channel; Mode's value shows its scene's parameters.
void ParameterPanel::Show(const PanelRow& row, int32_t value) {
    shown_[row.index] = value;
    HWND control = controls_[row.index];
    switch (row.kind) {
        case ControlKind::Slider: {
            // A value beyond the scene's range (typed, or a song's) puts the slider at its end.
            auto low = static_cast<int32_t>(SendMessageA(control, TBM_GETRANGEMIN, 0, 0));
            auto high = static_cast<int32_t>(SendMessageA(control, TBM_GETRANGEMAX, 0, 0));
            SendMessageA(control, TBM_SETPOS, TRUE, std::clamp(value, low, high));
            break;
        }
        case ControlKind::SceneList:
            // A mode above the last scene draws the blank scene but is not one of the list's.
            SendMessageA(control, CB_SETCURSEL, value < kSceneCount ? value : -1, 0);
            ShowScene(value);
            break;
        case ControlKind::Trigger: break;
    }
    SetWindowTextA(valueFields_[row.index], FormatValue(value, row.digits).c_str());
    SendMessageA(valueFields_[row.index], EM_SETMODIFY, FALSE, 0);
    if (row.backgroundChannel >= 0 && swatch_) InvalidateRect(swatch_, nullptr, FALSE);
}

int32_t ParameterPanel::SceneInForce() const {
    for (const PanelRow& row : rows_)
        if (row.kind == ControlKind::SceneList) return shown_[row.index];
    return 0;
}

// Mode and the background mean the same in every scene: the machine's own
// description says it. Every other parameter does what the scene makes of it.
// A reacting row's rule comes first.
std::string ParameterPanel::DescriptionIn(const PanelRow& row, int32_t mode) const {
    std::string rule = rules_.empty() || rules_[row.index].empty() ? "" : "[" + rules_[row.index] + "]  ";
    if (row.kind == ControlKind::SceneList || row.backgroundChannel >= 0) return rule + row.description;
    const SceneParameter* used = FindSceneParameter(mode, row.name);
    return rule + (used ? DescribeSceneParameter(*used, row.digits) : kUnusedHere);
}

// The names of the rows that follow the sound in bold.
void ParameterPanel::MarkReactingRows() {
    if (std::all_of(rules_.begin(), rules_.end(), [](const std::string& rule) { return rule.empty(); })) return;
    LOGFONTA face{};
    if (!GetObjectA(font_, sizeof face, &face)) return;
    face.lfWeight = FW_BOLD;
    boldFont_ = CreateFontIndirectA(&face);
    for (const PanelRow& row : rows_)
        if (!rules_[row.index].empty())
            SendMessageA(nameLabels_[row.index], WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);
}

// Each row says what its parameter does in scene `mode`, and each slider
// spans the values the scene tells apart (the whole range where the scene
// does not read it); a value beyond stays the field's to type.
void ParameterPanel::ShowScene(int32_t mode) {
    if (mode == sceneShown_) return;
    sceneShown_ = mode;
    for (const PanelRow& row : rows_) {
        SetWindowTextA(descriptionLabels_[row.index], DescriptionIn(row, mode).c_str());
        if (row.kind != ControlKind::Slider) continue;
        const SceneParameter* used = FindSceneParameter(mode, row.name);
        int32_t low = used ? used->low : row.minValue, high = used ? used->high : row.maxValue;
        HWND slider = controls_[row.index];
        SendMessageA(slider, TBM_SETRANGEMIN, FALSE, low);
        SendMessageA(slider, TBM_SETRANGEMAX, TRUE, high);
        // A word moves by about a byte's step with the arrow keys, a sixteenth with Page Up and Down.
        SendMessageA(slider, TBM_SETLINESIZE, 0, std::max(1, (high - low) / 254));
        SendMessageA(slider, TBM_SETPAGESIZE, 0, std::max(1, (high - low) / 16));
        // Wine's slider places its thumb anew only when the position changes,
        // not when the range does: the position goes off, unseen, and back.
        int32_t position = std::clamp(shown_[row.index], low, high);
        SendMessageA(slider, TBM_SETPOS, FALSE, position == low ? high : low);
        SendMessageA(slider, TBM_SETPOS, TRUE, position);
    }
}

void ParameterPanel::Notify(const std::string& text) {
    if (notify_) notify_(text);
}

COLORREF ParameterPanel::Background() const {
    BYTE channels[3] = {};
    for (const PanelRow& row : rows_)
        if (row.backgroundChannel >= 0) channels[row.backgroundChannel] = static_cast<BYTE>(shown_[row.index]);
    return RGB(channels[0], channels[1], channels[2]);
}

// The standard colour dialog, opened on the colour in force; the colour
// chosen goes to the three channels on the next tick.
void ParameterPanel::ChooseColour() {
    CHOOSECOLORA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent_;
    dialog.rgbResult = Background();
    dialog.lpCustColors = customColours_;
    dialog.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorA(&dialog)) return;
    BYTE chosen[3] = {GetRValue(dialog.rgbResult), GetGValue(dialog.rgbResult), GetBValue(dialog.rgbResult)};
    for (const PanelRow& row : rows_) {
        if (row.backgroundChannel < 0) continue;
        int32_t value = Channel(chosen[row.backgroundChannel], row);
        exchange_.Change(row.index, value);
        Show(row, value);
    }
}

void ParameterPanel::DrawSwatch(const DRAWITEMSTRUCT& item) const {
    RECT frame = item.rcItem;
    DrawEdge(item.hDC, &frame, (item.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    InflateRect(&frame, -2, -2);
    HBRUSH colour = CreateSolidBrush(Background());
    FillRect(item.hDC, &frame, colour);
    DeleteObject(colour);
    if (item.itemState & ODS_FOCUS) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(item.hDC, &focus);
    }
}

}  // namespace player
