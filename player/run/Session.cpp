/*
 * Builds a run's parts on one exchange and brings them into play in order. Construction only wires
 * them together: changes by hand go into the exchange, and the transport drives the schedule and
 * the pipeline, which ends in the machine. Open then starts the take, the machine and the window,
 * each failure ending the run at once. IssueStartCommands comes after Open, since it sends
 * commands to the initialised machine and places the created window.
 */
#include "player/run/Session.h"

#include "player/run/FromOptions.h"
#include "player/run/Outputs.h"

namespace player {
namespace {

// What the recording's file says was played.
std::string TakeSource(const host::MachineDescription& description, const Options& options) {
    std::string played = options.songPath.empty() ? "ticks without a song" : "the song " + options.songPath;
    return std::string(description.name) + ", " + played + " and changes by hand in the player's window";
}

}  // namespace

Session::Session(const host::MachineLibrary& library, const Options& options, const Song& song,
                 SoundReaction& listening, TickLog* tickLog)
    : options_(options),
      machine_(library, callbacks_),
      exchange_(library.Description()),
      take_(host::ParametersOf(library.Description()), TakeSource(library.Description(), options), exchange_,
            WriteRulesFor(options).inputs),
      writer_(exchange_, take_, tickLog),
      window_(machine_, library.Description(), exchange_, take_),
      schedule_(ScheduleFor(options, song, !listening.reaction.Rules().empty())),
      pipeline_(&song, library.Description().numGlobalParameters, listening.analysis ? &*listening.analysis : nullptr,
                listening.reaction, exchange_, schedule_.ReactionTempo(), {&machine_, nullptr}),
      transport_(schedule_, pipeline_) {}

// The take starts first, so a refused recording path returns before Init has run or a window
// exists.
ExitCode Session::Open(const std::vector<ParameterValue>& firstValues) {
    std::string error;
    // A file that cannot be written, or that exists without --overwrite, is refused before anything plays.
    auto existing = options_.overwrite ? Recording::Existing::Replace : Recording::Existing::Keep;
    if (!options_.recordPath.empty() && !take_.Start(options_.recordPath, existing, error)) return Fail(error);
    if (!machine_.Created()) return Fail("the library made no machine");
    machine_.Init();
    // The --set values reach the first tick as changes by hand.
    for (const ParameterValue& value : firstValues) exchange_.Change(value.index, value.value);
    // Neither call's outcome is tested here: the path and the error text both go to the window,
    // and only a failed Create ends the run.
    std::string snapshots = DefaultSnapshotsPath(error);
    window_.KeepSnapshotsIn(snapshots, error);
    if (!window_.Create(error)) return Fail(error);
    window_.RecordBeside(options_.songPath);
    return ExitCode::Done;
}

// Commands run before the placing because a command may change the display's size, which the
// window's position depends on.
void Session::IssueStartCommands() {
    for (int32_t command : options_.startCommands) machine_.Command(command);
    window_.PlaceBesideDisplay();  // beside the size a --video chose
}

}  // namespace player
