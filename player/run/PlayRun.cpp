#include <atomic>
#include <cstdio>
#include <optional>

#include "player/FrameRecorder.h"
#include "player/MessageLoop.h"
#include "player/TickThread.h"
#include "player/capture/Capture.h"
#include "player/run/FromOptions.h"
#include "player/run/Runs.h"
#include "player/run/Session.h"
#include "player/song/SongPlayer.h"

namespace player {
namespace {

// What the run made, once it has ended: the take, the frames written, the
// contact sheet and the statistics; the first failure decides the exit code.
ExitCode ReportRun(const Options& options, Session& session, FrameRecorder& recorder, double runSeconds,
                   ExitCode loopEnd) {
    ExitCode code = loopEnd;
    session.Take().Stop();
    Recording::Status taken = session.Take().Look();
    if (!taken.path.empty() && taken.error.empty()) std::printf("recorded %zu ticks to %s\n", taken.ticks, taken.path.c_str());
    if (!taken.error.empty()) code = ExitCode::Failure;  // said on stderr when it happened, with the ticks kept
    recorder.Finish();
    if (!recorder.Error().empty()) return Fail(recorder.Error());
    if (!options.captureDir.empty())
        std::printf("wrote %llu frames to %s\n", static_cast<unsigned long long>(recorder.FramesWritten()),
                    options.captureDir.c_str());
    if (!options.contactSheetPath.empty()) {
        if (!recorder.SheetWritten())
            return Fail("the run ended before every scene of the song had a frame; no contact sheet written");
        std::printf("wrote the contact sheet %s\n", options.contactSheetPath.c_str());
    }
    if (options.showStats) {
        double seconds = recorder.Frames() ? recorder.FrameSeconds() : runSeconds;
        std::printf("%s\n", FormatStatsLine(recorder.Frames(), seconds, recorder.FrameTimes().Summarize(),
                                            session.TickTimes().Summarize())
                                .c_str());
    }
    return code;
}

}  // namespace

ExitCode RunPlay(const Options& options, const host::MachineLibrary& library, const Song& song,
                 const std::vector<ParameterValue>& firstValues) {
    std::string error;
    if (!options.captureDir.empty() && !MakeFolder(options.captureDir, error)) return Fail(error);
    // The song row last played and the ticks so far: written by the tick
    // thread, read by the UI thread's frames and the window's status bar.
    std::atomic<size_t> rowPlayed{0};
    std::atomic<uint64_t> ticksPlayed{0};
    Session session(library, options);
    NowPlaying playing;
    playing.song = song.rows.empty() ? nullptr : &song;
    playing.songFile = options.songPath;
    playing.instance = song.instance.empty() ? library.Description().name : song.instance;
    playing.tickSeconds = options.tickMs / 1000.0;
    session.Window().ShowPlaying(playing, [&] { return PlayPosition{ticksPlayed.load(), rowPlayed.load()}; });
    if (ExitCode opened = session.Open(firstValues); opened != ExitCode::Done) return opened;

    std::optional<SongPlayer> songPlayer;
    std::function<double(double)> advance;
    if (!song.rows.empty()) {
        songPlayer.emplace(song, [&](const SongRow& row) {
            size_t number = songPlayer->NextRow();  // the row now playing
            session.PlayRow(row, TempoAt(song, number));
            rowPlayed = number;
            ++ticksPlayed;
        });
        advance = [&](double now) { return songPlayer->Advance(now); };
    } else {
        Tempo steady = NearestTempo(options.tickMs / 1000.0);  // as a recording gives it
        advance = SteadyTicks(
            [&, steady] {
                session.PlayRow({}, steady);
                ++ticksPlayed;
            },
            options.tickMs / 1000.0);
    }

    Stopwatch clock;
    FrameRecorder recorder(RecorderSettingsFor(options, song), clock, [&] { return rowPlayed.load(); });
    ExitCode loopEnd;
    {
        TickThread ticks(advance, clock);
        session.IssueStartCommands();
        loopEnd = RunMessageLoop(
            {options.exitWithDisplay, [&](HWND display, double ms) { return recorder.AfterFrame(display, ms); },
             [&](MSG& message) { return session.Window().PreTranslate(message); }});
    }
    return ReportRun(options, session, recorder, clock.Seconds(), loopEnd);
}

}  // namespace player
