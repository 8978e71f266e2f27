#!/usr/bin/env python3
"""Scales the 32 x 32 program icon up, pixel for pixel (nearest neighbour), to
the sizes of the desktop's icon theme: resources/icons/hicolor/NxN/apps/nivra.png.
Run from resources/: python3 art/scale_icons.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_icons import program_icon, write_png  # noqa: E402

SIZES = (32, 48, 64, 128, 256)

icon = program_icon()
for size in SIZES:
    scaled = [[icon[y * len(icon) // size][x * len(icon) // size] for x in range(size)] for y in range(size)]
    folder = os.path.join("icons", "hicolor", f"{size}x{size}", "apps")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "nivra.png"), scaled)
