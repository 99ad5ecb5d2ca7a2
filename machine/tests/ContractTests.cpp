// The machine's binary contract, checked through the host side against the
// built library: exports, description, the Init handshake, forwarding, the
// default bodies and deletion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"

using host::CallSlot;
using host::HostCallbacks;
using host::HostedMachine;
using host::HostImplementation;

namespace {

// A relative path, so the tests must start in the directory that holds Gear.
const char kDllPath[] = "Gear/Generators/Glintwheel.dll";

// Gives each test its own loaded library and its own callbacks, so recorded events and counts do
// not carry over. A HostedMachine local to a test body is destroyed before these two members,
// which it was built on.
class ContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // `library` without checking it again.
        ASSERT_TRUE(library.Load(kDllPath, error)) << error;
    }
    host::MachineLibrary library;
    HostCallbacks callbacks;
};

TEST_F(ContractTest, ExportsExactlyGetInfoAndCreateMachine) {
    EXPECT_EQ(library.ExportNames(), (std::vector<std::string>{"CreateMachine", "GetInfo"}));
}

TEST_F(ContractTest, DescribesAGeneratorWithSixteenParameters) {
    const host::MachineDescription& info = library.Description();
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.version, 15);
    EXPECT_EQ(info.flags, 0);
    EXPECT_EQ(info.minTracks, 0);
    EXPECT_EQ(info.maxTracks, 0);
    EXPECT_EQ(info.numGlobalParameters, 16);
    EXPECT_EQ(info.numTrackParameters, 0);
    EXPECT_EQ(info.numAttributes, 0);
    // Fatal, because the next check reads through the pointer. Zero attributes still require an
    // array, holding one null entry.
    ASSERT_NE(info.attributes, nullptr);
    EXPECT_EQ(info.attributes[0], nullptr);
    EXPECT_STREQ(info.name, "QVR Glintwheel");
    EXPECT_STREQ(info.shortName, "Glintwheel");
    EXPECT_STREQ(info.author, "The Kestrel Loom");
    EXPECT_STREQ(info.commands, "/Video\nDisplay\nAbout");
    EXPECT_EQ(info.reserved, nullptr);
    // The same record on every call.
    std::string error;
    host::MachineLibrary again;
    ASSERT_TRUE(again.Load(kDllPath, error)) << error;
    // Addresses are compared, not contents, so an equal copy would fail. `library` is still loaded
    // while `again` loads the same path.
    EXPECT_EQ(&again.Description(), &info);
}

TEST_F(ContractTest, ParameterRecordsMatchTheDescriptionTable) {
    struct Expected {
        int type;
        const char* name;
        const char* description;
        int minValue, maxValue, noValue, flags, defaultValue;
    };
    // The numbers are spelled out instead of coming from the machine's header, so changing an enum
    // or constant there cannot silently change the expectation too. Type 1 is a switch, 2 a byte
    // and 3 a word.
    const Expected table[] = {
        {2, "Mode", "Mode", 0, 254, 255, 2, 0},
        {3, "Param1", "Parameter 1", 0, 65534, 65535, 2, 0},
        {3, "Param2", "Parameter 2", 0, 65534, 65535, 2, 0},
        {3, "Param3", "Parameter 3", 0, 65534, 65535, 2, 0},
        {3, "Param4", "Parameter 4", 0, 65534, 65535, 2, 0},
        {2, "Param5", "Parameter 5", 0, 254, 255, 2, 0},
        {2, "Param6", "Parameter 6", 0, 254, 255, 2, 0},
        {2, "Param7", "Parameter 7", 0, 254, 255, 2, 0},
        {2, "Param8", "Parameter 8", 0, 254, 255, 2, 0},
        {1, "Trigger1", "Trigger 1", -1, -1, 255, 0, 0},
        {1, "Trigger2", "Trigger 2", -1, -1, 255, 0, 0},
        {1, "Trigger3", "Trigger 3", -1, -1, 255, 0, 0},
        {1, "Trigger4", "Trigger 4", -1, -1, 255, 0, 0},
        {2, "Red", "Background Redness (0-FE)", 0, 254, 255, 2, 0},
        {2, "Green", "Background Greenness (0-FE)", 0, 254, 255, 2, 0},
        {2, "Blue", "Background Blueness (0-FE)", 0, 254, 255, 2, 0},
    };
    const host::MachineDescription& info = library.Description();
    // Using the same index on both sides checks the order as well as the contents; the order
    // decides where a value sits in the packed block.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(table[i].name);
        const host::ParameterRecord& p = *info.parameters[i];
        EXPECT_EQ(p.type, table[i].type);
        EXPECT_STREQ(p.name, table[i].name);
        EXPECT_STREQ(p.description, table[i].description);
        EXPECT_EQ(p.minValue, table[i].minValue);
        EXPECT_EQ(p.maxValue, table[i].maxValue);
        EXPECT_EQ(p.noValue, table[i].noValue);
        EXPECT_EQ(p.flags, table[i].flags);
        EXPECT_EQ(p.defaultValue, table[i].defaultValue);
    }
}

// The host side's value widths are the ones the machine packs its block with.
TEST_F(ContractTest, ValueWidthsOfTheTypesFillTheTwentyByteBlock) {
    const host::MachineDescription& info = library.Description();
    // The expected sum: eight byte parameters (Mode, Param5 to Param8 and the three colours) give
    // 8, four words give 8 and four one-byte switches give 4, together 20.
    int bytes = 0;
    for (int i = 0; i < info.numGlobalParameters; ++i) {
        const host::ParameterRecord& p = *info.parameters[i];
        bytes += host::ValueBytes(p.type);
        EXPECT_EQ(p.noValue, host::LargestValue(p.type)) << p.name << ": the no-value mark tops its width";
    }
    EXPECT_EQ(bytes, 20);
}

TEST_F(ContractTest, MachineLayoutAimsGlobalsAtItsOwnBlock) {
    HostedMachine machine(library, callbacks);
    ASSERT_TRUE(machine.Created());
    // A char pointer makes the offsets count bytes. With 4-byte pointers the table is at 0,
    // globals at 4, three unused members at 8, 12 and 16, hostCallbacks at 20 and
    // hostImplementation at 24, so globalValues starts at 24 + 4 = 28.
    auto object = static_cast<char*>(machine.Object());
    char* globals = *reinterpret_cast<char**>(object + host::kGlobalsOffset);
    // globals points into the machine, just past hostImplementation at 24.
    EXPECT_EQ(globals, object + 28);
    // Init has not been called here, so these two checks show the state between creation and
    // handshake: the host's pointer is stored, the machine's own is still empty.
    EXPECT_EQ(*reinterpret_cast<HostCallbacks**>(object + host::kHostCallbacksOffset), &callbacks);
    EXPECT_EQ(*reinterpret_cast<void**>(object + 24), nullptr) << "hostImplementation before Init";
}

TEST_F(ContractTest, InitHandshakeRunsInOrder) {
    HostedMachine machine(library, callbacks);
    // Only the address matters: the machine passes the pointer on without reading through it.
    int dataInput = 0;
    machine.Init(&dataInput);
    // Comparing whole vectors fixes both order and count, so a swapped or repeated call fails. The
    // implementation has to come first because the registered MachineEx forwards through it.
    EXPECT_EQ(callbacks.events,
              (std::vector<std::string>{"GetHostImplementation(-1,-1)", "RegisterMachineEx", "TakeInitData"}));
    EXPECT_TRUE(callbacks.linkedBeforeRegister);
    // Fatal, because the following check dereferences the pointer.
    ASSERT_NE(callbacks.lastHostImplementation, nullptr);
    EXPECT_EQ(callbacks.lastHostImplementation->machine, machine.Object());
    EXPECT_EQ(callbacks.lastMachineEx, machine.MachineEx());
    EXPECT_EQ(callbacks.lastInitData, &dataInput);
    auto object = static_cast<char*>(machine.Object());
    EXPECT_EQ(*reinterpret_cast<HostImplementation**>(object + 24), callbacks.lastHostImplementation);
}

TEST_F(ContractTest, ForwardsHostOperationsWithArgumentsAndResults) {
    HostedMachine machine(library, callbacks);
    machine.Init();
    void* m = machine.Object();
    void* ex = machine.MachineEx();
    struct Case {
        // The slot reached on the host implementation, which differs from the slot called:
        // MachineEx slot 6 arrives as 5 and its slot 8 as 4.
        int hostSlot;
        // The digits encode the place: 52 is the second argument for host slot 5, so a lost,
        // swapped or misrouted argument shows up in the comparison.
        std::vector<int32_t> arguments;
        int32_t returned;  // what the machine gave back to its caller
        int32_t expected;
    };
    const int32_t served = 1;  // bool slots 6 and 7 come back true
    // The calls run while this list is being built. Braced initialisers are evaluated from left to
    // right, so the recorded calls must follow the order of the rows. The last row calls a void
    // slot, and the comma expression supplies the 0 to store.
    const std::vector<Case> cases = {
        {1, {11, 12}, CallSlot<int32_t>(ex, 3, 11, 12), HostImplementation::ResultOf(1)},
        {2, {21}, CallSlot<int32_t>(ex, 4, 21), HostImplementation::ResultOf(2)},
        {3, {31, 32}, CallSlot<int32_t>(ex, 5, 31, 32), HostImplementation::ResultOf(3)},
        {4, {41, 42}, CallSlot<int32_t>(ex, 8, 41, 42), HostImplementation::ResultOf(4)},
        {5, {51, 52, 53}, CallSlot<int32_t>(ex, 6, 51, 52, 53), HostImplementation::ResultOf(5)},
        {6, {61, 62, 63}, CallSlot<bool>(m, 3, 61, 62, 63), served},
        {7, {71, 72, 73, 74}, CallSlot<bool>(m, 4, 71, 72, 73, 74), served},
        {9, {91}, (CallSlot<void>(m, 6, 91), 0), 0},
    };
    // Fatal, because the loop below indexes forwardedCalls by the number of cases.
    ASSERT_EQ(callbacks.forwardedCalls.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("host slot " + std::to_string(cases[i].hostSlot));
        EXPECT_EQ(callbacks.forwardedCalls[i].slot, cases[i].hostSlot);
        EXPECT_EQ(callbacks.forwardedCalls[i].arguments, cases[i].arguments);
        EXPECT_EQ(cases[i].returned, cases[i].expected);
    }
}

TEST_F(ContractTest, DefaultBodiesAnswerNothing) {
    HostedMachine machine(library, callbacks);
    machine.Init();
    void* m = machine.Object();
    void* ex = machine.MachineEx();
    // Indexes 0 to 15 belong to parameters, while 16, 100 and -1 belong to none; the answer is
    // null for both kinds.
    for (int32_t index : {0, 1, 8, 15, 16, 100, -1})
        for (int32_t value : {0, 1, 254, 65534})
            EXPECT_EQ(CallSlot<const char*>(m, host::kDescribeValueSlot, index, value), nullptr);
    EXPECT_FALSE(CallSlot<bool>(m, 11, 5));
    EXPECT_EQ(CallSlot<int32_t>(m, 15), 0);
    EXPECT_FALSE(CallSlot<bool>(m, 16, 1, 2, 3));
    EXPECT_EQ(CallSlot<int32_t>(m, 18, 7), -1);
    // A slot without a result is checked by the call coming back. The argument count must match
    // the slot's signature, because the callee removes its arguments from the stack. Slots that
    // forward or do work, such as 3, 4, 6 and 8, are left out.
    CallSlot<void>(m, 5);
    CallSlot<void>(m, 7);
    CallSlot<void>(m, 9, 1);
    CallSlot<void>(m, 10, 1);
    CallSlot<void>(m, 12, 1, 2, 3);
    CallSlot<void>(m, 13, 1);
    CallSlot<void>(m, 17);
    CallSlot<void>(m, 20, 1);
    EXPECT_FALSE(CallSlot<bool>(m, 21, 1, 2, 3));
    EXPECT_FALSE(CallSlot<bool>(m, 22, 1, 2, 3));
    CallSlot<void>(m, 24, 1);

    EXPECT_EQ(CallSlot<int32_t>(ex, 0, 5), 0);
    EXPECT_FALSE(CallSlot<bool>(ex, 1, 5));
    CallSlot<void>(ex, 7, 1, 2, 3);
    EXPECT_FALSE(CallSlot<bool>(ex, 9, 1, 2, 3));
    for (int slot = 10; slot <= 41; ++slot) CallSlot<void>(ex, slot);
    // Init has run, so a slot that forwarded by mistake would have reached the host implementation
    // and been recorded here.
    EXPECT_TRUE(callbacks.forwardedCalls.empty());
    // The stack survived every call: thiscall callees pop exactly their arguments.
    EXPECT_EQ(machine.SubMenu(1), std::vector<std::string>{});
}

TEST_F(ContractTest, DeletionDestroysTheHostImplementationOnlyAfterInit) {
    {
        // Without Init the machine's hostImplementation stays null, so its destructor skips
        // Destroy, and the empty event list shows that creation and deletion made none of the
        // recorded callbacks.
        HostedMachine neverInitialised(library, callbacks);
        neverInitialised.Delete();
        EXPECT_EQ(callbacks.liveHostImplementations, 0);
        EXPECT_TRUE(callbacks.events.empty());
    }
    HostedMachine machine(library, callbacks);
    machine.Init();
    EXPECT_EQ(callbacks.liveHostImplementations, 1);
    machine.Delete();
    EXPECT_EQ(callbacks.liveHostImplementations, 0);
}

TEST_F(ContractTest, TwoMachinesForwardToTheirOwnHostImplementations) {
    HostedMachine first(library, callbacks);
    first.Init();
    // `callbacks` keeps just the latest pointers, so the first machine's must be copied out before
    // second.Init replaces them.
    HostImplementation* firstImplementation = callbacks.lastHostImplementation;
    void* firstEx = callbacks.lastMachineEx;
    HostedMachine second(library, callbacks);
    second.Init();
    HostImplementation* secondImplementation = callbacks.lastHostImplementation;
    void* secondEx = callbacks.lastMachineEx;

    EXPECT_NE(firstImplementation, secondImplementation);
    EXPECT_NE(firstEx, secondEx);
    EXPECT_EQ(firstEx, first.MachineEx());
    EXPECT_EQ(secondEx, second.MachineEx());
    // MachineEx holds its table pointer at offset 0 and its copy of hostImplementation at 4.
    // Forwards go through this copy, so it has to be the machine's own.
    EXPECT_EQ(*reinterpret_cast<void**>(static_cast<char*>(firstEx) + 4), firstImplementation);
    EXPECT_EQ(*reinterpret_cast<void**>(static_cast<char*>(secondEx) + 4), secondImplementation);
    EXPECT_EQ(firstImplementation->machine, first.Object());
    EXPECT_EQ(secondImplementation->machine, second.Object());
    EXPECT_EQ(callbacks.liveHostImplementations, 2);
    // Deleting one machine must leave the other's implementation alive: 2 - 1 = 1.
    first.Delete();
    EXPECT_EQ(callbacks.liveHostImplementations, 1);
}

// A copy of the machine library marked as built for x86-64.
std::string WriteForeignCopy() {
    std::ifstream in(kDllPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t peOffset = 0;
    // In a PE file the four bytes at 0x3C give the offset of the PE header. memcpy reads them
    // without needing the buffer to be aligned.
    std::memcpy(&peOffset, bytes.data() + 0x3C, sizeof peOffset);
    const uint16_t amd64 = 0x8664;
    // The header opens with a 4-byte signature and the 2-byte machine type follows, hence + 4.
    // Nothing else is altered, so the processor type is the sole ground for refusing the copy.
    std::memcpy(&bytes[peOffset + 4], &amd64, sizeof amd64);
    const char* path = "foreign-machine.dll";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(MachineLibraryTest, RefusesFilesThatAreNotMachines) {
    const std::string foreign = WriteForeignCopy();
    std::ofstream("not-a-dll.dll") << "plain text";
    struct Case {
        std::string path;
        // A fragment of the error message, searched for with find, so the rest of the wording may
        // change.
        const char* expected;
    };
    // The rows get steadily closer to a real machine: no file, a file that is not a DLL, a DLL for
    // another processor, and a PE file lacking the exports. Different messages show which check
    // refused the file.
    const Case cases[] = {
        {"no/such/file.dll", "cannot open"},
        {"not-a-dll.dll", "is not a Windows DLL"},
        {foreign, "is not a 32-bit x86 DLL"},
        {"glintwheel-host.exe", "not a machine"},  // a PE file without the exports
    };
    for (const Case& c : cases) {
        // A new object per case, so a failed load leaves nothing behind for the next.
        host::MachineLibrary library;
        std::string error;
        EXPECT_FALSE(library.Load(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // The EXPECT checks above do not end the test when they fail, so the two written files are
    // removed in that case too.
    std::remove(foreign.c_str());
    std::remove("not-a-dll.dll");
}

}  // namespace
