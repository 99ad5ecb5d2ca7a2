#!/usr/bin/env python3
"""Draws the textured scenes' three bitmaps: the cube's face, the star's glow
and the flag. Deterministic: the same bytes on every run.

Usage: make_bitmaps.py DATA_DIR   (writes RuloTut6/RuLo.bmp,
RuloTut9/Star.bmp and RuloTut11/blackqvr.bmp under DATA_DIR)

Each picture is drawn with signed distances (negative inside a shape), so
every edge gets one pixel of antialiasing without supersampling. Coordinates
are in pixels, y growing downwards; the files are written bottom-up.
"""
import math
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    """A 24-bit bottom-up bitmap; pixel(x, y) gives (r, g, b) floats 0..1."""
    row_bytes = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x + 0.5, y + 0.5)
            row += bytes(round(max(0.0, min(1.0, c)) * 255) for c in (b, g, r))
        rows.append(bytes(row.ljust(row_bytes, b"\0")))
    pixels = b"".join(rows)
    offset = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(file_header + info_header + pixels)


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def mix(under, over, amount):
    return tuple(u + (o - u) * amount for u, o in zip(under, over))


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    along = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - along * dx, py - ay - along * dy)


def rounded_square(px, py, centre, half, corner):
    qx = abs(px - centre) - half + corner
    qy = abs(py - centre) - half + corner
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - corner


# The cube's face: a gold wheel of eight spokes in a framed tile. It has the
# square's full symmetry, so it reads the same on all six faces, whichever
# way each face's texture coordinates turn or mirror it.
GOLD = (1.0, 0.78, 0.25)
DEEP_GOLD = (0.80, 0.45, 0.08)


def cube_face(px, py):
    size = 256
    centre = size / 2
    dx, dy = px - centre, py - centre
    radius = math.hypot(dx, dy)
    glow = max(0.0, 1.0 - radius / 180)
    colour = (0.04 + 0.10 * glow, 0.07 + 0.22 * glow, 0.16 + 0.34 * glow)

    frame = abs(rounded_square(px, py, centre, 116, 22)) - 5
    inner_line = abs(rounded_square(px, py, centre, 102, 14)) - 1.2
    studs = min(math.hypot(abs(dx) - 100, abs(dy) - 100) - 7, 1e9)
    colour = mix(colour, (0.55, 0.75, 0.95), coverage(inner_line) * 0.8)
    colour = mix(colour, GOLD, coverage(frame))
    colour = mix(colour, DEEP_GOLD, coverage(studs))
    colour = mix(colour, GOLD, coverage(studs + 3))

    # Gold darkens towards the rim, like a turned metal wheel.
    metal = mix(GOLD, DEEP_GOLD, min(1.0, radius / 80))
    rim = abs(radius - 72) - 9
    teeth_angle = math.atan2(dy, dx) * 16 / (2 * math.pi)
    tooth = max(abs(teeth_angle - round(teeth_angle)) * 2 * math.pi * 84 / 16 - 4, abs(radius - 84) - 5)
    spoke = 1e9
    for k in range(8):
        angle = k * math.pi / 4
        spoke = min(spoke, segment(dx, dy, 0, 0, 70 * math.cos(angle), 70 * math.sin(angle)) - 4.5)
    hub = radius - 20
    colour = mix(colour, DEEP_GOLD, coverage(tooth))
    colour = mix(colour, metal, coverage(min(rim, spoke, hub)))
    colour = mix(colour, (0.30, 0.12, 0.02), coverage(abs(radius - 72) - 1.0) * 0.6)

    # A four-pointed glint on the hub.
    glint = min(abs(dx) * 0.5 + abs(dy) * 4, abs(dy) * 0.5 + abs(dx) * 4) - 14
    colour = mix(colour, (1.0, 1.0, 0.92), coverage(glint))
    return colour


# The star: a soft white glow with four faint rays, fading to exact black well
# inside the border (the scene adds it onto the picture, so black is clear).
def star_glow(px, py):
    size = 128
    dx, dy = (px - size / 2) / (size / 2), (py - size / 2) / (size / 2)
    radius = math.hypot(dx, dy)
    if radius >= 0.95:
        return (0.0, 0.0, 0.0)
    fade = (1 - (radius / 0.95) ** 2) ** 2
    core = math.exp(-(radius / 0.12) ** 2)
    halo = 0.6 * math.exp(-(radius / 0.45) ** 2)
    rays = 0.4 * (math.exp(-(dx / 0.025) ** 2) + math.exp(-(dy / 0.025) ** 2)) * (1 - radius)
    level = min(1.0, (core + halo + rays) * fade)
    return (level, level, level * 0.96 + 0.04 * level * level)


# The flag: bold letters between two bands on black. The bands and the
# letters' straight strokes make the ripple of the wave easy to see.
def letters(px, py):
    q = (math.hypot((px - 54) / 30, (py - 128) / 44) - 1) * 30
    q = max(abs(q + 2) - 10, -1e9)
    q = min(q, segment(px, py, 64, 148, 86, 180) - 9)
    v = min(segment(px, py, 100, 86, 128, 172), segment(px, py, 128, 172, 156, 86)) - 10
    bowl_x, bowl_y, bowl_r = 204, 108, 22
    if px >= bowl_x:
        bowl = abs(math.hypot(px - bowl_x, py - bowl_y) - bowl_r)
    else:
        bowl = min(segment(px, py, 180, 86, bowl_x, 86), segment(px, py, 180, 130, bowl_x, 130))
    r = min(segment(px, py, 180, 86, 180, 172), bowl, segment(px, py, 200, 130, 226, 172)) - 10
    return min(q, v, r)


def flag(px, py):
    colour = (0.0, 0.0, 0.0)
    band = min(abs(py - 30) - 12, abs(py - 226) - 12)
    pinstripe = min(abs(py - 54) - 2, abs(py - 202) - 2)
    teal = mix((0.10, 0.85, 0.95), (0.05, 0.35, 0.85), px / 256)
    colour = mix(colour, teal, coverage(band))
    colour = mix(colour, (0.85, 0.95, 1.0), coverage(pinstripe))
    fill = mix((1.0, 0.85, 0.25), (0.95, 0.20, 0.25), (py - 80) / 100)
    shape = letters(px, py)
    colour = mix(colour, (0.45, 0.05, 0.10), coverage(shape - 3))
    colour = mix(colour, fill, coverage(shape))
    return colour


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_bitmaps.py DATA_DIR")
    data = sys.argv[1]
    write_bmp(os.path.join(data, "RuloTut6", "RuLo.bmp"), 256, 256, cube_face)
    write_bmp(os.path.join(data, "RuloTut9", "Star.bmp"), 128, 128, star_glow)
    write_bmp(os.path.join(data, "RuloTut11", "blackqvr.bmp"), 256, 256, flag)


if __name__ == "__main__":
    main()
