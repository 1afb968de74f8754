// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "results/Seat.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace classview {

// A seat in a test that has written nothing for longer than this is taken for silent: its
// program writes at least every 30 seconds while it runs.
inline constexpr int silentAfterSeconds = 90;

// A seat closed longer ago than this is no longer shown: the lesson has moved on.
inline constexpr int closedShownMinutes = 30;

// Where a seat stands, as the view sorts and marks it.
enum class Standing { Waiting, Testing, Silent, Finished, Closed };

// One seat as the view shows it, in Russian.
struct SeatLine
{
    QString seat; // the machine
    QString name;
    int course = 0;
    Standing standing = Standing::Waiting;
    QString progress; // «вопрос 12 из 20», while a test runs
    int answered = 0;
    int blocks = 0;
    QString timeLeft;   // as the caption shows it
    QString leftWindow; // «ушёл 3 раза, всего 0:41», or empty
    QString state; // «ждёт студента», «идёт тест», «закончил: 34 балла, оценка 5», …
    QString spoken; // all of it in one sentence, for a screen reader

    bool operator==(const SeatLine &) const = default;
};

// The seat as it stands at `now`, silent when its file last changed more than
// silentAfterSeconds before: `lastChange` by the view's own clock, which a seat machine's
// clock that is wrong cannot move.
SeatLine describe(const results::Seat &seat, const QDateTime &now, const QDateTime &lastChange);

// The same when the view has seen the file only once: by its own written time, never later
// than now.
SeatLine describe(const results::Seat &seat, const QDateTime &now);

// A student's text fit for one line of a row: control characters (a line break, a tab, an
// escape), bidi controls that would turn the rest of the line around, and lone surrogates
// shown as U+FFFD, and the text cut to `maxLength` characters with an ellipsis.
QString oneLine(const QString &text, qsizetype maxLength);

// Whether the seat belongs to today's class: written today, and not closed long ago.
bool isShown(const results::Seat &seat, const QDateTime &now);

// «34 балла», «21 балл», «40 баллов»: the number with the noun as Russian agrees it.
QString pointsWords(int points);

// The line above the seats: how many are in a test, finished, silent.
QString summaryLine(const QList<SeatLine> &lines);

} // namespace classview
