#!/usr/bin/env python3
"""Picture and sound over a long track: the player plays a WAV of a click
every second with --audio into the session's null sink, the sink's monitor
is recorded, and each click heard is laid beside the tick at its moment in
the tick log. Prints how far apart they were at the start and at the end
(the drift), and how far a tick timed by the performance counter alone
would have drifted from the sound. Runs in the build's dist tree, inside a
Wine session with a sound server (scripts/bench.sh drift).

Usage: run_drift_bench.py --build BUILD_DIR [--seconds N]"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

# Imported from the source tree, which nothing run from it writes into: no __pycache__ there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lib"))
from sound_monitor import Recorder, read_tick_log, write_clicks  # noqa: E402

TICK_MS = 20  # a tick a frame


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=int, default=600)
    arguments = parser.parse_args()
    seconds = arguments.seconds
    clicks = [0.5 + k for k in range(seconds)]
    with tempfile.TemporaryDirectory(prefix="drift-bench-", dir=arguments.build) as folder:
        sound = os.path.join(folder, "clicks.wav")
        log = os.path.join(folder, "ticks.txt")
        write_clicks(sound, seconds + 1, clicks, 44100)
        print("drift: playing %d s of clicks with the display open; the run takes as long" % (seconds + 1),
              file=sys.stderr)
        recorder = Recorder()
        try:
            recorder.wait_for_sound()
            with open(os.path.join(folder, "player.txt"), "w") as output:
                player = subprocess.run(
                    ["wine", "glintwheel-host.exe", "--audio", "Z:" + sound, "--tick-ms", str(TICK_MS),
                     "--tick-log", "Z:" + log, "--command", "display", "--frames", str((seconds + 2) * 50)],
                    stdout=output, stderr=subprocess.STDOUT)
        finally:
            recorder.stop()
        if player.returncode != 0:
            sys.exit("drift: the player failed: " + open(os.path.join(folder, "player.txt")).read())
        ticks = read_tick_log(log)
        heard = recorder.clicks()
    if len(heard) != len(clicks):
        sys.exit("drift: %d clicks played, %d heard" % (len(clicks), len(heard)))
    at = {round(due * 1000): (played, counter) for _, due, played, counter in ticks}
    # From each click heard to the tick at its moment: the picture's lead on the sound.
    spans = [heard[i] - at[round(moment * 1000)][1] for i, moment in enumerate(clicks)]
    minute = min(60, len(spans) // 4)  # the clicks of the first and of the last minute
    start, end = statistics.mean(spans[:minute]), statistics.mean(spans[-minute:])
    # A clock of its own: the counter from the first tick on, against the sound's moments.
    first_counter = ticks[0][3]
    own_clock = [heard[i] - (first_counter + moment) for i, moment in enumerate(clicks)]
    # The first tick plays at once, when the device has played its first buffer.
    lateness = [(played - due) * 1000 for _, due, played, _ in ticks[1:]]
    print("| what | ms |")
    print("|---|---|")
    print("| picture ahead of the sound, first %d s (mean) | %.1f |" % (minute, start * 1000))
    print("| picture ahead of the sound, last %d s (mean) | %.1f |" % (minute, end * 1000))
    print("| drift over %d s (the last against the first) | %.1f |" % (seconds, (end - start) * 1000))
    print("| spread of all %d clicks (largest less smallest) | %.1f |" % (len(spans), (max(spans) - min(spans)) * 1000))
    print("| the same with the ticks on the performance counter: drift | %.1f |" %
          ((statistics.mean(own_clock[-minute:]) - statistics.mean(own_clock[:minute])) * 1000))
    print("| tick played after its moment on the sound's clock: median, 99th percentile, maximum | "
          "%.1f, %.1f, %.1f |" % (statistics.median(lateness), sorted(lateness)[len(lateness) * 99 // 100],
                                  max(lateness)))
    print("| sound heard in %d s of the counter for %d s of clicks | %.1f s |" %
          (round(heard[-1] - heard[0]), len(clicks) - 1, heard[-1] - heard[0]))
    print()
    print("picture ahead of the sound, mean of each minute (ms): " +
          " ".join("%.1f" % (statistics.mean(spans[i:i + 60]) * 1000) for i in range(0, len(spans), 60)))


if __name__ == "__main__":
    main()
