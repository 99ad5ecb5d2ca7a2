#!/usr/bin/env python3
"""The benchmark: every mode at 640x480 and 1280x1024 for a number of frames
with the demo song's values for that mode, each beside a bare mutex sampled on
the same CPUs, the floor window at both sizes, the unit costs of a GL call and
of the frame lock, and the GL calls a frame of the burst, the star field and
the flag makes (counted from Wine's own trace of opengl32). Prints the tables
in Markdown and the targets' verdicts.

Run by scripts/bench.sh inside a Wine session, from the dist tree."""

import argparse
import os
import re
import statistics
import subprocess
import sys
import time

SIZES = [(640, 480), (1280, 1024)]
SCENES = ["blank", "point swarm", "spinning shapes", "particle burst", "textured cube", "star field", "waving flag"]
LIGHT_MODES = [0, 1, 2, 4]   # held to 1.5 times the floor
CALL_MODES = [3, 5, 6]       # thousands of immediate-mode calls a frame
COLUMNS = 16
TRIGGER_COLUMNS = range(9, 13)
TICKS_PER_ROW = 8  # the demo's 4 ticks a beat become 32, the most a song may have
PLAYER_START_SECONDS = 3  # the player's start and the display's first frames, left out of the mutex's sampling


def parse_song(path):
    """The tempo line and the rows of a song, each row a list of 16 cells
    (None for no value), with its text."""
    tempo, rows = None, []
    for line in open(path):
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        if text.startswith("tempo"):
            tempo = text
            continue
        cells = text.split()
        cells += ["."] * (COLUMNS - len(cells))
        rows.append([None if set(c) == {"."} else c for c in cells[:COLUMNS]])
    return tempo, rows


def mode_songs(demo_path, folder):
    """One song per mode: the demo's rows of that mode's first stretch, the
    first row carrying every value in force there, so that each loop of the
    song starts from the same state."""
    tempo, rows = parse_song(demo_path)
    latched = [None] * COLUMNS
    stretches = {}
    current = None
    for row in rows:
        for column, cell in enumerate(row):
            if cell is not None and column not in TRIGGER_COLUMNS:
                latched[column] = cell
        if row[0] is not None and int(row[0], 16) != current:
            current = int(row[0], 16)
            if current in stretches:
                current = None  # a later stretch of a mode already taken
                continue
            first = [latched[c] if c not in TRIGGER_COLUMNS else row[c] for c in range(COLUMNS)]
            stretches[current] = [first]
        elif current is not None:
            stretches[current].append(row)
    # Each row becomes TICKS_PER_ROW ticks at a tempo as many times faster: the
    # row's values, then ticks without values. The values arrive at the same
    # moments, and Tick gets enough samples for its 99th percentile.
    _, bpm, ticks_per_beat = tempo.split()
    os.makedirs(folder, exist_ok=True)
    paths = {}
    for mode, stretch in stretches.items():
        path = os.path.join(folder, "mode%d.song" % mode)
        with open(path, "w") as song:
            song.write("tempo %s %d\n" % (bpm, int(ticks_per_beat) * TICKS_PER_ROW))
            for row in stretch:
                song.write(" ".join(cell if cell is not None else "." for cell in row) + "\n")
                song.write(".\n" * (TICKS_PER_ROW - 1))
        paths[mode] = path
    return paths


def windows_path(path):
    return "Z:" + os.path.abspath(path)


def run(command, env=None, beside=None):
    """Runs a program to its end; returns its output and its peak resident
    memory in MB (the largest resident set of the Wine process). `beside`, if
    given, is called while the program runs."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    if beside:
        beside()
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        sys.exit("bench: %s failed with status %d:\n%s" % (" ".join(command), status, output))
    return output, usage.ru_maxrss / 1024


def fields(line, prefix):
    """The numbers of a "prefix: a=1 b_ms median=2 ..." line, by name."""
    values, group = {}, ""
    for word in line[len(prefix):].split():
        if "=" not in word:
            group = word + "_"
            continue
        name, value = word.split("=", 1)
        key = name if name in ("frames", "seconds", "fps", "ticks") else group + name
        values[key] = float(value) if value != "-" else None
    return values


def line_starting(output, prefix):
    for line in output.splitlines():
        if line.startswith(prefix):
            return line
    sys.exit("bench: no '%s' line in:\n%s" % (prefix, output))


def player_run(song, width, height, frames, mutex_sampler):
    """The player's statistics and peak memory, and the bare mutex's round
    trips sampled while its display draws."""
    command = ["wine", "glintwheel-host.exe", "--song", windows_path(song), "--video", "%dx%d" % (width, height),
               "--command", "display", "--frames", str(frames), "--stats"]
    mutex = {}

    def sample_mutex():
        time.sleep(PLAYER_START_SECONDS)
        seconds = max(1.0, frames / 50 - PLAYER_START_SECONDS - 1)
        output, _ = run(["wine", mutex_sampler, "%.1f" % seconds])
        mutex.update(fields(line_starting(output, "mutex:"), "mutex:"))

    output, peak = run(command, beside=sample_mutex)
    return dict(fields(line_starting(output, "stats:"), "stats:"), **mutex), peak


def calls_per_frame(song, frames):
    """GL calls per drawn frame, counted from Wine's trace of opengl32 (every
    gl* entry point); each drawn frame clears exactly once."""
    env = dict(os.environ, WINEDEBUG="trace+opengl")
    command = ["wine", "glintwheel-host.exe", "--song", windows_path(song), "--command", "display",
               "--frames", str(frames)]
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    calls = clears = 0
    call = re.compile(r":trace:opengl:gl\w")
    for line in process.stderr:
        if call.search(line):
            calls += 1
            if ":trace:opengl:glClear " in line:
                clears += 1
    process.wait()
    return calls / clears if clears else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build folder (bench programs, songs)")
    parser.add_argument("--frames", type=int, default=500)
    arguments = parser.parse_args()
    bench_dir = os.path.join(arguments.build, "bench")
    frames = arguments.frames

    songs = mode_songs("demo.song", os.path.join(bench_dir, "songs"))
    costs = {}
    output, _ = run(["wine", os.path.join(bench_dir, "glintwheel-bench-calls.exe")])
    for line in output.splitlines():
        name, value = line[len("cost: "):].rsplit(" us=", 1)
        costs[name] = float(value)

    results, floors = [], {}
    for width, height in SIZES:
        output, peak = run(["wine", os.path.join(bench_dir, "glintwheel-bench-floor.exe"), str(width), str(height),
                            str(frames)])
        floors[(width, height)] = dict(fields(line_starting(output, "floor:"), "floor:"), peak=peak)
        for mode in range(len(SCENES)):
            stats, peak = player_run(songs[mode], width, height, frames,
                                     os.path.join(bench_dir, "glintwheel-bench-mutex.exe"))
            results.append(dict(stats, mode=mode, width=width, height=height, peak=peak))
            print("bench: mode %d at %dx%d: %.2f fps" % (mode, width, height, stats["fps"]), file=sys.stderr)
    calls = {mode: calls_per_frame(songs[mode], 100) for mode in CALL_MODES}

    print_report(results, floors, costs, calls)


def tick_target(result):
    """What a Tick may take at its 99th percentile: the bare mutex's round trip
    under the same load, 1 ms, and a quarter of a slow frame."""
    return result["round_trip_ms_p99"] + 1 + result["frame_ms_p99"] / 4


def ms(value):
    return "-" if value is None else "%.2f" % value


def print_report(results, floors, costs, calls):
    print("| mode | scene | size | fps | fps / 50 | frame ms median / p99 / max | x floor (median) | "
          "Tick ms median / p99 / max | peak MB |")
    print("|---|---|---|---|---|---|---|---|---|")
    for size, floor in floors.items():
        print("| - | floor: clear and swap | %dx%d | %.2f | %.3f | %s / %s / %s | 1.00 | - | %.0f |" % (
            size[0], size[1], floor["fps"], floor["fps"] / 50, ms(floor["frame_ms_median"]),
            ms(floor["frame_ms_p99"]), ms(floor["frame_ms_max"]), floor["peak"]))
    for r in results:
        floor = floors[(r["width"], r["height"])]
        print("| %d | %s | %dx%d | %.2f | %.3f | %s / %s / %s | %.2f | %s / %s / %s | %.0f |" % (
            r["mode"], SCENES[r["mode"]], r["width"], r["height"], r["fps"], r["fps"] / 50,
            ms(r["frame_ms_median"]), ms(r["frame_ms_p99"]), ms(r["frame_ms_max"]),
            r["frame_ms_median"] / floor["frame_ms_median"], ms(r["tick_ms_median"]), ms(r["tick_ms_p99"]),
            ms(r["tick_ms_max"]), r["peak"]))

    print()
    print("| mode | scene | size | Tick ms median / p99 / max | bare mutex ms median / p99 / max | frame ms p99 | "
          "Tick p99 target: mutex p99 + 1 + frame p99 / 4 | met |")
    print("|---|---|---|---|---|---|---|---|")
    for r in results:
        print("| %d | %s | %dx%d | %s / %s / %s | %s / %s / %s | %s | %s | %s |" % (
            r["mode"], SCENES[r["mode"]], r["width"], r["height"], ms(r["tick_ms_median"]), ms(r["tick_ms_p99"]),
            ms(r["tick_ms_max"]), ms(r["round_trip_ms_median"]), ms(r["round_trip_ms_p99"]),
            ms(r["round_trip_ms_max"]), ms(r["frame_ms_p99"]), ms(tick_target(r)),
            "yes" if r["tick_ms_p99"] <= tick_target(r) else "no"))

    print()
    print("Unit costs: %s." % "; ".join("%s %.4f us" % item for item in costs.items()))
    per_call = costs["glVertex3f"]
    print()
    print("| mode | scene | size | GL calls a frame | calls x %.4f us | frame median - floor median | share explained |"
          % per_call)
    print("|---|---|---|---|---|---|---|")
    for r in results:
        if r["mode"] not in CALL_MODES:
            continue
        floor = floors[(r["width"], r["height"])]
        call_ms = calls[r["mode"]] * per_call / 1000
        above = r["frame_ms_median"] - floor["frame_ms_median"]
        print("| %d | %s | %dx%d | %.0f | %.2f ms | %.2f ms | %.0f%% |" % (
            r["mode"], SCENES[r["mode"]], r["width"], r["height"], calls[r["mode"]], call_ms, above,
            100 * call_ms / above if above > 0 else 0))

    print()
    tick_us, mutex_us = costs["Tick without a frame, one every 5 ms"], costs["mutex take and release, one every 5 ms"]
    print("- a Tick that meets no frame: %.1f us, the mutex's take and release %.1f us: %s" % (
        tick_us, mutex_us, "met (at most 20 us more)" if tick_us <= mutex_us + 20 else "missed (more than 20 us more)"))
    for r in results:
        floor = floors[(r["width"], r["height"])]
        name = "mode %d (%s) at %dx%d" % (r["mode"], SCENES[r["mode"]], r["width"], r["height"])
        verdicts = ["fps %s 49.5" % (">=" if r["fps"] >= 49.5 else "< ")]
        if r["mode"] in LIGHT_MODES:
            ratio = r["frame_ms_median"] / floor["frame_ms_median"]
            verdicts.append("x floor %.2f %s 1.5" % (ratio, "<=" if ratio <= 1.5 else "> "))
        verdicts.append("Tick p99 %.2f %s %.2f (mutex p99 + 1 + frame p99 / 4)" % (
            r["tick_ms_p99"], "<=" if r["tick_ms_p99"] <= tick_target(r) else "> ", tick_target(r)))
        print("- %s: %s" % (name, ", ".join(verdicts)))


if __name__ == "__main__":
    main()
