#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what a Windows shortcut (.lnk) starts: its target, arguments, working folder and
icon, one "name: value" line each, read from the Shell Link binary format ([MS-SHLLINK]).
The Windows smoke run checks the installers' shortcuts with it.
Usage: tools/windows/windows-lnk.py FILE.lnk"""
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError(f"{path}: not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    unicode = bool(flags & 0x80)
    pos = 0x4C
    if flags & 0x01:  # an item-ID list of the target: skipped, the link info says it plainly
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    fields = {}
    if flags & 0x02:
        size, header = struct.unpack_from("<II", data, pos)
        local_offset = struct.unpack_from("<I", data, pos + 16)[0]
        unicode_offset = struct.unpack_from("<I", data, pos + 28)[0] if header >= 0x24 else 0
        if unicode_offset:
            start = pos + unicode_offset
            end = start
            while data[end:end + 2] != b"\0\0":
                end += 2
            fields["target"] = data[start:end].decode("utf-16-le")
        elif local_offset:
            start = pos + local_offset
            fields["target"] = data[start:data.index(b"\0", start)].decode("mbcs" if sys.platform == "win32" else "cp1251")
        pos += size
    for bit, name in ((0x04, "description"), (0x08, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + count * width]
            fields[name] = raw.decode("utf-16-le" if unicode else "cp1251").rstrip("\0")
            pos += count * width
    return fields


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    try:
        fields = read(sys.argv[1])
    except (OSError, ValueError, struct.error) as error:
        print(f"windows-lnk: {error}", file=sys.stderr)
        return 1
    for name in ("target", "arguments", "working folder", "icon", "description"):
        print(f"{name}: {fields.get(name, '')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
