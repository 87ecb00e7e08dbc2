#!/usr/bin/env python3
"""Writes the small image fixtures of the graphics tests (run from this folder)."""
import struct
import zlib


def png(path, width, height, color_type, rows, palette=None, trns=None):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b''.join(b'\x00' + bytes(r) for r in rows)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, color_type, 0, 0, 0))
    if palette:
        out += chunk(b'PLTE', bytes(c for rgb in palette for c in rgb))
    if trns:
        out += chunk(b'tRNS', bytes(trns))
    out += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    open(path, 'wb').write(out)


def bmp(path, width, height, bits, pixel):
    stride = (width * bits + 31) // 32 * 4
    data = b''
    for y in reversed(range(height)):  # bottom-up
        row = b''
        for x in range(width):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r)) if bits == 24 else bytes((b, g, r, a))
        data += row + b'\x00' * (stride - len(row))
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    out = b'BM' + struct.pack('<IHHI', 14 + 40 + len(data), 0, 0, 54) + header + data
    open(path, 'wb').write(out)


# 20 x 10 palette image: left half opaque red, right half blue at alpha 128.
png('palette.png', 20, 10, 3, [[0 if x < 10 else 1 for x in range(20)] for _ in range(10)],
    palette=[(255, 0, 0), (0, 0, 255)], trns=[255, 128])
# 20 x 10, 24 bits: green, with a white top-left pixel.
bmp('rgb24.bmp', 20, 10, 24, lambda x, y: (255, 255, 255, 0) if (x, y) == (0, 0) else (0, 160, 0, 0))
# 20 x 10, 32 bits: the top half (200, 100, 50) at alpha 128, the bottom half opaque white.
bmp('argb32.bmp', 20, 10, 32, lambda x, y: (200, 100, 50, 128) if y < 5 else (255, 255, 255, 255))
# A film strip of 4 frames stacked vertically, 40 x 40 each: frame i is grey 60 * (i + 1), and each frame's
# row 5 is black.
png('strip.png', 40, 160, 2,
    [[c for x in range(40) for c in ((0, 0, 0) if y % 40 == 5 else (60 * (y // 40 + 1),) * 3)] for y in range(160)])
