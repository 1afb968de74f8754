#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up phase by phase, kurstest against the bare Qt window, run in turn.

Usage: bench/phases.py BUILD_DIR [RUNS] [--maps]

Runs BUILD_DIR/bench/phases and BUILD_DIR/bench/phases_bare in turn and prints, for each phase, the
medians of the CPU time and wall time it took, and of the resident memory (anonymous and
file-backed), peak resident memory and heap in use at its end. The first phase runs from
the start of the process to main; the last, "exit", from the end of the first paint until
the process is reaped, with the peak that the kernel counted for the whole run. Headless
(QT_QPA_PLATFORM=offscreen) unless QT_QPA_PLATFORM is set.

With --maps, each program also runs once more with its memory map kept at the end of each
phase, and the script prints which mappings each phase made resident and, at the end, the
resident memory of each mapping in the two programs side by side.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

PROGRAMS = {"kurstest": "phases", "bare": "phases_bare"}


def run(program, cwd, env, maps=None):
    """The phases of one run; the last, "exit", lasts from the end of the first paint until
    the process was reaped, its CPU time from the kernel's account of the whole process."""
    cmd = [program] + ([maps] if maps else [])
    with tempfile.TemporaryFile(mode="w+") as out:
        env = dict(env, PHASES_LAUNCHED_NS=str(time.monotonic_ns()))
        proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        reaped = time.monotonic_ns()
        launched = int(env["PHASES_LAUNCHED_NS"])
        if status != 0:
            sys.exit("%s failed with status %d" % (program, status))
        out.seek(0)
        phases = []
        for line in out.read().splitlines():
            phase, cpu, wall, anon, file, peak, heap = line.split()
            phases.append((phase, float(cpu), float(wall), int(anon), int(file), int(peak),
                           int(heap)))
    last = phases[-1]
    cpu = 1000 * (usage.ru_utime + usage.ru_stime)
    phases.append(("exit", cpu, (reaped - launched) / 1e6, last[3], last[4],
                   usage.ru_maxrss, last[6]))
    return phases


def table(runs):
    names = [p[0] for p in runs[0]]
    print("%-26s %8s %8s %9s %9s %9s %9s" %
          ("phase", "cpu ms", "wall ms", "anon KiB", "file KiB", "peak KiB", "heap KiB"))
    for i, name in enumerate(names):
        mine = [r for r in runs if len(r) > i and r[i][0] == name]
        # Each phase's own time: its end less the end of the one before, run by run.
        own = [statistics.median(r[i][k] - (r[i - 1][k] if i else 0) for r in mine)
               for k in (1, 2)]
        at_end = [statistics.median(r[i][k] for r in mine) for k in (3, 4, 5, 6)]
        print("%-26s %8.2f %8.2f %9d %9d %9d %9d" % tuple([name] + own + at_end))
    totals = [statistics.median(r[-1][k] for r in runs) for k in (1, 2, 5)]
    print("%-26s %8.2f %8.2f %29d" % ("total", totals[0], totals[1], totals[2]))


def resident(path):
    """Resident KiB of each mapping in one copy of /proc/self/smaps."""
    sizes = {}
    name = None
    with open(path) as f:
        for line in f:
            head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
            if head:
                name = head.group(1) or "[anonymous]"
                continue
            rss = re.match(r"^Rss:\s+(\d+)", line)
            if rss:
                sizes[name] = sizes.get(name, 0) + int(rss.group(1))
    return sizes


def growth(after, before):
    return {k: after.get(k, 0) - before.get(k, 0)
            for k in set(after) | set(before) if after.get(k, 0) != before.get(k, 0)}


def maps_report(programs, cwd, env):
    last = {}
    for name, program in programs.items():
        with tempfile.TemporaryDirectory() as folder:
            run(program, cwd, env, folder)
            files = sorted(os.listdir(folder), key=lambda f: int(f.split("-", 1)[0]))
            print("\n%s: mappings made resident in each phase (KiB, 16 or more)" % name)
            previous = {}
            for f in files:
                now = resident(os.path.join(folder, f))
                grown = sorted(growth(now, previous).items(), key=lambda kv: -abs(kv[1]))
                shown = ", ".join("%s %+d" % (os.path.basename(k) or k, v)
                                  for k, v in grown if abs(v) >= 16)
                print("  %-24s %+6d  %s" % (f.split("-", 1)[1],
                                            sum(now.values()) - sum(previous.values()), shown))
                previous = now
            last[name] = previous
    a, b = last["kurstest"], last["bare"]
    print("\nresident at the end, by mapping (KiB; differences of 16 or more)")
    print("%9s %9s %9s  %s" % ("kurstest", "bare", "diff", "mapping"))
    for k, v in sorted(growth(a, b).items(), key=lambda kv: -kv[1]):
        if abs(v) >= 16:
            print("%9d %9d %+9d  %s" % (a.get(k, 0), b.get(k, 0), v, k))
    print("%9d %9d %+9d  total" % (sum(a.values()), sum(b.values()),
                                   sum(a.values()) - sum(b.values())))


def main():
    args = [a for a in sys.argv[1:] if a != "--maps"]
    build = os.path.abspath(args[0] if args else "build-bench")
    count = int(args[1]) if len(args) > 1 else 30
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    programs = {name: os.path.join(build, "bench", binary)
                for name, binary in PROGRAMS.items()}
    results = {name: [] for name in PROGRAMS}
    with tempfile.TemporaryDirectory() as cwd:
        for _ in range(3):  # warm the file cache
            for program in programs.values():
                run(program, cwd, env)
        for _ in range(count):
            for name, program in programs.items():
                results[name].append(run(program, cwd, env))
        print("platform: %s, %d runs each, in turn; medians. Times are each phase's own; "
              "memory is at its end." % (env["QT_QPA_PLATFORM"], count))
        for name in PROGRAMS:
            print("\n%s" % name)
            table(results[name])
        if "--maps" in sys.argv:
            maps_report(programs, cwd, env)


if __name__ == "__main__":
    main()
