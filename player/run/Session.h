// What a play and a render both set up before the first tick: the machine,
// made and initialised, where the ticks meet the window (the changes by hand,
// with the --set values among them, and the meters), the recording (from the
// first tick with --record) and the writer thread that writes it, the
// player's window, and the run's ticks: the schedule and the pipeline into
// the machine. UI thread, but for the ticks a play's tick thread plays.
#pragma once

#include <string>
#include <vector>

#include "player/Options.h"
#include "player/PlayerWindow.h"
#include "player/host/MachineHost.h"
#include "player/transport/Recording.h"
#include "player/transport/TickWriter.h"
#include "player/report/Report.h"
#include "player/run/SoundReaction.h"
#include "player/stats/TickLog.h"
#include "player/transport/Transport.h"

namespace player {

class Session {
public:
    // The ticks go to the machine, the take, the window and `tickLog` (null:
    // none). `library`, `options`, `song`, `listening` and `tickLog` must
    // outlive the session.
    Session(const host::MachineLibrary& library, const Options& options, const Song& song, SoundReaction& listening,
            TickLog* tickLog = nullptr);

    // Starts the --record take, initialises the machine, delivers
    // `firstValues` on the first tick and opens the window. Anything but
    // Done has been reported.
    ExitCode Open(const std::vector<ParameterValue>& firstValues);

    // The --video and --command commands, in their order; then the window
    // goes beside the display size they chose.
    void IssueStartCommands();

    host::HostedMachine& Machine() { return machine_; }
    PlayerWindow& Window() { return window_; }
    TickExchange& Exchange() { return exchange_; }
    Recording& Take() { return take_; }
    Transport& Ticks() { return transport_; }
    // Once the ticks have stopped: returns when everything they left is written.
    void Drain() { writer_.Drain(); }
    // How long each Tick took; read once Drain has returned.
    const TimingCollector& TickTimes() const { return writer_.TickTimes(); }

private:
    const Options& options_;
    host::HostCallbacks callbacks_;
    host::HostedMachine machine_;
    TickExchange exchange_;
    Recording take_;
    TickWriter writer_;
    PlayerWindow window_;
    TickSchedule schedule_;
    TickPipeline pipeline_;
    Transport transport_;
};

}  // namespace player
