// glintwheel-host: loads a machine library and plays the host's role for it.
#include <cstdio>
#include <string>
#include <vector>

#include "player/InfoReport.h"
#include "player/Options.h"
#include "player/host/MachineHost.h"

int main(int argc, char** argv) {
    player::Options options;
    std::string error;
    if (!player::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "glintwheel-host: %s\n%s", error.c_str(), player::kUsage);
        return 2;
    }
    if (options.showHelp) {
        std::fputs(player::kUsage, stdout);
        return 0;
    }

    host::MachineLibrary library;
    if (!library.Load(options.dllPath, error)) {
        std::fprintf(stderr, "glintwheel-host: %s\n", error.c_str());
        return 1;
    }
    if (options.showInfo) {
        std::fputs(player::DescribeMachine(library.Description()).c_str(), stdout);
        return 0;
    }
    return 0;
}
