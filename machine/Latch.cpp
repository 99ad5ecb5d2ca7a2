/*
 * Folds one tick's parameter block into the lasting scene record: a field that arrives as its
 * no-value mark keeps what an earlier tick delivered, while the triggers are rewritten on every
 * call.
 */
#include "machine/Latch.h"

namespace {

void LatchByte(uint8_t value, uint8_t& field) {
    if (value != kByteNoValue) field = value;
}

void LatchWord(uint16_t value, uint16_t& field) {
    if (value != kWordNoValue) field = value;
}

// A trigger lasts one tick: no value this tick reads as 0.
uint8_t TriggerOf(uint8_t value) { return value == kByteNoValue ? 0 : value; }

}  // namespace

bool LatchTick(const GlobalValues& values, SceneState& state) {
    LatchByte(values.red, state.red);
    LatchByte(values.green, state.green);
    LatchByte(values.blue, state.blue);

    LatchWord(values.param1, state.param1);
    LatchWord(values.param2, state.param2);
    LatchWord(values.param3, state.param3);
    LatchWord(values.param4, state.param4);

    LatchByte(values.param5, state.param5);
    LatchByte(values.param6, state.param6);
    LatchByte(values.param7, state.param7);
    LatchByte(values.param8, state.param8);

    // Only a real change counts: with state.mode 3, an incoming 3 or 255 returns false and 4
    // returns true. The comparison must precede the store, which makes both sides equal.
    bool modeChanged = values.mode != kByteNoValue && values.mode != state.mode;
    if (modeChanged) state.mode = values.mode;

    state.trigger1 = TriggerOf(values.trigger1);
    state.trigger2 = TriggerOf(values.trigger2);
    state.trigger3 = TriggerOf(values.trigger3);
    state.trigger4 = TriggerOf(values.trigger4);
    return modeChanged;
}
