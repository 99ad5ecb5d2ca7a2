// Renders a song into frames in song time: the player, as the host's message
// loop, plays the ticks due by each frame's moment and then hands the display
// window one timer message, so that every frame is drawn exactly once,
// however long it takes. UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "player/files/OutputFile.h"
#include "player/render/FrameTime.h"
#include "player/report/Report.h"
#include "player/transport/Transport.h"

namespace player {

struct RenderSettings {
    uint64_t frames = 0;
    // The display's client area the frames must have: the Video submenu's size.
    int width = 640;
    int height = 480;
    std::string target;  // "-": raw frames on stdout; otherwise a folder of PNG files
    files::WriteRules writeRules;  // how the PNG files are written
    bool yuv420 = false;  // the raw frames in I420 (yuv420p) instead of BGRA
    bool showStats = false;
};

// Draws `settings.frames` frames of the open display window, playing the
// ticks due by each one's moment through `ticks` before it. Done when every frame was
// written, otherwise Failure, with the reason reported.
ExitCode RenderFrames(Transport& ticks, const RenderSettings& settings);

}  // namespace player
