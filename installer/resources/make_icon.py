#!/usr/bin/env python3
"""Draws the installer's icon and writes it as a Windows .ico file.

The icon is drawn here from simple shapes (a teal tile with a white speech
bubble, for a translation) instead of being committed as a binary, so that
every byte of the program's resources comes from a source in this tree.
Each size is drawn at its own resolution with signed-distance antialiasing and
stored as a PNG entry, which Windows Vista and later read at any size.

usage: make_icon.py OUT.ico
"""

import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)

TOP = (0x4f, 0xb8, 0xaa)      # the tile's gradient, close to the page's #b6dfd9 but darker
BOTTOM = (0x1f, 0x6f, 0x66)
BUBBLE = (0xff, 0xff, 0xff)
LINE = (0x2a, 0x86, 0x7b)


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance from (px, py) to a rounded rectangle; negative inside."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    ox, oy = max(qx, 0.0), max(qy, 0.0)
    return (ox * ox + oy * oy) ** 0.5 + min(max(qx, qy), 0.0) - r


def triangle(px, py, a, b, c):
    """Signed distance to a triangle (approximate outside the corners; fine for coverage)."""
    def edge(p0, p1):
        ex, ey = p1[0] - p0[0], p1[1] - p0[1]
        length = (ex * ex + ey * ey) ** 0.5
        return ((px - p0[0]) * ey - (py - p0[1]) * ex) / length
    # Vertices clockwise in screen space: inside is where every edge value is negative.
    return max(edge(a, b), edge(b, c), edge(c, a))


def coverage(d, pixel):
    return min(max(0.5 - d / pixel, 0.0), 1.0)


def over(dst, src, alpha):
    return tuple(s * alpha + d * (1 - alpha) for s, d in zip(src, dst))


def draw(size):
    pixel = 1.0 / size
    rows = []
    for j in range(size):
        row = bytearray([0])  # PNG filter: none
        for i in range(size):
            x, y = (i + 0.5) * pixel, (j + 0.5) * pixel
            tile = coverage(rounded_box(x, y, 0.5, 0.5, 0.47, 0.47, 0.2), pixel)
            colour = tuple(t + (b - t) * y for t, b in zip(TOP, BOTTOM))
            bubble = min(rounded_box(x, y, 0.5, 0.45, 0.3, 0.21, 0.1),
                         triangle(x, y, (0.3, 0.6), (0.44, 0.6), (0.27, 0.8)))
            colour = over(colour, BUBBLE, coverage(bubble, pixel))
            if size >= 24:  # two lines of "text"; at 16 and 20 pixels they only blur the bubble
                for cy, hw in ((0.39, 0.18), (0.51, 0.11)):
                    line = rounded_box(x, y, 0.5 - (0.18 - hw), cy, hw, 0.035, 0.035)
                    colour = over(colour, LINE, coverage(line, pixel))
            row += bytes(round(c) for c in colour) + bytes([round(255 * tile)])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size  # 0 means 256 in the directory
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    with open(sys.argv[1], "wb") as f:
        f.write(ico([(s, draw(s)) for s in SIZES]))


if __name__ == "__main__":
    main()
