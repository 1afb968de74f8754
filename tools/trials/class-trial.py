#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Run by hand, not by the tests: tries the delivery of results as a class does, under Xvfb,
with two kurstest windows as two machines: two processes, each on a screen and with an
outbox of its own, both started with --results into one folder.

Usage: tools/trials/class-trial.py [--rounds N] [--waiting N] [--apart] [--ro-mount]
                                   [--shot FILE] [--build FOLDER]
  --rounds N   attempts per window that end at the same moment into the folder (10)
  --waiting N  attempts per window while the folder cannot be written (2)
  --apart      each window in a class folder of its own (both in one)
  --ro-mount   makes the folder unwritable by a read-only bind mount (by its modes)
  --shot FILE  saves the screen with the first box that says a result waits
  --build DIR  the build folder, configured and built here (build)

Each attempt answers a bank of four blocks with Enter, and the last Enter is pressed on
both screens at once; every result box must show within 2 seconds. The folder must then
hold one whole record per attempt, and the outboxes none. Then the folder is made
unwritable: after each result a second box must say that the record waits (its text is
read off the screen with OCR), and the record must be in that window's outbox. Once the
folder is writable again, one more attempt per window must bring every record there, each
whole and once, and leave the outboxes empty. As root, the programs run as the user 65534,
since root writes where the modes forbid it.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the tool's own is left in the tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xsession import (Abort, Display, Program, own_session, prepare,  # noqa: E402
                      small_bank, trial_options, wait_for)

BLOCKS = 4
UNPRIVILEGED = 65534
# A result box that takes longer than this to show has kept the student waiting on the share.
BOX_LIMIT = 2.0
RECORD_NAME = re.compile(r"^[0-9]{8}-[0-9]{6}_[A-Za-z0-9-]{1,32}_[0-9]+_([0-9a-f]{32})\.json$")


class Window(Program):
    """One kurstest process, as one machine of the class: its own screen, home and outbox.
    On one screen, with no window manager, the two programs would take the keyboard from
    each other, as no two machines can."""

    def __init__(self, student, build, folder, results, home, as_user):
        self.student = student
        self.display = Display("class-trial", export=False)
        self.outbox = home / "state/kurstest/outbox"
        self.attempts = 0  # started
        self.ended = 0  # the last Enter pressed
        env = own_session(home, DISPLAY=self.display.name, TMPDIR="/tmp")
        user = ["setpriv", f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}",
                "--clear-groups", "--"] if as_user else []
        try:
            # setpriv runs the program in its own process, so the window has its pid.
            super().__init__(user + [str(build / "kurstest"), "--results", str(results)], 30,
                             f"{student}'s window", self.display.name, cwd=folder, env=env)
        except (OSError, Abort):
            self.display.close()
            raise
        self.xdo("windowfocus", "--sync", self.window)
        # With no window manager, what is typed after a box closes goes to the window under
        # the pointer: there, it is the program's own, to which a window manager would give
        # the keyboard back.
        self.xdo("mousemove", "--window", self.window, 10, 10)

    def name(self):
        return f"{self.student}{self.attempts}"

    def to_last_answer(self):
        """Starts an attempt under the next name and answers all but the last question."""
        self.attempts += 1
        self.xdo("windowfocus", "--sync", self.window)
        # The name field has the focus at start and after each result.
        self.xdo("key", "ctrl+a")
        self.start_first_course(self.name())
        for _ in range(BLOCKS - 1):
            self.xdo("key", "Return")
            time.sleep(0.6)
        if self.boxes():
            raise Abort(f"{self.name()}: a box is open before the last answer")

    def waiting(self):
        """The records in the outbox, by the name in each."""
        found = {}
        if self.outbox.is_dir():
            for path in self.outbox.iterdir():
                try:
                    found[json.loads(path.read_bytes())["record"]["name"]] = path.name
                except (ValueError, KeyError, TypeError):
                    found[path.name] = path.name
        return found

    def leftovers(self):
        return sorted(p.name for p in self.outbox.iterdir()) if self.outbox.is_dir() else []

    def close_box(self, box):
        self.xdo("windowfocus", "--sync", box, "key", "Return")
        if not wait_for(lambda: box not in self.boxes(), 3):
            raise Abort(f"{self.name()}: a box did not close on Enter")

    def read_box(self, box):
        """The text of a box as OCR reads it off the screen, on one line."""
        shot = self.run_bytes("import", "-window", box, "png:-")
        big = self.run_bytes("convert", "png:-", "-colorspace", "Gray", "-resize", "300%",
                             "png:-", data=shot)
        text = self.run_bytes("tesseract", "-", "-", "--psm", "6", data=big)
        return " ".join(text.decode(errors="replace").split())

    def screenshot(self, path):
        self.run_bytes("import", "-window", "root", path)

    def run_bytes(self, *args, data=None):
        return subprocess.run(args, input=data, check=True, capture_output=True,
                              env=dict(os.environ, DISPLAY=self.display.name)).stdout

    def stop(self):
        super().stop()
        self.display.close()


def says_kept(text):
    # OCR may misread a letter here and there; these words are in the box and in no other.
    flat = re.sub(r"[^a-z]", "", text.lower())
    return "couldnotbesentyet" in flat and "keptonthiscomputer" in flat


class Trial:
    def __init__(self, windows, shot):
        self.windows = windows
        self.shot = shot
        self.failures = []
        self.delays = []
        self.kept_boxes = 0
        self.box_text = None

    def fail(self, text):
        self.failures.append(text)

    def round(self, unwritable):
        """One attempt in each window, all ending at the same moment."""
        for window in self.windows:
            window.to_last_answer()
        # The last Enter on every screen at once, one xdotool each; the time is counted from
        # before the first starts, so it is never less than it was.
        start = time.monotonic()
        presses = [subprocess.Popen(["xdotool", "key", "Return"],
                                    env=dict(os.environ, DISPLAY=window.display.name))
                   for window in self.windows]
        shown = {}
        while len(shown) < len(self.windows) and time.monotonic() - start < 10:
            for window in self.windows:
                if window not in shown and window.boxes():
                    shown[window] = time.monotonic() - start
        for window, press in zip(self.windows, presses):
            if press.wait(10) != 0:
                raise Abort(f"{window.name()}: xdotool could not press Enter")
            window.ended += 1
        for window in self.windows:
            if window not in shown:
                raise Abort(f"{window.name()}: no result box within 10 s of the last Enter")
            self.delays.append(shown[window])
            if shown[window] >= BOX_LIMIT:
                self.fail(f"{window.name()}: the result box took {shown[window]:.2f} s")
        for window in self.windows:
            boxes = window.boxes()
            if len(boxes) != 1:
                raise Abort(f"{window.name()}: {len(boxes)} boxes instead of the result")
            window.close_box(boxes[0])
            if unwritable:
                self.await_kept_box(window)
        if not unwritable:
            for window in self.windows:
                self.expect_sent(window)

    def await_kept_box(self, window):
        """After the result, the box that says the record waits, with the record in the
        outbox."""
        if not wait_for(lambda: window.boxes(), 10):
            self.fail(f"{window.name()}: no box after the result, the folder unwritable")
            return
        boxes = window.boxes()
        if len(boxes) != 1:
            raise Abort(f"{window.name()}: {len(boxes)} boxes after the result")
        self.kept_boxes += 1
        time.sleep(0.3)  # drawn
        text = window.read_box(boxes[0])
        if self.box_text is None:
            self.box_text = text
            if self.shot:
                window.screenshot(self.shot)
        if not says_kept(text):
            self.fail(f"{window.name()}: the box after the result reads \"{text}\"")
        if window.name() not in window.waiting():
            self.fail(f"{window.name()}: the record is not in the outbox {window.outbox}")
        window.close_box(boxes[0])
        time.sleep(0.5)
        if window.boxes():
            self.fail(f"{window.name()}: one more box after the one that says it waits")
            for box in window.boxes():
                window.close_box(box)

    def expect_sent(self, window):
        """The folder is writable: the outbox empties and no box follows the result."""
        if not wait_for(lambda: not window.leftovers(), 10):
            self.fail(f"{window.name()}: the outbox still holds {window.leftovers()}")
        time.sleep(0.3)
        if window.boxes():
            self.fail(f"{window.name()}: a box after the result, the folder writable")
            for box in window.boxes():
                window.close_box(box)


def check_folder(results, names):
    """Every attempt's record in the folder, whole and once; what is wrong, and counts."""
    failures = []
    counts = {"records": 0, "twice": 0, "torn": 0}
    seen_names = {}
    seen_ids = set()
    for path in sorted(results.iterdir()):
        if path.name.startswith("."):
            failures.append(f"a hidden file left in the results folder: {path.name}")
            continue
        match = RECORD_NAME.match(path.name)
        if not match:
            failures.append(f"a file not named as a record: {path.name}")
            continue
        try:
            record = json.loads(path.read_bytes())
            name, record_id = record["name"], record["id"]
            answered, end = record["answered"], record["end"]
            questions, answers = record["questions"], record["answers"]
        except (ValueError, KeyError, TypeError) as error:
            counts["torn"] += 1
            failures.append(f"{path.name} is not a whole record: {error}")
            continue
        counts["records"] += 1
        if name in seen_names or record_id in seen_ids:
            counts["twice"] += 1
            failures.append(f"{name} twice: {seen_names.get(name)} and {path.name}")
        seen_names[name] = path.name
        seen_ids.add(record_id)
        if match.group(1) != record_id:
            failures.append(f"{path.name} holds the record {record_id}")
        if name not in names:
            failures.append(f"{path.name}: a record of no attempt made here, {name!r}")
        if (answered, end, questions, len(answers)) != (BLOCKS, "answers", BLOCKS, BLOCKS):
            failures.append(f"{name}: answered {answered} of {questions}, "
                            f"{len(answers)} answers, ended by {end}")
    for name in sorted(set(names) - set(seen_names)):
        failures.append(f"no record of {name}")
    if counts["records"] != len(names):
        failures.append(f"{counts['records']} records for {len(names)} attempts")
    return failures, counts


def make_unwritable(results, ro_mount):
    if ro_mount:
        subprocess.run(["mount", "--bind", results, results], check=True)
        subprocess.run(["mount", "-o", "remount,ro,bind", results], check=True)
    else:
        results.chmod(0o555)


def make_writable(results, ro_mount):
    if ro_mount:
        subprocess.run(["umount", results], check=True)
    else:
        results.chmod(0o755)


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--waiting", type=int, default=2)
    parser.add_argument("--apart", action="store_true")
    parser.add_argument("--ro-mount", action="store_true")
    parser.add_argument("--shot")
    options = trial_options(parser, __doc__)
    if options is None:
        return 0
    as_root = os.geteuid() == 0
    if options.ro_mount and not as_root:
        sys.exit("class-trial: --ro-mount needs root")
    if options.shot:
        options.shot = str(Path(options.shot).resolve())
    build = prepare(options.build, ["xvfb", "xdotool", "imagemagick", "tesseract-ocr",
                                    "tesseract-ocr-eng"])

    scratch = Path(tempfile.mkdtemp(prefix="kurstest-class."))
    scratch.chmod(0o755)  # for the user the programs run as
    results = scratch / "results"
    classes = [scratch / "class-a", scratch / "class-b"] if options.apart else [scratch / "class"]
    homes = [scratch / "home-a", scratch / "home-b"]
    for folder in [results, *classes, *homes]:
        folder.mkdir()
    for folder in classes:
        (folder / "Quest.bse").write_bytes(small_bank(BLOCKS))
    if as_root:
        for folder in [results, *classes, *homes]:
            for path in [folder, *folder.rglob("*")]:
                os.chown(path, UNPRIVILEGED, UNPRIVILEGED)

    try:
        return trial_in(results, classes, homes, build, as_root, options)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def trial_in(results, classes, homes, build, as_root, options):
    windows = []
    trial = Trial(windows, options.shot)
    unwritable = False
    try:
        for student, folder, home in zip(("Anna", "Boris"), classes * 2, homes):
            windows.append(Window(student, build, folder, results, home, as_root))
        for _ in range(options.rounds):
            trial.round(unwritable=False)
        names = [f"{w.student}{n}" for w in windows for n in range(1, w.ended + 1)]
        failures, _ = check_folder(results, names)
        trial.failures += [f"after the rounds at one moment: {f}" for f in failures]

        unwritable = True
        make_unwritable(results, options.ro_mount)
        for _ in range(options.waiting):
            trial.round(unwritable=True)
        for window in windows:
            waiting = window.waiting()
            if len(waiting) != options.waiting:
                trial.fail(f"{window.student}'s outbox holds {len(waiting)} records, "
                           f"{options.waiting} expected: {sorted(waiting)}")
        make_writable(results, options.ro_mount)
        unwritable = False
        trial.round(unwritable=False)
    except Abort as stop:
        trial.fail(f"stopped: {stop}")
    finally:
        for window in windows:
            window.stop()
        if unwritable:
            try:
                make_writable(results, options.ro_mount)
            except subprocess.CalledProcessError:
                trial.fail(f"{results} could not be made writable again")

    names = [f"{w.student}{n}" for w in windows for n in range(1, w.ended + 1)]
    failures, counts = check_folder(results, names)
    trial.failures += failures
    for window in windows:
        if window.leftovers():
            trial.fail(f"{window.student}'s outbox at the end: {window.leftovers()}")

    way = "a read-only bind mount" if options.ro_mount else "its modes"
    who = f"user {UNPRIVILEGED}" if as_root else "this user"
    where = "each in its own class folder" if options.apart else "in one class folder"
    print(f"two windows as {who}, {where}; the results folder made unwritable by {way}")
    print(f"attempts made: {len(names)}; records found: {counts['records']}, "
          f"twice: {counts['twice']}, torn: {counts['torn']}")
    longest = max(trial.delays, default=0.0)
    print(f"longest from the last Enter to the result box: {longest:.2f} s "
          f"(of {len(trial.delays)} boxes)")
    print(f"boxes that said a result waits, while unwritable: {trial.kept_boxes} "
          f"of {options.waiting * len(windows)} attempts")
    if trial.box_text is not None:
        print(f"the first of them read: {trial.box_text}")
    for failure in trial.failures:
        print("FAIL " + failure)
    return 1 if trial.failures else 0


if __name__ == "__main__":
    sys.exit(main())
