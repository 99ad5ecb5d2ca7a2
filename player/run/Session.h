// What a play and a render both set up before the first tick: the machine,
// made and initialised, the changes by hand with the --set values among
// them, the recording (from the first tick with --record), the player's
// window, and the run's ticks: the schedule and the pipeline into the
// machine and the take. UI thread, but for the ticks a play's tick thread
// plays.
#pragma once

#include <string>
#include <vector>

#include "player/Options.h"
#include "player/PlayerWindow.h"
#include "player/host/MachineHost.h"
#include "player/transport/Performance.h"
#include "player/transport/Recording.h"
#include "player/report/Report.h"
#include "player/run/SoundReaction.h"
#include "player/stats/TimingStats.h"
#include "player/transport/Transport.h"

namespace player {

class Session {
public:
    // The ticks go to the machine and the take, and to what `more` names
    // besides. `library`, `options`, `song`, `listening` and what `more`
    // names must outlive the session.
    Session(const host::MachineLibrary& library, const Options& options, const Song& song, SoundReaction& listening,
            TickSinks more = {});

    // Starts the --record take, initialises the machine, delivers
    // `firstValues` on the first tick and opens the window. Anything but
    // Done has been reported.
    ExitCode Open(const std::vector<ParameterValue>& firstValues);

    // The --video and --command commands, in their order; then the window
    // goes beside the display size they chose.
    void IssueStartCommands();

    host::HostedMachine& Machine() { return machine_; }
    PlayerWindow& Window() { return window_; }
    Recording& Take() { return take_; }
    Transport& Ticks() { return transport_; }
    // Read once the ticks have stopped.
    const TimingCollector& TickTimes() const { return tickTimes_; }

private:
    static TickSinks WithMachineAndTake(TickSinks sinks, host::HostedMachine& machine, TimingCollector& tickTimes,
                                        Recording& take);

    const Options& options_;
    host::HostCallbacks callbacks_;
    host::HostedMachine machine_;
    Performance performance_;
    Recording take_;
    PlayerWindow window_;
    TimingCollector tickTimes_;  // written by the ticks
    TickSchedule schedule_;
    TickPipeline pipeline_;
    Transport transport_;
};

}  // namespace player
