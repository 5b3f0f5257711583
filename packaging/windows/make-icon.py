#!/usr/bin/env python3
"""Draws Quern's icon, a hand mill's upper stone seen from above, and writes it as quern.ico
with 16, 32 and 48 pixel images. Run once by hand; the icon it makes is kept beside it."""
import math
import struct
import sys

STONE = (128, 132, 140)
RIM = (78, 82, 90)
GROOVE = (96, 100, 108)
FLAG_T = (30, 120, 200)


def colour_at(x, y):
    """The colour at a point of the unit square (0..1 each way), or None outside the stone."""
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    if r > 0.48:
        return None
    if r < 0.09:
        return None  # the eye of the stone, where the grain goes in
    if r > 0.42:
        return RIM
    angle = math.atan2(dy, dx)
    # Eight grooves that carry the meal outward.
    if r > 0.16 and abs(math.sin(4 * angle)) < 0.12:
        return GROOVE
    # A ring of flags around the eye: T, F, T, T, F, T, F, F, as a word's bits.
    if 0.12 < r < 0.17:
        bit = "TFTTFTFF"[int((angle + math.pi) / (2 * math.pi) * 8) % 8]
        return FLAG_T if bit == "T" else STONE
    return STONE


def image(size, samples=4):
    """The image's rows, top first, of (blue, green, red, alpha)."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size,
                                  (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        covered += 1
                        total = [t + v for t, v in zip(total, c)]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                r, g, b = (t // covered for t in total)
                row.append((b, g, r, 255 * covered // (samples * samples)))
        rows.append(row)
    return rows


def bitmap(size):
    rows = image(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(v for pixel in row for v in pixel) for row in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def main(path):
    sizes = (16, 32, 48)
    images = [bitmap(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "quern.ico")
