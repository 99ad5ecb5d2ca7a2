// The player as a user runs it: a bad option, the display opened from the
// command line, the ways a run ends, songs, captured frames, the contact sheet
// and the statistics.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"
#include "testsupport/Files.h"
#include "testsupport/HostSongMaker.h"
#include "testsupport/Polling.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// Files and folders a test makes in the working directory, removed when it
// ends, also by a failed assertion.
struct RemovedAtEnd {
    std::vector<std::string> paths;
    ~RemovedAtEnd() {
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
    }
};

// The player started in the dist tree's copy with its stderr in `errorFile`
// and its stdout in `outputFile`, both overwritten by the next run. Wine keeps
// a reference to an ended child's standard handles while the test runs (a
// desktop process that the child started inherits them), so they cannot be
// removed before it ends, and they are shared for writing so that the next
// run can open them again. One still running when the test ends
// (a failed assertion) is ended, so that it never outlives the test.
struct PlayerRun {
    PlayerRun(const std::string& arguments, const char* errorFile, const char* outputFile = "player-output.txt") {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        HANDLE errors = CreateFileA(errorFile, GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE output = CreateFileA(outputFile, GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errors;
        startup.hStdOutput = output;
        std::string commandLine = "glintwheel-host.exe " + arguments;
        started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process);
        CloseHandle(errors);
        CloseHandle(output);
    }
    ~PlayerRun() {
        if (!process.hProcess) return;
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    PROCESS_INFORMATION process{};
    bool started = false;
};

// The exit code, or -1 when the player did not end in time (it is then killed).
int WaitForExit(PlayerRun& run, DWORD limitMs = 30000) {
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(run.process.hProcess, limitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(run.process.hProcess, &code);
    else
        TerminateProcess(run.process.hProcess, 1);
    CloseHandle(run.process.hProcess);
    CloseHandle(run.process.hThread);
    run.process = {};
    return static_cast<int>(code);
}

struct WindowSearch {
    DWORD process;
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
    auto search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (process != search->process || std::string(className) != search->className) return TRUE;
    search->found = window;
    return FALSE;
}

// Waits for the player's window of that class.
HWND WaitForWindow(const PlayerRun& run, const char* className) {
    WindowSearch search = {run.process.dwProcessId, className, nullptr};
    PollUntil(
        [&] {
            EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        30000, 20);
    return search.found;
}

// The colour at the display's centre once it is `wanted`, or after 15 s.
COLORREF WaitForCentreColour(HWND display, COLORREF wanted) {
    COLORREF shown = 0;
    PollUntil(
        [&] {
            HDC context = GetDC(display);
            shown = GetPixel(context, 320, 240);
            ReleaseDC(display, context);
            return shown == wanted;
        },
        15000, 20);
    return shown;
}

std::string ReadFile(const char* path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The rows of a recording: one a tick.
size_t RecordedTicks(const std::string& take) {
    size_t rows = 0;
    for (size_t at = take.find("\n  "); at != std::string::npos; at = take.find("\n  ", at + 1)) ++rows;
    return rows;
}

// Waits until the recording to `path`, which grows row by row under its
// unfinished name while the player runs, holds `ticks` ticks; false if it did
// not within 30 s.
bool WaitForRecordedTicks(const std::string& path, size_t ticks) {
    const std::string unfinished = path + ".partial";
    return PollUntil([&] { return RecordedTicks(ReadFile(unfinished.c_str())) >= ticks; }, 30000, 20);
}

void WriteSong(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What a user who got something wrong reads: the one error, in sight, that
// says what is wrong with what they gave, once; nothing on stdout.
TEST(PlayerRunTest, AMistakeGetsOneMessageThatSaysWhatIsWrong) {
    const std::string help = "glintwheel-host: see glintwheel-host --help for every option\n";
    const std::string tempoLine = "\"tempo BPM TICKS_PER_BEAT\"";
    struct Case {
        const char* arguments;
        int exitCode;
        std::string errors;  // all of stderr
    };
    const Case cases[] = {
        {"--bogus", 2, "glintwheel-host: unknown option --bogus\n" + help},
        {"--set Nothing=1", 2, "glintwheel-host: the machine has no parameter Nothing\n" + help},
        {"--video 999x1", 2,
         "glintwheel-host: unknown --video value 999x1: it is one of fullscreen, windowed, 16, 32, 640x480, "
         "800x600, 1024x768 and 1280x1024\n" + help},
        {"--video", 2,
         "glintwheel-host: --video needs a value: SETTING, fullscreen, windowed, 16, 32, 640x480, 800x600, "
         "1024x768 or 1280x1024\n" + help},
        {"--dll run-test-folder", 1, "glintwheel-host: cannot open run-test-folder: it is a folder\n"},
        {"--dll run-test-missing.dll", 1,
         "glintwheel-host: cannot open run-test-missing.dll: No such file or directory\n"},
        {"--song run-test-folder", 3, "run-test-folder: cannot read the song: it is a folder\n"},
        {"--record run-test-folder", 1, "glintwheel-host: run-test-folder is a folder: name a file to write\n"},
        {"--song run-test.bmx --convert run-test-folder", 1,
         "glintwheel-host: run-test-folder is a folder: name a file to write\n"},
        {"--song run-test-missing.bmx --list", 3,
         "run-test-missing.bmx: cannot read the song: No such file or directory\n"},
        {"--song run-test.bmx --machine Nobody --list", 3,
         "run-test.bmx: the song has no Glintwheel named \"Nobody\"; its Glintwheels are \"Glint\"\n"},
        {"--song run-test-text.bmx", 3,
         "run-test-text.bmx:1:1: expected the tempo line " + tempoLine + " before the first row\n"
         "run-test-text.bmx:1:1: bad digit 'h' in Mode: expected a hexadecimal digit (0-9, A-F), or dots for no "
         "value\n"},
        {"--song run-test-empty.bmx", 3,
         "run-test-empty.bmx: the file is empty: a song starts with the tempo line " + tempoLine + "\n"},
    };
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    const std::vector<player::hostsong::Parameter> layout = host::ParametersOf(library.Description());
    player::SongAdditions oneGlintwheel;
    oneGlintwheel.instances = {player::MadeInstance{}};
    oneGlintwheel.instances[0].name = "Glint";
    oneGlintwheel.instances[0].saved = player::GlintwheelRow({}, layout);
    RemovedAtEnd made{{"run-test-folder", "run-test.bmx", "run-test-text.bmx", "run-test-empty.bmx"}};
    std::filesystem::create_directory("run-test-folder");
    WriteFileBytes("run-test.bmx", player::AddToSong(ReadFileBytes(std::string(GLINTWHEEL_BMX_DIR) + "/buzz1.bmx"),
                                                     oneGlintwheel, layout));
    WriteSong("run-test-text.bmx", "hello world\n");
    WriteSong("run-test-empty.bmx", "");
    for (const Case& c : cases) {
        PlayerRun run(c.arguments, "player-errors.txt");
        ASSERT_TRUE(run.started);
        EXPECT_EQ(WaitForExit(run), c.exitCode) << c.arguments;
        EXPECT_EQ(ReadFile("player-errors.txt"), c.errors) << c.arguments;
        EXPECT_EQ(ReadFile("player-output.txt"), "") << c.arguments;
    }
}

// A failure of the system says the system's own text and its code.
TEST(PlayerRunTest, ASystemFailureSaysTheSystemsTextAndItsCode) {
    PlayerRun run("--capture run-test-none/frames --frames 1", "player-errors.txt");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(WaitForExit(run), 1);
    const std::string errors = ReadFile("player-errors.txt");
    const std::regex said("glintwheel-host: cannot create the folder run-test-none/frames: \\S[^\n]* \\(error 3\\)\n");
    EXPECT_TRUE(std::regex_match(errors, said)) << errors;
}

TEST(PlayerRunTest, HelpListsTheOptionsAndTheKeysOfThePlayersWindow) {
    PlayerRun run("--help", "player-errors.txt");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(WaitForExit(run), 0);
    std::string help = ReadFile("player-output.txt");
    for (const char* line : {"  --record FILE ", "Keys in the player's window", "  0 to 6      Mode",
                             "  Space, Z    fire Trigger1\n", "  V           fire Trigger4\n", "  D           open"})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
}

TEST(PlayerRunTest, TheDisplayOpensFromTheCommandLineAndEndsTheRunWhenItCloses) {
    PlayerRun run("--set Red=0x80 --set Green=40 --command display --exit-with-display --tick-ms 20",
                          "player-errors.txt");
    ASSERT_TRUE(run.started);
    HWND display = WaitForWindow(run, "OpenGL");
    ASSERT_NE(display, nullptr) << ReadFile("player-errors.txt");
    char title[64] = {};
    GetWindowTextA(display, title, sizeof title);
    EXPECT_STREQ(title, "QVR Ziruvoz");
    // The first tick's values colour the display.
    EXPECT_EQ(WaitForCentreColour(display, RGB(0x80, 64, 0)), RGB(0x80, 64, 0));
    PostMessageA(display, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WaitForExit(run), 0);
}

// The display opens at the size --video asks, before or after the --command
// that opens it (as play.sh gives them: its own --command display first).
TEST(PlayerRunTest, ClosingTheMainWindowClosesTheDisplayAndEndsCleanly) {
    for (const char* arguments : {"--video 800x600 --command display", "--command display --video 800x600"}) {
        SCOPED_TRACE(arguments);
        PlayerRun run(arguments, "player-errors.txt");
        ASSERT_TRUE(run.started);
        HWND display = WaitForWindow(run, "OpenGL");
        ASSERT_NE(display, nullptr);
        RECT client;
        GetClientRect(display, &client);
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 600);
        HWND main = WaitForWindow(run, "GlintwheelPlayer");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(GetWindow(display, GW_OWNER), main);

        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForExit(run), 0);
        EXPECT_TRUE(ReadFile("player-errors.txt").empty()) << ReadFile("player-errors.txt");
    }
}

// A picture written by the player, loaded as rows of red, green and blue bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    explicit Picture(const std::string& path) {
        int channels = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (pixels) rgb.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
        stbi_image_free(pixels);
    }
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool Near(int x, int y, int r, int g, int b) const {
        const unsigned char* p = At(x, y);
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    }
    // Pixels in the rectangle that are not near the colour.
    int CountOther(int x0, int y0, int x1, int y1, int r, int g, int b) const {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += !Near(x, y, r, g, b);
        return count;
    }
};

// An empty folder of that name in the dist tree.
std::string FreshFolder(const char* name) {
    std::filesystem::remove_all(name);
    return name;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PlayerRunTest, ABrokenSongIsRefusedBeforeAnythingPlays) {
    struct Case {
        const char* song;   // null: no such file
        const char* error;  // the start of the first line on stderr
    };
    const Case cases[] = {
        {"tempo 120 4\n03 01G0\n", "run-test.song:2:6: bad digit 'G' in Param1"},
        {"tempo 120 4\n\n  FF\n", "run-test.song:3:3: Mode value FF is above its maximum FE"},
        {"tempo 120 4\n00 .... .... .... .... .. .. .. .. . . . . 00 00 00 00\n",
         "run-test.song:2:53: too many columns: expected at most 16 (Mode to Blue)"},
        {"tempo 1000 4\n00\n", "run-test.song:1:7: bad tempo: beats per minute"},
        {"# no tempo\n", "run-test.song: expected the tempo line"},
        {nullptr, "run-test.song: cannot read the song: "},
    };
    RemovedAtEnd song{{"run-test.song"}};
    for (const Case& c : cases) {
        std::remove("run-test.song");
        if (c.song) WriteSong("run-test.song", c.song);
        PlayerRun run("--song run-test.song --command display", "player-errors.txt");
        ASSERT_TRUE(run.started);
        EXPECT_EQ(WaitForExit(run), 3) << c.error;
        EXPECT_EQ(ReadFile("player-errors.txt").rfind(c.error, 0), 0u) << ReadFile("player-errors.txt");
        EXPECT_TRUE(ReadFile("player-output.txt").empty()) << c.error;
    }
}

TEST(PlayerRunTest, ASongTicksWithTheDisplayClosed) {
    RemovedAtEnd song{{"run-test.song", "run-test-take.song", "run-test-take.song.partial"}};
    WriteSong("run-test.song", "tempo 500 32\n01 0100\n.\n");  // 266 ticks a second
    // The recording shows the ticks played while the display stays closed.
    PlayerRun run("--song run-test.song --stats --record run-test-take.song", "player-errors.txt");
    ASSERT_TRUE(run.started);
    HWND main = WaitForWindow(run, "GlintwheelPlayer");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForRecordedTicks("run-test-take.song", 20)) << ReadFile("run-test-take.song.partial");
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForExit(run), 0) << ReadFile("player-errors.txt");
    std::string output = ReadFile("player-output.txt");
    unsigned long long frames = 1, ticks = 0;
    size_t statsAt = output.find("stats: ");
    ASSERT_NE(statsAt, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + statsAt, "stats: frames=%llu seconds=%*f fps=%*f frame_ms median=- "
                                                    "p99=- max=- ticks=%llu",
                          &frames, &ticks),
              2)
        << output;
    EXPECT_EQ(frames, 0u);
    EXPECT_GE(ticks, 20u);
}

// --record: the file is refused before anything plays if it cannot be
// written; else it holds every tick played, the --set values in the first.
TEST(PlayerRunTest, RecordWritesEveryTickPlayedAndRefusesAFileItCannotWrite) {
    PlayerRun refused("--record no-such-folder/take.song --command display", "player-errors.txt");
    ASSERT_TRUE(refused.started);
    EXPECT_EQ(WaitForExit(refused), 1);
    EXPECT_EQ(ReadFile("player-errors.txt").rfind("glintwheel-host: cannot write no-such-folder/take.song: ", 0), 0u)
        << ReadFile("player-errors.txt");

    RemovedAtEnd removed{{"run-test.song", "run-test-take.song", "run-test-take.song.partial"}};
    WriteSong("run-test.song", "tempo 500 32\n01 0100\n02\n");
    std::remove("run-test-take.song");
    PlayerRun run("--song run-test.song --set Red=0x40 --record run-test-take.song", "player-errors.txt");
    ASSERT_TRUE(run.started);
    HWND main = WaitForWindow(run, "GlintwheelPlayer");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitForRecordedTicks("run-test-take.song", 20)) << ReadFile("run-test-take.song.partial");
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForExit(run), 0) << ReadFile("player-errors.txt");
    std::string output = ReadFile("player-output.txt");
    size_t ticks = 0;
    size_t recordedAt = output.find("recorded ");
    ASSERT_NE(recordedAt, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + recordedAt, "recorded %zu ticks to run-test-take.song", &ticks), 1);

    std::string take = ReadFile("run-test-take.song");
    EXPECT_NE(take.find("# from QVR Glintwheel, the song run-test.song and changes by hand"), std::string::npos)
        << take;
    std::remove("run-test-take.song");
    std::remove("run-test.song");
    // Every value on the first tick: the song's Mode and Param1, Red from --set, the other defaults; then
    // the song's rows as they come.
    EXPECT_NE(take.find("tempo 500 32\n"
                        "  01 0100 0000 0000 0000 00 00 00 00 . . . . 40 00 00\n"
                        "  02 .... .... .... .... .. .. .. .. . . . . .. .. ..\n"
                        "  01 0100 .... .... .... .. .. .. .. . . . . .. .. ..\n"),
              std::string::npos)
        << take;
    EXPECT_EQ(RecordedTicks(take), ticks);
    EXPECT_GE(ticks, 20u);
}

// --record keeps an existing file unless --overwrite is given; the take
// replaces it only once it has ended, so a player ended mid-take leaves the
// file whole and the take's rows beside it under a name that says so.
TEST(PlayerRunTest, RecordReplacesAFileOnlyWithOverwriteAndOnlyWhenTheTakeEnds) {
    RemovedAtEnd removed{{"run-test.song", "run-test-take.song", "run-test-take.song.partial"}};
    WriteSong("run-test.song", "tempo 500 32\n01 0100\n02\n");
    const std::string earlier = "# an earlier take\ntempo 120 4\n  01\n";
    std::ofstream("run-test-take.song", std::ios::binary) << earlier;

    PlayerRun refused("--song run-test.song --record run-test-take.song", "player-errors.txt");
    ASSERT_TRUE(refused.started);
    EXPECT_EQ(WaitForExit(refused), 1);
    EXPECT_EQ(ReadFile("player-errors.txt"),
              "glintwheel-host: run-test-take.song exists and is kept: --overwrite replaces it\n");
    EXPECT_EQ(ReadFile("run-test-take.song"), earlier);

    {
        PlayerRun crashing("--song run-test.song --record run-test-take.song --overwrite", "player-errors.txt");
        ASSERT_TRUE(crashing.started);
        ASSERT_NE(WaitForWindow(crashing, "GlintwheelPlayer"), nullptr);
        for (DWORD start = GetTickCount(); GetTickCount() - start < 15000; Sleep(20))
            if (ReadFile("run-test-take.song.partial").find("\n  02") != std::string::npos) break;
        TerminateProcess(crashing.process.hProcess, 9);
        EXPECT_EQ(WaitForExit(crashing), 9);
    }
    EXPECT_EQ(ReadFile("run-test-take.song"), earlier);
    std::string unfinished = ReadFile("run-test-take.song.partial");
    EXPECT_NE(unfinished.find("\n  01 0100 0000 0000 0000 00 00 00 00 . . . . 00 00 00\n"
                              "  02 .... .... .... .... .. .. .. .. . . . . .. .. ..\n"),
              std::string::npos)
        << unfinished;
    std::remove("run-test-take.song.partial");

    PlayerRun replacing("--song run-test.song --record run-test-take.song --overwrite", "player-errors.txt");
    ASSERT_TRUE(replacing.started);
    HWND main = WaitForWindow(replacing, "GlintwheelPlayer");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForExit(replacing), 0) << ReadFile("player-errors.txt");
    EXPECT_EQ(ReadFile("run-test-take.song").rfind("# Recorded by glintwheel-host on ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists("run-test-take.song.partial"));
}

// Frame numbers count from 1; the K-th, 2K-th... frames are written. The
// statistics line reports the run's frames and ticks.
TEST(PlayerRunTest, FramesEndTheRunAndEveryKthFrameIsCapturedAndTimed) {
    struct Case {
        const char* frames;
        const char* every;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"5", "1", {"frame-000001.png", "frame-000002.png", "frame-000003.png", "frame-000004.png",
                    "frame-000005.png"}},
        {"14", "4", {"frame-000004.png", "frame-000008.png", "frame-000012.png"}},
    };
    RemovedAtEnd frames{{"run-test-frames"}};
    for (const Case& c : cases) {
        std::string folder = FreshFolder("run-test-frames");
        PlayerRun run(std::string("--command display --tick-ms 20 --stats --frames ") + c.frames + " --capture " +
                          folder + " --capture-every " + c.every,
                      "player-errors.txt");
        ASSERT_TRUE(run.started);
        ASSERT_EQ(WaitForExit(run), 0) << ReadFile("player-errors.txt");
        EXPECT_EQ(FilesIn(folder), c.files);
        EXPECT_EQ(Picture(folder + "/" + c.files[0]).width, 640);

        std::string output = ReadFile("player-output.txt");
        EXPECT_NE(output.find("wrote " + std::to_string(c.files.size()) + " frames to " + folder), std::string::npos)
            << output;
        size_t statsAt = output.find("stats: ");
        ASSERT_NE(statsAt, std::string::npos) << output;
        unsigned long long frames = 0, ticks = 0;
        double seconds, fps, frameMedian, frameP99, frameMax, tickMedian, tickP99, tickMax;
        int fields = std::sscanf(output.c_str() + statsAt,
                                 "stats: frames=%llu seconds=%lf fps=%lf frame_ms median=%lf p99=%lf max=%lf "
                                 "ticks=%llu tick_ms median=%lf p99=%lf max=%lf",
                                 &frames, &seconds, &fps, &frameMedian, &frameP99, &frameMax, &ticks, &tickMedian,
                                 &tickP99, &tickMax);
        ASSERT_EQ(fields, 10) << output;
        EXPECT_EQ(std::to_string(frames), c.frames);
        EXPECT_GT(fps, 5);  // the display's 20 ms timer: 50 a second on an idle machine
        EXPECT_LT(fps, 80);
        EXPECT_LE(frameMedian, frameP99);
        EXPECT_LE(frameP99, frameMax);
        EXPECT_GE(ticks, 1u);
        EXPECT_LE(tickMedian, tickMax);
        // The progress line went to stderr and ended on the last frame.
        EXPECT_NE(ReadFile("player-errors.txt").find(std::string("frame ") + c.frames + "/" + c.frames),
                  std::string::npos);
    }
}

// Half a second of a red background, then half a second of the spinning
// shapes on blue: the captured frames and the contact sheet show both.
TEST(PlayerRunTest, ASongPlaysItsColoursAndScenesIntoTheFramesAndTheContactSheet) {
    std::string song = "tempo 120 4\n00 .... .... .... .... .. .. .. .. . . . . C0 00 00\n";
    for (int i = 0; i < 3; ++i) song += ".\n";
    song += "02 .... .... .... .... .. .. .. .. . . . . 00 00 A0\n";
    for (int i = 0; i < 3; ++i) song += ".\n";
    RemovedAtEnd made{{"run-test.song", "run-test-song", "run-test-sheet.png"}};
    WriteSong("run-test.song", song);
    std::string folder = FreshFolder("run-test-song");
    std::remove("run-test-sheet.png");
    PlayerRun run("--song run-test.song --command display --contact-sheet run-test-sheet.png --capture " + folder +
                      " --capture-every 1",
                  "player-errors.txt");
    ASSERT_TRUE(run.started);
    ASSERT_EQ(WaitForExit(run), 0) << ReadFile("player-errors.txt");
    EXPECT_NE(ReadFile("player-output.txt").find("wrote the contact sheet run-test-sheet.png"), std::string::npos);

    // The sheet: one 320 by 240 cell per scene, 8 pixels apart, labelled below.
    Picture sheet("run-test-sheet.png");
    ASSERT_EQ(sheet.width, 8 + 2 * (320 + 8));
    EXPECT_TRUE(sheet.Near(8 + 160, 8 + 120, 0xC0, 0, 0));
    EXPECT_EQ(sheet.CountOther(8, 8, 8 + 320, 8 + 240, 0xC0, 0, 0), 0);
    EXPECT_TRUE(sheet.Near(336 + 2, 8 + 2, 0, 0, 0xA0));
    EXPECT_GT(sheet.CountOther(336, 8, 336 + 320, 8 + 240, 0, 0, 0xA0), 1000) << "the shapes";

    // The frames: first the red background alone, later the shapes on blue.
    // Every frame is kept, so a loaded machine that draws few still leaves both.
    std::vector<std::string> files = FilesIn(folder);
    ASSERT_GE(files.size(), 2u);
    Picture first(folder + "/" + files.front());
    EXPECT_EQ(first.CountOther(0, 0, first.width, first.height, 0xC0, 0, 0), 0);
    bool shapesOnBlue = false;
    for (const std::string& name : files) {
        Picture frame(folder + "/" + name);
        shapesOnBlue |= frame.Near(2, 2, 0, 0, 0xA0) && frame.CountOther(0, 0, 640, 480, 0, 0, 0xA0) > 4000;
    }
    EXPECT_TRUE(shapesOnBlue);
}

// A host song with one Glintwheel whose saved colour is dark orange, and one
// with none: listed, converted, played and refused.
TEST(PlayerRunTest, PlaysListsAndConvertsTheHostsSongs) {
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    const std::vector<player::hostsong::Parameter> layout = host::ParametersOf(library.Description());
    player::SongAdditions additions;
    player::MadeInstance glint;
    glint.name = "Glint";
    glint.saved = player::GlintwheelRow({{13, 0x80}, {14, 64}}, layout);
    glint.patterns = {{"flash", {player::GlintwheelRow({{9, 1}}, layout)}}};
    glint.tracks = {{{0, 0x10}, {16, 0x10}}};
    player::MadeInstance blue = glint;
    blue.name = "Glint 2";
    blue.saved = player::GlintwheelRow({{15, 0xA0}}, layout);
    additions.instances = {glint, blue};
    const std::string songs = GLINTWHEEL_BMX_DIR;
    RemovedAtEnd made{{"run-test.bmx", "run-test-other.bmx", "run-test.song", "run-test-render"}};
    WriteFileBytes("run-test.bmx", player::AddToSong(ReadFileBytes(songs + "/buzz1.bmx"), additions, layout));
    WriteFileBytes("run-test-other.bmx", ReadFileBytes(songs + "/buzz2.bmx"));

    PlayerRun list("--song run-test.bmx --list", "player-errors.txt");
    ASSERT_TRUE(list.started);
    EXPECT_EQ(WaitForExit(list), 0) << ReadFile("player-errors.txt");
    EXPECT_NE(ReadFile("player-output.txt").find("  \"Glint\": generator, library \"Glintwheel\"\n"
                                                 "    patterns: \"flash\" (1 rows)\n"
                                                 "    sequence: 0 \"flash\", 16 \"flash\"\n"),
              std::string::npos)
        << ReadFile("player-output.txt");

    PlayerRun convert("--song run-test.bmx --convert run-test.song", "player-errors.txt");
    ASSERT_TRUE(convert.started);
    EXPECT_EQ(WaitForExit(convert), 0) << ReadFile("player-errors.txt");
    EXPECT_EQ(ReadFile("player-output.txt"), "wrote 64 rows to run-test.song\n");
    const std::string converted = ReadFile("run-test.song");
    EXPECT_EQ(converted.rfind("# converted from run-test.bmx\n", 0), 0u) << converted;
    EXPECT_NE(converted.find("tempo 125 8\n  .. .... .... .... .... .. .. .. .. 1 . . . 80 40 ..\n  .."),
              std::string::npos)
        << converted;

    PlayerRun play("--song run-test.bmx --command display --exit-with-display", "player-errors.txt");
    ASSERT_TRUE(play.started);
    HWND display = WaitForWindow(play, "OpenGL");
    ASSERT_NE(display, nullptr) << ReadFile("player-errors.txt");
    EXPECT_EQ(WaitForCentreColour(display, RGB(0x80, 64, 0)), RGB(0x80, 64, 0));
    PostMessageA(display, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WaitForExit(play), 0);
    EXPECT_NE(ReadFile("player-errors.txt").find("glintwheel-host: note: playing \"Glint\"; the song's other "
                                                 "Glintwheels are \"Glint 2\" (choose one with --machine NAME)\n"),
              std::string::npos)
        << ReadFile("player-errors.txt");

    PlayerRun render("--song run-test.bmx --machine \"Glint 2\" --render run-test-render --seconds 0.1",
                     "player-errors.txt");
    ASSERT_TRUE(render.started);
    ASSERT_EQ(WaitForExit(render), 0) << ReadFile("player-errors.txt");
    Picture frame("run-test-render/frame-000004.png");
    ASSERT_EQ(frame.width, 640);
    EXPECT_EQ(frame.CountOther(0, 0, 640, 480, 0, 0, 0xA0), 0) << "the second Glintwheel's blue";

    PlayerRun none("--song run-test-other.bmx", "player-errors.txt");
    ASSERT_TRUE(none.started);
    EXPECT_EQ(WaitForExit(none), 3);
    EXPECT_EQ(ReadFile("player-errors.txt").rfind("run-test-other.bmx: the song holds no Glintwheel machine; its "
                                                  "machines are \"Master\" (master), \"ErsKick\"",
                                                  0),
              0u)
        << ReadFile("player-errors.txt");
}

}  // namespace
