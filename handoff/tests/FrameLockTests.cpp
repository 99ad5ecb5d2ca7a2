// FrameLock's contract, with ticks arriving from another thread while a
// frame is in progress (after its copy, before its end): what asks for a new
// scene and when it is built, copies that are never half a tick, and a
// deleted drawn machine that is never read again.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>

#include "handoff/FrameLock.h"
#include "machine/Machine.h"

namespace {

// Every field without a value; `deliver` writes the ones this tick carries.
void TickWith(Machine& machine, const std::function<void(GlobalValues&)>& deliver) {
    std::memset(&machine.globalValues, 0xFF, sizeof machine.globalValues);
    deliver(machine.globalValues);
    machine.Tick();
}

void TickMode(Machine& machine, uint8_t mode) {
    TickWith(machine, [&](GlobalValues& values) { values.mode = mode; });
}

DWORD WINAPI RunBody(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

// Starts `body` on a thread of its own, as the host's player thread; `body`
// must outlive it.
HANDLE StartPlayerThread(std::function<void()>& body) { return CreateThread(nullptr, 0, RunBody, &body, 0, nullptr); }

// Runs `body` on a player thread; false if it did not end within the limit.
bool OnPlayerThread(std::function<void()> body, DWORD limitMs = 10000) {
    HANDLE thread = StartPlayerThread(body);
    const bool ended = WaitForSingleObject(thread, limitMs) == WAIT_OBJECT_0;
    if (!ended) TerminateThread(thread, 1);
    CloseHandle(thread);
    return ended;
}

class FrameLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        drawn = CreateMachine();
        drawn->InitMachine(0);
        DrawMachine(drawn, drawn->sceneState);
        TakeFrameCopy();  // the scene is built: sceneReady set
    }
    void TearDown() override {
        if (drawn) drawn->Destroy(1);
    }

    Machine* drawn = nullptr;
};

TEST_F(FrameLockTest, EachWayOfAskingForANewSceneIsBuiltByOneFrame) {
    Machine* other = CreateMachine();
    other->InitMachine(0);
    TakeFrameCopy();
    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"a later machine's InitMachine", [] {
             Machine* later = CreateMachine();
             later->InitMachine(0);
             later->Destroy(1);
         }},
        {"the drawn machine's mode change", [&] { TickMode(*drawn, drawn->sceneState.mode + 1); }},
        {"the other machine's mode change", [&] { TickMode(*other, other->sceneState.mode + 1); }},
        {"the display's closing or re-creation", [] { ClearSceneReady(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SceneReady());
        ASSERT_TRUE(OnPlayerThread(c.ask));
        EXPECT_FALSE(SceneReady());
        FrameCopy frame = TakeFrameCopy();
        EXPECT_TRUE(frame.machineDrawn);
        EXPECT_TRUE(frame.buildScene);
        EXPECT_EQ(frame.state.mode, drawn->sceneState.mode);
        EXPECT_TRUE(SceneReady()) << "set as the frame takes its copy";
        EXPECT_FALSE(TakeFrameCopy().buildScene) << "only one frame builds it";
    }
    // Ticks that change no mode leave the scene alone.
    ASSERT_TRUE(OnPlayerThread([&] {
        TickMode(*drawn, drawn->sceneState.mode);
        TickMode(*drawn, 255);
        TickWith(*drawn, [](GlobalValues& values) { values.red = 7; });
    }));
    EXPECT_FALSE(TakeFrameCopy().buildScene);
    other->Destroy(1);
}

TEST_F(FrameLockTest, AChangeLatchedDuringAFrameIsDrawnByTheNextFrame) {
    // The frame has taken its copy and is building a scene for mode 0.
    TickMode(*drawn, 0);
    ClearSceneReady();
    const FrameCopy building = TakeFrameCopy();
    ASSERT_TRUE(building.buildScene);

    // The player thread changes mode and colour meanwhile; it does not wait
    // for the frame to end.
    ASSERT_TRUE(OnPlayerThread([&] {
        TickWith(*drawn, [](GlobalValues& values) {
            values.mode = 3;
            values.red = 200;
        });
    }));
    EXPECT_EQ(building.state.mode, 0) << "the frame draws the values of its copy";
    EXPECT_EQ(building.state.red, 0);

    const FrameCopy next = TakeFrameCopy();
    EXPECT_TRUE(next.buildScene) << "the mode change was lost to the frame in progress";
    EXPECT_EQ(next.state.mode, 3);
    EXPECT_EQ(next.state.red, 200);
}

TEST_F(FrameLockTest, ADrawnMachineDeletedDuringAFrameIsNeverReadAgain) {
    Machine* other = CreateMachine();
    other->InitMachine(0);
    TickWith(*drawn, [](GlobalValues& values) { values.green = 42; });
    const FrameCopy drawing = TakeFrameCopy();

    ASSERT_TRUE(OnPlayerThread([&] { other->Destroy(1); }));
    EXPECT_TRUE(IsDrawingAMachine()) << "deleting another machine keeps the drawn one";

    ASSERT_TRUE(OnPlayerThread([&] { drawn->Destroy(1); }));
    drawn = nullptr;
    EXPECT_EQ(drawing.state.green, 42) << "the frame in progress keeps its copy";
    EXPECT_FALSE(IsDrawingAMachine());
    const FrameCopy after = TakeFrameCopy();
    EXPECT_FALSE(after.machineDrawn);
    EXPECT_FALSE(after.buildScene);
}

TEST_F(FrameLockTest, TheFramesDrawTheMachineLastChosen) {
    Machine* second = CreateMachine();
    second->InitMachine(0);
    TickWith(*drawn, [](GlobalValues& values) { values.blue = 1; });
    TickWith(*second, [](GlobalValues& values) { values.blue = 2; });
    EXPECT_EQ(TakeFrameCopy().state.blue, 1);
    DrawMachine(second, second->sceneState);
    EXPECT_EQ(TakeFrameCopy().state.blue, 2);
    DrawMachine(drawn, drawn->sceneState);
    second->Destroy(1);  // not the drawn one: the frames go on drawing the first
    EXPECT_EQ(TakeFrameCopy().state.blue, 1);
}

TEST_F(FrameLockTest, ACopyIsNeverHalfATick) {
    // Each tick writes one byte value into every field; a copy must show one
    // tick's value everywhere.
    std::atomic<bool> stop{false};
    int ticks = 0;
    std::function<void()> player = [&] {
        for (uint8_t value = 0; !stop; value = (value + 1) % 255, ++ticks) {  // 255 is the no-value mark
            std::memset(&drawn->globalValues, value, sizeof drawn->globalValues);
            drawn->Tick();
        }
    };
    HANDLE thread = StartPlayerThread(player);
    int torn = 0;
    for (int frame = 0; frame < 20000 && torn == 0; ++frame) {
        const SceneState s = TakeFrameCopy().state;
        const uint16_t word = s.red | s.red << 8;
        const bool whole = s.mode == s.red && s.param1 == word && s.param2 == word && s.param3 == word &&
                           s.param4 == word && s.param5 == s.red && s.param6 == s.red && s.param7 == s.red &&
                           s.param8 == s.red && s.trigger1 == s.red && s.trigger2 == s.red &&
                           s.trigger3 == s.red && s.trigger4 == s.red && s.green == s.red && s.blue == s.red;
        torn += !whole;
    }
    stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(torn, 0);
    EXPECT_GE(ticks, 100);
}

}  // namespace
