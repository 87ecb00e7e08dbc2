#!/usr/bin/env python3
"""Writes the widget test fixtures: film strips whose frames are filled with
colours that name the strip and the frame, so that a pixel tells which frame
of which state image a widget shows.

knob*.png: 11 frames of 24 x 24 stacked vertically; frame f is filled with
  (20 f + 30, G, B) where (G, B) names the state: normal (100, 200), hover
  (200, 120), focus (160, 40), pushed (20, 90), disabled grey (20 f + 30 in
  every channel); a dark bar of 2 f + 2 pixels along the top shows the
  position to the eye.
strip128.png: 128 frames of 4 x 4, frame f filled with (2 f, 255 - 2 f, 7).
strip128_h.png: the same frames side by side.
meter.png: 64 frames of 16 x 8, frame f filled with (4 f, 200, 60);
meter_disabled.png: the same frames in grey (4 f in every channel).
box_<piece>.png: the nine 10 x 10 pieces of a group box frame, piece i (in
  reading order: top_left, top, top_right, left, center, right, bottom_left,
  bottom, bottom_right) filled with (16 (i + 1), 40, 100 + 10 i).
"""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row += bytes(pixel(x, y)) + b"\xff"
        rows.append(bytes(row))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def knob(state):
    def pixel(x, y):
        f, fy = divmod(y, 24)
        if fy < 3 and x < 2 * f + 2:
            return (10, 10, 10)
        r = 20 * f + 30
        if state is None:
            return (r, r, r)
        return (r,) + state
    return png(24, 24 * 11, pixel)


def vertical(frame_w, frame_h, frames, colour):
    return png(frame_w, frame_h * frames, lambda x, y: colour(y // frame_h))


def horizontal(frame_w, frame_h, frames, colour):
    return png(frame_w * frames, frame_h, lambda x, y: colour(x // frame_w))


if __name__ == "__main__":
    files = {
        "knob.png": knob((100, 200)),
        "knob_hover.png": knob((200, 120)),
        "knob_focus.png": knob((160, 40)),
        "knob_pushed.png": knob((20, 90)),
        "knob_disabled.png": knob(None),
        "strip128.png": vertical(4, 4, 128, lambda f: (2 * f, 255 - 2 * f, 7)),
        "strip128_h.png": horizontal(4, 4, 128, lambda f: (2 * f, 255 - 2 * f, 7)),
        "meter.png": vertical(16, 8, 64, lambda f: (4 * f, 200, 60)),
        "meter_disabled.png": vertical(16, 8, 64, lambda f: (4 * f, 4 * f, 4 * f)),
    }
    pieces = ["top_left", "top", "top_right", "left", "center", "right", "bottom_left", "bottom", "bottom_right"]
    for i, piece in enumerate(pieces):
        colour = (16 * (i + 1), 40, 100 + 10 * i)
        files["box_%s.png" % piece] = png(10, 10, lambda x, y, c=colour: c)
    for name, data in files.items():
        with open(name, "wb") as f:
            f.write(data)
