#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Run by hand, not by the tests: kills kurstest in the middle of an attempt and starts it
again, as a crash or a power cut does, on the real X11 path under Xvfb with openbox, with
xdotool's key events; the boxes are read through AT-SPI, as a screen reader reads them.

Usage: tools/trials/crash-resume.py [--share | --share-hangs] [--out FOLDER] [--build FOLDER]
  --share        the results folder on a Samba share of its own on 127.0.0.1, set up by
                 tools/checks/share-server.sh as check-share.sh sets it up, with its server
                 stopped from the kill until the start after it has tried to deliver
  --share-hangs  the same share, hanging (its client stopped) from the kill until the
                 attempt taken up has ended
  --out FOLDER   where the screenshots go (a new folder in the temporary folder)
  --build DIR    the build folder, configured and built here (build)

kurstest runs with --results in a class folder holding the sample banks. A student types
a name, starts the first course, answers 7 blocks, and the program is killed (SIGKILL).
At the next start the folder must get a record of the attempt, ended "interrupted", with
those 7 answers. The same name started again must bring the box that offers to take the
attempt up, with the answers and the time kept (its screenshot goes to the --out folder);
«Да» must show the kept time in the caption and the first block not answered, and the
attempt, finished, must leave one record under the interrupted one's file name: the same
id, the 20 blocks answered once each in the order asked, the first 7 as before, one
interruption, ended by the answers. Then a second student is killed the same way and
answers «Нет»: a new attempt, with a record of its own, and the interrupted record stands.
With a share out, the interrupted record is made all the same and waits in the outbox;
once the share is back, the next round must bring the attempt's last record to it, once,
and the outbox must empty.
"""

import argparse
import datetime
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the tool's own is left in the tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xsession import (BOX_READER, SYSTEM_PYTHON, TOP, Abort, Accessibility,  # noqa: E402
                      Display, Program, own_session, prepare, trial_options, wait_for)

LETTERS = "АБВ"
BEFORE_KILL = 7
# Through smbnetfs, a call on a share whose server is gone fails within about 2 s: by then
# the round of delivery at the start has given up, and the record waits for the next one.
ROUND_FAILS = 6
BLOCKS = 20  # of the first course's sample bank
SHARE_SERVER = TOP / "tools/checks/share-server.sh"


class Failed(Exception):
    """What the trial found wrong; it stops there."""


def check(condition, what):
    if not condition:
        raise Failed(what)


class Share:
    """The Samba share of tools/checks/share-server.sh, mounted."""

    def __init__(self, folder, hangs):
        self.folder = folder
        self.hangs = hangs  # the share is out by hanging, not by its server stopping
        self.command("up")
        facts = dict(line.split("=", 1) for line in
                     (folder / "share.env").read_text().splitlines() if "=" in line)
        self.results = Path(facts["share"]) / "results"  # as the clients see it
        # The same folder on the server's own disk, which the trial reads while the share
        # is out.
        self.disk_results = Path(facts["disk"]) / "results"
        if not wait_for(lambda: subprocess.run(["mkdir", "-p", str(self.results)])
                        .returncode == 0, 5):
            raise Abort(f"cannot make {self.results} on the share")

    def command(self, what):
        done = subprocess.run([str(SHARE_SERVER), what, str(self.folder)], text=True,
                              capture_output=True)
        if done.returncode == 77:
            sys.exit(f"crash-resume: --share cannot run here: {done.stdout.strip()}")
        if done.returncode != 0:
            raise Abort(f"share-server.sh {what}: {done.stderr.strip() or done.stdout.strip()}")

    def close(self):
        self.command("down")


class Class:
    """The machine a student sits at: its class folder with the banks, its home with the
    outbox, and the results folder the program is told."""

    def __init__(self, scratch, build, results, display, accessibility):
        self.build = build
        self.folder = scratch / "class"
        self.home = scratch / "home"
        self.results = results
        self.display = display
        self.accessibility = accessibility
        self.outbox = self.home / "state/kurstest/outbox"
        for folder in (self.folder, self.home):
            folder.mkdir()
        for bank in ("Quest.bse", "Quest2.bse"):
            shutil.copyfile(TOP / "banks" / bank, self.folder / bank)
        blocks = (self.folder / "Quest.bse").read_bytes().decode("cp1251").split("\r\n")
        # The question of each block, by its position in the bank.
        self.questions = {n + 1: blocks[4 * n] for n in range(BLOCKS)}
        self.program = None

    def start(self):
        env = own_session(self.home, DISPLAY=self.display, **self.accessibility.program_env())
        self.program = Program([str(self.build / "kurstest"), "--results", str(self.results)],
                               20, cwd=self.folder, env=env)
        self.program.xdo("windowactivate", "--sync", self.program.window)
        return self.program

    def kill(self):
        """SIGKILL, as a crash: nothing of the program runs after it."""
        self.program.process.send_signal(signal.SIGKILL)
        self.program.process.wait()
        self.program = None

    def stop(self):
        if self.program:
            self.program.stop()
            self.program = None

    # What the program keeps.

    def state(self, record_id):
        """The kept state of an attempt, or None while there is none."""
        try:
            return json.loads((self.outbox / f"{record_id}.state").read_bytes())
        except FileNotFoundError:
            return None

    def states(self):
        return sorted(p.name[:-len(".state")] for p in self.outbox.glob("*.state"))

    def parcels(self):
        """The records waiting in the outbox, by the file name each is to have in the
        results folder (the outbox may name its own file otherwise)."""
        found = {}
        for path in self.outbox.glob("*.json"):
            parcel = json.loads(path.read_bytes())
            found[parcel["file"]] = parcel["record"]
        return found

    def recorded(self, record_id, folder=None):
        """The files of the results folder (or `folder`) holding the record, by name."""
        folder = folder or self.results
        found = {}
        for path in folder.iterdir():
            if path.name.endswith(f"_{record_id}.json"):
                found[path.name] = json.loads(path.read_bytes())
        return found

    # The keys, as a student presses them.

    def keys(self, *keys):
        self.program.xdo("key", "--delay", 120, *keys)

    def enter(self):
        """Enter pressed and released as a person does, not as one synthetic stroke."""
        self.program.xdo("keydown", "Return")
        time.sleep(0.06)
        self.program.xdo("keyup", "Return")

    def caption(self):
        return self.program.xdo("getwindowname", self.program.window).strip()

    def boxes(self):
        return self.accessibility.boxes(self.program.process.pid)

    def window_texts(self):
        """The main window's texts as a screen reader reads them."""
        read = subprocess.run([SYSTEM_PYTHON, str(BOX_READER), "--window",
                               str(self.program.process.pid)], env=self.accessibility.env,
                              capture_output=True, text=True, timeout=20)
        return json.loads(read.stdout) if read.returncode == 0 else []

    def start_attempt(self, name):
        """Types the name into the name field, which has the focus, and presses the start
        button, from which the rules or a box follow."""
        self.program.xdo("type", "--delay", 60, name)
        self.keys("Tab", "Tab")  # past the course, to the start button
        time.sleep(0.2)
        self.enter()

    def close_rules(self):
        """Closes the rules and puts the focus on the answer button."""
        time.sleep(0.5)
        self.keys("Tab")  # the rules' button
        self.enter()
        time.sleep(0.4)
        self.keys("Tab")  # the answer button
        time.sleep(0.2)

    def answer(self, letter):
        """From the answer button: the arrows check an option, Tab goes back, Enter
        answers. A press within the double-click interval of the last one would be
        ignored, so the next waits."""
        self.keys(*["Down"] * (LETTERS.index(letter) + 1), "Tab")
        time.sleep(0.1)
        self.enter()
        time.sleep(0.5)


def letter_of(n):
    return LETTERS[n % 3]


def wait_state(machine, record_id, answers, what):
    """The state of the attempt, once it holds `answers` answers; it is written on a
    thread of its own, so it may come a moment after the press."""
    found = {}

    def kept():
        state = machine.state(record_id)
        found["state"] = state
        return state is not None and len(state["record"]["answers"]) == answers

    if not wait_for(kept, 5):
        state = found.get("state")
        held = len(state["record"]["answers"]) if state else "no state"
        raise Failed(f"{what}: the kept state holds {held} answers, {answers} expected")
    return found["state"]


def new_attempt_id(machine, known, what):
    """The id of the attempt that just started: its state is the one not seen before."""
    found = {}

    def started():
        fresh = [s for s in machine.states() if s not in known]
        found["ids"] = fresh
        return len(fresh) == 1

    if not wait_for(started, 5):
        raise Failed(f"{what}: states {found.get('ids')} in the outbox, one new expected")
    return found["ids"][0]


def answer_blocks(machine, record_id, order, first, last, what):
    """Answers the blocks `first` to `last` (counted from 0) by keys, each checked in the
    state as it is kept."""
    for n in range(first, last):
        machine.answer(letter_of(n))
        if n + 1 < BLOCKS:
            state = wait_state(machine, record_id, n + 1, f"{what}, answer {n + 1}")
            answer = state["record"]["answers"][n]
            check((answer["position"], answer.get("option")) == (order[n], letter_of(n)),
                  f"{what}, answer {n + 1}: kept as {answer}, position {order[n]} with "
                  f"{letter_of(n)} pressed")


def finish(machine, what):
    """The result box after the last answer, closed with Enter."""
    if not wait_for(lambda: machine.program.boxes(), 10):
        raise Failed(f"{what}: no result box after the last answer")
    time.sleep(0.5)
    boxes = machine.boxes()
    check(len(boxes) == 1 and any("Вы набрали" in t for t in boxes[0]["texts"]),
          f"{what}: the box after the last answer reads {boxes}")
    machine.enter()
    if not wait_for(lambda: not machine.program.boxes(), 5):
        raise Failed(f"{what}: the result box did not close on Enter")


def caption_seconds(caption):
    match = re.fullmatch(r"(\d\d):(\d\d)", caption)
    return int(match.group(1)) * 60 + int(match.group(2)) if match else None


def killed_mid_attempt(machine, name, answers, what):
    """A student starts the first course and answers `answers` blocks; the program is
    killed. The attempt's id, its order, and its state as last kept."""
    known = machine.states()
    machine.start_attempt(name)
    record_id = new_attempt_id(machine, known, what)
    order = machine.state(record_id)["order"]
    check(sorted(order) == list(range(1, BLOCKS + 1)),
          f"{what}: the order kept is {order}, not the {BLOCKS} blocks once each")
    machine.close_rules()
    answer_blocks(machine, record_id, order, 0, answers, what)
    state = wait_state(machine, record_id, answers, what)
    machine.kill()
    check(not machine.recorded(record_id), f"{what}: a record before the program was killed")
    check(machine.state(record_id) is not None, f"{what}: the state went with the program")
    check((machine.outbox / f"{record_id}.state.lock").exists(),
          f"{what}: no lock beside the state")
    return record_id, order, state


def interrupted_record(machine, record_id, state, what, folder=None, seconds=15):
    """The record that the start after the kill makes of the attempt, once it has come."""
    if not wait_for(lambda: machine.recorded(record_id, folder), seconds):
        raise Failed(f"{what}: no record of the killed attempt in {folder or machine.results} "
                     f"{seconds} s after the start; the outbox holds {sorted(machine.parcels())}")
    files = machine.recorded(record_id, folder)
    check(len(files) == 1, f"{what}: {len(files)} records of the killed attempt: {sorted(files)}")
    file_name, record = next(iter(files.items()))
    check_interrupted(record, state, what)
    return file_name, record


def check_interrupted(record, state, what):
    kept = state["record"]["answers"]
    check(record["end"] == "interrupted", f"{what}: the record ended by {record['end']}")
    check(record["answers"] == kept and record["answered"] == len(kept),
          f"{what}: the record has {record['answered']} answered and answers "
          f"{record['answers']}; the state kept {kept}")
    check(record["id"] == state["record"]["id"] and record["name"] == state["record"]["name"],
          f"{what}: the record is {record['id']} of {record['name']!r}")
    check(record["questions"] == BLOCKS, f"{what}: the record has {record['questions']} questions")
    check("interruptions" not in record, f"{what}: the interrupted record has interruptions")


def waiting_parcel(machine, record_id, state, what):
    """The interrupted record in the outbox, made at the start while the share is out."""
    def waiting():
        return [n for n, r in machine.parcels().items() if r["id"] == record_id]
    if not wait_for(waiting, 15):
        raise Failed(f"{what}: no interrupted record in the outbox with the share out; "
                     f"the outbox holds {sorted(machine.parcels())}")
    name = waiting()[0]
    check_interrupted(machine.parcels()[name], state, f"{what}, in the outbox")
    return name, machine.parcels()[name]


def start_after_kill(machine, record_id, state, share, what):
    """Starts the program again, with the share out as the trial asks (the server stopped,
    or the client hanging) from before the start; the interrupted record's file name and
    the record. A server stopped is started again once the start's round of delivery has
    failed: the record then waits in the outbox for the next round."""
    if not share:
        machine.start()
        return interrupted_record(machine, record_id, state, what)
    share.command("hang" if share.hangs else "stop")
    machine.start()
    name, record = waiting_parcel(machine, record_id, state, what)
    if not share.hangs:
        time.sleep(ROUND_FAILS)
        check(name in machine.parcels(), f"{what}: the record left the outbox, the server down")
        check(not machine.recorded(record_id, share.disk_results),
              f"{what}: a record on the server's disk while it was down")
        share.command("start")
    return name, record


def trial_yes(machine, out, share):
    """Killed after 7 answers, started again, taken up with «Да», finished."""
    what = "«Да»"
    name = "Иванова Мария"
    machine.start()
    record_id, order, state = killed_mid_attempt(machine, name, BEFORE_KILL, what)
    kept_clock = (state["clock"]["minutes"], state["clock"]["seconds"])
    kept_caption = "%02d:%02d" % kept_clock

    file_name, interrupted = start_after_kill(machine, record_id, state, share, what)
    check(machine.state(record_id)["record_file"] == file_name,
          f"{what}: the state names {machine.state(record_id)['record_file']} as its record, "
          f"not {file_name}")

    machine.start_attempt(name)
    if not wait_for(lambda: machine.program.boxes(), 5):
        raise Failed(f"{what}: no box on the start under the same name and course")
    time.sleep(0.6)  # drawn
    shot = out / ("resume-box-share.png" if share else "resume-box.png")
    subprocess.run(["import", "-window", "root", str(shot)], check=True,
                   env=dict(os.environ, DISPLAY=machine.display))
    boxes = machine.boxes()
    expected = (f"Продолжить прерванную попытку? Отвечено вопросов: {BEFORE_KILL} из {BLOCKS}. "
                f"Осталось времени: {kept_caption}.")
    check(len(boxes) == 1 and boxes[0]["texts"] == [expected]
          and boxes[0]["buttons"] == ["Да", "Нет"],
          f"{what}: the box reads {boxes}, expected «{expected}» with «Да» and «Нет»")
    pressed = datetime.datetime.now().astimezone().replace(microsecond=0)
    machine.enter()  # «Да», the default
    if not wait_for(lambda: not machine.program.boxes(), 5):
        raise Failed(f"{what}: the box did not close on Enter")
    caption = machine.caption()
    shown = caption_seconds(caption)
    kept_seconds = kept_clock[0] * 60 + kept_clock[1]
    check(shown is not None and 0 <= kept_seconds - shown <= 2,
          f"{what}: the caption reads {caption!r} after «Да»; {kept_caption} was kept")
    machine.close_rules()
    texts = machine.window_texts()
    question = machine.questions[order[BEFORE_KILL]]
    check(any(t.startswith(question) for t in texts),
          f"{what}: block {BEFORE_KILL + 1} (position {order[BEFORE_KILL]}, «{question}») is "
          f"not on the screen after «Да»; the window reads {texts}")
    answer_blocks(machine, record_id, order, BEFORE_KILL, BLOCKS - 1, what)
    # What the share held of the attempt while it was being finished.
    meanwhile = sorted(machine.recorded(record_id, share.disk_results)) if share else []
    answer_blocks(machine, record_id, order, BLOCKS - 1, BLOCKS, what)
    finish(machine, what)
    ended = datetime.datetime.now().astimezone()
    if share and share.hangs:
        share.command("unhang")

    if not wait_for(lambda: not machine.parcels(), 30):
        raise Failed(f"{what}: the outbox still holds {sorted(machine.parcels())}")
    places = [machine.recorded(record_id)]  # through the mount, where the share is one
    if share:
        places.append(machine.recorded(record_id, share.disk_results))
    for files in places:
        check_final(files, file_name, record_id, order, interrupted, (pressed, ended), what)
    check(not machine.states(), f"{what}: states left in the outbox: {machine.states()}")
    where = "the share" if share else "the results folder"
    said = (f"«Да»: the killed attempt recorded as interrupted with {BEFORE_KILL} answers, "
            f"offered with {kept_caption} left, taken up from block {BEFORE_KILL + 1}; one "
            f"record on {where} under {file_name}, {BLOCKS} answers, 1 interruption; "
            f"the box: {shot}")
    if share:
        said += ("; while the attempt was finished, the share held "
                 + ("its interrupted record" if meanwhile else "nothing of it"))
    return said


def check_final(files, file_name, record_id, order, interrupted, taken_up, what):
    """The record of the attempt taken up, alone under the interrupted record's name."""
    check(list(files) == [file_name],
          f"{what}: the results folder holds {sorted(files)} for the attempt; "
          f"{file_name} alone expected")
    final = files[file_name]
    check(final["id"] == record_id and final["end"] == "answers"
          and final["answered"] == BLOCKS and final["questions"] == BLOCKS,
          f"{what}: under {file_name}: the record {final['id']}, ended by {final['end']}, "
          f"{final['answered']} of {final['questions']} answered")
    positions = [a["position"] for a in final["answers"]]
    check(positions == order, f"{what}: answers at {positions}, asked in the order {order}")
    options = [a.get("option") for a in final["answers"]]
    check(options == [letter_of(n) for n in range(BLOCKS)], f"{what}: options {options}")
    check(final["answers"][:BEFORE_KILL] == interrupted["answers"],
          f"{what}: the first {BEFORE_KILL} answers changed: {final['answers'][:BEFORE_KILL]} "
          f"against {interrupted['answers']}")
    breaks = final.get("interruptions", [])
    check(len(breaks) == 1, f"{what}: interruptions {breaks}, one expected")
    check(breaks[0]["from"] == interrupted["ended"],
          f"{what}: the break is from {breaks[0]['from']}; the interrupted record ended "
          f"{interrupted['ended']}")
    start = datetime.datetime.fromisoformat(breaks[0]["from"])
    end = datetime.datetime.fromisoformat(breaks[0]["to"])
    check(start <= end and taken_up[0] <= end <= taken_up[1],
          f"{what}: the break ends {breaks[0]['to']}, «Да» pressed between "
          f"{taken_up[0].isoformat()} and {taken_up[1].isoformat()}")


def trial_no(machine, share):
    """Killed after 3 answers, started again, «Нет»: a new attempt, finished."""
    what = "«Нет»"
    name = "Петров Олег"
    killed = 3
    machine.start()
    record_id, _, state = killed_mid_attempt(machine, name, killed, what)
    file_name, interrupted = start_after_kill(machine, record_id, state, share, what)

    known = machine.states()
    machine.start_attempt(name)
    if not wait_for(lambda: machine.program.boxes(), 5):
        raise Failed(f"{what}: no box on the start under the same name and course")
    time.sleep(0.5)
    boxes = machine.boxes()
    check(len(boxes) == 1 and boxes[0]["buttons"] == ["Да", "Нет"]
          and f"Отвечено вопросов: {killed} из {BLOCKS}" in " ".join(boxes[0]["texts"]),
          f"{what}: the box reads {boxes}")
    machine.keys("Tab")  # to «Нет»
    time.sleep(0.2)
    machine.enter()
    if not wait_for(lambda: not machine.program.boxes(), 5):
        raise Failed(f"{what}: the box did not close on Enter")
    # A new attempt's countdown shows from the clock's first tick.
    wait_for(lambda: caption_seconds(machine.caption()) is not None, 3)
    caption = machine.caption()
    check(caption_seconds(caption) is not None and caption_seconds(caption) >= 29 * 60 + 55,
          f"{what}: the caption reads {caption!r} for a new attempt")
    fresh_id = new_attempt_id(machine, [s for s in known if s != record_id], what)
    check(machine.state(record_id) is None, f"{what}: the interrupted attempt's state stays")
    order = machine.state(fresh_id)["order"]
    machine.close_rules()
    answer_blocks(machine, fresh_id, order, 0, BLOCKS, what)
    finish(machine, what)
    if share and share.hangs:
        share.command("unhang")
    if not wait_for(lambda: machine.recorded(fresh_id) and not machine.parcels(), 30):
        raise Failed(f"{what}: no record of the new attempt, or the outbox holds "
                     f"{sorted(machine.parcels())}")
    fresh = machine.recorded(fresh_id)
    check(len(fresh) == 1, f"{what}: {sorted(fresh)} for the new attempt")
    record = next(iter(fresh.values()))
    check(record["end"] == "answers" and record["answered"] == BLOCKS
          and [a["position"] for a in record["answers"]] == order
          and "interruptions" not in record,
          f"{what}: the new attempt's record: ended by {record['end']}, {record['answered']} "
          f"answered, interruptions {record.get('interruptions')}")
    # The interrupted record as it was made, which a share out at the time got with the
    # next round.
    check(machine.recorded(record_id) == {file_name: interrupted},
          f"{what}: the interrupted record changed or went: {sorted(machine.recorded(record_id))}")
    return (f"«Нет»: a new attempt recorded whole; the interrupted record {file_name} "
            f"stands as it was made")


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--share", action="store_true")
    parser.add_argument("--share-hangs", action="store_true")
    parser.add_argument("--out")
    options = trial_options(parser, __doc__)
    if options is None:
        return 0
    build = prepare(options.build, ["xvfb", "xdotool", "openbox", "imagemagick", "dbus",
                                    "at-spi2-core", "python3-pyatspi"])
    out = Path(options.out or tempfile.mkdtemp(prefix="kurstest-crash-resume.")).resolve()
    out.mkdir(parents=True, exist_ok=True)

    scratch = Path(tempfile.mkdtemp(prefix="kurstest-crash."))
    display = Display("crash-resume", wm=True)
    accessibility = share = machine = None
    failures = []
    done = []
    try:
        accessibility = Accessibility(scratch, display.name)
        if options.share or options.share_hangs:
            scratch.chmod(0o755)  # the share's guest must reach the shared folder in it
            share = Share(scratch / "share", options.share_hangs)
            results = share.results
        else:
            results = scratch / "results"
            results.mkdir()
        machine = Class(scratch, build, results, display.name, accessibility)
        done.append(trial_yes(machine, out, share))
        machine.stop()
        done.append(trial_no(machine, share))
    except (Failed, Abort) as error:
        failures.append(str(error))
    finally:
        if machine:
            if failures and machine.program and machine.program.said:
                print("kurstest said: " + "".join(machine.program.said), file=sys.stderr)
            machine.stop()
        if share:
            share.close()
        if accessibility:
            accessibility.close()
        display.close()
        shutil.rmtree(scratch, ignore_errors=True)

    for line in done:
        print(line)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
