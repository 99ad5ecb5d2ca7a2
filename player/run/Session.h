// What a play and a render both set up before the first tick: the machine,
// made and initialised, the changes by hand with the --set values among
// them, the recording (from the first tick with --record) and the player's
// window. UI thread, but for PlayRow.
#pragma once

#include <string>
#include <vector>

#include "player/Options.h"
#include "player/PlayerWindow.h"
#include "player/host/MachineHost.h"
#include "player/panel/Performance.h"
#include "player/panel/Recording.h"
#include "player/react/Reaction.h"
#include "player/report/Report.h"
#include "player/stats/TimingStats.h"

namespace player {

class Session {
public:
    // `library`, `options` and `reaction` must outlive the session.
    Session(const host::MachineLibrary& library, const Options& options, react::Reaction& reaction);

    // Starts the --record take, initialises the machine, delivers
    // `firstValues` on the first tick and opens the window. Anything but
    // Done has been reported.
    ExitCode Open(const std::vector<ParameterValue>& firstValues);

    // Tick thread: writes the row's values with the sound's reaction and
    // the changes by hand over them, records them, and ticks the machine,
    // timed. The tick lasts `tickSeconds`, the reaction's clock.
    void PlayRow(const SongRow& songRow, const Tempo& tempo, double tickSeconds);

    // The --video and --command commands, in their order; then the window
    // goes beside the display size they chose.
    void IssueStartCommands();

    host::HostedMachine& Machine() { return machine_; }
    PlayerWindow& Window() { return window_; }
    Recording& Take() { return take_; }
    // Read once the ticks have stopped.
    const TimingCollector& TickTimes() const { return tickTimes_; }

private:
    const Options& options_;
    react::Reaction& reaction_;  // tick thread only
    host::HostCallbacks callbacks_;
    host::HostedMachine machine_;
    Performance performance_;
    Recording take_;
    PlayerWindow window_;
    TimingCollector tickTimes_;  // tick thread only
};

}  // namespace player
