#!/usr/bin/env python3
"""Writes Lanwick's icon: a 16 x 16 image in 256 colours, drawn pixel by
pixel, and the same picture drawn from its shapes at the sizes of the larger
display scales (20, 24, 32, 40, 48 and 64 pixels, 32-bit with alpha), so that
no scale shows a stretched image.

Usage: make_icon.py OUT.ico
The picture is a small monitor with a signal arc, on a transparent ground.
"""
import struct
import sys
import zlib

PICTURE = [
    "................",
    "..........ggg...",
    "............gg..",
    "..........gg..g.",
    "...........g..g.",
    ".kkkkkkkkk.g...g",
    ".kbbbbbbbk......",
    ".kbwbbbbbk......",
    ".kbbwbbbbk......",
    ".kbbbbbbbk......",
    ".kbbbbwwbk......",
    ".kkkkkkkkk......",
    ".....kk.........",
    "...kkkkkk.......",
    "................",
    "................",
]

# Palette index per picture letter, and the palette's first colours (RGB).
COLOURS = {
    ".": (0, (0, 0, 0)),
    "k": (1, (32, 32, 48)),
    "b": (2, (24, 96, 200)),
    "w": (3, (236, 244, 255)),
    "g": (4, (40, 200, 80)),
}


# The larger images: the shapes of the 16 x 16 picture, in its units.
# Rectangles (left, top, right, bottom), strokes ((x, y), (x, y), width) and
# quarter arcs (centre x, centre y, radius, width) that open up and right.
SCALED_SIZES = (20, 24, 32, 40, 48, 64)
SUBSAMPLES = 4
SHAPES = [
    ("k", "rect", (1, 5, 10, 12)),
    ("b", "rect", (2, 6, 9, 11)),
    ("w", "stroke", ((3.5, 7.5), (4.5, 8.5), 1.0)),
    ("w", "stroke", ((6.5, 10.5), (7.5, 10.5), 1.0)),
    ("k", "rect", (5, 12, 7, 13)),
    ("k", "rect", (3, 13, 9, 14)),
    ("g", "arc", (10.5, 6.5, 5.0, 1.0)),
    ("g", "arc", (10.5, 6.5, 2.6, 1.0)),
]


def distance_to_segment(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
    return ((x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2) ** 0.5


def covers(kind, shape, x, y):
    if kind == "rect":
        left, top, right, bottom = shape
        return left <= x < right and top <= y < bottom
    if kind == "stroke":
        a, b, width = shape
        return distance_to_segment(x, y, a, b) <= width / 2
    cx, cy, radius, width = shape
    return x >= cx - 0.5 and y <= cy + 0.5 and abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - radius) <= width / 2


def colour_at(x, y):
    """The picture's colour at a point in 16-pixel units, or None."""
    colour = None
    for letter, kind, shape in SHAPES:
        if covers(kind, shape, x, y):
            colour = COLOURS[letter][1]
    return colour


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def scaled_image(size):
    """A PNG of the shapes in RGBA, each pixel the mean of its subsamples."""
    unit = 16 / size
    raw = b""
    for py in range(size):
        raw += b"\0"  # no filter
        for px in range(size):
            r = g = b = hits = 0
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    colour = colour_at((px + (sx + 0.5) / SUBSAMPLES) * unit, (py + (sy + 0.5) / SUBSAMPLES) * unit)
                    if colour:
                        r, g, b, hits = r + colour[0], g + colour[1], b + colour[2], hits + 1
            alpha = round(255 * hits / SUBSAMPLES**2)
            raw += bytes((r // hits, g // hits, b // hits, alpha) if hits else (0, 0, 0, 0))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def palette_image():
    size = 16
    palette = [(0, 0, 0)] * 256
    for index, rgb in COLOURS.values():
        palette[index] = rgb
    rows = [[COLOURS[ch][0] for ch in line] for line in PICTURE]
    transparent = [[ch == "." for ch in line] for line in PICTURE]

    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    pixels = b"".join(bytes(row) for row in reversed(rows))
    mask = b""
    for row in reversed(transparent):
        bits = 0
        for x, clear in enumerate(row):
            if clear:
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    return header + colour_table + pixels + mask


def icon_bytes():
    images = [(16, 8, palette_image())] + [(size, 32, scaled_image(size)) for size in SCALED_SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, bits, image in images:
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(image for _, _, image in images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main()
