#!/usr/bin/env python3
"""The player following a sound as a user runs it: rules refused one line
each, a sound it cannot read refused before anything plays, --bake with and
without a song and with --bake-tick, the same values at the same moments in
play, render and bake, on the song's ticks and on the reaction's own, a hit
flashing on the frame of its moment whatever the song's tick, and a video of
scripts/lib/render-song.sh that reacts to its sound. Runs inside the
test run's Wine session; writes only into a temporary folder in the build
tree, removed at the end.

Usage: react-test.py RENDER_SONG_SH DIST_DIR WORK_DIR"""

import math
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

# Imported from the source tree, which nothing run from it writes into: no __pycache__ there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
from sound_monitor import write_clicks  # noqa: E402

RENDER_SONG, DIST, WORK = sys.argv[1:4]
del sys.argv[1:4]

RULES = ["--react", "Red=level:00-FE", "--react", "Trigger1=onset", "--react", "Mode=beat:01-03",
         "--react", "Param1=bass:0000-03E8"]
# 30 ms ticks: Mode 01 with Green set, then a row with nothing.
SONG = "tempo 250 8\n01 0100 .... .... .... .. .. .. .. . . . . 00 44 00\n.\n"

folder = None


def setUpModule():
    global folder
    folder = tempfile.mkdtemp(prefix="react-test-", dir=WORK)
    with open(path("song.song"), "w") as song:
        song.write(SONG)
    write_drums(path("drums.wav"), 4)


def tearDownModule():
    shutil.rmtree(folder, ignore_errors=True)


def path(name):
    return os.path.join(folder, name)


def windows(name):
    return "Z:" + name


def write_drums(name, seconds, rate=22050, quiet_until=0):
    """Kicks at 120 beats a minute over a quiet hum; silence before `quiet_until`."""
    noise = random.Random(7)
    samples = []
    for i in range(int(seconds * rate)):
        t = i / rate
        beat = t % 0.5
        kick = math.sin(2 * math.pi * (50 * beat + 3 * (1 - math.exp(-beat / 0.03)))) * math.exp(-beat / 0.12)
        value = 0 if t < quiet_until else 0.7 * kick + 0.05 * math.sin(2 * math.pi * 220 * t) + 0.01 * noise.uniform(-1, 1)
        samples.append(int(30000 * max(-1.0, min(1.0, value))))
    with wave.open(name, "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(rate)
        sound.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def run_player(*arguments, video_out=False):
    """The player in the dist tree with stdout and stderr in files (a Wine
    desktop process it starts would hold a pipe open); a render's raw frames
    go nowhere. Returns the exit code, stdout and stderr."""
    with tempfile.TemporaryFile(dir=folder) as stdout, tempfile.TemporaryFile(dir=folder) as stderr:
        process = subprocess.run(["wine", "glintwheel-host.exe"] + list(arguments), cwd=DIST, timeout=300,
                                 stdout=subprocess.DEVNULL if video_out else stdout, stderr=stderr)
        stdout.seek(0)
        stderr.seek(0)
        return process.returncode, stdout.read().decode(), stderr.read().decode()


def same_ticks(test, taken, baked):
    """A take (a recording) against the bake's first rows: the same after the
    first; the first holds every value in force, so the bake's values are there."""
    test.assertEqual(taken[0], baked[0])  # the tempo
    for recorded, delivered in zip(taken[1].split(), baked[1].split()):
        if delivered.strip("."):
            test.assertEqual(recorded, delivered, (taken[1], baked[1]))
    test.assertEqual(taken[2:], baked[2:len(taken)])


def rows(song_path):
    """A song file's rows, tempo lines with them."""
    with open(song_path) as song:
        return [line.rstrip("\n") for line in song if line.startswith("  ") or line.startswith("tempo")]


class ReactTest(unittest.TestCase):
    def test_bad_rules_are_refused_one_line_each_before_the_sound_is_read(self):
        baked = path("never.song")
        code, output, errors = run_player("--audio", windows(path("none.wav")), "--react", "Colour=level",
                                          "--react", "Red=level:00-FF", "--react", "Trigger1=onset:0-1",
                                          "--react", "Trigger2=bass", "--react", "Green=loud",
                                          "--bake", windows(baked))
        self.assertEqual(code, 2, errors)
        self.assertEqual(errors.splitlines(), [
            "glintwheel-host: --react Colour=level: the machine has no parameter Colour",
            "glintwheel-host: --react Red=level:00-FF: the range 00-FF is outside Red's 00-FE",
            "glintwheel-host: --react Trigger1=onset:0-1: a trigger takes no range: it fires on the tick of each onset",
            "glintwheel-host: --react Trigger2=bass: a trigger fires on onset or beat, not on bass",
            "glintwheel-host: --react Green=loud: unknown feature loud: level, bass, mid, treble, onset or beat",
        ])
        self.assertFalse(os.path.exists(baked))
        code, output, errors = run_player("--react", "Red=level")
        self.assertEqual(code, 2)
        self.assertIn("--react and --react-file need an --audio", errors)

    def test_a_rules_file_is_read_as_bytes_and_a_byte_that_cannot_be_in_it_is_named_by_line_and_column(self):
        control = "is a control character: a rules file holds text"
        cases = [
            # The file's bytes; each error after "rules.txt:" (none: the rules are taken, and the missing sound
            # is what ends the run). The lines after a bad one are read, and their errors told.
            (b"Red=level\n\x1a\nGreen=loud\n",
             ["2:1: byte 0x1A " + control,
              "3: Green=loud: unknown feature loud: level, bass, mid, treble, onset or beat"]),
            (b"Red=le\x00vel\nBlue=nothing\n",
             ["1:7: byte 0x00 " + control,
              "2: Blue=nothing: unknown feature nothing: level, bass, mid, treble, onset or beat"]),
            (b"Red=level\x07\n", ["1:10: byte 0x07 " + control]),
            (b"Red=level\rGreen=bass\n", ["1:10: byte 0x0D " + control]),
            (b"Red=level # \x7f\n", ["1:13: byte 0x7F " + control]),
            (b"Red=\xc3(level\n", ["1:5: byte 0xC3 is not UTF-8 text"]),
            (b"Red=level # \xff\n", ["1:13: byte 0xFF is not UTF-8 text"]),
            (b"Red=level # \xe2\x82", ["1:13: byte 0xE2 is not UTF-8 text"]),  # cut at the file's end
            (b"Red=level # \xc0\xaf\n", ["1:13: byte 0xC0 is not UTF-8 text"]),  # an overlong form
            (b"Red=level # \xed\xa0\x80\n", ["1:13: byte 0xED is not UTF-8 text"]),  # a surrogate
            # As editors save text: a byte order mark, CR LF, a tab, UTF-8 in a comment.
            (b"\xef\xbb\xbfRed=level\t# caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\r\nGreen=bass\r\n", []),
        ]
        rules = path("rules.txt")
        for data, expected in cases:
            with self.subTest(data=data):
                with open(rules, "wb") as file:
                    file.write(data)
                code, output, errors = run_player("--audio", windows(path("none.wav")), "--react-file",
                                                  windows(rules), "--bake", windows(path("never.song")))
                lines = errors.splitlines()
                if expected:
                    self.assertEqual(code, 2, errors)
                    self.assertEqual(lines, ["glintwheel-host: %s:%s" % (windows(rules), error) for error in expected])
                else:
                    self.assertEqual(code, 1, errors)
                    self.assertEqual(len(lines), 1, errors)
                    self.assertIn("none.wav: cannot open the sound file", errors)
                self.assertFalse(os.path.exists(path("never.song")))

    def test_a_long_rule_and_many_bad_ones_are_told_in_a_few_short_lines(self):
        rules = path("many.txt")
        with open(rules, "w") as file:
            file.write("Red=" + "x" * 1000000 + "\n" + "Nothing=level\n" * 10000)
        code, output, errors = run_player("--audio", windows(path("none.wav")), "--react-file", windows(rules))
        self.assertEqual(code, 2)
        lines = errors.splitlines()
        self.assertEqual(len(lines), 21, errors[:2000])
        self.assertEqual(lines[0], "glintwheel-host: %s:1: Red=%s... (1000004 bytes): too long to be a rule, which is "
                                   "at most 64 bytes" % (windows(rules), "x" * 36))
        self.assertEqual(lines[1], "glintwheel-host: %s:2: Nothing=level: the machine has no parameter Nothing"
                         % windows(rules))
        self.assertEqual(lines[20], "glintwheel-host: and 9981 more errors, not shown")

    def test_a_sound_the_player_cannot_read_is_refused_before_anything_plays(self):
        with open(path("drums.wav"), "rb") as sound:
            whole = sound.read()
        cases = [
            # file name, bytes, message
            ("text.wav", b"not a sound\n", "text.wav: byte 0: not a WAV file (no RIFF WAVE header)"),
            ("header.wav", whole[:30], "header.wav: byte 12: chunk \"fmt \" of 16 bytes runs past the end of the file"),
            ("none.wav", None, "none.wav: cannot open the sound file: No such file or directory"),
        ]
        for name, content, message in cases:
            with self.subTest(name=name):
                if content is not None:
                    with open(path(name), "wb") as sound:
                        sound.write(content)
                # With the display asked for: a refusal comes before any window.
                code, output, errors = run_player("--audio", windows(path(name)), "--command", "display",
                                                  "--exit-with-display", "--record", windows(path("take.song")))
                self.assertEqual(code, 1, errors)
                self.assertEqual(errors.strip(), windows(path(name)) + ": " + message.split(": ", 1)[1])
                self.assertFalse(os.path.exists(path("take.song")))

        # A file cut inside its samples plays what it has, with a note.
        with open(path("cut.wav"), "wb") as sound:
            sound.write(whole[:len(whole) // 2 + 1])
        code, output, errors = run_player("--audio", windows(path("cut.wav")), *RULES, "--tick-ms", "100",
                                          "--bake", windows(path("cut.song")))
        self.assertEqual(code, 0, errors)
        self.assertIn("note: %s: the file ends inside its samples: " % windows(path("cut.wav")), errors)
        self.assertEqual(len([row for row in rows(path("cut.song")) if row.startswith("  ")]), 20)  # 2 s

    def test_bake_without_a_song_ticks_every_tick_ms_with_only_the_reacting_cells(self):
        baked = path("ticks.song")
        code, output, errors = run_player("--audio", windows(path("drums.wav")), *RULES, "--tick-ms", "50",
                                          "--bake", windows(baked))
        self.assertEqual(code, 0, errors)
        self.assertRegex(errors, r"drums\.wav: 4\.0 s, 22050 Hz, 1 channel; analysed in [0-9.]+ s: [0-9]+ hits, ")
        self.assertIn("wrote 80 rows to " + windows(baked), output)
        baked_rows = rows(baked)
        self.assertEqual(baked_rows[0], "tempo 300 4")  # the tempo nearest 50 ms ticks
        cells = [row.split() for row in baked_rows[1:]]
        self.assertEqual(len(cells), 80)
        # Mode, Param1, Trigger1 and Red react; nothing else holds a value.
        for row in cells:
            self.assertEqual([cell for k, cell in enumerate(row) if k not in (0, 1, 9, 13) and cell.strip(".")], [])
        self.assertEqual(cells[0][0], "01")
        fired = [k for k, row in enumerate(cells) if row[9] == "1"]
        self.assertEqual(len(fired), 8, fired)  # a kick every 0.5 s, each on the tick after it
        self.assertEqual([k % 10 for k in fired], [fired[0] % 10] * 8)
        reds = [int(row[13], 16) for row in cells]
        self.assertGreater(max(reds), 0xC0)
        self.assertLess(min(reds[20:]), 0x60)  # the kicks fade between beats
        with open(baked) as song:
            text = song.read()
        self.assertIn("# baked from ticks without a song reacting to " + windows(path("drums.wav")), text)
        self.assertIn("# --react Red=level:00-FE\n", text)

    def test_play_render_and_bake_give_the_same_values_tick_for_tick(self):
        sound = ["--song", windows(path("song.song")), "--audio", windows(path("drums.wav"))] + RULES
        # On the song's ticks: a row each.
        code, output, errors = run_player(*sound, "--bake", windows(path("baked.song")))
        self.assertEqual(code, 0, errors)
        baked = rows(path("baked.song"))
        self.assertEqual(len(baked), 1 + 134)  # the tempo line and 4 s of 30 ms ticks
        # The song's own Green comes through on every other row, as the song repeats.
        self.assertEqual([row.split()[14] for row in baked[1:5]], ["44", "..", "44", ".."])
        with open(path("baked.song")) as song:
            self.assertIn("# a row on each of the song's ticks, with the rules' values at its moment\n", song.read())

        # On the reaction's own ticks, every 20 ms, as a play and a render give
        # them to the machine: the song's rows (30 ms apart) land on the row at
        # or after their moment, so Green comes on every third row.
        code, output, errors = run_player(*sound, "--bake", windows(path("fine.song")), "--bake-tick", "20")
        self.assertEqual(code, 0, errors)
        fine = rows(path("fine.song"))
        self.assertEqual(fine[0], "tempo 500 6")  # 20 ms ticks
        self.assertEqual(len(fine), 1 + 200)
        self.assertEqual([row.split()[14] for row in fine[1:8]], ["44", "..", "..", "44", "..", "..", "44"])
        with open(path("fine.song")) as song:
            self.assertIn("# a row every 20 ms (--bake-tick 20): the rules' values at its moment, with the song's "
                          "rows since the row before\n", song.read())

        # A take records what the machine got, on the reaction's ticks: the same rows.
        code, output, errors = run_player(*sound, "--render", "-", "--seconds", "2",
                                          "--record", windows(path("rendered.song")), video_out=True)
        self.assertEqual(code, 0, errors)
        rendered = rows(path("rendered.song"))
        self.assertEqual(len(rendered), 1 + 100)  # a row for each frame, the last at 1.98 s
        same_ticks(self, rendered, fine)

        code, output, errors = run_player(*sound, "--command", "display", "--frames", "60",
                                          "--record", windows(path("played.song")))
        self.assertEqual(code, 0, errors)
        played = rows(path("played.song"))
        self.assertGreater(len(played), 10, errors)
        same_ticks(self, played, fine)

    def test_a_bake_tick_is_one_a_tempo_gives_and_no_longer_than_the_songs(self):
        sound = ["--song", windows(path("song.song")), "--audio", windows(path("drums.wav"))] + RULES
        for tick, message in [("7", "--bake-tick 7: no tempo has ticks of 7 ms, and a song writes its tick as a "
                                    "tempo; 10, 20 or 25 have"),
                              ("40", "--bake-tick 40: the song has shorter ticks, of 30 ms, and each of its rows "
                                     "needs a row of the bake")]:
            code, output, errors = run_player(*sound, "--bake", windows(path("never.song")), "--bake-tick", tick)
            self.assertEqual(code, 2, errors)
            self.assertIn("glintwheel-host: " + message, errors)
            self.assertFalse(os.path.exists(path("never.song")))

    def test_a_hit_flashes_on_the_frame_of_its_moment_whatever_the_songs_tick(self):
        # Clicks at every phase of the frames, against a song of 125 ms ticks.
        clicks = [0.5 + k * 0.2371 for k in range(22)]
        write_clicks(path("clicks.wav"), 6, clicks, 22050)
        with open(path("slow.song"), "w") as song:
            song.write("tempo 120 4\n00 .... .... .... .... .. .. .. .. . . . . 00 00 00\n.\n")
        sound = ["--song", windows(path("slow.song")), "--audio", windows(path("clicks.wav")),
                 "--react", "Green=onset:00-FE", "--react", "Red=level:00-FE"]
        width, height, frames = 640, 480, 300
        with tempfile.TemporaryFile(dir=folder) as stderr:
            process = subprocess.Popen(["wine", "glintwheel-host.exe"] + sound + ["--render", "-", "--seconds", "6"],
                                       cwd=DIST, stdout=subprocess.PIPE, stderr=stderr)
            # The top left pixel of each frame: the background. The frames are
            # read by count: a Wine process the player starts may hold the pipe open.
            corner = []
            for frame in range(frames):
                pixels = process.stdout.read(width * height * 4)
                if len(pixels) < width * height * 4:
                    break
                corner.append(pixels[:4])
            process.stdout.close()
            self.assertEqual(process.wait(timeout=300), 0)
        self.assertEqual(len(corner), frames)
        greens = [pixel[1] > 0x80 for pixel in corner]
        reds = [pixel[2] for pixel in corner]
        # The same flashes at the same moments as the bake's rows of 20 ms, the reaction's own ticks.
        code, output, errors = run_player(*sound, "--bake", windows(path("clicks.song")), "--bake-tick", "20")
        self.assertEqual(code, 0, errors)
        self.assertEqual([row.split()[14] == "FE" for row in rows(path("clicks.song"))[1:]], greens)

        # Each click flashes one frame, that of its moment: from 20 ms before it to 25 ms after, 12 ms
        # from it at the median.
        lit = [frame / 50 for frame, green in enumerate(greens) if green]
        offsets = [min((moment - click for moment in lit), key=abs) for click in clicks]
        print("from each click to its flash: %s ms; median %.1f ms" % (
            " ".join("%.1f" % (offset * 1000) for offset in offsets), statistics.median(offsets) * 1000))
        self.assertEqual(len(lit), len(clicks), lit)
        for click, offset in zip(clicks, offsets):
            self.assertTrue(-0.020 <= offset <= 0.025, "click at %.4f s flashed %.1f ms after" % (click, offset * 1000))
        self.assertLessEqual(abs(statistics.median(offsets)), 0.012)
        # The level moves the picture frame by frame, not once a song tick (one frame in six).
        changes = sum(1 for before, after in zip(reds, reds[1:]) if before != after)
        print("Red changed on %d of %d frames" % (changes, frames - 1))
        self.assertGreaterEqual(changes, (frames - 1) / 2)

    def test_the_rendered_video_reacts_to_its_sound(self):
        write_drums(path("late.wav"), 2, quiet_until=1)
        with open(path("blank.song"), "w") as song:
            song.write("tempo 120 4\n00 .... .... .... .... .. .. .. .. . . . . 00 00 00\n.\n")
        video = path("react.mp4")
        process = subprocess.run(["bash", RENDER_SONG, DIST, path("blank.song"), video, "--audio", path("late.wav"),
                                  "--react", "Red=level:00-FE", "--seconds", "2"],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
        self.assertEqual(process.returncode, 0, process.stdout)

        def red(frame):
            pixel = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-vf", "select=eq(n\\,%d),crop=16:16:0:0" %
                                    frame, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                                   stdout=subprocess.PIPE, check=True).stdout
            return pixel[0]

        # The frame at 0.96 s hears nothing of the kick starting at 1 s, the frames from 1.02 s on hear it.
        self.assertEqual(red(48), 0)  # silence: no red
        self.assertGreater(red(57), 0x80, [red(k) for k in range(45, 100, 4)])
        os.remove(video)


if __name__ == "__main__":
    unittest.main(verbosity=2)
