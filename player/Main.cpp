// glintwheel-host: loads a machine library and plays the host's role for it.
// main reads the command line, loads the machine and the song, and picks the
// run the options ask for (player/run/): list a host song, convert a song,
// bake it against a sound, render it, or play it in the player's window.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player/InfoReport.h"
#include "player/Options.h"
#include "player/host/MachineHost.h"
#include "player/panel/PanelKeys.h"
#include "player/report/Report.h"
#include "player/run/FromOptions.h"
#include "player/run/Outputs.h"
#include "player/run/Runs.h"

namespace {

using player::ExitCode;

ExitCode BadCommandLine(const std::string& error, const player::Options& options) {
    // The one error stays in sight; the options are a --help away (a script's own, under a script).
    player::Report(error);
    player::Report("see " + options.helpCommand + " for every option");
    return ExitCode::BadCommandLine;
}

// The machine's library did not load: why, and where the player finds it
// when it was left to look in its own place, Gear/ under the working folder.
ExitCode CannotLoad(const player::Options& options, const std::string& error) {
    player::Report(error);
    std::error_code ignored;
    if (options.dllPath == player::Options().dllPath && !std::filesystem::exists(options.dllPath, ignored))
        player::Report("run the player in the folder that holds Gear (dist/, or the release zip's root, not Player/),"
                       " or name the machine with --dll PATH");
    return ExitCode::Failure;
}

ExitCode Run(const std::vector<std::string>& arguments) {
    player::Options options;
    std::string error;
    if (!player::ParseOptions(arguments, options, error)) return BadCommandLine(error, options);
    if (options.showHelp) {
        std::printf("%s\nKeys in the player's window (all but D and Tab in the display window too):\n%s",
                    player::UsageText().c_str(), player::PanelKeysText("  ").c_str());
        return ExitCode::Done;
    }
    host::MachineLibrary library;
    if (!library.Load(options.dllPath, error)) return CannotLoad(options, error);
    const host::MachineDescription& description = library.Description();
    if (options.showInfo) {
        std::fputs(player::DescribeMachine(description).c_str(), stdout);
        return ExitCode::Done;
    }
    std::vector<player::ParameterValue> firstValues;
    if (!player::ResolveSettings(options.settings, description, firstValues, error) ||
        !player::ResolveStartCommands(library, options, error))
        return BadCommandLine(error, options);
    // An output that would be refused refuses the run before anything is read or written.
    if (!player::CheckOutputs(options, error)) return player::Fail(error);
    if (options.listSong) return player::RunList(options, description);
    // A broken song is refused before anything plays.
    std::optional<player::Song> song = player::Song();
    if (!options.songPath.empty()) song = player::SongToPlay(options, description);
    if (!song) return ExitCode::BrokenSong;
    if (!options.convertPath.empty()) return player::RunConvert(options, description, *song);
    // Bad rules are refused before the sound is read, a sound that cannot be read before anything plays.
    player::SoundReaction listening;
    if (ExitCode loaded = player::LoadSoundReaction(options, description, listening); loaded != ExitCode::Done)
        return loaded;
    if (!options.bakePath.empty()) return player::RunBake(options, description, *song, firstValues, listening);
    if (!options.renderTarget.empty()) return player::RunRender(options, library, *song, firstValues, listening);
    return player::RunPlay(options, library, *song, firstValues, listening);
}

}  // namespace

int main(int argc, char** argv) { return static_cast<int>(Run(std::vector<std::string>(argv + 1, argv + argc))); }
