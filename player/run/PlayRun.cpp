#include <cstdio>
#include <memory>
#include <optional>

#include "player/FrameWatcher.h"
#include "player/MessageLoop.h"
#include "player/capture/Capture.h"
#include "player/run/FromOptions.h"
#include "player/run/Outputs.h"
#include "player/run/Runs.h"
#include "player/run/Session.h"
#include "player/sound/SoundAnalysis.h"
#include "player/sound/SoundClock.h"
#include "player/sound/SoundOutput.h"
#include "player/sound/WavReader.h"
#include "player/stats/TickLog.h"
#include "player/transport/TickThread.h"

namespace player {
namespace {

// What the run made, once it has ended: the take, the frames written, the
// contact sheet and the statistics; the first failure decides the exit code.
ExitCode ReportRun(const Options& options, Session& session, FrameWatcher& watcher, double runSeconds,
                   ExitCode loopEnd) {
    ExitCode code = loopEnd;
    session.Take().Stop();
    Recording::Status taken = session.Take().Look();
    if (!taken.path.empty() && taken.error.empty())
        std::printf("recorded %zu ticks to %s\n", taken.ticks, taken.path.c_str());
    if (!taken.error.empty()) code = ExitCode::Failure;  // said on stderr when it happened, with the ticks kept
    watcher.Finish();
    if (!watcher.Error().empty()) return Fail(watcher.Error());
    if (!options.captureDir.empty())
        std::printf("wrote %llu frames to %s\n", static_cast<unsigned long long>(watcher.FramesWritten()),
                    options.captureDir.c_str());
    if (!options.contactSheetPath.empty()) {
        if (!watcher.SheetWritten())
            return Fail("the run ended before every scene of the song had a frame; no contact sheet written");
        std::printf("wrote the contact sheet %s\n", options.contactSheetPath.c_str());
    }
    if (options.showStats) {
        double seconds = watcher.Frames() ? watcher.FrameSeconds() : runSeconds;
        std::printf("%s\n", FormatStatsLine(watcher.Frames(), seconds, watcher.FrameTimes().Summarize(),
                                            session.TickTimes().Summarize())
                                .c_str());
    }
    return code;
}

// With --audio: the sound playing on the default device, and the song's clock
// that its play position gives, the exchange's offset behind it; without a
// device (said once) the performance counter from the sound's start times the
// ticks alike.
class PlayingSound {
public:
    // `sound` and `exchange` must outlive the playing, which reads the sound
    // from its start; it starts at once, and `tickLog` (before the ticks)
    // notes the device's timing.
    PlayingSound(sound::SoundStream& sound, const std::string& name, const TickExchange& exchange, TickLog& tickLog)
        : output_(sound), exchange_(exchange) {
        std::string error;
        if (output_.Start(error)) {
            clock_.emplace([this](sound::SoundClock::Count& count) { return output_.PlayedFrames(count); },
                           sound.SampleRate(), sound.Frames(), output_.PeriodSeconds(),
                           [this] { return started_.Seconds(); });
            if (tickLog.IsOpen()) tickLog.Note(output_.Timing());
        } else {
            ReportNote("no sound device (" + error + "): " + name +
                       " plays in silence, the ticks timed by the system's clock as the sound would time them");
            started_ = Stopwatch();
        }
    }
    // Tick thread.
    double Seconds() { return (clock_ ? clock_->Seconds() : started_.Seconds()) - exchange_.AvOffsetMs() / 1000.0; }

private:
    sound::SoundOutput output_;
    const TickExchange& exchange_;
    Stopwatch started_;
    std::optional<sound::SoundClock> clock_;
};

// The player's window says what plays and where it is; with a sound its panel
// shows the features the ticks read and marks the rows that react, with their rules.
void ShowPlaying(Session& session, const host::MachineDescription& description, const Options& options,
                 const Song& song, const SoundReaction& listening) {
    NowPlaying playing;
    playing.song = song.rows.empty() ? nullptr : &song;
    playing.songFile = options.songPath;
    playing.instance = song.instance.empty() ? description.name : song.instance;
    playing.tickSeconds = options.tickMs / 1000.0;
    session.Window().ShowPlaying(playing, [&exchange = session.Exchange()] { return exchange.Position(); });
    if (!listening.analysis) return;
    std::vector<ReactingRow> reacting;
    for (const react::ReactRule& rule : listening.reaction.Rules()) reacting.push_back({rule.parameter, rule.text});
    session.Window().Panel().ListenTo(session.Exchange(), reacting);
}

}  // namespace

ExitCode RunPlay(const Options& options, const host::MachineLibrary& library, const Song& song,
                 const std::vector<ParameterValue>& firstValues, SoundReaction& listening) {
    std::string error;
    if (!options.captureDir.empty() && !MakeFolder(options.captureDir, error)) return Fail(error);
    // The sound was analysed before anything played, and plays from its file,
    // read as it plays; the tick log is refused before too.
    std::unique_ptr<sound::SoundStream> sound;
    if (listening.analysis) {
        sound::WavOpening opened = sound::OpenWav(options.audioPath, options.audioName);
        if (!opened.Ok()) return Fail(opened.ErrorText());
        sound = std::move(*opened.value);
    }
    TickLog tickLog;
    if (!options.tickLogPath.empty() && !tickLog.Open(options.tickLogPath, WriteRulesFor(options), error))
        return Fail(error);
    Session session(library, options, song, listening, tickLog.IsOpen() ? &tickLog : nullptr);
    // How much later than the sound the picture plays: the window's field sets it, the tick thread's clock reads it.
    session.Exchange().SetAvOffsetMs(options.avOffsetMs);
    ShowPlaying(session, library.Description(), options, song, listening);
    if (ExitCode opened = session.Open(firstValues); opened != ExitCode::Done) return opened;

    Stopwatch clock;  // the run's, for the frames and the statistics
    std::optional<PlayingSound> playingSound;
    FrameWatcher watcher(FrameWatchSettingsFor(options, song), clock,
                         [&] { return session.Exchange().Position().row; });
    ExitCode loopEnd;
    {
        // The sound starts just before the ticks, which follow it from its start;
        // the tick thread's clock is the sound's, or the performance counter from the first tick.
        if (sound) playingSound.emplace(*sound, options.audioName, session.Exchange(), tickLog);
        Stopwatch ticking;
        TickThread ticks(session.Ticks(), sound ? Lateness::CatchUp : Lateness::GoOnFromNow,
                         [&] { return playingSound ? playingSound->Seconds() : ticking.Seconds(); });
        session.IssueStartCommands();
        loopEnd = RunMessageLoop(
            {options.exitWithDisplay, [&](HWND display, double ms) { return watcher.AfterFrame(display, ms); },
             [&](MSG& message) { return session.Window().PreTranslate(message); }});
    }
    playingSound.reset();  // the sound ends with the run
    session.Drain();
    // The log of every tick played takes its name, whatever else failed.
    std::string logError;
    bool logged = options.tickLogPath.empty() || tickLog.Close(logError);
    ExitCode code = ReportRun(options, session, watcher, clock.Seconds(), loopEnd);
    return logged ? code : Fail(logError);
}

}  // namespace player
