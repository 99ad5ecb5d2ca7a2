// What one OpenGL call costs through Wine into Mesa, what a take and release
// of a Win32 mutex (the frame lock's kind) costs, and what the machine's Tick
// costs when it meets no frame: the unit costs that the benchmark holds the
// scenes' frames and Tick against. One line per figure, a median of timed
// runs: "cost: NAME us=X". Run in the dist tree, beside the machine's library.
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchWindow.h"
#include "player/host/MachineHost.h"

namespace {

constexpr int kCalls = 200000;
constexpr int kRuns = 7;

// Microseconds per call of `body`, which makes kCalls calls; the median run.
double MicrosecondsPerCall(const std::function<void()>& body) {
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        const double start = bench::NowMs();
        body();
        runs.push_back((bench::NowMs() - start) * 1000 / kCalls);
    }
    std::sort(runs.begin(), runs.end());
    return runs[kRuns / 2];
}

// Microseconds of one call of `body`, made once every 5 ms; the median of 200.
double SpacedMicroseconds(const std::function<void()>& body) {
    std::vector<double> calls;
    for (int i = 0; i < 200; ++i) {
        Sleep(5);
        const double start = bench::NowMs();
        body();
        calls.push_back((bench::NowMs() - start) * 1000);
    }
    std::sort(calls.begin(), calls.end());
    return calls[calls.size() / 2];
}

void Print(const char* name, double microseconds) { std::printf("cost: %s us=%.4f\n", name, microseconds); }

}  // namespace

int main() {
    bench::BenchWindow window(640, 480);
    if (!window.Ok()) {
        std::fprintf(stderr, "glintwheel-bench-calls: no OpenGL window\n");
        return 1;
    }
    // A state call alone: the way through Wine's thunk into Mesa and back.
    Print("glTexCoord2f", MicrosecondsPerCall([] {
              for (int i = 0; i < kCalls; ++i) glTexCoord2f(0.5f, 0.25f);
              glFinish();
          }));
    // Vertices as the scenes send them, outside the view so that nothing is
    // drawn: the call and the vertex's own processing.
    Print("glVertex3f", MicrosecondsPerCall([] {
              glBegin(GL_POINTS);
              for (int i = 0; i < kCalls; ++i) glVertex3f(0.0f, 0.0f, 2.0f);
              glEnd();
              glFinish();
          }));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
    Print("mutex take and release", MicrosecondsPerCall([mutex] {
              for (int i = 0; i < kCalls; ++i) {
                  WaitForSingleObject(mutex, INFINITE);
                  ReleaseMutex(mutex);
              }
          }));
    // The same once every 5 ms, as a tick thread that sleeps between ticks meets it.
    Print("mutex take and release, one every 5 ms", SpacedMicroseconds([mutex] {
              WaitForSingleObject(mutex, INFINITE);
              ReleaseMutex(mutex);
          }));
    CloseHandle(mutex);

    // Tick as the host's player thread calls it while no display is open, so
    // that it meets no frame: the frame lock and the latch.
    host::MachineLibrary library;
    std::string error;
    if (!library.Load("Gear/Generators/Glintwheel.dll", error)) {
        std::fprintf(stderr, "glintwheel-bench-calls: %s\n", error.c_str());
        return 1;
    }
    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    machine.Init();
    machine.ClearParameters();
    Print("Tick without a frame, one every 5 ms", SpacedMicroseconds([&machine] { machine.Tick(); }));
    return 0;
}
