#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Run by hand, not by the tests: the teacher's view of the class beside a student's real
attempt, on the real X11 path under Xvfb with openbox, with xdotool's key events; the view's
rows are read through AT-SPI, as a screen reader reads them.

Usage: tools/trials/class-view.py [--out FOLDER] [--build FOLDER]
  --out FOLDER   where the screenshots go (a new folder in the temporary folder)
  --build DIR    the build folder, configured and built here (build)

kurstest-class watches a results folder; kurstest runs with --results into it, in a class
folder with the sample banks, as another login. The student types a name, starts the first
course and answers all 20 blocks with the keyboard. After each answer the view's row of
that seat, as a screen reader reads it, must say the next block («вопрос N из 20») within
3 seconds; after the last one, the points and the grade of the result box; once kurstest is
closed, «закрыто». Then 29 more seats in every state are put beside it, and the view with
30 seats is taken as a screenshot, to be looked at.
"""

import argparse
import datetime
import json
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the tool's own is left in the tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xsession import (BOX_READER, SYSTEM_PYTHON, TOP, Abort, Accessibility,  # noqa: E402
                      Display, Program, own_session, prepare, trial_options, wait_for)

BLOCKS = 20  # of the first course's sample bank
STUDENT = "Иванова Ольга"
SHOWN_WITHIN = 3.0


class Failed(Exception):
    """What the trial found wrong; it stops there."""


def check(condition, what):
    if not condition:
        raise Failed(what)


def row_of(accessibility, view, host):
    """The view's row of the seat `host`, as a screen reader reads it: the seat cell's name,
    which is the whole row in one sentence."""
    read = subprocess.run([SYSTEM_PYTHON, str(BOX_READER), "--window", str(view)],
                          env=accessibility.env, capture_output=True, text=True, timeout=20)
    if read.returncode != 0:
        return None
    for text in json.loads(read.stdout):
        if text.startswith(host + ", "):
            return text
    return None


def wait_row(accessibility, view, host, pattern, seconds=SHOWN_WITHIN):
    """How long it took the row to match `pattern`, or Failed with the row as it stands."""
    start = time.monotonic()
    last = [None]

    def matches():
        last[0] = row_of(accessibility, view, host)
        return last[0] is not None and re.search(pattern, last[0]) is not None

    if not wait_for(matches, seconds):
        raise Failed(f"after {seconds} s the row says {last[0]!r}, not /{pattern}/")
    return time.monotonic() - start


def answer(student, n):
    """From the answer button: the arrows check an option (a different one from block to
    block), Tab goes back, Enter answers; the next press waits past the double-click
    interval, within which it would be ignored."""
    student.xdo("key", "--delay", 60, *["Down"] * (n % 3 + 1), "Tab")
    time.sleep(0.1)
    student.xdo("key", "Return")
    time.sleep(0.5)


def seat_json(host, state, name="", course=0, answered=0, time_left="", left=(0, 0.0),
              points=None, grade=""):
    """A seat file's line, as kurstest writes it."""
    seat = {"seat": 1, "host": host, "program": "kurstest 0.1.0", "state": state,
            "name": name, "course": course, "answered": answered, "blocks": BLOCKS,
            "time_left": time_left, "left_window": {"count": left[0], "seconds": left[1]},
            "written": datetime.datetime.now().astimezone().replace(microsecond=0).isoformat()}
    if points is not None:
        seat.update(points=points, grade=grade)
    return json.dumps(seat, ensure_ascii=False) + "\n"


def class_of_29(results):
    """Seats of a class in every state beside the real one."""
    names = ["Абрамов Илья", "Белова Анна", "Васильев Пётр", "Григорьева Мария",
             "Дмитриев Олег", "Егорова Софья", "Жуков Артём", "Зайцева Ева", "Ильин Марк",
             "Козлова Алиса", "Лебедев Иван", "Морозова Вера", "Никитин Лев", "Орлова Дарья",
             "Павлов Глеб", "Романова Ника", "Соколов Тимур", "Тихонова Юлия", "Уткин Роман",
             "Фёдорова Майя", "Харитонов Ян", "Цветкова Лиза", "Чернов Денис", "Шубина Кира",
             "Щукин Савва", "Эйдельман Римма", "Юдин Фёдор", "Яковлева Зоя", "Кузнецов Яков"]
    for i, name in enumerate(names, start=2):
        host = f"pc{i:02d}"
        answered = (i * 7) % BLOCKS
        if i % 9 == 0:
            line = seat_json(host, "waiting")
        elif i % 7 == 0:
            line = seat_json(host, "finished", name, 1 + i % 2, BLOCKS, points=2 * (10 + i % 11),
                             grade=str(2 + i % 4))
        elif i == 13:
            line = seat_json(host, "closed", name, 1, BLOCKS)
        else:
            line = seat_json(host, "testing", name, 1 + i % 2, answered,
                             f"{(BLOCKS - answered) // 2:02d}:{(i * 13) % 60:02d}",
                             left=(i % 4, 3.5 * (i % 4)))
        (results / f"{host}-0000000{i % 10}-0.seat").write_text(line, encoding="utf-8")
    # One seat whose machine went down mid-test: written two minutes ago.
    old = json.loads(seat_json("pc31", "testing", "Молчанов Савелий", 1, 6, "11:02"))
    old["written"] = (datetime.datetime.now().astimezone() - datetime.timedelta(minutes=2)
                      ).replace(microsecond=0).isoformat()
    (results / "pc31-00000001-0.seat").write_text(json.dumps(old, ensure_ascii=False) + "\n",
                                                  encoding="utf-8")


def trial(build, out, scratch):
    class_folder = scratch / "class"
    results = scratch / "results"
    class_folder.mkdir()
    results.mkdir()
    for bank in ("Quest.bse", "Quest2.bse"):
        shutil.copy(TOP / "banks" / bank, class_folder / bank)
    host = socket.gethostname()
    display = Display("class-view", wm=True)
    accessibility = Accessibility(scratch, display.name)
    view = student = None
    try:
        teacher_env = own_session(scratch / "teacher", **accessibility.program_env())
        view = Program([str(build / "kurstest-class"), "--banks", str(class_folder),
                        str(results)], 10, "the class view", env=teacher_env)
        view.xdo("windowmove", view.window, 0, 0)
        student = Program([str(build / "kurstest"), "--results", str(results)], 10,
                          "kurstest", cwd=class_folder,
                          env=own_session(scratch / "student", **accessibility.program_env()))
        student.xdo("windowmove", student.window, 700, 200)
        wait_row(accessibility, view.process.pid, host, "ждёт студента")
        student.xdo("windowactivate", "--sync", student.window)
        student.start_first_course(STUDENT)
        delays = [wait_row(accessibility, view.process.pid, host, f"вопрос 1 из {BLOCKS}")]
        for answered in range(1, BLOCKS):
            answer(student, answered)
            delays.append(wait_row(accessibility, view.process.pid, host,
                                   f"вопрос {answered + 1} из {BLOCKS},"))
        subprocess.run(["import", "-window", "root", str(out / "class-view-testing.png")],
                       check=True, env=dict(accessibility.env))
        answer(student, BLOCKS)  # the last answer: the result box
        check(wait_for(lambda: student.boxes(), 5), "no result box showed")
        shown = wait_row(accessibility, view.process.pid, host,
                         r"закончил: \d+ балл\w*, оценка [2-5]")
        result_box = accessibility.boxes(student.process.pid)
        row = row_of(accessibility, view.process.pid, host)
        points = re.search(r"закончил: (\d+) балл\w*, оценка ([2-5])", row)
        box_text = " ".join(result_box[0]["texts"]) if result_box else ""
        check(points and points.group(1) in box_text and points.group(2) in box_text,
              f"the view says {row!r}, the result box {box_text!r}")
        subprocess.run(["import", "-window", "root", str(out / "class-view-finished.png")],
                       check=True, env=dict(accessibility.env))
        student.xdo("key", "Return")  # closes the result box
        time.sleep(0.5)
        # Alt+F4, as a student closes it: the window manager asks the program to close.
        student.xdo("windowactivate", "--sync", student.window)
        student.xdo("key", "alt+F4")
        check(wait_for(lambda: student.process.poll() is not None, 10), "kurstest did not end")
        wait_row(accessibility, view.process.pid, host, "закрыто")

        class_of_29(results)
        # The whole class on the screen: a row scrolled out of sight is not read either.
        view.xdo("windowsize", view.window, 1280, 800)
        wait_row(accessibility, view.process.pid, "pc31", "нет связи 2 мин", 5)
        subprocess.run(["import", "-window", "root", str(out / "class-view-30.png")],
                       check=True, env=dict(accessibility.env))
        print(f"class-view: the seat followed the attempt block by block: slowest "
              f"{max(delays):.1f} s, median {sorted(delays)[len(delays) // 2]:.1f} s; "
              f"the grade {shown:.1f} s after the last answer; screenshots in {out}")
    finally:
        for program in (student, view):
            if program:
                program.stop()
        accessibility.close()
        display.close()


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--out")
    read = trial_options(parser, __doc__)
    if read is None:
        return 0
    build = prepare(read.build, ["xvfb", "xdotool", "openbox", "imagemagick", "dbus-x11",
                                 "at-spi2-core", "python3-pyatspi"],
                    targets=("kurstest", "kurstest-class"))
    out = Path(read.out) if read.out else Path(tempfile.mkdtemp(prefix="class-view-"))
    out.mkdir(parents=True, exist_ok=True)
    scratch = Path(tempfile.mkdtemp(prefix="class-view-scratch-"))
    try:
        trial(build, out, scratch)
    except (Abort, Failed) as failure:
        print(f"class-view: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
