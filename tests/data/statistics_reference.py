#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The expected figures of tests/tst_statistics.cpp, worked out from the same score tables
by the textbook formulas (Moodle's quiz statistics), in exact fractions as far as they go.
It is not run by the tests; run it by hand after changing a table there, and paste what it
prints into the rows."""

import math
from fractions import Fraction

ITEM_MAX = 2

# One row per attempt, one column per item, as in the test's rows. The tenths are kept as
# the decimal fractions they stand for, so the script sees no rounding at all.
TABLES = {
    "realistic class": [
        [2, 2, 2, 2, 2],
        [2, 2, 2, 0, 2],
        [2, 2, 2, 0, 2],
        [2, 2, 0, 2, 2],
        [2, 2, 2, 0, 0],
        [2, 0, 2, 0, 2],
        [2, 2, 0, 0, 0],
        [2, 0, 0, 2, 0],
        [0, 2, 0, 2, 0],
        [2, 0, 0, 2, 0],
        [0, 0, 0, 2, 0],
        [0, 0, 0, 0, 0],
    ],
    "every student right": [[2, 2, 2], [2, 2, 2], [2, 2, 2]],
    "every student wrong": [[0, 0, 0], [0, 0, 0], [0, 0, 0]],
    "one attempt": [[2, 0, 2, 0, 2]],
    "no one reached the last item": [
        [2, 2, 2, 2, 0],
        [2, 2, 0, 2, 0],
        [2, 0, 2, 0, 0],
        [0, 2, 0, 0, 0],
        [2, 0, 0, 0, 0],
        [0, 0, 0, 0, 0],
    ],
    "one item": [[2], [0], [2]],
    "two items only": [[2, 2], [2, 0], [0, 0], [2, 2], [0, 2]],
    "rest of the test the same for everyone": [[2, 2, 0], [0, 2, 0], [2, 2, 0]],
    "perfectly ordered": [[2, 2, 2], [2, 2, 0], [2, 0, 0], [0, 0, 0]],
    "hand-worked KR-20": [
        [2, 2, 2, 0],
        [2, 2, 0, 2],
        [2, 0, 2, 0],
        [0, 2, 0, 0],
        [0, 0, 0, 0],
    ],
    "negative consistency": [[2, 0], [0, 2], [2, 0], [2, 2]],
    "tenths whose totals differ only by rounding": [
        [Fraction("0.1"), Fraction("0.2")],
        [Fraction("0.2"), Fraction("0.1")],
        [Fraction("0.3"), Fraction("0.0")],
    ],
    "tenths the same on an item but for rounding": [
        [Fraction("0.7"), Fraction("0.1"), Fraction("0.2")],
        [Fraction("0.7"), Fraction("0.2"), Fraction("0.1")],
        [Fraction("0.7"), Fraction("0.3"), Fraction("0.0")],
    ],
    "no attempts": [],
}


def mean(values):
    return Fraction(sum(values), len(values))


def covariance(xs, ys):
    mx, my = mean(xs), mean(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / (len(xs) - 1)


def percent(value):
    return "none" if value is None else f"{100 * float(value):.10f}"


def item_figures(table, i):
    if not table:
        return None, None, None
    x = [row[i] for row in table]
    facility = mean(x) / ITEM_MAX
    if len(table) < 2:
        return facility, None, None
    rest = [sum(row) - row[i] for row in table]
    cov = covariance(x, rest)
    vx, vr = covariance(x, x), covariance(rest, rest)
    discrimination = cov / math.sqrt(vx * vr) if vx and vr else None
    cov_max = covariance(sorted(x), sorted(rest))
    efficiency = cov / cov_max if cov_max else None
    return facility, discrimination, efficiency


def test_figures(table):
    if not table:
        return None, None, None
    totals = [sum(row) for row in table]
    if len(table) < 2:
        return mean(totals), None, None
    vt = covariance(totals, totals)
    items = len(table[0])
    cic = None
    if items >= 2 and vt:
        item_variances = sum(covariance(column, column) for column in zip(*table))
        cic = Fraction(items, items - 1) * (1 - item_variances / vt)
    return mean(totals), math.sqrt(vt), cic


for name, table in TABLES.items():
    print(name)
    for i in range(len(table[0]) if table else 1):
        print(f"  item {i + 1}: F, D, DE =", ", ".join(map(percent, item_figures(table, i))))
    m, sd, cic = test_figures(table)
    shown = ["none" if v is None else f"{float(v):.10f}" for v in (m, sd)]
    print(f"  test: attempts {len(table)}, mean {shown[0]}, sd {shown[1]}, CIC {percent(cic)}")
