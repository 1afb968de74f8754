#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the file version and the language of a Windows program, "0.1.0.0 1049", read from
its version resource (VS_VERSIONINFO: the fixed file information and the first language of
VarFileInfo's Translation). tools/windows/windows-msi.sh writes them into the File table, so
that Windows Installer compares the programs by version as it does for any versioned file.
Usage: tools/windows/windows-version.py PROGRAM.exe"""
import struct
import sys

KEY = "VS_VERSION_INFO\0".encode("utf-16-le")
SIGNATURE = 0xFEEF04BD


def align(offset):
    return (offset + 3) & ~3


def block(data, start):
    """The length, value length and key of the version block at START, and where its value
    begins: a block is a header of three words, its key in UTF-16 and padding to 32 bits."""
    length, value_length = struct.unpack_from("<HH", data, start)
    end = start + 6
    while data[end:end + 2] != b"\0\0":
        end += 2
    key = data[start + 6:end].decode("utf-16-le")
    return length, value_length, key, align(end + 2)


def children(data, start, end):
    while start + 6 <= end:
        length = block(data, start)[0]
        if length == 0:
            return
        yield start
        start = align(start + length)


def read(path):
    with open(path, "rb") as program:
        data = program.read()
    # The resource starts six bytes before its key; the fixed information's signature tells
    # it from the same bytes anywhere else in the program.
    found = data.find(KEY)
    while found >= 0:
        start = found - 6
        length, value_length, _, value = block(data, start)
        if value_length == 52 and struct.unpack_from("<I", data, value)[0] == SIGNATURE:
            break
        found = data.find(KEY, found + 2)
    else:
        raise ValueError(f"{path}: no version resource")
    ms, ls = struct.unpack_from("<II", data, value + 8)
    version = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    for child in children(data, align(value + 52), start + length):
        child_length, _, key, _ = block(data, child)
        if key != "VarFileInfo":
            continue
        for var in children(data, block(data, child)[3], child + child_length):
            _, var_value_length, var_key, var_value = block(data, var)
            if var_key == "Translation" and var_value_length >= 4:
                return version, struct.unpack_from("<H", data, var_value)[0]
    raise ValueError(f"{path}: the version resource names no language")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.splitlines()[-1])
    try:
        version, language = read(sys.argv[1])
    except (OSError, ValueError, struct.error) as error:
        sys.exit(f"windows-version: {error}")
    print(version, language)
