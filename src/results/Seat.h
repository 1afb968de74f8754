// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A seat: what one running kurstest says of itself in the class's results folder, for the
// teacher's live view of the class. Replaced whole at each change; never the options chosen,
// nor anything that says whether an answer was right while the attempt runs.

#include "Record.h"
#include "io/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <optional>

namespace results {

struct Seat
{
    enum class State {
        Waiting,  // for a student to type a name
        Testing,  // an attempt runs
        Finished, // the attempt ended; its points and grade are known
        Closed,   // the program ended cleanly
    };

    QString host;    // the machine, which names the seat
    QString program; // e.g. "kurstest 0.1.0"
    State state = State::Waiting;
    QString name;   // the student's, empty while waiting
    int course = 0; // 1 or 2; 0 while waiting
    int answered = 0;
    int blocks = 0;
    QString timeLeft; // "MM:SS", as the caption shows it; empty while waiting
    int leftCount = 0;
    double leftSeconds = 0;    // one decimal
    std::optional<int> points; // only once finished
    QString grade;             // likewise
    QDateTime written;         // local time with its offset, whole seconds
};

// The format that toJson writes and the newest that parseSeat reads.
inline constexpr int seatFormat = 1;

// Files larger than this are refused unread: a seat says a few hundred bytes.
inline constexpr qsizetype maxSeatBytes = 4096;

// The name a seat file ends in, which the report passes over.
inline constexpr QLatin1String seatSuffix(".seat");

// The seat of an attempt as `record` has it, in `state`: its answers so far while it runs,
// and its points and grade once it is Finished. Time left and written time are the
// caller's.
Seat seatOf(const Record &record, Seat::State state);

// The seat of this program on this machine, waiting for a student.
Seat waitingSeat();

// The word a seat file writes for its state, and the state a word stands for.
QLatin1String stateWord(Seat::State state);
std::optional<Seat::State> stateOfWord(QStringView word);

// One UTF-8 JSON object on one line, ending in "\n".
QByteArray toJson(const Seat &seat);

// A seat read back, or why it cannot be, in English: not JSON, not a seat (a foreign
// file), a newer format, or a field that is missing or out of its range.
io::Result<Seat> parseSeat(const QByteArray &bytes);

} // namespace results
