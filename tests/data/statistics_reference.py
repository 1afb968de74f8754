#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The expected figures of tests/tst_statistics.cpp, worked out from the same score tables
by the textbook formulas (Moodle's quiz statistics, Cronbach's alpha without each item, the
error of measurement), and from the same choices and times (the distractor analysis, the
medians of the seconds), in exact fractions as far as they go.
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


def cronbach(table):
    """Alpha from the item variances and the totals' variance, or None where it has none."""
    if len(table) < 2 or len(table[0]) < 2:
        return None
    vt = covariance([sum(row) for row in table], [sum(row) for row in table])
    if not vt:
        return None
    items = len(table[0])
    item_variances = sum(covariance(column, column) for column in zip(*table))
    return Fraction(items, items - 1) * (1 - item_variances / vt)


def alpha_if_deleted(table, i):
    if not table or len(table[0]) < 3:
        return None
    return cronbach([row[:i] + row[i + 1 :] for row in table])


def test_figures(table):
    if not table:
        return None, None, None, None
    totals = [sum(row) for row in table]
    if len(table) < 2:
        return mean(totals), None, None, None
    vt = covariance(totals, totals)
    cic = cronbach(table)
    # The error of measurement: SD * sqrt(1 - alpha), only for an alpha of 0 or more.
    sem = math.sqrt(vt * (1 - cic)) if cic is not None and cic >= 0 else None
    return mean(totals), math.sqrt(vt), cic, sem


# Distractor analysis of one item: each attempt's choice ("-" for no answer) and its rest
# score. The thirds are found from each attempt's mean place among equal rests, counted
# rather than sorted; the correlation is the textbook point-biserial, (M1 - M0) / s * sqrt(pq)
# with the population s, not a Pearson coefficient of 0s and 1s.
OPTION_TABLES = {
    "twelve students, ties inside the thirds": (
        "ВВБВА-ВАБ-ББ",
        [18, 16, 16, 14, 12, 12, 10, 10, 8, 6, 6, 2],
    ),
    "a run of equal rests across both boundaries is the middle third": (
        "АББВББ",
        [0, 1, 1, 1, 1, 2],
    ),
    "a pair on the lower boundary goes to the middle": ("ББАА", [0, 0, 1, 2]),
    "everyone with the same rest": ("АБВ", [4, 4, 4]),
    "two students": ("АБ", [0, 2]),
    "fourteen students, the outer thirds one larger": (
        "БАБВБ-ААВА-БВБ",
        [16, 20, 2, 12, 12, 6, 18, 4, 10, 18, 4, 12, 8, 14],
    ),
}
OPTIONS = "АБВ-"


def thirds_of(rest):
    n = len(rest)
    outer = int(Fraction(n, 3) + Fraction(1, 2))
    thirds = []
    for r in rest:
        below = sum(1 for x in rest if x < r)
        equal = sum(1 for x in rest if x == r)
        place = below + Fraction(equal - 1, 2)
        if place < outer - Fraction(1, 2):
            thirds.append(0)
        elif place > n - outer - Fraction(1, 2):
            thirds.append(2)
        else:
            thirds.append(1)
    return thirds


def option_figures(choices, rest):
    thirds = thirds_of(rest)
    n = len(rest)
    rows = []
    for option in OPTIONS:
        chose = [c == option for c in choices]
        shares = []
        for t in range(3):
            members = [c for c, third in zip(chose, thirds) if third == t]
            shares.append(Fraction(sum(members), len(members)) if members else None)
        ones = [r for r, c in zip(rest, chose) if c]
        zeros = [r for r, c in zip(rest, chose) if not c]
        m = mean(rest)
        s = math.sqrt(sum((r - m) ** 2 for r in rest) / n)
        correlation = None
        if ones and zeros and s:
            p = len(ones) / n
            correlation = float(mean(ones) - mean(zeros)) / s * math.sqrt(p * (1 - p))
        rows.append((sum(chose), shares, correlation))
    return rows


# Seconds per attempt (rows) and question (columns), None where it was not reached.
TIME_TABLES = {
    "one question far longer": [
        ["20.5", "31", "40", "95"],
        ["25", "30.5", "38", "120"],
        ["22", None, "41", "101.5"],
    ],
    "twice the others but not thirty seconds more": [
        ["10", "10", "10", "30"],
        ["12", "11", "10", "31"],
    ],
    "thirty seconds more but not twice the others": [
        ["40", "45", "50", "90"],
        ["42", "44", "50", "95"],
    ],
    "a question no one reached and only two with times": [
        ["10", "100", None],
        ["10", "100", None],
    ],
    "even counts take the mean of the middle two": [
        ["10", "12", "14", "70", "15"],
        ["11", "13", "15", "80", "16"],
        ["20", "14", "16", "90.5", "17"],
        ["30", "15", "17", "95", "18"],
    ],
}
SLOW_RATIO, SLOW_MARGIN = 2, 30


def median(values):
    values = sorted(values)
    half = len(values) // 2
    return values[half] if len(values) % 2 else (values[half - 1] + values[half]) / 2


def time_figures(table):
    medians = []
    for column in zip(*table):
        seconds = [Fraction(s) for s in column if s is not None]
        medians.append(median(seconds) if seconds else None)
    known = [m for m in medians if m is not None]
    usual = median(known) if len(known) >= 3 else None
    slow = [
        usual is not None and m is not None and m > SLOW_RATIO * usual and m - usual >= SLOW_MARGIN
        for m in medians
    ]
    return medians, slow


def shown(value, scale=1):
    return "none" if value is None else f"{scale * float(value):.10f}"


for name, table in TABLES.items():
    print(name)
    for i in range(len(table[0]) if table else 1):
        figures = item_figures(table, i) + (alpha_if_deleted(table, i),)
        print(f"  item {i + 1}: F, D, DE, alpha without =", ", ".join(map(percent, figures)))
    m, sd, cic, sem = test_figures(table)
    print(
        f"  test: attempts {len(table)}, mean {shown(m)}, sd {shown(sd)}, CIC {percent(cic)},"
        f" SEM {shown(sem)}"
    )

for name, (choices, rest) in OPTION_TABLES.items():
    print(name)
    for option, (chosen, shares, correlation) in zip(OPTIONS, option_figures(choices, rest)):
        print(
            f"  {option}: chosen {chosen}, thirds",
            ", ".join(shown(share, 100) for share in shares),
            f"r {shown(correlation)}",
        )

for name, table in TIME_TABLES.items():
    medians, slow = time_figures(table)
    print(name)
    print("  medians", ", ".join(map(shown, medians)), "slow", slow)
