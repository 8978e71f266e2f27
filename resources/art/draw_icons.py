#!/usr/bin/env python3
"""Draws Nivra's two 32 x 32 icons as PNG files: the program icon (the name in
green pixel letters on black) and the light bulb (a glowing yellow bulb with
rays on a transparent ground). Run from resources/: python3 art/draw_icons.py"""
import math
import struct
import zlib


def write_png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


FONT = {  # 5 x 7 pixel letters
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "I": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"],
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
}


def program_icon():
    px = [[(0, 0, 0, 255) for _ in range(32)] for _ in range(32)]
    x0, y0 = 1, 12
    for i, letter in enumerate("NIVRA"):
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                if bit == "X":
                    px[y0 + row][x0 + i * 6 + col] = (0, 192, 0, 255)
    for x in range(1, 6):  # a cursor under the first letter
        px[21][x] = (0, 255, 0, 255)
    return px


def bulb_icon():
    px = [[(0, 0, 0, 0) for _ in range(32)] for _ in range(32)]
    cx, cy, r = 15.5, 12.5, 7.5
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                shade = 1.0 - 0.35 * d / r
                px[y][x] = (255, int(235 * shade + 20), int(60 * shade), 255)
            elif d <= r + 2.5:  # soft glow around the glass
                a = int(150 * (1 - (d - r) / 2.5))
                px[y][x] = (255, 220, 40, a)
    for y in range(20, 27):  # the neck and the screw base
        for x in range(12, 20):
            grey = 150 if y % 2 == 0 else 110
            px[y][x] = (grey, grey, grey, 255)
    for y in range(27, 29):
        for x in range(14, 18):
            px[y][x] = (80, 80, 80, 255)
    for angle in range(0, 360, 45):  # rays
        if 45 < angle < 135:
            continue
        a = math.radians(angle)
        for t in (10.5, 11.5, 12.5):
            x, y = int(round(cx + t * math.cos(a))), int(round(cy - t * math.sin(a)))
            if 0 <= x < 32 and 0 <= y < 32:
                px[y][x] = (255, 200, 0, 255)
    return px


if __name__ == "__main__":
    write_png("icon.png", program_icon())
    write_png("bulb.png", bulb_icon())
