#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up to first paint, kurstest against a bare Qt window, run alternately.

Usage: bench/startup.py [--editor] BUILD_DIR [RUNS]
With --editor the program measured is kurstest-editor's window opening a bank of 50
blocks, the most a bank holds.
Prints the median wall time and the median peak resident memory of each, their ratios,
and the median of the ratios taken run by run (each start against the one right after it).
Runs headless (QT_QPA_PLATFORM=offscreen) unless QT_QPA_PLATFORM is set.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd, cwd, env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.perf_counter() - start > 30:
            proc.kill()
            sys.exit("%s did not finish its first paint within 30 s" % cmd[0])
        time.sleep(0.0005)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed with status %d" % (cmd[0], status))
    return elapsed, usage.ru_maxrss


def write_bank(folder):
    """A first course's bank of 50 blocks of question-sized Russian text, in Windows-1251."""
    lines = []
    for k in range(1, 51):
        lines += ["Вопрос %d о предмете, который стоит спросить?" % k,
                  "А) первый ответ из трёх", "Б) второй ответ",
                  "В) третий ответ, самый длинный из всех"]
    with open(os.path.join(folder, "Quest.bse"), "wb") as bank:
        bank.write("".join(line + "\r\n" for line in lines).encode("cp1251"))


def main():
    args = sys.argv[1:]
    editor = "--editor" in args
    args = [arg for arg in args if arg != "--editor"]
    build = os.path.abspath(args[0] if args else "build-tests")
    runs = int(args[1]) if len(args) > 1 else 40
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    measured = ([os.path.join(build, "bench", "editor_firstpaint"), "Quest.bse"] if editor
                else [os.path.join(build, "bench", "firstpaint")])
    name = "editor" if editor else "kurstest"
    programs = {name: measured,
                "baseline": [os.path.join(build, "bench", "baseline")]}
    times = {name: [] for name in programs}
    memory = {name: [] for name in programs}
    with tempfile.TemporaryDirectory() as cwd:
        if editor:
            write_bank(cwd)
        for _ in range(3):  # warm the file cache
            for cmd in programs.values():
                run(cmd, cwd, env)
        for _ in range(runs):
            for program, cmd in programs.items():
                elapsed, rss = run(cmd, cwd, env)
                times[program].append(elapsed)
                memory[program].append(rss)
    print("platform: %s, %d runs each, alternating" % (env["QT_QPA_PLATFORM"], runs))
    for program in programs:
        print("%-9s median %.1f ms, peak resident %.1f MiB" %
              (program, 1000 * statistics.median(times[program]),
               statistics.median(memory[program]) / 1024))
    print("ratio %s/baseline: time %.2f, memory %.2f" %
          (name, statistics.median(times[name]) / statistics.median(times["baseline"]),
           statistics.median(memory[name]) / statistics.median(memory["baseline"])))
    # Run by run: each start against the baseline started right after it, which holds when
    # the machine's speed drifts during the measurement.
    pairs = list(zip(times[name], times["baseline"]))
    print("median of the ratios run by run: time %.2f, memory %.2f" %
          (statistics.median(a / b for a, b in pairs),
           statistics.median(a / b for a, b in zip(memory[name], memory["baseline"]))))


if __name__ == "__main__":
    main()
