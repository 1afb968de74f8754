// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Report.h"
#include "results/Record.h"
#include "scoring/Scoring.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace report {

// What kurstest writes, and so what a record may hold: anything past it was not written by
// the program, and is refused before a number of it is believed.
namespace bounds {
inline constexpr int maxBlocks = AnswerSheet::maxPositions;
inline constexpr int maxNameLength = 100;    // the name field's limit
inline constexpr int maxHostLength = 255;    // the longest host name a system gives
inline constexpr int maxShortText = 255;     // the program's name and version, the bank's file
inline constexpr qint64 overtime = 5 * 60;   // seconds past the course's time: a slow clock tick
inline constexpr qint64 clockSkew = 15 * 60; // how far a classroom clock may run ahead
// An attempt can be taken up again until this many minutes past the course's time from
// its start; and no attempt is interrupted more often than this.
inline constexpr qint64 resumeMinutes = 30;
inline constexpr qsizetype maxInterruptions = 100;
inline constexpr int maxJournalFields = 64;
inline constexpr qsizetype maxJournalFieldBytes = 4096;
} // namespace bounds

// Why the record cannot be one kurstest wrote, in words for the teacher; empty when it can.
// `now` is the time the report is made: an attempt cannot have ended after it.
QString implausible(const results::Record &record, const QDateTime &now);

// The same for an attempt read from a journal line, which has its totals only.
QString implausible(const Sitting &line, const QDateTime &now);

// The points and grade of a record worked out from its answers and the course's key.
struct Judged
{
    int points = 0;
    QString grade;
    int answered = 0;
};
Judged judge(const results::Record &record);

// Where a record's own totals disagree with the answers (or a journal line's grade with its
// points), the words beside the attempt; the report counts its own figures.
QStringList disagreements(const results::Record &record, const Judged &judged);
QStringList disagreements(const Sitting &line);

} // namespace report
