// The player's command line.
#pragma once

#include <string>
#include <vector>

namespace player {

struct Options {
    std::string dllPath = "Gear/Generators/Glintwheel.dll";
    bool showInfo = false;
    bool showHelp = false;
};

// Parses the arguments after the program name. On a bad argument returns false
// and says what was wrong in `error`.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

extern const char kUsage[];

}  // namespace player
