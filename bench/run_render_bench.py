#!/usr/bin/env python3
"""The render benchmark: the whole demo song rendered and encoded into an MP4
at 640x480 and 1280x1024 as scripts/render.sh does it (scripts/lib/render-song.sh
--build: the build brought up to date, a Wine session of its own, the render),
timed from the command's start to its first frame (the start-up) and from
there to the finished file (the speed), and per scene and size how many
frames a second each step manages alone: drawing (the display's timer
message), reading the pixels back, and encoding (ffmpeg with the render's
settings on the player's yuv420p frames, stored beforehand).
Prints Markdown tables and the targets' verdicts.

Run by scripts/bench.sh render inside a Wine session, from the dist tree."""

import argparse
import os
import re
import subprocess
import sys
import time

# Imported from the source tree, which nothing run from it writes into: no __pycache__ there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import SCENES, SIZES, line_starting, mode_songs, windows_path  # noqa: E402

TARGETS = {(640, 480): 4.0, (1280, 1024): 1.5}  # times real time, whole demo, two cores
STARTUP_TARGET = 2.0  # seconds from the command's start to the first frame
SCENE_SECONDS = 2  # per scene and size: 100 frames


def render_demo(render_song, build, folder, width, height):
    """Renders demo.song as render.sh does; returns the start-up in seconds, the speed after it as a
    multiple of real time, the whole command's and the script's last line."""
    video = os.path.join(folder, "demo-%dx%d.mp4" % (width, height))
    started = time.monotonic()
    process = subprocess.Popen(["bash", render_song, "--build", build, "demo.song", video, "--video",
                                "%dx%d" % (width, height)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output, first_frame = "", None
    for line in process.stdout:
        if first_frame is None and re.match(r"frame [0-9]+/", line):
            first_frame = time.monotonic()
        output += line
    process.wait()
    finished = time.monotonic()
    if os.path.exists(video):
        os.remove(video)
    summary = output.strip().splitlines()[-1] if output.strip() else ""
    if process.returncode != 0 or first_frame is None or "render: wrote" not in summary:
        sys.exit("bench: the render failed:\n" + output)
    seconds = 100.0
    return first_frame - started, seconds / (finished - first_frame), seconds / (finished - started), summary


def scene_steps(song, folder, width, height, preset):
    """Draw and readback fps from the player's render statistics, encode fps from ffmpeg on the same frames."""
    raw = os.path.join(folder, "frames.bgra")
    size = "%dx%d" % (width, height)
    with open(raw, "wb") as frames:
        process = subprocess.run(["wine", "glintwheel-host.exe", "--song", windows_path(song), "--video", size,
                                  "--render", "-", "--render-pixels", "yuv420p", "--seconds", str(SCENE_SECONDS),
                                  "--stats"],
                                 stdout=frames, stderr=subprocess.PIPE, text=True)
    if process.returncode != 0:
        sys.exit("bench: the player failed:\n" + process.stderr)
    stats = dict(re.findall(r"(\w+_fps)=([0-9.]+)", line_starting(process.stderr, "render-stats:")))
    frames = os.path.getsize(raw) * 2 // (width * height * 3)
    started = time.monotonic()
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size,
                    "-r", "50", "-i", raw, "-c:v", "libx264", "-preset", preset, "-x264-params", "bframes=0", "-crf",
                    "20", "-pix_fmt", "yuv420p", "-f", "mp4", os.path.join(folder, "frames.mp4")], check=True)
    encode_fps = frames / (time.monotonic() - started)
    for name in ("frames.bgra", "frames.mp4"):
        os.remove(os.path.join(folder, name))
    return float(stats["draw_fps"]), float(stats["readback_fps"]), encode_fps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--render-song", required=True, help="scripts/lib/render-song.sh")
    arguments = parser.parse_args()
    folder = os.path.join(arguments.build, "bench", "render")
    os.makedirs(folder, exist_ok=True)
    preset = os.environ.get("GLINTWHEEL_X264_PRESET", "superfast")

    demo = {}
    for width, height in SIZES:
        demo[(width, height)] = render_demo(arguments.render_song, arguments.build, folder, width, height)
        print("bench: the demo at %dx%d: %s" % (width, height, demo[(width, height)][-1]), file=sys.stderr)
    songs = mode_songs("demo.song", os.path.join(folder, "songs"))
    steps = {}
    for width, height in SIZES:
        for mode in range(len(SCENES)):
            steps[(mode, width, height)] = scene_steps(songs[mode], folder, width, height, preset)
            print("bench: mode %d at %dx%d: draw, readback, encode %.0f, %.0f, %.0f fps" %
                  ((mode, width, height) + steps[(mode, width, height)]), file=sys.stderr)

    print("| size | start-up to the first frame | the demo's 100 s rendered and encoded, after it | "
          "the whole command | targets |")
    print("|---|---|---|---|---|")
    for (width, height), (startup, speed, whole, _) in demo.items():
        target = TARGETS[(width, height)]
        print("| %dx%d | %.2f s | %.1fx real time | %.1fx real time | start-up < %.0f s: %s; >= %.1fx: %s |" %
              (width, height, startup, speed, whole, STARTUP_TARGET, "met" if startup < STARTUP_TARGET else "missed",
               target, "met" if speed >= target else "missed"))
    print()
    print("| mode | scene | size | draw fps | readback fps | encode fps (x264 %s, 2 CPUs) | slowest |" % preset)
    print("|---|---|---|---|---|---|---|")
    for (mode, width, height), (draw, readback, encode) in steps.items():
        slowest = min((draw, "draw"), (readback, "readback"), (encode, "encode"))[1]
        print("| %d | %s | %dx%d | %.0f | %.0f | %.0f | %s |" % (mode, SCENES[mode], width, height, draw, readback,
                                                               encode, slowest))


if __name__ == "__main__":
    main()
