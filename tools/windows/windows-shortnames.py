#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Gives every file and folder of a Windows Installer package that has only a long name a
short 8.3 one, as Windows itself makes them ("KURSTE~1.EXE|kurstest-check.exe"), unique in
its folder. wixl writes the long names alone, which Windows Installer takes for short names
and validation tools reject. Reads the File, Component and Directory tables as
`msiinfo export` writes them and prints the SQL that sets the names, one statement a line;
nothing when every name has its short form. A clash of two short names that the package
gives already is an error.
Usage: tools/windows/windows-shortnames.py FILE.idt COMPONENT.idt DIRECTORY.idt"""
import re
import sys

# What a short name may not hold, besides a second dot: the characters Windows Installer
# forbids in any file name, and those that the 8.3 form forbids as well.
FORBIDDEN = set('\\?|><:/*"+,;=[] ')
SHORT = re.compile(r"^[^.]{1,8}(\.[^.]{1,3})?$")


def is_short(name):
    return bool(SHORT.match(name)) and not FORBIDDEN & set(name)


def rows(path):
    with open(path, encoding="utf-8", newline="") as table:
        lines = table.read().replace("\r\n", "\n").split("\n")
    return [line.split("\t") for line in lines[3:] if line]


def short_form(name, taken):
    """The first NAME~N form of NAME free in TAKEN, in capitals, as Windows makes them."""
    stem, dot, extension = name.rpartition(".")
    if not dot or not stem:
        stem, extension = name, ""
    clean = lambda text: "".join(c for c in text.upper() if c not in FORBIDDEN and c != ".")
    stem, extension = clean(stem) or "_", clean(extension)[:3]
    for number in range(1, 1000000):
        suffix = f"~{number}"
        candidate = stem[:8 - len(suffix)] + suffix + (f".{extension}" if extension else "")
        if candidate.upper() not in taken:
            return candidate
    raise ValueError(f"no short name is left for {name}")


def main(file_idt, component_idt, directory_idt):
    folder_of = {row[0]: row[2] for row in rows(component_idt)}
    entries = {}  # folder: [(table, key column, key, name column, name)]
    for row in rows(file_idt):
        entries.setdefault(folder_of[row[1]], []).append(("File", "File", row[0], "FileName", row[2]))
    for row in rows(directory_idt):
        key, parent, default = row[0], row[1], row[2]
        # The root and the system folders ("." or a target:source pair) keep what they have.
        if not parent or default == "." or ":" in default:
            continue
        entries.setdefault(parent, []).append(("Directory", "Directory", key, "DefaultDir", default))
    statements = []
    for folder, names in sorted(entries.items()):
        taken = {}
        for _, _, key, _, name in names:
            short = name.split("|")[0] if "|" in name else name
            if "|" in name or is_short(name):
                if not is_short(short):
                    raise ValueError(f"{key}: {short} is not an 8.3 name")
                if short.upper() in taken:
                    raise ValueError(f"{key} and {taken[short.upper()]} share the short name {short}")
                taken[short.upper()] = key
        for table, column, key, name_column, name in sorted(names, key=lambda entry: entry[4].lower()):
            if "|" in name or is_short(name):
                continue
            if "'" in name or "'" in key:
                raise ValueError(f"{key}: a quote in {name}")
            short = short_form(name, taken)
            taken[short.upper()] = key
            statements.append(f"UPDATE `{table}` SET `{name_column}` = '{short}|{name}' "
                              f"WHERE `{column}` = '{key}'")
    return statements


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.splitlines()[-1])
    try:
        print("\n".join(main(*sys.argv[1:])))
    except (OSError, ValueError, KeyError, IndexError) as error:
        sys.exit(f"windows-shortnames: {error}")
