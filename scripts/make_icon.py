#!/usr/bin/env python3
"""Writes Lanwick's icon: one 16 x 16 image in 256 colours, drawn here.

Usage: make_icon.py OUT.ico
The picture is a small monitor with a signal arc, on a transparent ground.
"""
import struct
import sys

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


def icon_bytes():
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
    image = header + colour_table + pixels + mask

    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main()
