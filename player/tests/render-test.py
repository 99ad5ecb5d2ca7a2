#!/usr/bin/env python3
"""The render as a user runs it: scripts/lib/render-song.sh (what
scripts/render.sh runs once it has built) and the player's --render, on a
short song of four scenes. Runs inside the test run's Wine session; writes
only into a temporary folder in the build tree, removed at the end.

Usage: render-test.py RENDER_SONG_SH DIST_DIR WORK_DIR"""

import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import wave

RENDER_SONG, DIST, WORK = sys.argv[1:4]
del sys.argv[1:4]

# 8 ticks a second, 4 ticks a scene: a red background alone, the spinning
# shapes on blue from 0.5 s, the textured cube from 1.0 s, the waving flag
# from 1.5 s; 2 s in all, 100 frames.
SONG = ("tempo 120 4\n"
        "00 .... .... .... .... .. .. .. .. . . . . C0 00 00\n" + ".\n" * 3 +
        "02 .... .... .... .... .. .. .. .. . . . . 00 00 A0\n" + ".\n" * 3 +
        "04 .... .... .... .... .. .. .. .. . . . . 20 40 20\n" + ".\n" * 3 +
        "06 0000 0000 0000 0000 40 20 00 .. . . . . 10 10 30\n" + ".\n" * 3)
SONG_FRAMES = 100

folder = None


def setUpModule():
    global folder
    folder = tempfile.mkdtemp(prefix="render-test-", dir=WORK)
    with open(path("four.song"), "w") as song:
        song.write(SONG)
    write_wav(path("sound.wav"), 1.3)


def tearDownModule():
    shutil.rmtree(folder, ignore_errors=True)


def path(name):
    return os.path.join(folder, name)


def write_wav(name, seconds, rate=22050):
    with wave.open(name, "wb") as sound:
        sound.setnchannels(1)
        sound.setsampwidth(2)
        sound.setframerate(rate)
        samples = (int(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(int(seconds * rate)))
        sound.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def write_module(name):
    """A ProTracker module, four channels: one sample, a square wave, struck
    on the first row of its one pattern."""
    title = b"glintwheel test".ljust(20, b"\0")
    # Name, length in words, finetune, volume, loop start and length in words.
    square = b"square".ljust(22, b"\0") + struct.pack(">HBBHH", 16, 0, 64, 0, 16)
    unused = b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    order = bytes([1, 127]) + bytes(128) + b"M.K."
    pattern = bytearray(64 * 4 * 4)
    period = 428  # C-3
    pattern[0:4] = bytes([period >> 8, period & 0xFF, 1 << 4, 0])  # sample 1, no effect
    with open(name, "wb") as module:
        module.write(title + square + unused * 30 + order + bytes(pattern) + bytes([0x40] * 16 + [0xC0] * 16))


def sound_files_left(folder):
    return [name for name in os.listdir(folder) if name.startswith("render-sound-")]


def run_captured(command, text=True, **options):
    """subprocess.run with stdout and stderr captured in files, not pipes. A
    player that finds no Wine desktop process starts one, which inherits the
    player's stderr and keeps it open until it ends, a second or (on a busy
    machine) twenty and more after the player: reading a pipe to its end
    waited for that process as well."""
    with tempfile.TemporaryFile(dir=folder) as stdout, tempfile.TemporaryFile(dir=folder) as stderr:
        process = subprocess.run(command, stdout=stdout, stderr=stderr, timeout=300, **options)
        captured = []
        for output in (stdout, stderr):
            output.seek(0)
            captured.append(output.read().decode() if text else output.read())
        return subprocess.CompletedProcess(command, process.returncode, *captured)


def render(*arguments, env=None, limits=None):
    """Runs the render; returns its exit code and its stderr."""
    process = run_captured(["bash", "-c", (limits or "") + ' exec bash "$0" "$@"', RENDER_SONG, DIST] +
                           list(arguments), env=dict(os.environ, **(env or {})))
    return process.returncode, process.stdout + process.stderr


def probe(video, entries, stream):
    output = subprocess.run(["ffprobe", "-v", "error", "-select_streams", stream, "-count_frames", "-show_entries",
                             "stream=" + entries, "-of", "default=nw=1", video],
                            stdout=subprocess.PIPE, text=True, check=True).stdout
    return dict(line.split("=", 1) for line in output.split())


def container(video):
    """How the file is stored, from its first bytes."""
    with open(video, "rb") as file:
        head = file.read(12)
    if head[4:8] == b"ftyp":
        return {b"isom": "mp4", b"qt  ": "mov"}.get(head[8:12], head[8:12])
    if head[:4] == b"\x1a\x45\xdf\xa3":
        return "mkv"
    if head[:4] == b"RIFF" and head[8:12] == b"AVI ":
        return "avi"
    return head


def drew_frames(output):
    return re.search(r"^frame [0-9]+/", output, re.MULTILINE) is not None


def decoded_frame(video, number, width, height):
    """Frame `number` of the video as rows of red, green and blue bytes."""
    pixels = subprocess.run(["ffmpeg", "-v", "error", "-i", video, "-vf", "select=eq(n\\,%d)" % number,
                             "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                            stdout=subprocess.PIPE, check=True).stdout
    assert len(pixels) == width * height * 3, len(pixels)
    return pixels


def near(pixels, index, colour, tolerance=12):
    return all(abs(pixels[index * 3 + c] - colour[c]) <= tolerance for c in range(3))


def others(pixels, colour):
    """Pixels not near the colour, counted on a grid of every 7th one."""
    return sum(1 for i in range(0, len(pixels) // 3, 7) if not near(pixels, i, colour))


def left_behind(output):
    """The output and whatever else the render left under names that start with its own."""
    stem = os.path.splitext(os.path.basename(output))[0]
    return sorted(name for name in os.listdir(os.path.dirname(output)) if stem in name)


class RenderTest(unittest.TestCase):
    def test_the_video_has_the_frames_size_sound_and_container_asked_for(self):
        sound = ["--audio", path("sound.wav")]
        cases = [
            # output, arguments, frames, width, height, how it is stored, sound codec
            ("video.mp4", [], SONG_FRAMES, 640, 480, "mp4", None),
            ("video.mp4", ["--video", "800x600"] + sound, 65, 800, 600, "mp4", "aac"),  # the sound is shorter
            ("video.mp4", ["--seconds", "0.5"], 25, 640, 480, "mp4", None),
            ("video.mp4", ["--seconds", "3"] + sound, 150, 640, 480, "mp4", "aac"),  # the song loops
            ("video.MKV", ["--seconds", "0.5"] + sound, 25, 640, 480, "mkv", "aac"),
            ("video.mov", ["--seconds", "0.5"] + sound, 25, 640, 480, "mov", "aac"),
            ("video.avi", ["--seconds", "0.5"] + sound, 25, 640, 480, "avi", "mp3"),
            ("video.avi", ["--seconds", "0.5", "--video", "32"], 25, 640, 480, "avi", None),  # the player's colours
        ]
        for name, arguments, frames, width, height, stored, sound_codec in cases:
            with self.subTest(name=name, arguments=arguments):
                video = path(name)
                code, output = render(path("four.song"), video, *arguments)
                self.assertEqual(code, 0, output)
                self.assertIn("render: wrote %s: %.2f s, %d frames at %dx%d" % (video, frames / 50, frames, width,
                                                                                height), output)
                stream = probe(video, "codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames", "v:0")
                self.assertEqual(stream, {"codec_name": "h264", "width": str(width), "height": str(height),
                                          "pix_fmt": "yuv420p", "r_frame_rate": "50/1",
                                          "nb_read_frames": str(frames)})
                audio = probe(video, "codec_name", "a")
                self.assertEqual(audio, {"codec_name": sound_codec} if sound_codec else {})
                self.assertEqual(container(video), stored)
                self.assertEqual(left_behind(video), [name])
                os.remove(video)

    def test_a_sound_file_of_any_form_ffmpeg_reads_becomes_the_videos_sound(self):
        sounds = {"sound.mp3": ["-c:a", "libmp3lame"], "sound.flac": ["-c:a", "flac"],
                  "sound.ogg": ["-c:a", "libvorbis"], "sound.opus": ["-c:a", "libopus"]}
        for name, codec in sounds.items():
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:d=1.2"] + codec +
                           [path(name)], check=True)
        write_module(path("sound.mod"))
        build = os.path.dirname(DIST)  # where the player's WAV is made
        for name in list(sounds) + ["sound.mod"]:
            with self.subTest(sound=name):
                video = path("video.mp4")
                code, output = render(path("four.song"), video, "--audio", path(name))
                self.assertEqual(code, 0, output)
                # The video lasts the shorter of the song (2 s) and the sound (1.2 s; the module's 7.7 s).
                frames = SONG_FRAMES if name == "sound.mod" else 60
                self.assertIn("render: wrote %s: %.2f s, %d frames" % (video, frames / 50, frames), output)
                self.assertEqual(probe(video, "codec_name", "a"), {"codec_name": "aac"})
                self.assertEqual(sound_files_left(build), [])
                os.remove(video)

    def test_each_frame_shows_the_ticks_due_by_its_moment(self):
        video = path("scenes.mp4")
        code, output = render(path("four.song"), video)
        self.assertEqual(code, 0, output)
        red, blue, green, navy = (0xC0, 0, 0), (0, 0, 0xA0), (0x20, 0x40, 0x20), (0x10, 0x10, 0x30)
        # Frame 24 (0.48 s) is the last of the red background; the shapes'
        # tick is due at 0.5 s exactly, so frame 25 shows them.
        frame = decoded_frame(video, 24, 640, 480)
        self.assertEqual(others(frame, red), 0)
        for number, background in ((25, blue), (49, blue), (50, green), (75, navy), (99, navy)):
            frame = decoded_frame(video, number, 640, 480)
            self.assertTrue(near(frame, 0, background), (number, frame[:3]))
            self.assertGreater(others(frame, background), 1000, number)  # the scene's shapes
        os.remove(video)

    def test_rendering_twice_gives_the_same_frames(self):
        def raw_frames():
            process = run_captured(["wine", "glintwheel-host.exe", "--song", "Z:" + path("four.song"),
                                    "--render", "-"], text=False, cwd=DIST)
            self.assertEqual(process.returncode, 0, process.stderr)
            self.assertNotIn(b"back buffer", process.stderr)
            return process.stdout

        first, second = raw_frames(), raw_frames()
        size = 640 * 480 * 4
        self.assertEqual(len(first), SONG_FRAMES * size)
        differing = [k for k in range(SONG_FRAMES) if first[k * size:(k + 1) * size] != second[k * size:(k + 1) * size]]
        self.assertEqual(differing, [])
        # The scenes move from frame to frame.
        self.assertNotEqual(first[60 * size:61 * size], first[61 * size:62 * size])
        # Top row first, as the PNG frames are (OpenGL reads from the bottom): frame 30 shows the shapes.
        frames = path("frames-top-first")
        process = run_captured(["wine", "glintwheel-host.exe", "--song", "Z:" + path("four.song"), "--render",
                                "Z:" + frames, "--seconds", "0.62"], cwd=DIST)
        self.assertEqual(process.returncode, 0, process.stderr)
        png = subprocess.run(["ffmpeg", "-v", "error", "-i", os.path.join(frames, "frame-000030.png"), "-f",
                              "rawvideo", "-pix_fmt", "bgra", "-"], capture_output=True, check=True).stdout
        shutil.rmtree(frames)
        raw = first[30 * size:31 * size]
        self.assertEqual(len(png), size)
        differing = sum(1 for i in range(0, size, 4) if raw[i:i + 3] != png[i:i + 3])
        self.assertEqual(differing, 0)

    def test_the_player_writes_numbered_png_frames(self):
        frames = path("frames")
        process = run_captured(["wine", "glintwheel-host.exe", "--song", "Z:" + path("four.song"), "--render",
                                "Z:" + frames, "--seconds", "0.1"], cwd=DIST)
        self.assertEqual(process.returncode, 0, process.stderr)
        self.assertEqual(sorted(os.listdir(frames)), ["frame-00000%d.png" % k for k in range(5)])
        self.assertIn("rendered 5 frames (0.10 s of song time)", process.stdout)
        self.assertIn("frame 5/5  100%", process.stderr)
        shutil.rmtree(frames)

    def test_errors_are_named_and_leave_no_video(self):
        not_wav = path("not.wav")
        with open(not_wav, "w") as text:
            text.write("not a sound\n")
        picture = path("picture.png")
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=8x8:d=0.1", "-frames:v",
                        "1", picture], check=True)
        broken = path("broken.song")
        with open(broken, "w") as song:
            song.write("tempo 120 4\nZZ\n")
        missing_ffmpeg = {"GLINTWHEEL_FFMPEG": path("no-ffmpeg")}
        cases = [
            # arguments, environment, shell limits, exit code, message
            (["--audio", path("none.wav")], None, None, 1, "render: cannot read the sound file "),
            (["--audio", not_wav], None, None, 1, "is not a sound file ffmpeg can read"),
            (["--audio", picture], None, None, 1, "render: %s holds no sound\n" % picture),
            # The player judges its own options.
            (["--video", "320x200"], None, None, 2, "glintwheel-host: unknown --video value 320x200"),
            (["--seconds", "0"], None, None, 2, "glintwheel-host: --seconds needs a number of seconds above 0"),
            (["--machine", "Nobody"], None, None, 3, "--machine chooses a machine of a song saved by the host"),
            # The user's path as given, not Wine's form of it.
            ([], None, None, 3, broken + ":2:1:"),
            ([], missing_ffmpeg, None, 1, "ffmpeg is not installed: the frames are PNG files in "),
            # A file size limit stands in for a full disk.
            ([], None, "trap '' XFSZ; ulimit -f 20;", 1, "the encoder failed, nothing written to "),
        ]
        for arguments, env, limits, exit_code, message in cases:
            with self.subTest(arguments=arguments, env=env, limits=limits):
                video = path("error.mp4")
                song = broken if "broken" in message else path("four.song")
                started = time.time()
                code, output = render(song, video, *arguments, env=env, limits=limits)
                self.assertEqual(code, exit_code, output)
                self.assertIn(message, output)
                self.assertEqual(left_behind(video), ["error-frames"] if env else [])
                self.assertEqual(sound_files_left(os.path.dirname(DIST)), [])
                self.assertNotIn("Z:", output)
                about_sound = "sound" in message.replace(folder, "")  # not in a path such as /work/wt/sound
                if about_sound:
                    self.assertEqual(output.count("\n"), 1, output)  # one line says why
                if about_sound or exit_code in (2, 3):
                    self.assertFalse(drew_frames(output), output)  # refused before anything was drawn
                if env:
                    self.assertEqual(len(os.listdir(path("error-frames"))), SONG_FRAMES)
                    self.assertIn("ffmpeg -framerate 50 -i %s/frame-%%06d.png" % path("error-frames"), output)
                    shutil.rmtree(path("error-frames"))
                if limits:
                    self.assertIn("File too large", output)
        os.makedirs(path("folder.mp4"), exist_ok=True)
        for video, code, message in (
                (path("no-folder/video.mp4"), 1, "the output folder %s does not exist" % path("no-folder")),
                (path("folder.mp4"), 1, "%s is a folder: name the video file to write" % path("folder.mp4")),
                (path("video.webm"), 2, "%s: name the video .mp4, .mkv, .mov or .avi, which says how it is stored "
                                        "(render.sh --help shows the usage)" % path("video.webm")),
                (path("video"), 2, "%s: name the video .mp4, .mkv, .mov or .avi, which says how it is stored "
                                   "(render.sh --help shows the usage)" % path("video"))):
            with self.subTest(video=video):
                self.assertEqual(render(path("four.song"), video), (code, "render: " + message + "\n"))
                self.assertEqual(left_behind(path("video")), [])

    def test_help_is_the_usage_at_once(self):
        # Stand-ins for what a build or a session would run: none may be called.
        stubs = path("stubs")
        os.makedirs(stubs, exist_ok=True)
        for program in ("cmake", "wine", "wineserver", "Xvfb", "dpkg-query", "apt-get", "ffprobe"):
            with open(os.path.join(stubs, program), "w") as stub:
                stub.write("#!/bin/sh\necho %s >>%s\nexit 1\n" % (program, path("called")))
            os.chmod(os.path.join(stubs, program), 0o755)
        scripts = os.path.dirname(os.path.dirname(RENDER_SONG))
        environment = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"])
        for script, needed in (("render.sh", ["SONG", "OUT", ".avi", "--audio", "--video", "--seconds", "--machine",
                                              "--help", "Exit codes"]),
                               ("play.sh", ["PLAYER OPTIONS", "contact sheet", "--help"])):
            with self.subTest(script=script):
                process = run_captured(["bash", os.path.join(scripts, script), "--help"], env=environment)
                self.assertEqual((process.returncode, process.stderr), (0, ""))
                self.assertEqual(process.stdout.count("usage:"), 1, process.stdout)
                for text in needed:
                    self.assertIn(text, process.stdout)
                self.assertFalse(os.path.exists(path("called")), "the help ran a build or Wine")

    def test_ctrl_c_stops_the_render_and_leaves_no_video(self):
        video = path("stopped.mp4")
        process = subprocess.Popen(["bash", RENDER_SONG, DIST, path("four.song"), video, "--seconds", "600"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True)
        # The first progress line: frames are being drawn and encoded. Then the
        # video grows under its temporary name, which the stop must take away.
        for line in process.stdout:
            if line.startswith("frame "):
                break
        partial = video + ".partial"
        deadline = time.time() + 60
        grew = lambda: os.path.exists(partial) and os.path.getsize(partial) > 0
        while not grew() and time.time() < deadline:
            time.sleep(0.05)
        grown = grew()
        os.killpg(process.pid, signal.SIGINT)  # as the terminal does: every process of the render
        # Read up to the render's last line, not to the pipe's end (see run_captured).
        output = ""
        for line in process.stdout:
            output += line
            if line.startswith("render: stopped"):
                break
        process.stdout.close()
        self.assertEqual(process.wait(timeout=60), 1, output)
        self.assertTrue(grown, "the video did not grow under " + partial)
        self.assertIn("render: stopped: nothing written to " + video, output)
        self.assertEqual(left_behind(video), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
