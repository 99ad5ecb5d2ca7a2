#include "player/Options.h"

namespace player {

const char kUsage[] =
    "usage: glintwheel-host [--dll PATH] [--info] [--help]\n"
    "\n"
    "  --dll PATH   the machine library (default Gear/Generators/Glintwheel.dll)\n"
    "  --info       print the machine's description and exit\n"
    "  --help       show this text\n";

bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto needValue = [&](std::string& target) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            target = arguments[++i];
            return true;
        };
        if (argument == "--dll") {
            if (!needValue(options.dllPath)) return false;
        } else if (argument == "--info") {
            options.showInfo = true;
        } else if (argument == "--help" || argument == "-h") {
            options.showHelp = true;
        } else {
            error = "unknown option " + argument;
            return false;
        }
    }
    return true;
}

}  // namespace player
