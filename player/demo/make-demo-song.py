#!/usr/bin/env python3
"""Writes demo.song: a tour of the seven scenes at 120 beats per minute and
four ticks per beat (8 ticks a second, a bar of 16 ticks every 2 seconds).

Each section starts by setting every parameter its scene reads, so the song
plays the same from wherever the loop comes round. A cell is written only when
its value changes, as a pattern in the host would have it.

Usage: make-demo-song.py > demo.song
"""

import math

TICKS_PER_BAR = 16
COLUMNS = ["Mode", "Param1", "Param2", "Param3", "Param4", "Param5", "Param6", "Param7", "Param8",
           "Trigger1", "Trigger2", "Trigger3", "Trigger4", "Red", "Green", "Blue"]
DIGITS = [2, 4, 4, 4, 4, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2]
LABELS = ["Mo", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "T", "T", "T", "T", "Rd", "Gr", "Bl"]
TRIGGERS = {"Trigger1", "Trigger2", "Trigger3", "Trigger4"}


def ramp(start, end, t):
    """Straight from start to end as t goes from 0 to 1."""
    return round(start + (end - start) * min(max(t, 0.0), 1.0))


def pulse(tick, period, peak, floor, length):
    """A hit on every `period` ticks that falls back to `floor` in `length` ticks."""
    into = tick % period
    return ramp(peak, floor, into / length) if into < length else floor


def background(red, green, blue):
    return {"Red": red, "Green": green, "Blue": blue}


def intro(tick, ticks):
    # Black to deep indigo, a bright violet flash on each bar, back to black.
    t = tick / ticks
    glow = math.sin(math.pi * t)
    flash = pulse(tick, TICKS_PER_BAR, 60, 0, 6)
    return {"Mode": 0, **background(round(40 * glow) + flash, round(8 * glow), round(90 * glow) + flash)}


def point_swarm(tick, ticks):
    # The swarm grows to all 1000 points, its tint turns through the hues, each
    # beat swells the points, and every two bars they scatter again before
    # they have wandered out of view.
    hue = 2 * math.pi * tick / ticks
    values = {
        "Mode": 1,
        "Param1": ramp(0, 1000, tick / (2 * TICKS_PER_BAR)),
        "Param5": pulse(tick, 4, 0xE0, 0x70, 4),
        "Param6": round(0x60 + 0x60 * math.cos(hue)),
        "Param7": round(0x60 + 0x60 * math.cos(hue - 2.1)),
        "Param8": round(0x60 + 0x60 * math.cos(hue + 2.1)),
        **background(0x06, 0x06, 0x14),
    }
    if tick % (2 * TICKS_PER_BAR) == 0:
        values["Trigger1"] = 1
    return values


def spinning_shapes(tick, ticks):
    # Only the background moves with the music here: dark teal to plum to
    # olive, lit up on every bar.
    stops = [(0x00, 0x30, 0x38), (0x38, 0x08, 0x38), (0x30, 0x30, 0x00), (0x00, 0x30, 0x38)]
    t = tick / ticks * (len(stops) - 1)
    low, high = stops[int(t)], stops[min(int(t) + 1, len(stops) - 1)]
    flash = pulse(tick, TICKS_PER_BAR, 0x30, 0, 8)
    colour = [ramp(a, b, t - int(t)) + flash for a, b in zip(low, high)]
    return {"Mode": 2, **background(*colour)}


def particle_burst(tick, ticks):
    # A steady fountain with a burst of births on every bar; the fade rates
    # change every few bars, so the particles cool from white through cyan to
    # blue, then through magenta to red, then through yellow to red.
    fades = [(0x10, 0x06, 0x03), (0x04, 0x12, 0x08), (0x03, 0x07, 0x14)]
    red, green, blue = fades[min(tick * len(fades) // ticks, len(fades) - 1)]
    return {
        "Mode": 3,
        "Param1": 1000,
        "Param2": 0x1800,
        "Param3": 0x6000,
        "Param4": 0xFFFE if tick % TICKS_PER_BAR == 0 else 0x0C00,
        "Param5": red,
        "Param6": green,
        "Param7": blue,
        "Param8": 0x80,
        **background(0, 0, 0),
    }


def textured_cube(tick, ticks):
    # Warm backgrounds behind the cube: ember red to amber and back, a kick on each beat.
    t = math.sin(math.pi * tick / ticks)
    kick = pulse(tick, 4, 0x18, 0, 3)
    return {"Mode": 4, **background(0x30 + round(0x30 * t) + kick, 0x08 + round(0x20 * t) + kick, 0x04 + kick)}


def star_field(tick, ticks):
    # Spinning stars on a black sky (they add their light to it): the plane
    # tilts up to face the viewer and back, the orbit speeds up, and every two
    # bars the stars rush inwards for a moment and come back in new colours.
    t = tick / ticks
    values = {
        "Mode": 5,
        "Param1": round(0x1000 + (0x4000 - 0x1000) * math.sin(math.pi * t)),
        "Param2": 0x8000,
        "Param3": 0x8000 if tick % (2 * TICKS_PER_BAR) in (0, 1) else 0,
        "Param4": ramp(0x2000, 0xE000, t),
        **background(0, 0, 0),
    }
    return values


def waving_flag(tick, ticks):
    # The flag first faces the viewer, filled and textured; then it turns about
    # Y to show its wire side, tumbles about X and rolls a little about Z.
    t = tick / ticks
    return {
        "Mode": 6,
        "Param5": ramp(0, 0x30, (t - 0.4) / 0.3),
        "Param6": ramp(0, 0x60, (t - 0.15) / 0.3),
        "Param7": ramp(0, 0x18, (t - 0.6) / 0.3),
        **background(0x10, 0x18, 0x28),
    }


def outro(tick, ticks):
    # The flag's blue-grey fades to black before the song starts again.
    return {"Mode": 0, **background(ramp(0x10, 0, tick / ticks), ramp(0x18, 0, tick / ticks),
                                    ramp(0x28, 0, tick / ticks))}


SECTIONS = [
    ("Blank: the background alone", intro, 4),
    ("Point swarm", point_swarm, 8),
    ("Spinning triangle and square", spinning_shapes, 6),
    ("Particle burst", particle_burst, 8),
    ("Textured cube", textured_cube, 6),
    ("Star field", star_field, 8),
    ("Waving flag", waving_flag, 8),
    ("Blank again, fading out", outro, 2),
]

# Every parameter's value at the top of the song, so each loop starts alike.
START = {name: 0 for name in COLUMNS if name not in TRIGGERS}


def cell(value, digits):
    return "." * digits if value is None else format(value, "0%dX" % digits)


def main():
    lines = [
        "# Glintwheel demo: a tour of the seven scenes, 100 seconds, then it loops.",
        "# Made by make-demo-song.py; see docs/song-format.md for the format.",
        "tempo 120 4",
        "",
        "# " + " ".join(label.ljust(digits) for label, digits in zip(LABELS, DIGITS)),
    ]
    last = {}
    first = True
    for title, scene, bars in SECTIONS:
        lines.append("")
        lines.append("# %s, %d bars" % (title, bars))
        ticks = bars * TICKS_PER_BAR
        for tick in range(ticks):
            values = dict(START) if first else {}
            first = False
            values.update(scene(tick, ticks))
            row = []
            for name, digits in zip(COLUMNS, DIGITS):
                value = values.get(name)
                if value is not None and name not in TRIGGERS:
                    if tick > 0 and last.get(name) == value:
                        value = None  # unchanged: the machine still holds it
                    else:
                        last[name] = values[name]
                row.append(cell(value, digits))
            lines.append("  " + " ".join(row))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
