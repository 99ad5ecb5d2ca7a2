#!/usr/bin/env python3
"""The player playing a sound live, as a user runs it: the sound goes to the
sound device through Wine's sound driver, here the test run's PulseAudio
server with a null sink (scripts/lib/wine-session.sh start_sound_server), and
the sink's monitor is recorded to show that it played, whole and with the
ticks of its moments, whatever the sound opens with, and with --av-offset
that much before them. Without a sound device it plays in silence, timed
alike.

Usage: sound-test.py DIST_DIR WORK_DIR [unittest arguments, e.g. a test's name]
Without a sound server in the test run the live test is skipped, saying why."""

import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

# Imported from the source tree, which nothing run from it writes into: no __pycache__ there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
from sound_monitor import Recorder, read_tick_log, write_clicks  # noqa: E402

DIST, WORK = sys.argv[1:3]
del sys.argv[1:3]
SOUND_SERVER = os.environ.get("PULSE_SERVER") and os.environ.get("GLINTWHEEL_SOUND_MONITOR")
# Wine's sound drivers left out: no device, whatever the machine has.
NO_DEVICE = {"WINEDLLOVERRIDES": os.environ.get("WINEDLLOVERRIDES", "") + ";winepulse.drv,winealsa.drv,wineoss.drv=d"}

RATE = 48000      # the sink runs at 44.1 kHz: Wine's driver converts
TICK_MS = 50
# Clicks at uneven gaps, on tick moments, so that a click lost or moved
# shows in the gaps between those heard; they come after a second of an
# opening that shows when the sink started to play, or does not (the
# recording picks out the clicks by their loudness, above any opening's).
CLICKS = [1.0, 1.6, 1.95, 2.5, 3.05, 3.4]
SOUND_SECONDS = 4.0
OPENING = int(CLICKS[0] * RATE)
noise = random.Random(25)
OPENINGS = {
    "a second of silence": [],
    "hiss at -74 dBFS throughout": [noise.gauss(0, 10 ** (-74 / 20)) for _ in range(int(SOUND_SECONDS * RATE))],
    "a quiet intro at -40 dBFS": [10 ** (-40 / 20) * math.sin(2 * math.pi * 220 * i / RATE) for i in range(OPENING)],
    "a loud intro at -12 dBFS": [10 ** (-12 / 20) * math.sin(2 * math.pi * 220 * i / RATE) for i in range(OPENING)],
}
# From each click heard to the tick of its moment, at most: a frame (20 ms)
# is the aim, met here by -8 to -20 ms (once -23 ms); with the machine's
# cores twice taken, the ticks came as much as 36 ms after the clicks.
MOST_OFFSET_MS = 20
MARGIN_MS = 30

folder = None


def setUpModule():
    global folder
    folder = tempfile.mkdtemp(prefix="sound-test-", dir=WORK)


def tearDownModule():
    shutil.rmtree(folder, ignore_errors=True)


def path(name):
    return os.path.join(folder, name)


def windows_path(name):
    return "Z:" + os.path.abspath(name)


def play(*arguments, env=None):
    """Runs the player in the dist tree; returns its exit code and stderr. Its
    output goes to files: a desktop process the player starts inherits its
    handles and keeps a pipe open long after the player."""
    with tempfile.TemporaryFile(dir=folder) as stdout, tempfile.TemporaryFile(dir=folder) as stderr:
        process = subprocess.run(["wine", "glintwheel-host.exe"] + list(arguments), cwd=DIST, stdout=stdout,
                                 stderr=stderr, timeout=300, env=dict(os.environ, **(env or {})))
        stderr.seek(0)
        return process.returncode, stderr.read().decode(errors="replace")


def play_clicks(sound, log_name, *options, env=None):
    # The display's frame limit ends the run, past the sound's end.
    return play("--audio", windows_path(sound), "--tick-ms", str(TICK_MS), "--tick-log", windows_path(log_name),
                "--command", "display", "--frames", str(int((SOUND_SECONDS + 0.6) * 50)), *options, env=env)


class LiveSound(unittest.TestCase):
    @unittest.skipUnless(SOUND_SERVER, "the test run has no sound server (scripts/test.sh starts one when "
                                       "pulseaudio is installed)")
    def test_the_sound_is_heard_whole_with_the_ticks_of_its_moments(self):
        cases = [(opening, under, 0) for opening, under in OPENINGS.items()]
        cases.append(("a loud intro, the picture 100 ms later", OPENINGS["a loud intro at -12 dBFS"], 100))
        for number, (what, under, av_offset_ms) in enumerate(cases):
            with self.subTest(what):
                sound = path("live-%d.wav" % number)
                write_clicks(sound, SOUND_SECONDS, CLICKS, RATE, under)
                # The player starts as the recording does, on a sink that
                # nothing has played into for a while, as a user's would.
                recorder = Recorder()
                try:
                    code, errors = play_clicks(sound, path("live-%d.txt" % number), "--av-offset", str(av_offset_ms))
                finally:
                    recorder.stop()
                self.assertEqual(code, 0, errors)
                self.assertNotIn("no sound device", errors)
                self.check_heard(what, read_tick_log(path("live-%d.txt" % number)), recorder.clicks(), av_offset_ms)

    def check_heard(self, what, ticks, heard, av_offset_ms):
        at = {round(due * 1000): counter for _, due, _, counter in ticks}
        # Every click was played, at the sound's own pace: the gaps between
        # those heard are the file's, within a frame (20 ms): a busy machine
        # can hold the sink back a few milliseconds at a time. A sound that
        # started late loses its last clicks to the run's end.
        self.assertEqual(len(heard), len(CLICKS), "%s: heard at %s, the first %.0f ms after the tick of its moment" %
                         (what, heard, (heard[0] - at[round(CLICKS[0] * 1000)]) * 1000 if heard else 0))
        for i in range(1, len(CLICKS)):
            self.assertAlmostEqual(heard[i] - heard[0], CLICKS[i] - CLICKS[0], delta=0.020,
                                   msg="click %d of %s heard at %s" % (i, CLICKS, heard))
        # The ticks follow the device: each at its own moment of the sound,
        # none before the song's clock reached it.
        for number, due, played, _ in ticks:
            self.assertAlmostEqual(due, number * TICK_MS / 1000, delta=1e-6)
            self.assertGreaterEqual(played + 1e-9, due, "tick %d" % number)
        self.assertGreaterEqual(ticks[-1][1], CLICKS[-1])
        # And with what was heard: each click heard when the tick of its
        # moment played, and --av-offset that much before it. A clock that
        # started before the device played its first frame would put the
        # sound after the ticks by the wait, for the whole run.
        offsets = [(heard[i] - at[round(moment * 1000)]) * 1000 + av_offset_ms for i, moment in enumerate(CLICKS)]
        print("%s: each click heard less the tick of its moment%s: %s ms" %
              (what, ", plus %d ms" % av_offset_ms if av_offset_ms else "", " ".join("%.1f" % o for o in offsets)))
        for offset in offsets:
            self.assertLess(abs(offset), MOST_OFFSET_MS + MARGIN_MS, "%s: %s ms" % (what, offsets))

    def test_without_a_sound_device_it_says_so_once_and_keeps_the_timing(self):
        write_clicks(path("clicks.wav"), SOUND_SECONDS, CLICKS, RATE)
        code, errors = play_clicks(path("clicks.wav"), path("silent.txt"), env=NO_DEVICE)
        self.assertEqual(code, 0, errors)
        notes = [line for line in errors.splitlines() if "no sound device" in line]
        self.assertEqual(len(notes), 1, errors)
        self.assertIn("clicks.wav plays in silence", notes[0])
        ticks = read_tick_log(path("silent.txt"))
        # The same moments as with the sound, on the performance counter: the
        # song's clock and the counter move together from the sound's start.
        self.assertGreaterEqual(ticks[-1][1], CLICKS[-1])
        start = ticks[0][3] - ticks[0][2]
        for number, due, played, counter in ticks:
            self.assertAlmostEqual(due, number * TICK_MS / 1000, delta=1e-6)
            self.assertGreaterEqual(played + 1e-9, due, "tick %d" % number)
            self.assertAlmostEqual(counter - played, start, delta=0.002, msg="tick %d" % number)

    def test_a_file_that_is_not_a_wav_is_refused_before_anything_plays(self):
        with open(path("notes.txt"), "w") as text:
            text.write("not a sound\n")
        code, errors = play("--audio", windows_path(path("notes.txt")), "--tick-log", windows_path(path("none.txt")))
        self.assertEqual(code, 1, errors)
        self.assertEqual(len([line for line in errors.splitlines() if "notes.txt" in line]), 1, errors)
        self.assertFalse(os.path.exists(path("none.txt")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
