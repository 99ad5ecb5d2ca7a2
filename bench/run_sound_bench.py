#!/usr/bin/env python3
"""The sound benchmark: a 4-minute stereo 44.1 kHz track read, analysed and
reacted to on one core (glintwheel-bench-sound), then the demo song rendered
against it for 60 s without rules and with four, best of three each, on the
render's two cores. The four rules change the background and fire the
swarm's scatter, which costs the drawing nothing more, so the difference is
the reaction's; four rules that change the scene and its point count change
what is drawn, and are measured beside them. Prints Markdown tables.

Run by scripts/bench.sh sound inside a Wine session, from the dist tree."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

RULES = ["--react", "Red=level:00-FE", "--react", "Green=bass:00-FE", "--react", "Blue=treble:00-FE",
         "--react", "Trigger1=onset"]
SCENE_RULES = ["--react", "Red=level:00-FE", "--react", "Param1=bass:0000-03E8", "--react", "Trigger1=onset",
               "--react", "Mode=beat:01-06"]
RENDER_SECONDS = 60
RUNS = 3


def windows_path(path):
    return "Z:" + os.path.abspath(path)


def render_seconds(wav, rules):
    """The render's own time for its frames (render-stats), frames to nowhere."""
    process = subprocess.run(["wine", "glintwheel-host.exe", "--song", "demo.song", "--audio", windows_path(wav),
                              "--render", "-", "--seconds", str(RENDER_SECONDS), "--stats"] + rules,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if process.returncode != 0:
        sys.exit("bench: the render failed:\n" + process.stderr)
    return float(re.search(r"render-stats: frames=\d+ seconds=([0-9.]+)", process.stderr).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--one-cpu", required=True)
    parser.add_argument("--cpus", required=True)
    arguments = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="sound-bench-", dir=arguments.build)
    wav = os.path.join(folder, "track.wav")
    try:
        bench = os.path.join(arguments.build, "bench", "glintwheel-bench-sound.exe")
        process = subprocess.run(["taskset", "-c", arguments.one_cpu, "wine", bench, windows_path(wav)],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if process.returncode != 0:
            sys.exit("bench: the sound bench failed:\n" + process.stderr)
        print("On CPU %s:\n" % arguments.one_cpu)
        print(process.stdout)
        plain = min(render_seconds(wav, []) for _ in range(RUNS))
        reacting = min(render_seconds(wav, RULES) for _ in range(RUNS))
        changing = min(render_seconds(wav, SCENE_RULES) for _ in range(RUNS))
        print("The demo rendered for %d s at 640x480 against the track, on CPUs %s, best of %d:\n" %
              (RENDER_SECONDS, arguments.cpus, RUNS))
        print("| render | seconds |\n|---|---|")
        print("| without rules | %.2f |" % plain)
        print("| with four rules: %s | %.2f (%+.1f%%) |" % (" ".join(RULES[1::2]), reacting, 100 * (reacting / plain - 1)))
        print("| with four rules that change the scene: %s | %.2f (%+.1f%%) |" %
              (" ".join(SCENE_RULES[1::2]), changing, 100 * (changing / plain - 1)))
    finally:
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)


if __name__ == "__main__":
    main()
