// glintwheel-host: loads a machine library and plays the host's role for it:
// a main window with the machine's menu, ticks on a thread of their own, and
// the commands of the command line issued at start.
#include <cstdio>
#include <string>
#include <vector>

#include "player/InfoReport.h"
#include "player/MessageLoop.h"
#include "player/Options.h"
#include "player/PlayerWindow.h"
#include "player/TickThread.h"
#include "player/host/MachineHost.h"

namespace {

int Fail(const std::string& error, int code) {
    std::fprintf(stderr, "glintwheel-host: %s\n", error.c_str());
    return code;
}

int UsageError(const std::string& error) {
    std::fprintf(stderr, "glintwheel-host: %s\n%s", error.c_str(), player::kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    player::Options options;
    std::string error;
    if (!player::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return UsageError(error);
    if (options.showHelp) {
        std::fputs(player::kUsage, stdout);
        return 0;
    }

    host::MachineLibrary library;
    if (!library.Load(options.dllPath, error)) return Fail(error, 1);
    if (options.showInfo) {
        std::fputs(player::DescribeMachine(library.Description()).c_str(), stdout);
        return 0;
    }
    std::vector<player::ParameterValue> firstValues;
    if (!player::ResolveSettings(options.settings, library.Description(), firstValues, error))
        return UsageError(error);

    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    if (!machine.Created()) return Fail("the library made no machine", 1);
    machine.Init();

    player::PlayerWindow window(machine, library.Description());
    if (!window.Create(error)) return Fail(error, 1);

    // Tick thread: every tick carries no values, but the first carries the --set ones.
    bool firstTick = true;
    player::TickThread ticks(
        [&] {
            machine.ClearParameters();
            if (firstTick)
                for (const player::ParameterValue& value : firstValues) machine.SetParameter(value.index, value.value);
            firstTick = false;
            machine.Tick();
        },
        options.tickMs);

    for (int32_t command : options.startCommands) machine.Command(command);
    return player::RunMessageLoop({options.exitWithDisplay});
}
