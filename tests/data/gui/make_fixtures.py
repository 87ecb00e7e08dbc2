#!/usr/bin/env python3
"""Writes the GUI test fixtures: badge.png, 24 x 24 RGBA in four quadrants
(red, green, blue, yellow), the bottom-right quadrant half transparent."""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def badge():
    rows = []
    for y in range(24):
        row = bytearray([0])
        for x in range(24):
            if y < 12:
                rgba = (220, 40, 40, 255) if x < 12 else (40, 180, 60, 255)
            else:
                rgba = (40, 60, 220, 255) if x < 12 else (240, 220, 20, 128)
            row += bytes(rgba)
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", 24, 24, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open("badge.png", "wb") as f:
        f.write(badge())
