#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Run by hand, not by the tests: a class takes the test in a real kurstest window under
Xvfb, driven with X11 keys, and the teacher makes the report of it with kurstest-report and
opens it in a browser, as a new teacher would.

Usage: tools/trials/report-trial.py [--attempts N] [--build DIR] [--shot FILE] [--keep DIR]
                                    [--seed N]
  --attempts N  attempts taken, three in five of the first course (25)
  --build DIR   the build folder, configured and built here (build)
  --shot FILE   where the screenshot of the report goes (a new temporary folder)
  --keep DIR    makes the class folder there and keeps it (a temporary one, removed)
  --seed N      the seed of the simulated class (random)

The class folder holds copies of the sample banks and a results folder; the window is
started there with --results. Each simulated student has an ability and answers each block
rightly with a probability that grows with it, wrongly otherwise; which bank position each
block shown is, the trial learns from the working copy the program writes at each start,
and the right option from the answer key in the scoring source. One question is broken on
purpose: on position 7 of the first course the stronger a student is, the likelier they
choose Б instead of the key's В, so the report must flag it. The first block of the first
attempt is left with no option, one attempt is ended by closing the window, and the next,
in a new window, leaves its first two blocks with no option: once an option is checked, the
keyboard cannot clear it.

Every record must then be in the results folder, whole, with the answers chosen. The report
is made with kurstest-report, which must exit with 0 and write отчёт.html and отчёт.xlsx, and
the page is photographed (and printed to PDF beside the screenshot) by Chromium headless.
Should the window not be where the trial can go on, the screen then is saved beside the
screenshot, as its name with "-stopped".
"""

import argparse
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from html import unescape
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the tool's own is left in the tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xsession import (TOP, Abort, Display, Program, own_session, prepare,  # noqa: E402
                      trial_options, wait_for, xdo)

BANKS = {1: "Quest.bse", 2: "Quest2.bse"}
WORKING_COPY = "Quest.tmp"
LETTERS = {"A": "А", "B": "Б", "V": "В"}  # the key's names and the Cyrillic options
# From the answer button the arrows reach the options around it, checking the one they
# land on; Tab comes back to the button from a checked option.
KEYS = {"А": ["Right", "Tab"], "Б": ["Right", "Right", "Tab"], "В": ["Left", "Tab"], None: []}
# Longer than the double-click interval after the press that brought a question: a quicker
# press is taken for a bounce of that one and ignored.
PACE = 0.6
# Now and then (once in 30 tries, a second after) the program ignores an Enter that comes
# soon after the one that closed the result box, most likely because that key's release
# reached none of its windows while the window manager handed the focus back: a key not
# seen released is taken for one still held until it has been silent for 2.5 s.
HELD_SILENCE = 2.6
BROKEN = (1, 7)  # the course and bank position of the broken question
LURE = "Б"  # what the stronger students choose there
STRONGER_WORSE = "сильные студенты отвечают хуже слабых"  # how the report flags it,
LIKELY_RIGHT = "вероятно, верный ответ — "  # or, in a class large enough, names the option
CLOSED_AFTER = 8  # answers before the window is closed
NAMES = ["Анна Иванова", "Борис Петров", "Вера Смирнова", "Глеб Кузнецов", "Дарья Попова",
         "Егор Соколов", "Жанна Лебедева", "Зоя Козлова", "Игорь Новиков", "Кирилл Морозов",
         "Лариса Волкова", "Максим Алексеев", "Нина Павлова", "Олег Семёнов", "Полина Голубева",
         "Роман Виноградов", "Светлана Богданова", "Тимур Воробьёв", "Ульяна Фёдорова",
         "Фёдор Михайлов", "Юлия Беляева", "Яков Тарасов", "Алина Белова", "Денис Комаров",
         "Ксения Орлова"]
LATIN = dict(zip("абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                 "a b v g d e e zh z i y k l m n o p r s t u f kh ts ch sh shch - y - e yu ya"
                 .split()))


def latin(name):
    out = ""
    for letter in name:
        lower = letter.lower()
        if lower not in LATIN:
            out += letter
            continue
        text = LATIN[lower].strip("-")
        out += text.capitalize() if letter != lower else text
    return out


def answer_key():
    """The right option of each keyed bank position, by course, as the scoring source has
    them: {course: [option of position 1, ...]}."""
    source = (TOP / "src/scoring/Scoring.cpp").read_text(encoding="utf-8")
    key = {}
    for course, name in ((1, "first"), (2, "second")):
        found = re.search(r"static const CourseFacts " + name + r"\{.*?\{([ABV,\s]+)\}",
                          source, re.S)
        if not found:
            sys.exit(f"report-trial: no key of the {name} course in src/scoring/Scoring.cpp")
        key[course] = [LETTERS[letter] for letter in re.findall(r"[ABV]", found.group(1))]
    return key


def blocks_of(data):
    """The blocks of a bank or working copy, four lines each, as bytes without line ends."""
    lines = re.split(rb"\r\n|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return [tuple(lines[i:i + 4]) for i in range(0, len(lines) - len(lines) % 4, 4)]


@dataclass
class Student:
    name: str
    course: int
    ability: float
    skip: int = 0  # blocks left with no option at the start
    close_after: int | None = None  # answers before the window is closed
    typed: str = ""  # the name as typed
    asked: list = field(default_factory=list)  # bank positions in the order asked
    chosen: list = field(default_factory=list)  # (position, option or None) as answered


class Class:
    """The simulated class: who sits the test, how able, and how hard each question is."""

    def __init__(self, attempts, key, seed):
        self.key = key
        self.random = random.Random(seed)
        courses = [1 if (n * 3) % 5 < 3 else 2 for n in range(attempts)]  # 3 in 5 first
        self.random.shuffle(courses)
        abilities = {}
        for course in (1, 2):
            count = courses.count(course)
            spread = [0.25 + 0.7 * n / max(count - 1, 1) for n in range(count)]
            self.random.shuffle(spread)
            abilities[course] = spread
        names = [NAMES[n % len(NAMES)] + (f" {n // len(NAMES) + 1}" if n >= len(NAMES) else "")
                 for n in range(attempts)]
        self.random.shuffle(names)
        self.students = [Student(name, course, abilities[course].pop())
                         for name, course in zip(names, courses)]
        # How much easier than the student's ability each question is, and the wrong option
        # most of the wrong answers go to.
        self.easiness = {(c, p): self.random.uniform(-0.15, 0.2)
                         for c in (1, 2) for p in range(1, 21)}
        self.distractor = {(c, p): self.random.choice([o for o in "АБВ" if o != key[c][p - 1]])
                           for c in (1, 2) for p in range(1, 21)}
        self.students[0].skip = 1
        if attempts >= 3:
            middle = attempts // 2
            self.students[middle].close_after = CLOSED_AFTER
            self.students[middle + 1].skip = 2

    def right(self, course, position):
        """The key's option, or None past the keyed positions."""
        return self.key[course][position - 1] if position <= len(self.key[course]) else None

    def score(self, course, chosen):
        """Right answers among (position, option) pairs."""
        return sum(1 for p, o in chosen if o is not None and o == self.right(course, p))

    def choose(self, student, position):
        course = student.course
        right = self.right(course, position)
        draw = self.random.random()
        if (course, position) == BROKEN:
            # Those who know the subject take the lure; the others guess, mostly the key.
            if draw < 2.5 * (student.ability - 0.4):
                return LURE
            other = next(o for o in "АБВ" if o not in (right, LURE))
            return right if self.random.random() < 0.8 else other
        if right is None:  # past the keyed positions: any option
            return self.random.choice("АБВ")
        if draw < min(0.97, max(0.05, student.ability + self.easiness[(course, position)])):
            return right
        if self.random.random() < 0.7:
            return self.distractor[(course, position)]
        return self.random.choice([o for o in "АБВ" if o != right])


class Window(Program):
    """One kurstest process, its window on the trial's screen."""

    def __init__(self, build, folder, results, home):
        self.folder = folder
        self.course = 1  # the course checked at start
        self.checked = False  # whether an answer option is checked: none is until one is chosen
        self.box_closed = 0.0  # when Enter closed the last result box
        super().__init__([str(build / "kurstest"), "--results", str(results)], 30, cwd=folder,
                         env=own_session(home))
        self.activate()

    def activate(self):
        xdo("windowactivate", "--sync", self.window)

    def copy_stamp(self):
        try:
            found = (self.folder / WORKING_COPY).stat()
        except FileNotFoundError:
            return None
        return found.st_ino, found.st_mtime_ns, found.st_size

    def start(self, name, course, bank):
        """Types the name, checks the course and starts; the bank positions in the order
        they will be asked, from the working copy."""
        before = self.copy_stamp()
        self.activate()
        xdo("key", "ctrl+a")  # the name field has the focus, and the last name is selected
        xdo("type", "--delay", 40, name)
        keys = ["Tab"]  # to the checked course
        if course != self.course:
            keys.append("Right" if course == 2 else "Left")
        xdo("key", "--delay", 80, *keys, "Tab")
        time.sleep(max(0.0, self.box_closed + HELD_SILENCE - time.monotonic()))
        xdo("key", "Return")
        self.course = course
        if not wait_for(lambda: self.copy_stamp() not in (None, before), 10):
            raise Abort(f"{name}: no new {WORKING_COPY} after the start")
        order = []
        for _ in range(20):
            shown = blocks_of((self.folder / WORKING_COPY).read_bytes())
            order = [bank.index(block) + 1 if block in bank else None for block in shown]
            if len(order) == len(bank) and None not in order:
                break
            time.sleep(0.1)  # being written still
        if sorted(p for p in order if p) != list(range(1, len(bank) + 1)):
            raise Abort(f"{name}: the working copy is not the bank's blocks reordered")
        time.sleep(0.3)
        xdo("key", "--delay", 80, "Tab", "Return")  # closes the rules
        time.sleep(0.3)
        # To the answer button. With nothing focused, Tab would go to the option a student
        # before checked, if any, rather than the button; Shift+Tab goes to the last stop,
        # which is that option or else the button, and Tab goes on from the option.
        xdo("key", "--delay", 80, "shift+Tab", *(["Tab"] if self.checked else []))
        time.sleep(0.3)
        return order

    def answer(self, option):
        xdo("key", "--delay", 40, *KEYS[option], "Return")
        self.checked |= option is not None

    def close_box(self):
        if not wait_for(lambda: self.boxes(), 10):
            raise Abort("no result box after the last answer")
        box = self.boxes()[0]
        time.sleep(0.2)
        xdo("windowactivate", "--sync", box)
        xdo("key", "Return")
        self.box_closed = time.monotonic()
        if not wait_for(lambda: box not in self.boxes(), 3):
            raise Abort("the result box did not close on Enter")
        time.sleep(0.2)
        if self.boxes():
            raise Abort("a box after the result: " + ", ".join(self.boxes()))

    def close_window(self):
        """Alt+F4, as a student closes it; the window manager asks the program to close."""
        self.activate()
        xdo("key", "alt+F4")
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            raise Abort("the window did not close on Alt+F4") from None


def take_test(klass, banks, build, folder, results, home, shot):
    """Every student's attempt in the window, one after another; what failed. The screen
    where it stopped, if it did, goes beside the report's screenshot."""
    failures = []
    window = Window(build, folder, results, home)
    cyrillic = True
    try:
        for number, student in enumerate(klass.students, 1):
            student.typed = student.name if cyrillic else latin(student.name)
            student.asked = window.start(student.typed, student.course, banks[student.course])
            for n, position in enumerate(student.asked):
                if student.close_after is not None and n == student.close_after:
                    break
                option = None if n < student.skip else klass.choose(student, position)
                student.chosen.append((position, option))
                window.answer(option)
                time.sleep(PACE)
            if student.close_after is not None:
                window.close_window()
                tell(window)
                window = Window(build, folder, results, home)
            else:
                window.close_box()
            if number == 1 and any(ord(c) > 127 for c in student.typed):
                # Whether xdotool types Cyrillic here: the record says what the field got.
                if not wait_for(lambda: records_of(results), 10):
                    failures.append("no record within 10 s of the first attempt")
                else:
                    got = next(iter(records_of(results).values()))["name"]
                    if got != student.typed:
                        print(f"note: typed {student.typed!r}, the field got {got!r}; "
                              "Latin names from here on")
                        student.typed = got
                        cyrillic = False
            print(f"{number:2}. {student.typed}, course {student.course}, ability "
                  f"{student.ability:.2f}: {len(student.chosen)} answered", flush=True)
    except Abort as stop:
        stopped = shot.with_name(shot.stem + "-stopped.png")
        subprocess.run(["import", "-window", "root", stopped], check=False)
        failures.append(f"stopped: {stop} (the screen then: {stopped})")
    finally:
        window.stop()
        tell(window)
    return failures


def tell(window):
    # Qt's warnings, such as that of a missing runtime folder, say nothing of the test.
    said = "".join(line for line in window.said if not line.startswith("QStandardPaths:"))
    if said.strip():
        print("the program said:\n" + said.rstrip())


def records_of(results):
    """The whole records in the folder by file name; a file that is not one, as None."""
    found = {}
    for path in sorted(results.glob("*.json")):
        try:
            found[path.name] = json.loads(path.read_bytes())
        except ValueError:
            found[path.name] = None
    return found


def check_records(klass, results):
    """Each attempt's record, whole and once, holding what was chosen."""
    failures = []
    wanted = len([s for s in klass.students if s.asked])
    wait_for(lambda: len(records_of(results)) >= wanted, 15)
    by_name = {}
    for name, record in records_of(results).items():
        if not isinstance(record, dict):
            failures.append(f"{name} is not a whole record")
            continue
        by_name.setdefault(record.get("name"), []).append(record)
    for student in klass.students:
        if not student.asked:
            continue
        found = by_name.pop(student.typed, [])
        if len(found) != 1:
            failures.append(f"{student.typed}: {len(found)} records")
            continue
        record = found[0]
        try:
            got = [(a["position"], a["option"]) for a in record["answers"]]
            ended = record["end"]
            points, course = record["points"], record["course"]
        except (KeyError, TypeError) as error:
            failures.append(f"{student.typed}: the record lacks {error}")
            continue
        right = klass.score(student.course, student.chosen)
        expected_end = "closed" if student.close_after is not None else "answers"
        if (got, ended, points, course) != (student.chosen, expected_end, 2 * right,
                                            student.course):
            failures.append(f"{student.typed}: recorded course {course}, {points} points, ended "
                            f"by {ended}, answers {got}; chosen: course {student.course}, "
                            f"{2 * right} points, {expected_end}, {student.chosen}")
    for name, extra in by_name.items():
        failures.append(f"{len(extra)} records of no attempt here, named {name!r}")
    return failures


def own_count(klass, course, position):
    """F and D of one question by the trial's own count, in per cent: the share of right
    answers, and the correlation of the question's score with the rest of the test's."""
    item, rest = [], []
    for student in klass.students:
        if student.course != course or not student.asked:
            continue
        scores = {p: klass.score(course, [(p, o)]) for p, o in student.chosen}
        mine = scores.get(position, 0)
        item.append(mine)
        rest.append(sum(scores.values()) - mine)
    if len(item) < 2:
        return None, None
    facility = 100 * sum(item) / len(item)
    try:
        discrimination = 100 * statistics.correlation(item, rest)
    except statistics.StatisticsError:
        discrimination = None
    return facility, discrimination


def question_row(page, course, position):
    """The text of a question's row in the page's table for a course, or ""."""
    for section in re.split(r"<h2", page):
        if re.match(rf"[^>]*>\s*{course} курс", section):
            row = re.search(rf"<tr[^>]*>\s*<td[^>]*>{position}</td>(.*?)</tr>", section, re.S)
            if row:
                return " ".join(unescape(re.sub(r"<[^>]+>", " ", row.group(1))).split())
    return ""


def photograph(html, shot):
    """The page as Chromium headless shows it, and printed to PDF beside the screenshot."""
    failures = []
    profile = Path(tempfile.mkdtemp(prefix="report-trial-chromium."))
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    try:
        for what, extra in (("screenshot", [f"--screenshot={shot}", "--window-size=1280,3000"]),
                            ("PDF", [f"--print-to-pdf={shot.with_suffix('.pdf')}",
                                     "--no-pdf-header-footer"])):
            done = subprocess.run(["chromium", *flags, *extra, html.as_uri()], timeout=120,
                                  capture_output=True, text=True)
            if done.returncode != 0:
                failures.append(f"chromium's {what} failed ({done.returncode}): "
                                f"{done.stderr.strip()[-500:]}")
    except subprocess.TimeoutExpired:
        failures.append("chromium did not finish within 2 minutes")
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    if not shot.is_file():
        failures.append(f"no screenshot at {shot}")
    return failures


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--attempts", type=int, default=25)
    parser.add_argument("--shot")
    parser.add_argument("--keep")
    parser.add_argument("--seed", type=int)
    options = trial_options(parser, __doc__)
    if options is None:
        return 0
    if options.attempts < 1:
        sys.exit("report-trial: --attempts must be 1 or more")
    seed = options.seed if options.seed is not None else random.randrange(10**6)
    if options.keep:
        folder = Path(options.keep).resolve()
        if folder.exists() and any(folder.iterdir()):
            sys.exit(f"report-trial: {folder} is not empty")
        folder.mkdir(parents=True, exist_ok=True)
    shot = Path(options.shot).resolve() if options.shot else \
        Path(tempfile.mkdtemp(prefix="report-trial-shot.")) / "report.png"
    shot.parent.mkdir(parents=True, exist_ok=True)
    build = prepare(options.build, ["xvfb", "xdotool", "openbox", "x11-xkb-utils",
                                    "imagemagick", "chromium"], ("kurstest", "kurstest-report"))

    if not options.keep:
        folder = Path(tempfile.mkdtemp(prefix="report-trial-class."))
    results = folder / "results"
    results.mkdir()
    home = Path(tempfile.mkdtemp(prefix="report-trial-home."))  # the outbox is there
    banks = {}
    for course, name in BANKS.items():
        shutil.copyfile(TOP / "banks" / name, folder / name)
        banks[course] = blocks_of((folder / name).read_bytes())
    klass = Class(options.attempts, answer_key(), seed)

    display = Display("report-trial", wm=True)
    # As a Russian class has it: the names are typed with the keys of the second layout.
    # (Letters the layout lacks xdotool types by remapping a key, which the program may read
    # before the new mapping.)
    subprocess.run(["setxkbmap", "-layout", "us,ru"], check=True)
    try:
        began = time.monotonic()
        failures = take_test(klass, banks, build, folder, results, home, shot)
        took = time.monotonic() - began
    finally:
        display.close()
        shutil.rmtree(home, ignore_errors=True)
    failures += check_records(klass, results)
    records = [r for r in records_of(results).values() if isinstance(r, dict)]
    print(f"seed {seed}; {sum(1 for s in klass.students if s.asked)} attempts in "
          f"{int(took // 60)} min {took % 60:.0f} s; {len(records)} whole records in the "
          "results folder")
    facility, discrimination = own_count(klass, *BROKEN)
    if facility is not None:
        print(f"the broken question, course {BROKEN[0]} position {BROKEN[1]}, by the trial's own "
              f"count: F {facility:.0f} %, D " +
              (f"{discrimination:.0f} %" if discrimination is not None else "none"))

    report = subprocess.run([build / "kurstest-report", results], capture_output=True, text=True)
    print(f"kurstest-report exited with {report.returncode}:")
    print(report.stdout.rstrip())
    if report.stderr.strip():
        print(report.stderr.rstrip())
    if report.returncode != 0:
        failures.append(f"kurstest-report exited with {report.returncode}")
    html, xlsx = results / "отчёт.html", results / "отчёт.xlsx"
    for made in (html, xlsx):
        if not made.is_file() or made.stat().st_size == 0:
            failures.append(f"no {made.name}")
    if html.is_file():
        row = question_row(html.read_text(encoding="utf-8", errors="replace"), *BROKEN)
        named = re.search(LIKELY_RIGHT + r"(\w)", row)
        if named and named.group(1) != "Б":
            failures.append(f"position {BROKEN[1]} of course {BROKEN[0]} names {named.group(1)} "
                            f"as the likely right answer, not Б; its row reads: {row!r}")
        elif not named and STRONGER_WORSE not in row:
            failures.append(f"position {BROKEN[1]} of course {BROKEN[0]} is not flagged as "
                            f"answered worse by the stronger; its row reads: {row!r}")
        else:
            print("the broken question is flagged: " +
                  ("the likely right answer Б" if named else "answered worse by the stronger"))
        failures += photograph(html, shot)
        print(f"screenshot: {shot}" + (f", PDF: {shot.with_suffix('.pdf')}"
                                       if shot.with_suffix(".pdf").is_file() else ""))
    if options.keep:
        print(f"the class folder is kept: {folder}")
    else:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
