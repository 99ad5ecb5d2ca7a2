// The machine under random use for a set time, through the built library and
// the host side, with the display open: a player thread ticks every
// millisecond with random values; the UI thread issues random commands and
// submenu requests, creates and deletes machines (the drawn one included),
// takes the bitmaps away and puts them back, and presses F and Esc in the
// window. The run must stay alive, keep drawing while the window is open,
// never deadlock, and not grow in memory.
//
// GLINTWHEEL_SOAK_SECONDS sets the length (default 60), GLINTWHEEL_SOAK_SEED
// the seed (default: from the clock; printed, so a run can be repeated).
// Every few seconds a progress line goes to stdout and, when
// GLINTWHEEL_SOAK_LOG names a file, to that file as well.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <climits>
#include <cstdarg>
#include <malloc.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"
#include "player/host/MachineMenu.h"
#include "soak/BoxUser.h"
#include "soak/RandomTicks.h"
#include "soak/SwapCounter.h"
#include "soak/Watchdog.h"
#include "testsupport/WindowTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kModes = 7;
constexpr size_t kMaxMachines = 4;
constexpr DWORD kStuckLimitMs = 60000;    // a thread that makes no progress for this long is deadlocked
constexpr DWORD kNoFrameLimitMs = 10000;  // an open window without a frame for this long has stopped
constexpr DWORD kSettleLimitMs = 30000;
constexpr DWORD kProgressEveryMs = 5000;
// The heap's live bytes are the same at every reading but for what the test
// keeps of the run's history (under a hundred bytes); a leak of a kilobyte per
// window or per scene exceeds this within the minute.
constexpr long long kAllowedHeapGrowthBytes = 4 << 10;

const char kBitmapFolder[] = "Gear/Generators/GlintwheelData";
const char* const kBitmaps[] = {"RuloTut6/RuLo.bmp", "RuloTut9/Star.bmp", "RuloTut11/blackqvr.bmp"};

struct SoakSettings {
    uint32_t seed;
    double seconds;
    const char* logPath;  // null: progress on stdout only
};

SoakSettings SettingsFromEnvironment() {
    SoakSettings settings = {GetTickCount() ^ (GetCurrentProcessId() << 16), 60, std::getenv("GLINTWHEEL_SOAK_LOG")};
    if (const char* seed = std::getenv("GLINTWHEEL_SOAK_SEED")) settings.seed = std::strtoul(seed, nullptr, 10);
    if (const char* seconds = std::getenv("GLINTWHEEL_SOAK_SECONDS")) settings.seconds = std::atof(seconds);
    return settings;
}

// The process's private bytes, for the report only: Wine 8 fills only
// PagefileUsage, the anonymous memory of the whole Wine process, the OpenGL
// driver's caches and arenas included, which move by megabytes on their own.
long long PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return static_cast<long long>(counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage);
}

// Bytes in use on the C runtime's heap, where the library's and the host
// side's new and malloc take their memory. The OpenGL driver and Wine keep
// theirs elsewhere, so their caches and arenas do not show in this figure.
long long HeapBytesInUse() {
    const HANDLE heap = reinterpret_cast<HANDLE>(_get_heap_handle());
    long long bytes = 0;
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heap);
    return bytes;
}

std::string Megabytes(long long bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f MB", bytes / 1048576.0);
    return text;
}

HWND DisplayWindow() { return FindThreadWindow("OpenGL"); }

// Windowed at 640x480: the state both memory readings are taken in.
bool IsMeasuringWindow(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return (GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) && client.right == 640 && client.bottom == 480;
}

// The working directory for the run: a copy of the dist tree's bitmaps, so
// that taking them away leaves the dist tree intact. The previous directory
// is restored and the copy removed at the end.
class BitmapCopy {
public:
    BitmapCopy() : previous_(fs::current_path()), original_(previous_ / kBitmapFolder) {
        root_ = fs::temp_directory_path() / ("glintwheel-soak-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_ / kBitmapFolder);
        fs::copy(original_, root_ / kBitmapFolder, fs::copy_options::recursive);
        fs::current_path(root_);
    }
    ~BitmapCopy() {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        fs::remove_all(root_, ignored);
    }
    BitmapCopy(const BitmapCopy&) = delete;
    BitmapCopy& operator=(const BitmapCopy&) = delete;

    void Remove(int which) {
        std::error_code ignored;
        fs::remove(Copied(which), ignored);
    }
    // Leaves only the first `keptBytes` of the file.
    void Damage(int which, uintmax_t keptBytes) {
        Restore(which);
        fs::resize_file(Copied(which), std::min(keptBytes, fs::file_size(Copied(which))));
    }
    void RestoreAll() {
        for (int i = 0; i < 3; ++i) Restore(i);
    }

private:
    fs::path Copied(int which) const { return root_ / kBitmapFolder / kBitmaps[which]; }
    // Removed first: this libstdc++ refuses overwrite_existing under Wine.
    void Restore(int which) {
        Remove(which);
        fs::copy_file(original_ / kBitmaps[which], Copied(which));
    }

    fs::path previous_, original_, root_;
};

// A machine with host callbacks of its own, so that deleting it frees
// everything the host side kept for it.
// The machine's commands and Video items, found by label as the player finds them.
struct SoakMenu {
    explicit SoakMenu(const host::MachineLibrary& library)
        : entries(host::MenuEntries(library.Description())), video(host::AskSubMenu(library, "Video")) {}
    int32_t Command(const char* label) const {
        const host::MenuEntry* entry = host::FindEntry(entries, label);
        return entry ? entry->command : -1;
    }
    int32_t Item(const char* choice) const {
        const host::SubMenuItem* item = host::FindItem(video, choice);
        return item ? item->command : -1;
    }
    int VideoItemCount() const { return static_cast<int>(video.size()); }

    std::vector<host::MenuEntry> entries;
    std::vector<host::SubMenuItem> video;
};

struct SoakMachine {
    explicit SoakMachine(const host::MachineLibrary& library) : machine(library, callbacks) {}
    host::HostCallbacks callbacks;
    host::HostedMachine machine;
};

class Soak {
public:
    Soak(const host::MachineLibrary& library, const SoakSettings& settings)
        : library_(library),
          menu_(library),
          display_(menu_.Command("Display")),
          about_(menu_.Command("About")),
          settings_(settings),
          random_(settings.seed),
          ticks_(library.Description(), settings.seed + 1),
          boxUser_(settings.seed + 2), watchdog_(kStuckLimitMs, "seed " + std::to_string(settings.seed)) {}

    void Run();
    std::vector<std::string> failures;

private:
    enum Action {
        kShowDisplay, kShowAbout, kVideoItem, kUnknownCommand, kSubMenu, kCreateMachine, kDeleteMachine,
        kRemoveBitmap, kDamageBitmap, kRestoreBitmaps, kPressF, kPressEsc, kActionCount
    };

    // UI thread.
    void RunPhase(double seconds, bool windowMayClose);
    void DoAction(Action action);
    void Pump(DWORD milliseconds);
    bool PumpUntil(const std::function<bool()>& done, DWORD limitMs, const std::string& failure);
    void WatchFrames();
    void PressKey(WPARAM key);
    void ReleaseKeys();
    void CreateMachine();
    void DeleteMachine();
    void SettleToMeasuringWindow();
    long long MeasureAfterModeTour();
    void Progress(const char* format, ...);
    void CloseEverything();
    int32_t UnknownNumber();
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    void Report(const char* doing) { watchdog_.Report(soak::Watched::kUiThread, doing); }

    // Player thread.
    static DWORD WINAPI PlayerThread(void* self);
    void Play();

    const host::MachineLibrary& library_;
    const SoakMenu menu_;
    const int32_t display_, about_;
    const SoakSettings settings_;
    std::mt19937 random_;  // UI thread only
    BitmapCopy bitmaps_;

    // Written on the UI thread under machinesLock_, ticked on the player
    // thread under it, as a host never ticks a machine it is deleting.
    std::mutex machinesLock_;
    std::vector<std::unique_ptr<SoakMachine>> machines_;
    SoakMachine* lastShown_ = nullptr;  // the one that last got Display or About; UI thread

    // Player thread only, apart from the flags the UI thread sets.
    soak::RandomTicks ticks_;
    std::atomic<bool> stopPlaying_{false};
    std::atomic<bool> quiet_{false};  // deliver quietMode_ on black instead of random values
    std::atomic<int> quietMode_{0};
    std::atomic<long> tickRounds_{0};
    std::atomic<double> slowestTickMs_{0};

    std::vector<std::pair<HWND, WPARAM>> keysDown_;  // UI thread
    // The frame watch: the window watched, the frame count last seen and when it moved.
    HWND watchedWindow_ = nullptr;
    long framesSeen_ = 0;
    DWORD framesMovedAt_ = 0;
    DWORD openMs_ = 0;  // how long a display window was open, for the frame rate
    DWORD lastWatch_ = 0;
    long windowsOpened_ = 0;

    // Progress: what the run is doing, since when, and the last line's time.
    const char* phase_ = "starting";
    DWORD startedAt_ = GetTickCount();
    DWORD progressAt_ = GetTickCount();
    FILE* log_ = nullptr;

    soak::BoxUser boxUser_;
    soak::Watchdog watchdog_;
};

DWORD WINAPI Soak::PlayerThread(void* self) {
    static_cast<Soak*>(self)->Play();
    return 0;
}

// The host's player thread: every machine ticked every millisecond.
void Soak::Play() {
    while (!stopPlaying_) {
        watchdog_.Report(soak::Watched::kPlayerThread, "Tick");
        {
            std::lock_guard<std::mutex> hold(machinesLock_);
            for (const std::unique_ptr<SoakMachine>& soakMachine : machines_) {
                host::HostedMachine& machine = soakMachine->machine;
                if (quiet_) ticks_.WriteQuiet(machine, quietMode_);
                else ticks_.Write(machine);
                LARGE_INTEGER start, end, frequency;
                QueryPerformanceCounter(&start);
                machine.Tick();
                QueryPerformanceCounter(&end);
                QueryPerformanceFrequency(&frequency);
                const double ms = 1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart;
                if (ms > slowestTickMs_) slowestTickMs_ = ms;
            }
        }
        ++tickRounds_;
        Sleep(1);
    }
}

void Soak::WatchFrames() {
    const DWORD now = GetTickCount();
    const HWND window = DisplayWindow();
    const long frames = soak::SwapBuffersCalls();
    if (window && window == watchedWindow_) openMs_ += now - lastWatch_;
    lastWatch_ = now;
    if (window != watchedWindow_ || frames != framesSeen_) {
        if (window && window != watchedWindow_) ++windowsOpened_;
        watchedWindow_ = window;
        framesSeen_ = frames;
        framesMovedAt_ = now;
    } else if (window && now - framesMovedAt_ > kNoFrameLimitMs) {
        failures.push_back("no frame for " + std::to_string(kNoFrameLimitMs / 1000) + " s while the display was open");
        framesMovedAt_ = now;
    }
    if (now - progressAt_ >= kProgressEveryMs) {
        progressAt_ = now;
        Progress("soak: %.0f s of %.0f, %s: %zu machines, %ld windows, %ld frames, %ld tick rounds\n",
                 (now - startedAt_) / 1000.0, settings_.seconds, phase_, machines_.size(), windowsOpened_, frames,
                 tickRounds_.load());
    }
}

// A line on stdout and in the log, at once: a run that ends badly keeps its last lines.
void Soak::Progress(const char* format, ...) {
    for (FILE* out : {stdout, log_}) {
        if (!out) continue;
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(out, format, arguments);
        va_end(arguments);
        std::fflush(out);
    }
}

void Soak::Pump(DWORD milliseconds) {
    PumpUntil([start = GetTickCount(), milliseconds] { return GetTickCount() - start >= milliseconds; },
              milliseconds + 1000, "");
}

bool Soak::PumpUntil(const std::function<bool()>& done, DWORD limitMs, const std::string& failure) {
    for (DWORD start = GetTickCount(); !done();) {
        if (GetTickCount() - start > limitMs) {
            if (!failure.empty()) failures.push_back(failure);
            return false;
        }
        Report("dispatching messages");
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        WatchFrames();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void Soak::PressKey(WPARAM key) {
    HWND window = DisplayWindow();
    if (!window) return;
    PostMessageA(window, WM_KEYDOWN, key, 0);
    keysDown_.push_back({window, key});
}

void Soak::ReleaseKeys() {
    for (const auto& [window, key] : keysDown_) {
        if (IsWindow(window)) PostMessageA(window, WM_KEYUP, key, 0);
    }
    keysDown_.clear();
}

void Soak::CreateMachine() {
    auto soakMachine = std::make_unique<SoakMachine>(library_);
    if (!soakMachine->machine.Created()) {
        failures.push_back("CreateMachine returned null");
        return;
    }
    soakMachine->machine.Init();
    std::lock_guard<std::mutex> hold(machinesLock_);
    machines_.push_back(std::move(soakMachine));
}

void Soak::DeleteMachine() {
    if (machines_.empty()) return;
    size_t index = Uniform(0, static_cast<int>(machines_.size()) - 1);
    for (size_t i = 0; i < machines_.size(); ++i) {
        if (machines_[i].get() == lastShown_ && Uniform(0, 1)) index = i;  // the drawn one, half the time
    }
    std::lock_guard<std::mutex> hold(machinesLock_);
    SoakMachine& doomed = *machines_[index];
    doomed.machine.Delete();
    if (doomed.callbacks.liveHostImplementations != 0)
        failures.push_back("a deleted machine kept its HostImplementation");
    if (&doomed == lastShown_) lastShown_ = nullptr;
    machines_.erase(machines_.begin() + index);
}

int32_t Soak::UnknownNumber() {
    const int32_t numbers[] = {0, 3, 255, host::kFirstSubMenuCommand + menu_.VideoItemCount(), -1, INT_MAX, INT_MIN};
    return Uniform(0, 1) ? numbers[Uniform(0, 6)] : static_cast<int32_t>(random_());
}

void Soak::DoAction(Action action) {
    static const char* const kActionNames[kActionCount] = {
        "Display", "About", "a Video item", "an unknown command", "GetSubMenu", "creating a machine",
        "deleting a machine", "removing a bitmap", "damaging a bitmap", "restoring the bitmaps", "F", "Esc"};
    Report(kActionNames[action]);
    const bool needsMachine = action <= kSubMenu;
    if (needsMachine && machines_.empty()) return;
    SoakMachine* target = needsMachine ? machines_[Uniform(0, static_cast<int>(machines_.size()) - 1)].get() : nullptr;
    switch (action) {
        case kShowDisplay:
        case kShowAbout:  // returns when the box user has closed the box
            lastShown_ = target;
            target->machine.Command(action == kShowDisplay ? display_ : about_);
            break;
        case kVideoItem:
            target->machine.Command(menu_.video[Uniform(0, menu_.VideoItemCount() - 1)].command);
            break;
        case kUnknownCommand: target->machine.Command(UnknownNumber()); break;
        case kSubMenu: {
            const int32_t number = Uniform(0, 1) ? 0 : UnknownNumber();
            const size_t items = target->machine.SubMenu(number).size();
            if (items != (number == 0 ? menu_.video.size() : 0u))
                failures.push_back("GetSubMenu(" + std::to_string(number) + ") wrote " + std::to_string(items) +
                                   " items");
            break;
        }
        case kCreateMachine:
            if (machines_.size() < kMaxMachines) CreateMachine();
            break;
        case kDeleteMachine: DeleteMachine(); break;
        case kRemoveBitmap: bitmaps_.Remove(Uniform(0, 2)); break;
        case kDamageBitmap: bitmaps_.Damage(Uniform(0, 2), Uniform(0, 200000)); break;
        case kRestoreBitmaps: bitmaps_.RestoreAll(); break;
        case kPressF: PressKey('F'); break;
        case kPressEsc: PressKey(VK_ESCAPE); break;
        case kActionCount: break;
    }
}

// Random actions 20 to 150 ms apart; with `windowMayClose` false, none that
// closes or re-creates the display window.
void Soak::RunPhase(double seconds, bool windowMayClose) {
    const double closing = windowMayClose ? 2 : 0;  // the weight of deleting a machine, F and Esc
    std::discrete_distribution<int> pick({10, 2, 8, 4, 6, 3, closing, 2, 1, 3, closing, closing});
    for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000;) {
        Pump(Uniform(20, 150));
        if (Uniform(0, 1)) ReleaseKeys();  // otherwise the key stays down across frames
        DoAction(static_cast<Action>(pick(random_)));
    }
    ReleaseKeys();
}

// Brings the run into the state every memory reading is taken in: quiet
// ticks, the bitmaps in place, all machines made, one of them drawn in a
// windowed 640x480 display. An open window that is already so is kept, with
// what its context holds.
void Soak::SettleToMeasuringWindow() {
    Report("settling");
    phase_ = "settling";
    quietMode_ = 0;
    quiet_ = true;
    bitmaps_.RestoreAll();
    while (machines_.size() < kMaxMachines) CreateMachine();
    if (HWND window = DisplayWindow(); window && !IsMeasuringWindow(window)) SendMessageA(window, WM_CLOSE, 0, 0);
    host::HostedMachine& machine = machines_.front()->machine;
    for (const char* item : {"windowed", "640x480", "16"}) machine.Command(menu_.Item(item));
    lastShown_ = machines_.front().get();
    machine.Command(display_);
    const long frames = soak::SwapBuffersCalls();
    PumpUntil([&] { return DisplayWindow() && soak::SwapBuffersCalls() >= frames + 10; }, kSettleLimitMs,
              "the display did not open and draw when settling");
}

// Every scene once in the measuring window, then the blank scene, then the
// reading: each reading has seen the same scenes in its context.
long long Soak::MeasureAfterModeTour() {
    for (int mode = 0; mode <= kModes; ++mode) {
        quietMode_ = mode % kModes;
        const long frames = soak::SwapBuffersCalls();
        PumpUntil([&] { return soak::SwapBuffersCalls() >= frames + 10; }, kSettleLimitMs,
                  "the display stopped drawing in the mode tour");
    }
    const long long heapBytes = HeapBytesInUse();
    Progress("soak: reading: heap %lld bytes in use, private bytes %s\n", heapBytes,
             Megabytes(PrivateBytes()).c_str());
    return heapBytes;
}

void Soak::CloseEverything() {
    Report("closing");
    ReleaseKeys();
    if (HWND window = DisplayWindow()) SendMessageA(window, WM_CLOSE, 0, 0);
    std::lock_guard<std::mutex> hold(machinesLock_);
    machines_.clear();
}

void Soak::Run() {
    if (display_ < 0 || about_ < 0 || menu_.video.empty()) {
        failures.push_back("the machine's menu has no Display, About or Video items");
        return;
    }
    if (settings_.logPath) log_ = std::fopen(settings_.logPath, "w");
    Progress("soak: seed %u, %.0f s (GLINTWHEEL_SOAK_SEED=%u repeats the choices)\n", settings_.seed,
             settings_.seconds, settings_.seed);
    HANDLE player = CreateThread(nullptr, 0, PlayerThread, this, 0, nullptr);
    CreateMachine();
    CreateMachine();

    // A quarter to warm up, half at random, a quarter with the window kept
    // open so that what a rendering context gathers shows in the reading.
    const double quarter = settings_.seconds / 4;
    phase_ = "warming up";
    RunPhase(quarter, true);
    SettleToMeasuringWindow();
    const long long baseline = MeasureAfterModeTour();
    quiet_ = false;
    phase_ = "random use";
    RunPhase(2 * quarter, true);
    SettleToMeasuringWindow();
    const long long beforeOpenQuarter = MeasureAfterModeTour();
    quiet_ = false;
    phase_ = "random use with the window open";
    RunPhase(quarter, false);
    SettleToMeasuringWindow();
    const long long atEnd = MeasureAfterModeTour();
    phase_ = "closing";

    const long frames = soak::SwapBuffersCalls();
    CloseEverything();
    stopPlaying_ = true;
    if (WaitForSingleObject(player, 30000) != WAIT_OBJECT_0) failures.push_back("the player thread did not stop");
    CloseHandle(player);

    std::map<std::string, int> boxes;
    for (const std::string& failure : boxUser_.Finish(boxes)) failures.push_back(failure);
    Progress("soak: %ld frames in %.0f s with the display open (%.1f a second), %ld windows, %ld tick rounds, "
             "slowest Tick %.1f ms\n",
             frames, openMs_ / 1000.0, openMs_ ? frames * 1000.0 / openMs_ : 0.0, windowsOpened_, tickRounds_.load(),
             slowestTickMs_.load());
    for (const auto& [box, count] : boxes) Progress("soak: box %s: %d\n", box.c_str(), count);
    Progress("soak: heap bytes in use %lld after warm-up, %lld before the last quarter, %lld at the end (%+lld)\n",
             baseline, beforeOpenQuarter, atEnd, atEnd - baseline);
    if (atEnd - baseline > kAllowedHeapGrowthBytes)
        failures.push_back("the heap grew by " + std::to_string(atEnd - baseline) + " bytes after warm-up");
    if (log_) std::fclose(log_);
}

TEST(Soak, StaysAliveDrawsAndKeepsItsMemoryUnderRandomUse) {
    // The library stays loaded: its window class procedure must outlive every window.
    static host::MachineLibrary* library = new host::MachineLibrary;
    std::string error;
    ASSERT_TRUE(library->Load("Gear/Generators/Glintwheel.dll", error)) << error;
    ASSERT_TRUE(soak::CountSwapBuffers(library->Module()));
    HWND hostWindow = OpenHostWindow();
    const SoakSettings settings = SettingsFromEnvironment();
    {
        Soak soak(*library, settings);
        soak.Run();
        for (const std::string& failure : soak.failures) ADD_FAILURE() << failure << " (seed " << settings.seed << ")";
    }
    DestroyWindow(hostWindow);
    ChangeDisplaySettingsA(nullptr, 0);  // the desktop's mode, for the tests that follow
}

}  // namespace
