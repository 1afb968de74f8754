#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Run by hand, not by the tests: tries kurstest's answer button the way a class does, on
the real X11 path under Xvfb, with xdotool, and counts what each press did.

Usage: tools/trials/x11-keys.py [--runs N] [--wm] [--hog N] [--build FOLDER]
  --runs N     attempts of the press sequence (20)
  --wm         runs openbox as the window manager
  --hog N      keeps N busy loops running beside the program (0)
  --build DIR  the build folder, configured and built here (build)

Each attempt answers a bank of four blocks with Enter held for 50, 120 and 150 ms and a
quick tap; the tap opens the result box, and a press of 50, 120 or 150 ms, by turns, must
close it. After the box, Enter must do nothing, and the next name typed must replace the
last one in the name field, where the next attempt then starts. Then, once: a double click
on the answer button must answer one question, and Enter held for 2 s must answer one.
What each attempt did is read from the journal and from the windows on the screen.
"""

import argparse
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the tool's own is left in the tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xsession import (Abort, Display, Program, hold, prepare, small_bank,  # noqa: E402
                      trial_options, wait_for, xdo)


class Window(Program):
    """kurstest in the class folder, keeping a journal there."""

    def __init__(self, build, folder, wm):
        self.folder = folder
        self.journal = folder / "journal.csv"
        try:
            super().__init__([str(build / "kurstest"), "--journal", str(self.journal)], 15,
                             cwd=folder)
        except Abort as error:
            sys.exit(f"x11-keys: {error}")
        xdo("windowactivate" if wm else "windowfocus", "--sync", self.window)

    def records(self):
        if not self.journal.exists():
            return []
        lines = self.journal.read_text(encoding="utf-8-sig").splitlines()[1:]
        return [line.split(",") for line in lines if line]

    def click_answer(self, repeat=1):
        # The middle of the answer button, "OK" under the options, at (312, 336) sized 75
        # by 25: placed relative to the window, which a window manager's frame moves.
        xdo("mousemove", "--window", self.window, "--sync", 349, 348)
        xdo("click", "--repeat", repeat, "--delay", 120, 1)



def settle(program, boxes, what, failures, seconds=2.0):
    if not wait_for(lambda: len(program.boxes()) == boxes, seconds):
        failures.append(f"{what}: {len(program.boxes())} boxes open, {boxes} expected")
        return False
    return True


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--wm", action="store_true")
    parser.add_argument("--hog", type=int, default=0)
    options = trial_options(parser, __doc__)
    if options is None:
        return 0
    build = prepare(options.build, ["xvfb", "xdotool", "openbox"])

    scratch = Path(tempfile.mkdtemp(prefix="kurstest-keys."))
    (scratch / "Quest.bse").write_bytes(small_bank(4))
    hogs = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(options.hog)]
    display = Display("x11-keys", options.wm)
    failures = []
    counts = {"presses": 0, "counted": 0, "attempts": 0}
    program = Window(build, scratch, options.wm)
    try:
        durations = [0.05, 0.12, 0.15]
        for n in range(options.runs):
            program.start_first_course(f"Run{n}")
            before = len(program.records())
            # Three answers with a held key, then a tap that opens the result box.
            for held in durations:
                hold("Return", held)
                counts["presses"] += 1
                time.sleep(0.6)
                settle(program, 0, f"run {n}, after a press of {held * 1000:.0f} ms", failures)
            hold("Return", 0.01)
            counts["presses"] += 1
            settle(program, 1, f"run {n}, after the tap", failures, 5)
            closing = durations[n % 3]
            time.sleep(0.15)
            hold("Return", closing)
            counts["presses"] += 1
            if settle(program, 0, f"run {n}, a press of {closing * 1000:.0f} ms on the box",
                      failures, 3):
                counts["counted"] += 1
            records = program.records()
            if len(records) != before + 1:
                failures.append(f"run {n}: {len(records) - before} records")
            else:
                record = records[-1]
                counts["attempts"] += 1
                counts["counted"] += int(record[5])
                if record[1] != f"Run{n}" or record[5] != "4":
                    failures.append(f"run {n}: recorded {record}")
            # Enter after the box: nothing opens.
            time.sleep(0.3)
            xdo("key", "Return")
            time.sleep(0.8)
            if program.boxes():
                failures.append(f"run {n}: Enter after the result opened a box")
                xdo("key", "Return")
                settle(program, 0, f"run {n}, closing the stray box", failures)

        # A double click answers one question; a held Enter answers one.
        program.start_first_course("Double")
        before = len(program.records())
        program.click_answer(repeat=2)
        time.sleep(0.7)
        hold("Return", 2.0)
        time.sleep(0.7)
        settle(program, 0, "after the double click and the held Enter", failures)
        program.click_answer()
        time.sleep(0.7)
        settle(program, 0, "after the third answer", failures)
        program.click_answer()
        if settle(program, 1, "the fourth answer ends the attempt", failures, 5):
            xdo("key", "Return")
            settle(program, 0, "closing the result", failures)
        records = program.records()
        double = records[-1] if len(records) == before + 1 else None
        if not double or double[5] != "4":
            failures.append(f"double click and held Enter: recorded {double}")
    finally:
        program.stop()
        display.close()
        for hog in hogs:
            hog.send_signal(signal.SIGKILL)
            hog.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    setting = ("openbox" if options.wm else "no window manager") + f", {options.hog} busy loops"
    print(f"{setting}: {counts['attempts']} of {options.runs} attempts recorded whole; "
          f"{counts['presses']} presses, {counts['counted']} counted once each")
    print("double click and held Enter: " + ("one answer each" if not any(
        f.startswith(("double", "after the double", "after the third", "the fourth"))
        for f in failures) else "see below"))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
