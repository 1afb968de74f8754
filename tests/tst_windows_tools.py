#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The helpers that tools/windows/windows-msi.sh builds the Windows Installer packages with:
the short names it gives the package's files and folders, and the version and language it
reads from a program's version resource. Both run on Linux, so they are tested here rather
than only by the cross-build."""
import importlib.machinery
import os
import struct
import sys
import tempfile
import types
import unittest

# The tools are loaded from the sources, which must be left without a bytecode cache.
sys.dont_write_bytecode = True
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "windows")


def load(name):
    # A tool's file name has hyphens and no .py: loaded by its path, as a module of its own.
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), os.path.join(TOOLS, name))
    module = types.ModuleType(loader.name)
    module.__file__ = loader.path
    loader.exec_module(module)
    return module


shortnames = load("windows-shortnames.py")
version = load("windows-version.py")

# Three header lines, as msiinfo export writes them, then the rows.
HEADER = "h\r\nh\r\nh\r\n"


class ShortNames(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def tables(self, files, directories=()):
        """The File, Component and Directory tables of a package whose FILES (name, folder)
        each have a component of their own in that folder."""
        paths = []
        for name, rows in (("File", [f"f{i}\tc{i}\t{n}\t1" for i, (n, _) in enumerate(files)]),
                           ("Component", [f"c{i}\t{{X}}\t{d}\t0\t\tf{i}" for i, (_, d) in enumerate(files)]),
                           ("Directory", ["TARGETDIR\t\tSourceDir", "ProgramFiles64Folder\tTARGETDIR\t.",
                                          "INSTALLDIR\tProgramFiles64Folder\tkurstest"]
                                          + [f"{k}\t{p}\t{n}" for k, p, n in directories])):
            path = os.path.join(self.folder.name, name + ".idt")
            with open(path, "w", encoding="utf-8", newline="") as table:
                table.write(HEADER + "".join(row + "\r\n" for row in rows))
            paths.append(path)
        return paths

    def names(self, files, directories=()):
        """The name each statement sets, by its key."""
        found = {}
        for statement in shortnames.main(*self.tables(files, directories)):
            name = statement.split(" = '", 1)[1].split("'", 1)[0]
            key = statement.rsplit("= '", 1)[1].rstrip("'")
            found[key] = name
        return found

    def test_names(self):
        cases = [
            ("an 8.3 name keeps its one form",
             [("kurstest.exe", "INSTALLDIR"), ("README.txt", "INSTALLDIR")], {}),
            ("a long name gets the first free number",
             [("kurstest-check.exe", "INSTALLDIR")], {"f0": "KURSTE~1.EXE|kurstest-check.exe"}),
            ("a second dot makes a name long",
             [("README.ru.txt", "INSTALLDIR")], {"f0": "README~1.TXT|README.ru.txt"}),
            ("long names alike are numbered in the order of their names",
             [("kurstest-report.exe", "INSTALLDIR"), ("kurstest-class.exe", "INSTALLDIR")],
             {"f1": "KURSTE~1.EXE|kurstest-class.exe", "f0": "KURSTE~2.EXE|kurstest-report.exe"}),
            ("a short name given already is not given again",
             [("KURSTE~1.EXE|other.exe", "INSTALLDIR"), ("kurstest-check.exe", "INSTALLDIR")],
             {"f1": "KURSTE~2.EXE|kurstest-check.exe"}),
            ("forbidden characters and inner dots are left out",
             [("a b+c.d.txt", "INSTALLDIR")], {"f0": "ABCD~1.TXT|a b+c.d.txt"}),
            ("the extension is cut to three letters",
             [("libjpeg-turbo-README.ijgx", "INSTALLDIR")], {"f0": "LIBJPE~1.IJG|libjpeg-turbo-README.ijgx"}),
            ("a name without an extension gets none",
             [("zlib-LICENSE", "INSTALLDIR")], {"f0": "ZLIB-L~1|zlib-LICENSE"}),
            ("the same long name in two folders gets the same short name in each",
             [("kurstest-check.exe", "INSTALLDIR"), ("kurstest-check.exe", "sub")],
             {"f0": "KURSTE~1.EXE|kurstest-check.exe", "f1": "KURSTE~1.EXE|kurstest-check.exe"}),
        ]
        for title, files, expected in cases:
            with self.subTest(title):
                self.assertEqual(self.names(files, [("sub", "INSTALLDIR", "licences")]), expected)

    def test_tenth_name_gives_a_letter_to_the_number(self):
        files = [(f"longfilename-{n}.txt", "INSTALLDIR") for n in range(10)]
        names = {name.split("|")[0] for name in self.names(files).values()}
        self.assertEqual(names, {f"LONGFI~{n}.TXT" for n in range(1, 10)} | {"LONGF~10.TXT"})

    def test_folders_share_the_names_of_their_parent(self):
        # A folder and a file in the same folder cannot have the same short name; the root and
        # the system folders keep what they have.
        names = self.names([("kurstest-teacher.txt", "ProgramFiles64Folder")],
                           [("TEACHER", "ProgramFiles64Folder", "kurstest-teacher")])
        self.assertEqual(names, {"TEACHER": "KURSTE~1|kurstest-teacher",
                                 "f0": "KURSTE~1.TXT|kurstest-teacher.txt"})
        names = self.names([], [("TEACHER", "ProgramFiles64Folder", "kurstest-teacher"),
                                ("OTHER", "ProgramFiles64Folder", "KURSTE~1")])
        self.assertEqual(names, {"TEACHER": "KURSTE~2|kurstest-teacher"})

    def test_names_given_are_names_found(self):
        # What the statements set, read again, needs nothing more.
        files = [("kurstest-check.exe", "INSTALLDIR"), ("README.ru.txt", "INSTALLDIR"),
                 ("kurstest.exe", "INSTALLDIR")]
        given = self.names(files)
        again = [(given.get(f"f{i}", name), folder) for i, (name, folder) in enumerate(files)]
        self.assertEqual(self.names(again), {})

    def test_refused(self):
        cases = [
            ("two given short names clash", [("A.TXT|x.txt", "INSTALLDIR"), ("a.txt", "INSTALLDIR")],
             "share the short name"),
            ("a given short name is not 8.3", [("LONGNAME9.TXT|x.txt", "INSTALLDIR")], "not an 8.3 name"),
            ("a quote would end the statement", [("it's a name.txt", "INSTALLDIR")], "a quote"),
        ]
        for title, files, message in cases:
            with self.subTest(title):
                with self.assertRaisesRegex(ValueError, message):
                    self.names(files)


def block(key, value=b"", children=(), text=False):
    """One block of a version resource: its length, value length and type, its key in
    UTF-16, padding to 32 bits, its value, padding, and its children."""
    encoded = (key + "\0").encode("utf-16-le")
    body = encoded + b"\0" * (-(6 + len(encoded)) % 4) + value
    body += b"\0" * (-(6 + len(body)) % 4)
    body += b"".join(child + b"\0" * (-len(child) % 4) for child in children)
    value_length = len(value) // 2 if text else len(value)
    return struct.pack("<HHH", 6 + len(body), value_length, 1 if text else 0) + body


def resource(file_version, language, with_translation=True):
    major, minor, build, revision = file_version
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, major << 16 | minor, build << 16 | revision,
                        major << 16 | minor, build << 16 | revision, 0x3F, 0, 4, 1, 0, 0, 0)
    strings = block("StringFileInfo", children=[block("041904B0", children=[
        block("FileVersion", "9.9.9\0".encode("utf-16-le"), text=True)])])
    variables = block("VarFileInfo", children=[block("Translation", struct.pack("<HH", language, 1200))]
                      if with_translation else [])
    return block("VS_VERSION_INFO", fixed, [strings, variables])


class Version(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def program(self, data):
        path = os.path.join(self.folder.name, "program.exe")
        with open(path, "wb") as program:
            program.write(data)
        return path

    def test_read(self):
        # Resources start on a 32-bit boundary of the program, after code and data.
        padding = b"MZ" + b"\x90" * 510
        decoy = "VS_VERSION_INFO\0".encode("utf-16-le")
        cases = [
            ("each of the four numbers in its place", padding + resource((1, 2, 3, 4), 0x0419),
             ("1.2.3.4", 1049)),
            ("numbers past one byte", padding + resource((10, 300, 65535, 7), 0x0409),
             ("10.300.65535.7", 1033)),
            ("the key's words elsewhere in the program are passed over",
             padding + decoy + b"\0" * 8 + padding[:504] + resource((0, 1, 0, 0), 0x0419),
             ("0.1.0.0", 1049)),
        ]
        for title, data, expected in cases:
            with self.subTest(title):
                self.assertEqual(version.read(self.program(data)), expected)

    def test_refused(self):
        cases = [
            ("no version resource", b"MZ" + b"\0" * 1000, "no version resource"),
            ("no language", b"MZ\0\0" + resource((0, 1, 0, 0), 0x0419, with_translation=False),
             "names no language"),
        ]
        for title, data, message in cases:
            with self.subTest(title):
                with self.assertRaisesRegex(ValueError, message):
                    version.read(self.program(data))


if __name__ == "__main__":
    unittest.main()
