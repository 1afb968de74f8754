#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up to first paint, kurstest against a bare Qt window, run alternately.

Usage: bench/startup.py BUILD_DIR [RUNS]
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


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-tests")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    programs = {"kurstest": [os.path.join(build, "bench", "firstpaint")],
                "baseline": [os.path.join(build, "bench", "baseline")]}
    times = {name: [] for name in programs}
    memory = {name: [] for name in programs}
    with tempfile.TemporaryDirectory() as cwd:
        for _ in range(3):  # warm the file cache
            for cmd in programs.values():
                run(cmd, cwd, env)
        for _ in range(runs):
            for name, cmd in programs.items():
                elapsed, rss = run(cmd, cwd, env)
                times[name].append(elapsed)
                memory[name].append(rss)
    print("platform: %s, %d runs each, alternating" % (env["QT_QPA_PLATFORM"], runs))
    for name in programs:
        print("%-9s median %.1f ms, peak resident %.1f MiB" %
              (name, 1000 * statistics.median(times[name]),
               statistics.median(memory[name]) / 1024))
    print("ratio kurstest/baseline: time %.2f, memory %.2f" %
          (statistics.median(times["kurstest"]) / statistics.median(times["baseline"]),
           statistics.median(memory["kurstest"]) / statistics.median(memory["baseline"])))
    # Run by run: each start of kurstest against the baseline started right after it, which
    # holds when the machine's speed drifts during the measurement.
    pairs = list(zip(times["kurstest"], times["baseline"]))
    print("median of the ratios run by run: time %.2f, memory %.2f" %
          (statistics.median(a / b for a, b in pairs),
           statistics.median(a / b for a, b in zip(memory["kurstest"], memory["baseline"]))))


if __name__ == "__main__":
    main()
