#!/usr/bin/env python3
"""Draws the program icon: a bold "K" over the brand's accent bar on a dark rounded square.

Writes host/windows/koru42.ico (16 to 256 pixels) and host/linux/koru42.png (256 pixels). Only the
standard library; run it again after changing the drawing and commit both files."""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
BACKGROUND = (0x15, 0x19, 0x22)
TEXT = (0xF2, 0xF4, 0xF8)
ACCENT = (0x3D, 0xB8, 0xFF)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def inside_rounded_square(x, y, radius):
    cx, cy = min(max(x, radius), 1 - radius), min(max(y, radius), 1 - radius)
    return math.hypot(x - cx, y - cy) <= radius


def colour_at(x, y):
    """Colour (r, g, b, a) of the unit-square point (x, y)."""
    if not inside_rounded_square(x, y, 0.2):
        return (0, 0, 0, 0)
    stroke = 0.075
    letter = min(
        segment_distance(x, y, 0.33, 0.2, 0.33, 0.68),
        segment_distance(x, y, 0.36, 0.47, 0.66, 0.2),
        segment_distance(x, y, 0.44, 0.41, 0.68, 0.68),
    )
    if letter <= stroke:
        return TEXT + (255,)
    if 0.76 <= y <= 0.83 and 0.26 <= x <= 0.74:
        return ACCENT + (255,)
    return BACKGROUND + (255,)


def render(size, samples=4):
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            total = [0, 0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    r, g, b, a = colour_at((i + (si + 0.5) / samples) / size, (j + (sj + 0.5) / samples) / size)
                    total = [total[0] + r * a, total[1] + g * a, total[2] + b * a, total[3] + a]
            alpha = total[3] / (samples * samples)
            pixel = [round(c / total[3]) if total[3] else 0 for c in total[:3]]
            row += bytes(pixel + [round(alpha)])
        rows.append(bytes(row))
    return rows


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + row for row in render(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(sizes):
    images = [png(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    (ROOT / "host/windows/koru42.ico").write_bytes(ico([16, 24, 32, 48, 64, 256]))
    (ROOT / "host/linux/koru42.png").write_bytes(png(256))
