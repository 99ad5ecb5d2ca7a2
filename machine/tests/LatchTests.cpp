// The parameter latch as a table of ticks, and what Tick and InitMachine do
// with sceneReady and FrameLock. No window: a frame's copy stands for a frame.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <tuple>

#include "handoff/FrameLock.h"
#include "machine/Latch.h"
#include "machine/Machine.h"
#include "testsupport/ImportRedirect.h"

namespace {

auto Fields(const SceneState& s) {
    return std::make_tuple(s.mode, s.param1, s.param2, s.param3, s.param4, s.param5, s.param6, s.param7, s.param8,
                           s.trigger1, s.trigger2, s.trigger3, s.trigger4, s.red, s.green, s.blue);
}

// Every field without a value; a case then writes the fields it delivers.
GlobalValues NoValues() {
    GlobalValues values;
    std::memset(&values, 0xFF, sizeof values);
    return values;
}

TEST(LatchTest, TicksLatchValuesAndKeepTriggersForOneTick) {
    const SceneState before = {3, 100, 200, 300, 400, 5, 6, 7, 8, 1, 1, 1, 1, 10, 20, 30};
    struct Case {
        const char* name;
        GlobalValues delivered;
        SceneState expected;
        bool modeChanged;
    };
    GlobalValues everything = {9, 65534, 0, 1, 2, 254, 0, 1, 2, 1, 0, 2, 254, 254, 0, 128};
    GlobalValues outOfRange = NoValues();
    outOfRange.mode = 100;  // above 6, latched like any other
    outOfRange.trigger2 = 7;
    GlobalValues sameMode = NoValues();
    sameMode.mode = 3;
    sameMode.red = 0;
    GlobalValues words = NoValues();
    words.param2 = 65534;
    words.param4 = 0;
    const Case cases[] = {
        {"nothing delivered: only the triggers change, to 0", NoValues(),
         {3, 100, 200, 300, 400, 5, 6, 7, 8, 0, 0, 0, 0, 10, 20, 30}, false},
        {"every field delivered, top values included", everything,
         {9, 65534, 0, 1, 2, 254, 0, 1, 2, 1, 0, 2, 254, 254, 0, 128}, true},
        {"values out of range are latched unchanged", outOfRange,
         {100, 100, 200, 300, 400, 5, 6, 7, 8, 0, 7, 0, 0, 10, 20, 30}, true},
        {"the mode in force again is no change", sameMode,
         {3, 100, 200, 300, 400, 5, 6, 7, 8, 0, 0, 0, 0, 0, 20, 30}, false},
        {"0xFFFF is a word's no-value mark, 65534 a value", words,
         {3, 100, 65534, 300, 0, 5, 6, 7, 8, 0, 0, 0, 0, 10, 20, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneState state = before;
        EXPECT_EQ(LatchTick(c.delivered, state), c.modeChanged);
        EXPECT_EQ(Fields(state), Fields(c.expected));
    }
}

TEST(LatchTest, ATriggerReadsOneThenZero) {
    SceneState state{};
    GlobalValues values = NoValues();
    values.trigger3 = 1;
    LatchTick(values, state);
    EXPECT_EQ(state.trigger3, 1);
    LatchTick(NoValues(), state);
    EXPECT_EQ(state.trigger3, 0);
}

class MachineTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine = CreateMachine();
        machine->InitMachine(0);
    }
    void TearDown() override { machine->Destroy(1); }

    void TickMode(Machine& target, uint8_t mode) {
        target.globalValues = NoValues();
        target.globalValues.mode = mode;
        target.Tick();
    }

    Machine* machine = nullptr;
};

TEST_F(MachineTickTest, AModeChangeClearsSceneReadyAndARepeatDoesNot) {
    // No display window exists here: Tick latches all the same.
    EXPECT_EQ(machine->sceneState.mode, 0) << "zero until a tick delivers a value";
    DrawMachine(machine, machine->sceneState);
    EXPECT_TRUE(TakeFrameCopy().buildScene);  // the frame that builds the scene sets sceneReady
    TickMode(*machine, 0);
    EXPECT_TRUE(SceneReady());
    TickMode(*machine, 255);
    EXPECT_TRUE(SceneReady()) << "255 is never latched";
    TickMode(*machine, 4);
    EXPECT_FALSE(SceneReady());
    EXPECT_EQ(machine->sceneState.mode, 4);

    // Either machine's mode change asks for a new scene.
    Machine* other = CreateMachine();
    other->InitMachine(0);
    EXPECT_FALSE(SceneReady()) << "InitMachine clears it";
    TakeFrameCopy();
    TickMode(*other, 2);
    EXPECT_FALSE(SceneReady());
    EXPECT_EQ(machine->sceneState.mode, 4) << "each machine latches only its own values";
    other->Destroy(1);
}

// Which thread waited on which handle without a time limit, as this
// program's calls of WaitForSingleObject made them while a WaitRecording
// lived: FrameLock is waited on without one, the test's own waits have one.
class WaitRecording {
public:
    WaitRecording() {
        original_ = reinterpret_cast<Wait>(RedirectImport("kernel32.dll", "WaitForSingleObject", (void*)Record));
    }
    ~WaitRecording() { RedirectImport("kernel32.dll", "WaitForSingleObject", (void*)original_); }
    bool Ok() const { return original_ != nullptr; }

    // The handle of the first such wait `thread` made, once it has made one;
    // null if it made none within the limit.
    static HANDLE FirstWaitOf(DWORD thread, DWORD limitMs = 30000) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < limitMs; Sleep(1)) {
            for (int i = 0; i < count_ && i < kMost; ++i) {
                if (HANDLE handle = handles_[i]; handle && threads_[i] == thread) return handle;
            }
        }
        return nullptr;
    }

private:
    using Wait = DWORD(WINAPI*)(HANDLE, DWORD);
    static constexpr int kMost = 256;

    static DWORD WINAPI Record(HANDLE handle, DWORD limitMs) {
        const int at = limitMs == INFINITE ? count_++ : kMost;
        if (at < kMost) {
            threads_[at] = GetCurrentThreadId();
            handles_[at] = handle;  // last: a handle there means the entry is whole
        }
        return original_(handle, limitMs);
    }

    static inline Wait original_ = nullptr;
    static inline std::atomic<int> count_{0};
    static inline std::atomic<DWORD> threads_[kMost] = {};
    static inline std::atomic<HANDLE> handles_[kMost] = {};
};

TEST_F(MachineTickTest, ALaterInitMachineKeepsTheLockAHolderHas) {
    // Another thread holds FrameLock, as a Tick would, while a second machine
    // is initialised and ticks: it waits for that holder, on the very lock
    // the holder took, and goes on only once the holder lets go.
    WaitRecording waits;
    ASSERT_TRUE(waits.Ok());
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    struct Holder {
        HANDLE taken, release;
        static DWORD WINAPI Run(void* self) {
            auto holder = static_cast<Holder*>(self);
            SceneStateWrite write;  // as a Tick holds it
            SetEvent(holder->taken);
            WaitForSingleObject(holder->release, 30000);
            return 0;
        }
    } holder{taken, release};
    DWORD holderId = 0, tickId = 0;
    HANDLE holderThread = CreateThread(nullptr, 0, Holder::Run, &holder, 0, &holderId);
    ASSERT_EQ(WaitForSingleObject(taken, 30000), WAIT_OBJECT_0);
    const HANDLE held = WaitRecording::FirstWaitOf(holderId);
    ASSERT_NE(held, nullptr);

    Machine* second = CreateMachine();
    HANDLE tickThread = CreateThread(
        nullptr, 0,
        [](void* target) -> DWORD WINAPI {
            auto machine = static_cast<Machine*>(target);
            machine->InitMachine(0);
            machine->Tick();
            return 0;
        },
        second, 0, &tickId);
    EXPECT_EQ(WaitRecording::FirstWaitOf(tickId), held) << "a second lock was made";
    EXPECT_EQ(WaitForSingleObject(tickThread, 0), DWORD(WAIT_TIMEOUT)) << "it went on while the holder held the lock";
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(tickThread, 30000), WAIT_OBJECT_0);
    WaitForSingleObject(holderThread, 30000);
    for (HANDLE handle : {taken, release, holderThread, tickThread}) CloseHandle(handle);
    second->Destroy(1);
}

}  // namespace
