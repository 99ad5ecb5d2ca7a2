#!/usr/bin/env python3
"""The player playing a sound live, as a user runs it: the sound goes to the
sound device through Wine's sound driver, here the test run's PulseAudio
server with a null sink (scripts/lib/wine-session.sh start_sound_server), and
the sink's monitor is recorded to show that it played, whole and in time with
the ticks. Without a sound device it plays in silence, timed alike.

Usage: sound-test.py DIST_DIR WORK_DIR [unittest arguments, e.g. a test's name]
Without a sound server in the test run the live test is skipped, saying why."""

import os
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
# shows in the gaps between those heard.
CLICKS = [0.5, 1.1, 1.5, 2.3, 2.65, 3.4, 4.0, 4.35, 5.1, 5.5]
SOUND_SECONDS = 6.0

folder = None


def setUpModule():
    global folder
    folder = tempfile.mkdtemp(prefix="sound-test-", dir=WORK)
    write_clicks(path("clicks.wav"), SOUND_SECONDS, CLICKS, RATE)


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


def play_clicks(log_name, env=None):
    # The display's frame limit ends the run: 330 frames are 6.6 s at least,
    # past the sound's end.
    return play("--audio", windows_path(path("clicks.wav")), "--tick-ms", str(TICK_MS), "--tick-log",
                windows_path(log_name), "--command", "display", "--frames", "330", env=env)


class LiveSound(unittest.TestCase):
    @unittest.skipUnless(SOUND_SERVER, "the test run has no sound server (scripts/test.sh starts one when "
                                       "pulseaudio is installed)")
    def test_the_sound_is_heard_whole_and_the_ticks_keep_with_it(self):
        recorder = Recorder()
        try:
            recorder.wait_for_sound()
            code, errors = play_clicks(path("ticks.txt"))
        finally:
            recorder.stop()
        self.assertEqual(code, 0, errors)
        self.assertNotIn("no sound device", errors)
        ticks = read_tick_log(path("ticks.txt"))
        heard = recorder.clicks()
        # Every click was played, at the sound's own pace: the gaps between
        # those heard are the file's, within a frame (20 ms): a busy machine
        # can hold the sink back a few milliseconds at a time.
        self.assertEqual(len(heard), len(CLICKS), "heard at %s" % heard)
        for i in range(1, len(CLICKS)):
            self.assertAlmostEqual(heard[i] - heard[0], CLICKS[i] - CLICKS[0], delta=0.020,
                                   msg="click %d of %s heard at %s" % (i, CLICKS, heard))
        # The ticks follow the device: none played before the sound reached
        # its moment, each at its own moment of the sound.
        for number, due, played, _ in ticks:
            self.assertAlmostEqual(due, number * TICK_MS / 1000, delta=1e-6)
            self.assertGreaterEqual(played + 1e-9, due, "tick %d" % number)
        self.assertGreaterEqual(ticks[-1][1], CLICKS[-1])
        # And with what was heard: from each click to the tick at its moment
        # is the same span (the path from the device's count to the sink),
        # give or take the tick thread's wake-ups on a busy machine. A clock
        # of its own would wander off by the pause before the sound started
        # and by every stall of the device.
        at = {round(due * 1000): counter for _, due, _, counter in ticks}
        spans = [heard[i] - at[round(moment * 1000)] for i, moment in enumerate(CLICKS)]
        print("from each tick to its click: %s ms" % " ".join("%.1f" % (span * 1000) for span in spans))
        self.assertLess(max(spans) - min(spans), 0.060, spans)

    def test_without_a_sound_device_it_says_so_once_and_keeps_the_timing(self):
        code, errors = play_clicks(path("silent.txt"), env=NO_DEVICE)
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
