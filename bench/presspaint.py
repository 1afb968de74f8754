#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""An answer press to the next block painted, without and with the attempt's state kept.

Usage: bench/presspaint.py BUILD_DIR [RUNS] [PRESSES]
Runs BUILD_DIR/bench/presspaint and `presspaint --results` in turn, RUNS times each (10),
PRESSES presses a run (50), and prints for each the median, the 10th to 90th percentile and
the largest of all its presses, from the key to the handler's return and to the band
painted, and the median of the ratios of the runs' medians taken run by run (each run with
the state kept against the run without it right before it, which holds when the machine's
speed drifts). Runs headless (QT_QPA_PLATFORM=offscreen) unless QT_QPA_PLATFORM is set.
"""
import os
import statistics
import subprocess
import sys

MODES = {"without": [], "state kept": ["--results"]}


def run(program, args, presses, env):
    done = subprocess.run([program, *args, str(presses)], env=env, capture_output=True,
                          text=True, timeout=120)
    if done.returncode != 0:
        sys.exit("%s %s failed: %s" % (program, " ".join(args), done.stderr.strip()))
    return [tuple(float(x) for x in line.split()) for line in done.stdout.splitlines()]


def spread(values):
    deciles = statistics.quantiles(values, n=10)
    return "median %6.0f µs, 10-90 %% %4.0f-%4.0f, largest %5.0f" % (
        statistics.median(values), deciles[0], deciles[-1], max(values))


def main():
    args = sys.argv[1:]
    build = os.path.abspath(args[0] if args else "build-bench")
    runs = int(args[1]) if len(args) > 1 else 10
    presses = int(args[2]) if len(args) > 2 else 50
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    program = os.path.join(build, "bench", "presspaint")
    for args in MODES.values():  # warm the file cache
        run(program, args, 5, env)
    presses_of = {mode: [] for mode in MODES}
    medians = {mode: [] for mode in MODES}
    for _ in range(runs):
        for mode, args in MODES.items():
            timed = run(program, args, presses, env)
            presses_of[mode] += timed
            medians[mode].append(statistics.median(painted for _, painted in timed))
    print("platform: %s, %d runs of %d presses each, in turn" %
          (env["QT_QPA_PLATFORM"], runs, presses))
    for mode in MODES:
        print("%-10s to the handler's return: %s" %
              (mode, spread([handled for handled, _ in presses_of[mode]])))
        print("%-10s to the band painted:     %s" %
              ("", spread([painted for _, painted in presses_of[mode]])))
    pairs = zip(medians["state kept"], medians["without"])
    print("median of the ratios run by run, to the band painted: %.2f" %
          statistics.median(kept / bare for kept, bare in pairs))


if __name__ == "__main__":
    main()
