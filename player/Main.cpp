// glintwheel-host: loads a machine library and plays the host's role for it:
// a main window with the machine's menu, ticks on a thread of their own (a
// song's rows, or ticks without values), the commands of the command line
// issued at start, and what the run's frames are for: a frame limit, captured
// frames, a contact sheet, statistics.
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "player/FrameRecorder.h"
#include "player/InfoReport.h"
#include "player/MessageLoop.h"
#include "player/Options.h"
#include "player/PlayerWindow.h"
#include "player/TickThread.h"
#include "player/host/MachineHost.h"
#include "player/hostsong/HostSongList.h"
#include "player/hostsong/SongFile.h"
#include "player/panel/PanelKeys.h"
#include "player/render/Renderer.h"
#include "player/report/Report.h"
#include "player/song/SongPlayer.h"
#include "player/song/SongWriter.h"

namespace {

constexpr int32_t kDisplayCommand = 1;

using player::ExitCode;

int FailCode(const std::string& error, ExitCode code = ExitCode::Failure) {
    return static_cast<int>(player::Fail(error, code));
}

int UsageError(const std::string& error) {
    player::Report(error);
    std::fputs(player::UsageText().c_str(), stderr);
    return static_cast<int>(ExitCode::BadCommandLine);
}

// The song to play, cut down to a tour of its scenes if asked; every error
// and note goes to stderr.
bool LoadSongToPlay(const player::Options& options, const host::MachineDescription& description,
                    player::Song& song) {
    player::ReadResult<player::Song> load =
        player::hostsong::LoadSongFile(options.songPath, options.machineName, description);
    for (const std::string& note : load.notes) player::ReportNote(note);
    player::ReportReadErrors(load.errors);
    if (!load.Ok()) return false;
    song = std::move(*load.value);
    if (options.sceneSeconds > 0) {
        double rowsPerScene = options.sceneSeconds / player::TickSeconds(song.tempo);
        song = player::SceneTour(song, static_cast<size_t>(rowsPerScene + 0.5));
    }
    return true;
}

// --list: what the host's song holds, on stdout.
int ListSong(const std::string& path, const host::MachineDescription& description) {
    player::ReadResult<player::hostsong::HostSong> read =
        player::hostsong::IsHostSongFile(path)
            ? player::hostsong::LoadHostSong(path, description)
            : player::ReadResult<player::hostsong::HostSong>::Failed(
                  {path, "not a song saved by the host, which is what --list reads"});
    if (!read.Ok()) {
        player::ReportReadErrors(read.errors);
        return static_cast<int>(ExitCode::BrokenSong);
    }
    std::fputs(player::hostsong::ListHostSong(*read.value, path).c_str(), stdout);
    for (const std::string& note : read.value->notes) std::printf("note: %s\n", note.c_str());
    return 0;
}

// --convert: the song's part in the player's own format.
int ConvertSong(const player::Options& options, const host::MachineDescription& description,
                const player::Song& song) {
    std::vector<std::string> comments = {"converted from " + options.songPath};
    if (!options.machineName.empty()) comments.push_back("the part of " + options.machineName);
    if (song.loopStart > 0 || player::LoopEnd(song) < song.rows.size())
        comments.push_back("the song repeats rows " + std::to_string(song.loopStart) + " to " +
                           std::to_string(player::LoopEnd(song) - 1) + " when it loops");
    std::string error;
    if (!player::WriteSong(options.convertPath, song, player::SongColumnsOf(description), comments, error))
        return FailCode(error);
    std::printf("wrote %zu rows to %s\n", song.rows.size(), options.convertPath.c_str());
    return 0;
}

bool MakeFolder(const std::string& path, std::string& error) {
    if (CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    error = "cannot create the folder " + path + ": " + player::Win32ErrorText(GetLastError());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    player::Options options;
    std::string error;
    if (!player::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return UsageError(error);
    if (options.showHelp) {
        std::printf("%s\nKeys in the player's window (all but D and Tab in the display window too):\n%s",
                    player::UsageText().c_str(), player::PanelKeysText("  ").c_str());
        return 0;
    }

    host::MachineLibrary library;
    if (!library.Load(options.dllPath, error)) return FailCode(error);
    if (options.showInfo) {
        std::fputs(player::DescribeMachine(library.Description()).c_str(), stdout);
        return 0;
    }
    std::vector<player::ParameterValue> firstValues;
    if (!player::ResolveSettings(options.settings, library.Description(), firstValues, error))
        return UsageError(error);
    // A broken song is refused before anything plays.
    if (options.listSong) return ListSong(options.songPath, library.Description());
    player::Song song;
    if (!options.songPath.empty() && !LoadSongToPlay(options, library.Description(), song))
        return static_cast<int>(ExitCode::BrokenSong);
    if (!options.convertPath.empty()) return ConvertSong(options, library.Description(), song);
    if (!options.captureDir.empty() && !MakeFolder(options.captureDir, error)) return FailCode(error);
    // With --record, what is played is recorded from the first tick on; a file
    // that cannot be written is refused before anything plays.
    std::string played = options.songPath.empty() ? "ticks without a song" : "the song " + options.songPath;
    player::Recording take(player::SongColumnsOf(library.Description()),
                           std::string(library.Description().name) + ", " + played +
                               " and changes by hand in the player's window");
    if (!options.recordPath.empty() && !take.Start(options.recordPath, error)) return FailCode(error);
    bool rendering = !options.renderTarget.empty();
    if (rendering && options.renderTarget != "-" && !MakeFolder(options.renderTarget, error)) return FailCode(error);

    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    if (!machine.Created()) return FailCode("the library made no machine");
    machine.Init();

    player::Performance performance(player::PanelRowsOf(library.Description()));
    // The --set values reach the first tick as changes by hand.
    for (const player::ParameterValue& value : firstValues) performance.Change(value.index, value.value);
    player::PlayerWindow window(machine, library.Description(), performance, take);
    if (!window.Create(error)) return FailCode(error);

    player::Stopwatch clock;
    player::TimingCollector tickTimes;  // tick thread only, read once it has stopped
    // The song row last played: written by the tick thread, read by the UI thread's frames.
    std::atomic<size_t> rowPlayed{0};
    // Tick thread: writes the row's values with the changes by hand over them,
    // records them, and ticks.
    auto playRow = [&](const player::SongRow& songRow, const player::Tempo& tempo) {
        player::SongRow row = performance.NextTick(songRow);
        player::WriteRow(machine, row);
        take.Write(row, tempo);
        player::Stopwatch tick;
        machine.Tick();
        tickTimes.Add(tick.Seconds() * 1000);
    };
    std::optional<player::SongPlayer> songPlayer;
    if (!song.rows.empty()) {
        songPlayer.emplace(song, [&](const player::SongRow& row) {
            size_t number = songPlayer->NextRow();  // the row now playing
            playRow(row, player::TempoAt(song, number));
            rowPlayed = number;
        });
    }
    if (rendering) {
        if (!songPlayer) return FailCode(options.songPath + ": the song has no rows to render", ExitCode::BrokenSong);
        // Song time instead of a tick thread: the render plays the ticks due by each frame.
        player::SongClock songClock(*songPlayer);
        for (int32_t command : options.startCommands) machine.Command(command);
        machine.Command(kDisplayCommand);
        return static_cast<int>(player::RenderFrames(songClock, player::RenderSettingsFor(options, song)));
    }
    std::function<double(double)> advance;
    if (songPlayer) {
        advance = [&](double now) { return songPlayer->Advance(now); };
    } else {
        player::Tempo steady = player::NearestTempo(options.tickMs / 1000.0);  // as a recording gives it
        advance = player::SteadyTicks([&, steady] { playRow({}, steady); }, options.tickMs / 1000.0);
    }

    bool measured = options.frameLimit > 0 || !options.captureDir.empty() || !options.contactSheetPath.empty() ||
                    options.showStats;
    player::RecorderSettings recording;
    recording.frameLimit = options.frameLimit;
    recording.captureDir = options.captureDir;
    recording.captureEvery = options.captureEvery;
    recording.contactSheetPath = options.contactSheetPath;
    recording.sheetPicks = player::SheetPicks(song);
    recording.showProgress = measured;
    player::FrameRecorder recorder(recording, clock, [&] { return rowPlayed.load(); });

    int exitCode = 0;
    {
        player::TickThread ticks(advance, clock);
        for (int32_t command : options.startCommands) machine.Command(command);
        exitCode = player::RunMessageLoop(
            {options.exitWithDisplay, [&](HWND display, double ms) { return recorder.AfterFrame(display, ms); },
             [&](MSG& message) { return window.PreTranslate(message); }});
    }
    double runSeconds = clock.Seconds();
    take.Stop();
    player::Recording::Status taken = take.Look();
    if (!taken.path.empty()) std::printf("recorded %zu ticks to %s\n", taken.ticks, taken.path.c_str());
    if (!taken.error.empty()) exitCode = 1;  // said on stderr when it happened
    if (measured) recorder.Finish();
    if (!recorder.Error().empty()) return FailCode(recorder.Error());
    if (!options.captureDir.empty())
        std::printf("wrote %llu frames to %s\n", static_cast<unsigned long long>(recorder.FramesWritten()),
                    options.captureDir.c_str());
    if (!options.contactSheetPath.empty()) {
        if (!recorder.SheetWritten())
            return FailCode("the run ended before every scene of the song had a frame; no contact sheet written");
        std::printf("wrote the contact sheet %s\n", options.contactSheetPath.c_str());
    }
    if (options.showStats) {
        double seconds = recorder.Frames() ? recorder.FrameSeconds() : runSeconds;
        std::printf("%s\n", player::FormatStatsLine(recorder.Frames(), seconds, recorder.FrameTimes().Summarize(),
                                                    tickTimes.Summarize())
                                .c_str());
    }
    return exitCode;
}
