// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Record.h"

#include "io/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace results {

// An attempt as it stands while it runs, kept on this machine so that a crash or a power
// cut loses none of it: the record so far, the order the blocks are asked in and the
// countdown as the caption shows it. Enough to make its record after a crash, and to take
// the attempt up again where it stopped.
struct AttemptState
{
    Record record;       // id, name, course, started, bank, the answers so far, left window
    QList<int> order;    // the bank positions of the blocks, in the order they are asked
    int minutesLeft = 0; // the countdown: "MM:SS" as the caption shows it
    int secondsLeft = 0;
    QDateTime kept; // when this state was handed over to be kept
    QString folder; // where its record goes, as the program that ran it was told
    QString journal;
    // Set once the record of the interrupted attempt has been made: its file name, which
    // the attempt taken up again ends under, so that its record replaces that one.
    QString recordFile;

    bool isRecorded() const { return !recordFile.isEmpty(); }
};

// The format that toJson writes and the newest that parseAttemptState reads.
inline constexpr int attemptStateFormat = 1;

// Files larger than this are refused unread: a state is a few kilobytes.
inline constexpr qsizetype maxAttemptStateBytes = 1024 * 1024;

QByteArray toJson(const AttemptState &state);
// A state read back, or why it cannot be, in English; a newer format is refused.
io::Result<AttemptState> parseAttemptState(const QByteArray &bytes);

// The record of an attempt cut short, as its state has it: ended when it was last kept,
// with the points and grade of the answers it has.
Record interruptedRecord(const AttemptState &state);

// Why an interrupted attempt cannot be taken up again, if it cannot.
enum class Resumable { Yes, TimeRanOut, AllAnswered, BankChanged, TooOld, Damaged };

// How long after its start an attempt may still be taken up: the course's time and this.
// A class restarts its machines within minutes of a power cut; past this, the lesson has
// moved on, and a break that long would be thinking time rather than an outage.
inline constexpr int resumeMarginMinutes = 30;

// Whether the attempt can be taken up again now, from the bank whose SHA-256 is `bankSha256`.
Resumable resumability(const AttemptState &state, const QString &bankSha256, const QDateTime &now);

} // namespace results
