#!/usr/bin/env python3
"""The sound benchmark: a 4-minute stereo 44.1 kHz track, and the same track
30 times over (two hours, 1.27 GB), each read and analysed a block at a time
and reacted to on one core (glintwheel-bench-sound), three runs each; the
player's peak memory playing, rendering and baking against each; then the
demo song rendered against the 4-minute track for 60 s without rules and
with four, best of three each, on the render's two cores. The four rules
change the background and fire the swarm's scatter, which costs the drawing
nothing more, so the difference is the reaction's; four rules that change the
scene and its point count change what is drawn, and are measured beside
them. Prints Markdown tables.

Run by scripts/bench.sh sound inside a Wine session with a sound server, from
the dist tree. The files it writes go in a folder of the build's, removed at
the end."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_bench import windows_path  # noqa: E402

RULES = ["--react", "Red=level:00-FE", "--react", "Green=bass:00-FE", "--react", "Blue=treble:00-FE",
         "--react", "Trigger1=onset"]
SCENE_RULES = ["--react", "Red=level:00-FE", "--react", "Param1=bass:0000-03E8", "--react", "Trigger1=onset",
               "--react", "Mode=beat:01-06"]
RENDER_SECONDS = 60
RUNS = 3
LONG_REPEATS = 30  # the 4-minute track this many times: two hours


def run(command, frames_to_nowhere=False):
    """Runs a program to its end: its standard output (none with
    `frames_to_nowhere`, for raw frames) and error, and the peak resident
    memory of its Wine process in MB."""
    with tempfile.TemporaryFile(mode="w+") as errors:
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL if frames_to_nowhere else subprocess.PIPE,
                                   stderr=errors, text=True)
        output = "" if frames_to_nowhere else process.stdout.read()
        _, status, usage = os.wait4(process.pid, 0)
        errors.seek(0)
        error_text = errors.read()
    if status != 0:
        sys.exit("bench: %s failed with status %d:\n%s%s" % (" ".join(command), status, output, error_text))
    return output, error_text, usage.ru_maxrss / 1024


def render_seconds(wav, rules):
    """The render's own time for its frames (render-stats), frames to nowhere."""
    _, errors, _ = run(["wine", "glintwheel-host.exe", "--song", "demo.song", "--audio", windows_path(wav),
                        "--render", "-", "--seconds", str(RENDER_SECONDS), "--stats"] + rules, True)
    return float(re.search(r"render-stats: frames=\d+ seconds=([0-9.]+)", errors).group(1))


def player_peaks(wav, folder):
    """The player's peak memory in MB playing 10 s of the demo against the
    sound (on the sound device), rendering 60 s of it, and baking the sound's
    whole length of ticks."""
    audio = ["--audio", windows_path(wav)] + RULES
    song = os.path.join(folder, "baked.song")
    _, _, play = run(["wine", "glintwheel-host.exe", "--song", "demo.song", "--command", "display", "--frames", "500"]
                     + audio)
    _, _, render = run(["wine", "glintwheel-host.exe", "--song", "demo.song", "--render", "-", "--seconds",
                        str(RENDER_SECONDS)] + audio, True)
    _, _, bake = run(["wine", "glintwheel-host.exe", "--bake", windows_path(song)] + audio)
    os.remove(song)
    return play, render, bake


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--one-cpu", required=True)
    parser.add_argument("--cpus", required=True)
    arguments = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="sound-bench-", dir=arguments.build)
    bench = os.path.join(arguments.build, "bench", "glintwheel-bench-sound.exe")
    track = os.path.join(folder, "track.wav")
    long_track = os.path.join(folder, "two-hours.wav")
    try:
        run(["wine", bench, "write", windows_path(track)])
        run(["wine", bench, "write", windows_path(long_track), str(LONG_REPEATS)])
        print("On CPU %s, %d runs of each:\n" % (arguments.one_cpu, RUNS))
        print("| step | figure | peak MB |\n|---|---|---|")
        for wav in (track, long_track):
            for _ in range(RUNS):
                output, _, peak = run(["taskset", "-c", arguments.one_cpu, "wine", bench, "analyse",
                                       windows_path(wav)])
                for line in output.splitlines():
                    print("%s %.0f |" % (line, peak))
        print("\nThe player's peak memory (MB), its rules %s:\n" % " ".join(RULES[1::2]))
        print("| sound | play 10 s (on the sound device) | render %d s | bake the whole sound |\n|---|---|---|---|"
              % RENDER_SECONDS)
        for name, wav in (("4 minutes, 42 MB", track), ("two hours, 1.27 GB", long_track)):
            print("| %s | %.0f | %.0f | %.0f |" % ((name,) + player_peaks(wav, folder)))
        plain = min(render_seconds(track, []) for _ in range(RUNS))
        reacting = min(render_seconds(track, RULES) for _ in range(RUNS))
        changing = min(render_seconds(track, SCENE_RULES) for _ in range(RUNS))
        print("\nThe demo rendered for %d s at 640x480 against the 4-minute track, on CPUs %s, best of %d:\n" %
              (RENDER_SECONDS, arguments.cpus, RUNS))
        print("| render | seconds |\n|---|---|")
        print("| without rules | %.2f |" % plain)
        print("| with four rules: %s | %.2f (%+.1f%%) |" %
              (" ".join(RULES[1::2]), reacting, 100 * (reacting / plain - 1)))
        print("| with four rules that change the scene: %s | %.2f (%+.1f%%) |" %
              (" ".join(SCENE_RULES[1::2]), changing, 100 * (changing / plain - 1)))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
