#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what Orca spoke, step by step, from its debug output.

Usage: screen-reader-speech.py ORCA-DEBUG STEPS [SPEECHD-LOG]
STEPS has one line per step: the byte offset in ORCA-DEBUG where the step begins, the
time it began (seconds since 1970), and its heading, separated by tabs. Given the log of
speech-dispatcher at level 5, a text that speech-dispatcher changed before the voice got
it (punctuation said as words, for one) is followed by "heard: ..." with what the voice
got, and a text that never reached the voice (a key cancelled it first) is marked so.
"""
import re
import sys
import time

# Orca stamps each debug entry with the time and indents the lines of an entry after the
# first by 18 spaces; spoken text may hold line breaks, so entries are joined first.
STAMP = re.compile(rb"^(\d\d):(\d\d):(\d\d\.\d{6}) - ")
CONTINUATION = b" " * 18
# After the text come, in Orca 43, its voice settings, alone or in a list:
# "SPEECH OUTPUT: 'Да.'{'established': False}" or "...'Да.'[{...}]".
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'(\[?\{[^\n]*\}\]?)?( voice=\S+)?\s*$", re.S)
# Orca then hands the text to speech-dispatcher as SSML with a mark before each word,
# named by the word's place in the text; the marks tell one text from another.
HANDED = "SPEECH DISPATCHER: Speaking '"
MARK = re.compile(r'<mark name="(\d+:\d+)"/>')
# speech-dispatcher stamps its entries "[Tue Dec 15 12:07:50 2026 : 43085] speechd: ";
# the text it passes on to the voice, after its symbol dictionaries, is the first in
# "unescaped ssml 'TEXT' to '<speak>...</speak>'", and the marks are in the second.
SPD_STAMP = re.compile(r"^\[(\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4}) : (\d+)\] ")
SPD_TEXT = re.compile(r"unescaped ssml '(.*)' to '(<speak>.*)'", re.S)


def orca_entries(chunk):
    """(second of the day, text) for each stamped entry."""
    entry = None
    for raw in chunk.split(b"\n"):
        stamp = STAMP.match(raw)
        if stamp:
            if entry is not None:
                yield when, entry
            hours, minutes, seconds = stamp.groups()
            when = int(hours) * 3600 + int(minutes) * 60 + float(seconds)
            entry = raw[stamp.end():].decode("utf-8", "replace")
        elif entry is not None and raw.startswith(CONTINUATION):
            entry += "\n" + raw[len(CONTINUATION):].decode("utf-8", "replace")
        else:
            if entry is not None:
                yield when, entry
            entry = None
    if entry is not None:
        yield when, entry


def spoken(chunk):
    """[text, marks, second of the day] for each text Orca spoke; marks stay None if it
    was not handed on."""
    said = []
    for when, entry in orca_entries(chunk):
        if "SPEECH OUTPUT: " in entry:
            found = SPEECH.search(entry)
            # An entry of another shape is shown whole rather than lost.
            said.append([found.group(1) if found else entry.split("SPEECH OUTPUT: ", 1)[1],
                         None, when])
        elif entry.startswith(HANDED) and said and said[-1][1] is None:
            said[-1][1] = tuple(MARK.findall(entry))
    return said


def heard(log_file):
    """(time, text, marks) for each text speech-dispatcher passed on to the voice."""
    entries = []
    with open(log_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            stamp = SPD_STAMP.match(line)
            if stamp:
                when = time.mktime(time.strptime(stamp.group(1), "%a %b %d %H:%M:%S %Y"))
                entries.append([when + int(stamp.group(2)) / 1e6, line[stamp.end():]])
            elif entries:
                entries[-1][1] += line
    for when, entry in entries:
        found = SPD_TEXT.search(entry)
        if found:
            yield when, found.group(1), tuple(MARK.findall(found.group(2)))


def letters(text):
    return [c for c in text.casefold() if c.isalnum()]


def resembles(text, passed_on):
    """speech-dispatcher drops punctuation and puts in words for symbols: the letters and
    digits of Orca's text come in the same order in what it passed on."""
    rest = iter(letters(passed_on))
    return all(c in rest for c in letters(text))


def second_of_day(epoch):
    moment = time.localtime(epoch)
    return moment.tm_hour * 3600 + moment.tm_min * 60 + moment.tm_sec + epoch % 1


def pair(said, passed):
    """Pairs each text Orca spoke with the one speech-dispatcher passed on for it, keeping
    both orders and pairing as many as can be: a pair has the same marks and letters, and
    speech-dispatcher passed the text on within seconds of Orca's speaking it."""

    def matches(i, j):
        text, marks, when = said[i]
        passed_text, passed_marks, passed_when = passed[j]
        later = (second_of_day(passed_when) - when + 1) % 86400 - 1
        return marks == passed_marks and -0.1 <= later <= 10 and resembles(text, passed_text)

    # The longest common subsequence, from the ends.
    best = [[0] * (len(passed) + 1) for _ in range(len(said) + 1)]
    for i in range(len(said) - 1, -1, -1):
        for j in range(len(passed) - 1, -1, -1):
            best[i][j] = max(best[i + 1][j], best[i][j + 1],
                             best[i + 1][j + 1] + 1 if matches(i, j) else 0)
    i = j = 0
    while i < len(said) or j < len(passed):
        if i < len(said) and j < len(passed) and matches(i, j) and \
                best[i][j] == best[i + 1][j + 1] + 1:
            yield said[i][0], passed[j][0]
            i, j = i + 1, j + 1
        elif i < len(said) and (j == len(passed) or best[i][j] == best[i + 1][j]):
            yield said[i][0], None
            i += 1
        else:
            yield None, passed[j][0]
            j += 1


def same(a, b):
    return " ".join(a.split()) == " ".join(b.split())


def indent(text, first="   "):
    return first + text.replace("\n", "\n" + " " * len(first))


def main():
    debug_file, steps_file = sys.argv[1:3]
    spd = list(heard(sys.argv[3])) if len(sys.argv) > 3 else None
    with open(debug_file, "rb") as f:
        data = f.read()
    steps = []
    with open(steps_file, encoding="utf-8") as f:
        for line in f:
            offset, began, heading = line.rstrip("\n").split("\t", 2)
            steps.append((int(offset), float(began), heading))
    steps.append((len(data), float("inf"), None))
    for (start, began, heading), (end, ended, _) in zip(steps, steps[1:]):
        if heading is None or heading == "end":
            continue
        print(f"== {heading}")
        said = spoken(data[start:end])
        if not said:
            print("   (nothing)")
        if spd is None:
            for text, _, _ in said:
                print(indent(text))
            continue
        passed = [(text, marks, when) for when, text, marks in spd if began <= when < ended]
        for text, passed_on in pair(said, passed):
            if text is None:
                print(indent(passed_on, "     heard, not said by Orca here: "))
            elif passed_on is None:
                print(indent(text))
                print("     (not heard: cancelled before it reached the voice)")
            else:
                print(indent(text))
                if not same(text, passed_on):
                    print(indent(passed_on, "     heard: "))


if __name__ == "__main__":
    main()
