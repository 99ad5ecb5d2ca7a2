#include "player/render/Renderer.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>

#include "player/DisplayLookup.h"
#include "player/capture/Capture.h"
#include "player/render/FrameReader.h"
#include "player/render/FrameWriter.h"
#include "player/render/Yuv420.h"
#include "player/report/Report.h"
#include "player/stats/ProgressLine.h"
#include "player/stats/Stopwatch.h"
#include "player/stats/TimingStats.h"

namespace player {
namespace {

// Set by Ctrl+C (on the console's own thread); the render stops after the frame in hand.
std::atomic<bool> stopRequested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    stopRequested = true;
    return TRUE;
}

// Raw frames on stdout, one after another, top row first, nothing else ever
// written there: their BGRA pixels, or converted to I420.
FrameWriter::Sink RawStdoutSink(bool yuv420) {
    _setmode(_fileno(stdout), _O_BINARY);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    return [out, yuv420, converted = std::vector<uint8_t>()](const FrameBytes& frame, std::string& error) mutable {
        if (yuv420) {
            BgraToI420(frame.TopRow(), frame.RowStep(), frame.width, frame.height, converted);
        } else if (frame.rowsFromBottom) {
            converted.resize(frame.bgra.size());
            size_t rowBytes = static_cast<size_t>(frame.width) * 4;
            for (int y = 0; y < frame.height; ++y)
                std::memcpy(&converted[y * rowBytes], frame.TopRow() + y * frame.RowStep(), rowBytes);
        }
        bool reordered = yuv420 || frame.rowsFromBottom;
        const uint8_t* bytes = reordered ? converted.data() : frame.bgra.data();
        size_t left = reordered ? converted.size() : frame.bgra.size();
        while (left > 0) {
            DWORD written = 0;
            if (!WriteFile(out, bytes, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
                error = GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_NO_DATA ||
                                GetLastError() == ERROR_PIPE_NOT_CONNECTED
                            ? "the program reading the frames on stdout stopped taking them"
                            : "cannot write the frames to stdout: " + Win32ErrorText(GetLastError());
                return false;
            }
            bytes += written;
            left -= written;
        }
        return true;
    };
}

FrameWriter::Sink PngFolderSink(const std::string& folder, const files::WriteRules& rules) {
    return [folder, rules](const FrameBytes& frame, std::string& error) {
        return WritePng(folder + "/" + CaptureFileName(frame.number),
                        ImageFromBgra(frame.TopRow(), frame.RowStep(), frame.width, frame.height), rules, error);
    };
}

// Dispatches what waits in the UI thread's queue, except the display's own
// timer messages: the render gives it its frames. False on WM_QUIT.
bool DispatchPendingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        if (message.message == WM_TIMER && IsDisplayWindow(message.hwnd)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

// " draw_ms median=1.2 p99=3.4 max=5.6 draw_fps=700.0": the times of one step and
// how many frames a second it alone would take.
std::string StepTimes(const char* step, const TimingSummary& times) {
    char fps[32];
    std::snprintf(fps, sizeof fps, " %s_fps=%.1f", step, times.mean > 0 ? 1000 / times.mean : 0);
    return " " + FormatTimes((std::string(step) + "_ms").c_str(), times) + fps;
}

}  // namespace

ExitCode RenderFrames(Transport& ticks, const RenderSettings& settings) {
    HWND display = FindDisplayWindow();
    if (!display) return Fail("the display window did not open; nothing rendered");
    FrameReader reader(display);
    if (reader.Width() != settings.width || reader.Height() != settings.height) {
        return Fail("the display window's client area is " + std::to_string(reader.Width()) + "x" +
                       std::to_string(reader.Height()) + ", not the chosen " + std::to_string(settings.width) +
                       "x" + std::to_string(settings.height) + " (is the screen smaller?); nothing rendered");
    }
    // Frames queued for the encoder keep the drawing going through its slower stretches (its
    // frame threads, a hard scene) and the drawing through the encoder's.
    FrameWriter writer(settings.target == "-" ? RawStdoutSink(settings.yuv420)
                                              : PngFolderSink(settings.target, settings.writeRules),
                       8);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);

    Stopwatch wall;
    ProgressLine progress(stderr, ProgressLine::IsTerminal(stderr), settings.frames, FormatRenderProgress);
    // Wait: how long a frame waited for room in the writer's queue, that is for the encoder.
    TimingCollector drawTimes, readTimes, waitTimes;
    std::string error;
    uint64_t frame = 0;
    for (; frame < settings.frames && error.empty(); ++frame) {
        ticks.PlayUntil(FrameSeconds(frame));
        if (!DispatchPendingMessages()) {
            error = "the player's window closed";
            break;
        }
        Stopwatch step;
        SendMessageA(display, WM_TIMER, 1, 0);
        drawTimes.Add(step.Seconds() * 1000);
        step = Stopwatch();
        // Read straight into the writer's queue, once there is room in it.
        bool queued = writer.Put(frame, reader.Width(), reader.Height(), [&](FrameBytes& bytes) {
            waitTimes.Add(step.Seconds() * 1000);
            step = Stopwatch();
            bool read = reader.Read(frame, bytes, error);
            readTimes.Add(step.Seconds() * 1000);
            return read;
        });
        if (!queued) break;
        progress.Update(frame + 1, wall.Seconds());
        if (stopRequested) error = "stopped by Ctrl+C";
    }
    // A frame that failed to be written (the encoder gone, a full disk) says why here.
    std::string writeError;
    if (!writer.Finish(writeError) && error.empty()) {
        error = writeError;
        frame = std::min(frame, writer.Written());
    }
    progress.Finish(frame, wall.Seconds());
    if (!error.empty())
        return Fail(error + " after " + std::to_string(frame) + " of " + std::to_string(settings.frames) + " frames");
    if (settings.showStats) {
        std::fprintf(stderr, "render-stats: frames=%llu seconds=%.3f%s%s%s\n",
                     static_cast<unsigned long long>(frame), wall.Seconds(),
                     StepTimes("draw", drawTimes.Summarize()).c_str(),
                     StepTimes("readback", readTimes.Summarize()).c_str(),
                     StepTimes("wait", waitTimes.Summarize()).c_str());
    }
    if (settings.target != "-")
        std::printf("rendered %llu frames (%.2f s of song time) into %s\n", static_cast<unsigned long long>(frame),
                    FrameSeconds(frame), settings.target.c_str());
    return ExitCode::Done;
}

}  // namespace player
