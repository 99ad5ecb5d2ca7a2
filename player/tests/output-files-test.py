#!/usr/bin/env python3
"""Every file the player and render.sh write, as a user's mistakes and a
machine's faults hit it: a table of the writers (--convert, --bake,
--record, --tick-log, --contact-sheet, --capture, --render DIR and
render.sh's video) by the cases (the target exists; it exists and
--overwrite is given; it is one of the run's inputs by another path; the
disk fills; the program is killed mid-write; its folder takes no files).
Each case checks the old file byte for byte, that nothing cut stands under
the final name, that no unfinished file is left, the exit code and the
message.

The small disk is a 200 KB tmpfs the test mounts, and the folder that takes
no files one mounted read-only. Where mounting is refused (not root), a file
size limit (RLIMIT_FSIZE, with its signal ignored) stands in for the full
disk: every write past it fails as a full disk's would, though with another
reason; and the folder is made read-only by its mode. The first line says
which ran. The player is killed mid-write by the kernel: the same limit, its
signal left to end the player at the write that crosses it; render.sh by
SIGKILL to all its processes once its video has grown.

Runs inside the test run's Wine session; writes only into a temporary
folder in the build tree, removed at the end.

Usage: output-files-test.py RENDER_SONG_SH DIST_DIR WORK_DIR [unittest arguments, e.g. OutputFiles.test_convert]"""

import atexit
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
import zlib

# Imported from the source tree, which nothing run from it writes into: no __pycache__ there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
from sound_monitor import write_clicks  # noqa: E402

RENDER_SONG, DIST, WORK = sys.argv[1:4]
del sys.argv[1:4]

OLD = b"an old file, which comes through whole\n" * 8
KILL_AT_KB = 1  # every output is larger, a blank frame too: the player is killed writing it
DISK_KB = 200
# A full disk's room for a recording's first rows: it fills up while the take runs. The other outputs find
# it full, whatever their size (a frame the screen showed little of makes a small picture).
ROOM_FOR_A_TAKE = 8192
PARTIAL = ".partial"

# 300 rows of changing values at 266 ticks a second.
LONG_SONG = "tempo 500 32\n" + "".join("%02X %04X\n" % (row % 7, row * 13 % 0x3E8) for row in range(300))
FAST_SONG = "tempo 500 32\n01 0100\n02\n"
# Two seconds of the textured cube: its frames are tens of kilobytes.
CUBE_SONG = "tempo 120 4\n04 .... .... .... .... .. .. .. .. . . . . 20 40 20\n" + ".\n" * 15
SOUND_SECONDS = 10

folder = None
disk = None


def setUpModule():
    global folder, disk
    folder = tempfile.mkdtemp(prefix="output-files-test-", dir=WORK)
    for name, text in (("long.song", LONG_SONG), ("fast.song", FAST_SONG), ("cube.song", CUBE_SONG)):
        with open(path(name), "w") as song:
            song.write(text)
    write_clicks(path("sound.wav"), SOUND_SECONDS, [0.5 + k for k in range(SOUND_SECONDS)], 22050)
    shutil.copy(path("sound.wav"), path("sound.mp4"))  # ffmpeg reads it by its content
    disk = SmallDisk(path("disk"), path("read-only"))
    # Unmounted however the test ends, stopped by ctest's time limit too.
    atexit.register(disk.unmount)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("output-files-test: stopped"))
    print("output-files-test: " + disk.method, file=sys.stderr)


def tearDownModule():
    disk.unmount()
    shutil.rmtree(folder, ignore_errors=True)


def path(name):
    return os.path.join(folder, name)


def windows(name):
    return "Z:" + name


class SmallDisk:
    """A 200 KB tmpfs to fill, and one to make read-only, or their stand-ins."""

    def __init__(self, full, read_only):
        self.full, self.read_only = full, read_only
        os.makedirs(full)
        os.makedirs(read_only)
        self.mounted = []
        for point in (full, read_only):
            if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk" % DISK_KB, "tmpfs", point],
                              stderr=subprocess.DEVNULL).returncode == 0:
                self.mounted.append(point)
        if len(self.mounted) == 2:
            self.method = "a %d KB tmpfs mounted by the test fills up; the folder that takes no files is another, " \
                          "mounted read-only" % DISK_KB
        else:
            self.unmount()
            self.method = "mounting refused: a file size limit stands in for the full disk; the folder that takes " \
                          "no files is read-only by its mode"

    def fill(self, old_file, room):
        """The disk holding `old_file`, then full to all but `room` bytes;
        without a disk, the limit that stands in for it (at least a kilobyte,
        for the messages on stderr, a file too)."""
        clear(self.full)
        place_old(old_file)
        if not self.mounted:
            return "trap '' XFSZ; ulimit -f %d;" % max(1, room // 1024)
        filler = os.path.join(self.full, "filler")
        fill = os.open(filler, os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(fill, b"\0" * 4096):
                pass
        except OSError:
            pass
        os.close(fill)
        os.truncate(filler, max(0, os.path.getsize(filler) - room))
        return ""

    def make_read_only(self, old_file):
        """A folder holding `old_file` that takes no files; False where that cannot be made."""
        if self.mounted:
            subprocess.run(["mount", "-o", "remount,rw", self.read_only], check=True)
            clear(self.read_only)
            place_old(old_file)
            subprocess.run(["mount", "-o", "remount,ro", self.read_only], check=True)
            return True
        if os.geteuid() == 0:
            return False  # root writes into a folder whatever its mode
        os.chmod(self.read_only, 0o755)
        clear(self.read_only)
        place_old(old_file)
        os.chmod(os.path.dirname(old_file), 0o555)
        return True

    def unmount(self):
        for point in self.mounted:
            subprocess.run(["umount", point])
        self.mounted = []


def clear(folder):
    for name in os.listdir(folder):
        entry = os.path.join(folder, name)
        shutil.rmtree(entry) if os.path.isdir(entry) and not os.path.islink(entry) else os.remove(entry)


def place_old(old_file):
    os.makedirs(os.path.dirname(old_file), exist_ok=True)
    with open(old_file, "wb") as old:
        old.write(OLD)


def read(name):
    with open(name, "rb") as file:
        return file.read()


def unfinished_files(*folders):
    return sorted(os.path.join(where, name) for where in folders if os.path.isdir(where)
                  for name in os.listdir(where) if name.endswith(PARTIAL))


def whole_png(name):
    """Raises unless the file is a whole PNG: every chunk with its checksum, up to the end chunk, and pixels
    for every row."""
    data = read(name)
    assert data[:8] == b"\x89PNG\r\n\x1a\n", name + ": not a PNG"
    at, pixels, width, height = 8, b"", 0, 0
    while True:
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert len(body) == length and data[at + 8 + length:at + 12 + length] == \
            struct.pack(">I", zlib.crc32(kind + body)), "%s: chunk %s cut" % (name, kind)
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        pixels += body if kind == b"IDAT" else b""
        at += 12 + length
        if kind == b"IEND":
            break
    assert len(zlib.decompress(pixels)) == height * (1 + width * 3), name + ": rows missing"


def whole_song(rows=None):
    def check(name):
        text = read(name).decode()
        assert text.endswith("\n"), name + ": cut inside a line"
        found = sum(1 for line in text.splitlines() if line.startswith("  "))
        assert found == rows if rows else found > 0, "%s: %d rows" % (name, found)
    return check


def whole_tick_log(name):
    lines = read(name).decode().splitlines(keepends=True)
    assert lines[0] == "# tick due played counter\n" and len(lines) > 10, name
    assert all(line.endswith("\n") and len(line.split()) == 4 for line in lines[1:]), name + ": a line cut"


def whole_video(name):
    frames = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                             "stream=nb_read_packets", "-of", "csv=p=0", name],
                            stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    assert frames == "100", "%s: %s frames" % (name, frames)


class Writer:
    """One output: how a run writes TARGET, reading its inputs from SOURCE,
    and what a whole one is. A folder of frames holds the old file as its
    first frame; a kept take (--record) keeps its unfinished file."""

    def __init__(self, name, target, arguments, whole, input_option, input_name, frames=None, keeps_take=False,
                 script=False):
        self.name, self.target, self.arguments, self.whole = name, target, arguments, whole
        self.input_option, self.input_name = input_option, input_name
        self.first_frame, self.keeps_take, self.script = frames, keeps_take, script

    def old_file(self, target):
        return os.path.join(target, self.first_frame) if self.first_frame else target

    def given(self, name):
        """A path as the run is given it: Wine's form for the player."""
        return name if self.script else windows(name)

    def command(self, target, source=path, overwrite=True):
        arguments = self.arguments(lambda name: self.given(source(name)), self.given(target))
        arguments += ["--overwrite"] if overwrite else []
        if self.script:
            return ["bash", RENDER_SONG, DIST] + arguments
        return ["wine", "glintwheel-host.exe"] + arguments

    def said(self, message):
        return ("render: " if self.script else "glintwheel-host: ") + message


WRITERS = {
    "convert": Writer("convert", "out.song",
                      lambda source, target: ["--song", source("long.song"), "--convert", target],
                      whole_song(300), "--song", "long.song"),
    "bake": Writer("bake", "baked.song",
                   lambda source, target: ["--audio", source("sound.wav"), "--react", "Red=level", "--tick-ms", "20",
                                           "--bake", target],
                   whole_song(SOUND_SECONDS * 50), "--audio", "sound.wav"),
    "record": Writer("record", "take.song",
                     lambda source, target: ["--song", source("fast.song"), "--render", "-", "--seconds", "2",
                                             "--record", target],
                     whole_song(), "--song", "fast.song", keeps_take=True),
    "tick-log": Writer("tick-log", "ticks.txt",
                       lambda source, target: ["--song", source("fast.song"), "--command", "display", "--frames",
                                               "100", "--tick-log", target],
                       whole_tick_log, "--song", "fast.song"),
    "contact-sheet": Writer("contact-sheet", "sheet.png",
                            lambda source, target: ["--song", source("cube.song"), "--command", "display",
                                                    "--contact-sheet", target],
                            whole_png, "--song", "cube.song"),
    "capture": Writer("capture", "frames",
                      lambda source, target: ["--song", source("cube.song"), "--command", "display", "--frames",
                                              "3", "--capture", target],
                      whole_png, "--song", "cube.song", frames="frame-000001.png"),
    "render-frames": Writer("render-frames", "rendered",
                            lambda source, target: ["--song", source("cube.song"), "--render", target, "--seconds",
                                                    "0.06"],
                            whole_png, "--song", "cube.song", frames="frame-000000.png"),
    "render.sh": Writer("render.sh", "video.mp4",
                        lambda source, target: [source("cube.song"), target, "--audio", source("sound.mp4")],
                        whole_video, "--audio", "sound.mp4", script=True),
}


def run(command, limits="", env=None):
    """The command's exit code and what it said on stderr, kept in a file (a
    Wine desktop process started by the player would hold a pipe open); its
    stdout (a render's raw frames, the lines saying what was written) goes nowhere."""
    with tempfile.TemporaryFile(dir=folder) as output:
        shell = ["bash", "-c", limits + ' exec "$@"', "run"] if limits else []
        process = subprocess.run(shell + command, cwd=DIST, stdout=subprocess.DEVNULL, stderr=output, timeout=300,
                                 env=dict(os.environ, **(env or {})))
        output.seek(0)
        return process.returncode, output.read().decode(errors="replace").replace("\r\n", "\n")


class OutputFiles(unittest.TestCase):
    def check_whole_outputs(self, writer, target):
        """Every output under its final name is whole: the file, or each frame of the folder."""
        names = [os.path.join(target, name) for name in sorted(os.listdir(target))] if writer.first_frame \
            else [target]
        for name in names:
            if os.path.exists(name) and read(name) != OLD:
                writer.whole(name)

    def check_kept(self, writer, target):
        """The old file byte for byte, no unfinished file, nothing cut under a final name."""
        self.assertEqual(read(writer.old_file(target)), OLD)
        self.check_whole_outputs(writer, target)
        if not writer.keeps_take:
            self.assertEqual(unfinished_files(os.path.dirname(target), target), [])

    def case_folder(self):
        return tempfile.mkdtemp(dir=folder)

    def exists(self, writer):
        target = os.path.join(self.case_folder(), writer.target)
        place_old(writer.old_file(target))
        code, said = run(writer.command(target, overwrite=False))
        message = ("%s holds frames (%s) and they are kept: --overwrite replaces them" % (writer.given(target),
                                                                                         writer.first_frame)
                   if writer.first_frame else writer.given(target) + " exists and is kept: --overwrite replaces it")
        self.assertEqual((code, said), (1, writer.said(message) + "\n"))
        self.check_kept(writer, target)
        self.assertEqual(os.listdir(os.path.dirname(target)), [writer.target])

    def exists_with_overwrite(self, writer):
        target = os.path.join(self.case_folder(), writer.target)
        place_old(writer.old_file(target))
        code, said = run(writer.command(target))
        self.assertEqual(code, 0, said)
        self.assertNotEqual(read(writer.old_file(target)), OLD)
        writer.whole(writer.old_file(target))
        self.check_whole_outputs(writer, target)
        self.assertEqual(unfinished_files(os.path.dirname(target), target), [])

    def is_an_input_by_another_path(self, writer):
        """The target leads to one of the run's inputs: another case of its
        name, another path to it, a link; refused even with --overwrite."""
        link = "link" + os.path.splitext(writer.target)[1]
        spellings = {"a link": lambda here, name: os.symlink(name, os.path.join(here, link)) or link,
                     "another path": lambda here, name: os.path.join("sub", "..", os.path.basename(name)),
                     "another case": lambda here, name: os.path.basename(name).upper()}
        if writer.first_frame:  # a frame of the folder that is the input: its folder's name matters not
            spellings = {"a link": lambda here, name: os.symlink(name, os.path.join(here, writer.first_frame)),
                         "a hard link": lambda here, name: os.link(name, os.path.join(here, writer.first_frame))}
        elif writer.script:  # the shell's paths are Linux's, with case
            del spellings["another case"]
        for spelling, spell in spellings.items():
            with self.subTest(spelling=spelling):
                here = self.case_folder()
                os.makedirs(os.path.join(here, "sub"))
                inputs = {name: os.path.join(here, name) for name in os.listdir(folder) if os.path.isfile(path(name))}
                for name, copy in inputs.items():
                    shutil.copy(path(name), copy)
                input_file = inputs[writer.input_name]
                if writer.first_frame:
                    target = os.path.join(here, writer.target)
                    os.makedirs(target)
                    spell(target, input_file)
                    shown = "%s/%s" % (writer.given(target), writer.first_frame)
                    message = "%s is read by this run (%s %s) and is kept: name another folder" % (
                        shown, writer.input_option, writer.given(input_file))
                else:
                    target = os.path.join(here, spell(here, input_file))
                    run_name = "this render" if writer.script else "this run"
                    message = "%s is read by %s (%s %s) and is kept: name another file to write" % (
                        writer.given(target), run_name, writer.input_option, writer.given(input_file))
                code, said = run(writer.command(target, source=lambda name: inputs[name]))
                self.assertEqual((code, said), (1, writer.said(message) + "\n"))
                self.assertEqual(read(input_file), read(path(writer.input_name)))
                self.assertEqual(unfinished_files(here, target), [])

    def disk_full(self, writer):
        target = os.path.join(disk.full, writer.target)
        limits = disk.fill(writer.old_file(target), ROOM_FOR_A_TAKE if writer.keeps_take else 0)
        code, said = run(writer.command(target), limits=limits)
        # The system's text for a full disk: Windows' and Wine's.
        reason = r"(There is not enough space on the disk|Disk full)\. \(error 112\)" if disk.mounted \
            else r"[^;]+ \(error \d+\)"
        shown = re.escape(writer.given(target))
        if writer.script:
            message = "render: the encoder failed, nothing written to %s: [\\s\\S]*%s" % (
                shown, "No space left on device" if disk.mounted else "File too large")
        elif writer.keeps_take:
            message = r"the recording stopped: cannot write %s: %s; what was written is kept in %s\.partial; " \
                      r"the \d+ ticks before are kept" % (shown, reason, shown)
        elif writer.first_frame:
            message = r"cannot write %s/frame-\d+\.png: %s; (the file there is kept as it was|nothing written)" % (
                shown, reason)
        else:
            message = "cannot write %s: %s; the file there is kept as it was" % (shown, reason)
        self.assertEqual(code, 1, said)
        self.assertRegex(said, message)
        self.check_kept(writer, target)
        if writer.keeps_take:  # the take so far, of whole rows
            whole_song()(target + PARTIAL)

    def killed_mid_write(self, writer):
        target = os.path.join(self.case_folder(), writer.target)
        place_old(writer.old_file(target))
        if writer.script:
            code = self.kill_render(target, writer.command(target))
            self.assertEqual(code, -signal.SIGKILL)
        else:
            # Mesa's shader cache would be a file the limit cuts as well.
            code, said = run(writer.command(target), limits="ulimit -c 0; ulimit -f %d;" % KILL_AT_KB,
                             env={"MESA_SHADER_CACHE_DISABLE": "true"})
            self.assertEqual(code, -signal.SIGXFSZ, said)
        self.check_kept(writer, target)
        if writer.keeps_take:  # a crash keeps the take so far, cut where the write was
            self.assertEqual(os.path.getsize(target + PARTIAL), KILL_AT_KB * 1024)

    def kill_render(self, target, command):
        """render.sh, all its processes killed outright once the video has
        grown: no trap runs. Its unfinished video is gone a moment later."""
        partial = target + PARTIAL
        with tempfile.TemporaryFile(dir=folder) as output:
            process = subprocess.Popen(command, cwd=DIST, stdout=subprocess.DEVNULL, stderr=output,
                                       start_new_session=True)
            deadline = time.time() + 120
            while not (os.path.exists(partial) and os.path.getsize(partial) > 0) and time.time() < deadline:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(partial), "the video did not grow under " + partial)
            os.killpg(process.pid, signal.SIGKILL)
            code = process.wait(timeout=60)
        for _ in range(100):
            if not os.path.exists(partial):
                break
            time.sleep(0.05)
        return code

    def folder_not_writable(self, writer):
        target = os.path.join(disk.read_only, writer.target)
        if not disk.make_read_only(writer.old_file(target)):
            self.skipTest("no folder that takes no files: as root, without a mount")
        code, said = run(writer.command(target))
        folder_of = os.path.dirname(writer.old_file(target))
        if writer.script:
            message = r"render: cannot write into the output folder %s: (Read-only file system|Permission denied)" % (
                re.escape(folder_of))
        else:
            probed = "%s/frame-000000.png" % writer.given(target) if writer.first_frame else writer.given(target)
            message = r"glintwheel-host: cannot write %s: Access (is )?denied\. \(error 5\)" % re.escape(probed)
        self.assertEqual(code, 1, said)
        self.assertRegex(said, "^" + message + "\n$")
        self.check_kept(writer, target)

    def check_writer(self, name):
        writer = WRITERS[name]
        for case in (self.exists, self.exists_with_overwrite, self.is_an_input_by_another_path, self.disk_full,
                     self.killed_mid_write, self.folder_not_writable):
            with self.subTest(writer=name, case=case.__name__):
                case(writer)


for writer_name in WRITERS:
    setattr(OutputFiles, "test_" + writer_name.replace("-", "_").replace(".", "_"),
            lambda self, name=writer_name: self.check_writer(name))


if __name__ == "__main__":
    unittest.main(verbosity=2)
