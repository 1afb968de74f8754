#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rewrites PNG files in place with every row unfiltered (filter type 0) and the pixels
deflated at the highest level, keeping every other chunk and every pixel as it was.

For the flat-coloured renders of the icon this gives smaller files that decode in about
half the work, since the reader has no per-row filter to undo.
Usage: tools/assets/png-unfiltered.py FILE.png...
"""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # by colour type


def chunks(data):
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        yield data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, height, stride, step):
    """The rows of the image, each with its filter undone."""
    rows = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        row = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for x in range(stride):
            a = row[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                row[x] = (row[x] + a) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + b) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                row[x] = (row[x] + paeth(a, b, c)) & 0xFF
            elif kind != 0:
                sys.exit("unknown row filter %d" % kind)
        rows.append(bytes(row))
        previous = row
    return rows


def rewrite(path):
    with open(path, "rb") as f:
        data = f.read()
    kept, pixels, header = [], b"", None
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        if kind == b"IDAT":
            pixels += body
        elif kind != b"IEND":
            kept.append((kind, body))
    width, height, depth, colour, _, _, interlace = header
    if interlace:
        sys.exit("%s: interlaced PNGs are not handled" % path)
    bits = width * CHANNELS[colour] * depth
    stride, step = (bits + 7) // 8, max(1, CHANNELS[colour] * depth // 8)
    rows = unfilter(zlib.decompress(pixels), height, stride, step)
    unfiltered = b"".join(b"\0" + row for row in rows)
    out = data[:8] + b"".join(chunk(k, b) for k, b in kept)
    out += chunk(b"IDAT", zlib.compress(unfiltered, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)
    print("%s: %d -> %d bytes" % (path, len(data), len(out)))


if __name__ == "__main__":
    for name in sys.argv[1:]:
        rewrite(name)
