// The benchmark's floor: a bare window at the given size that only clears and
// swaps on each 20 ms timer message, each frame timed as the player times the
// display's (the whole dispatch of the timer message).
// Usage: glintwheel-bench-floor WIDTH HEIGHT FRAMES
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "bench/BenchWindow.h"
#include "player/stats/TimingStats.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: glintwheel-bench-floor WIDTH HEIGHT FRAMES\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const size_t frameLimit = std::strtoul(argv[3], nullptr, 10);
    bench::BenchWindow window(width, height);
    if (!window.Ok()) {
        std::fprintf(stderr, "glintwheel-bench-floor: no OpenGL window\n");
        return 1;
    }
    window.StartTimer([&] {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapBuffers(window.DeviceContext());
    });

    player::TimingCollector frameTimes;
    double firstStart = 0, lastEnd = 0;
    MSG message;
    while (frameTimes.Count() < frameLimit && GetMessageA(&message, nullptr, 0, 0) > 0) {
        const bool frame = message.message == WM_TIMER && message.hwnd == window.Window();
        const double start = bench::NowMs();
        DispatchMessageA(&message);
        if (!frame) continue;
        lastEnd = bench::NowMs();
        if (frameTimes.Count() == 0) firstStart = start;
        frameTimes.Add(lastEnd - start);
    }
    const player::TimingSummary summary = frameTimes.Summarize();
    const double seconds = (lastEnd - firstStart) / 1000;
    std::printf("floor: frames=%zu seconds=%.2f fps=%.2f frame_ms median=%.3f p99=%.3f max=%.3f\n", summary.count,
                seconds, seconds > 0 ? summary.count / seconds : 0.0, summary.median, summary.p99, summary.max);
    return 0;
}
