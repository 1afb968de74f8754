// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Seats as the students' programs leave them in a results folder, for the teacher's view.

#include "HelperChecks.h"
#include "results/Seat.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// A seat in a test at question answered + 1 of 20, written at `written`.
inline results::Seat seatOf(const QString &host, results::Seat::State state,
                            const QDateTime &written, int answered = 11)
{
    results::Seat seat;
    seat.host = host;
    seat.program = QStringLiteral("kurstest 0.1.0");
    seat.state = state;
    seat.written = written;
    if (state == results::Seat::State::Testing || state == results::Seat::State::Finished) {
        seat.name = QStringLiteral("Студент ") + host;
        seat.course = 1;
        seat.blocks = 20;
        seat.answered = state == results::Seat::State::Finished ? 20 : answered;
        if (state == results::Seat::State::Testing) {
            seat.timeLeft = QStringLiteral("14:31");
        } else {
            seat.points = 34;
            seat.grade = QStringLiteral("5");
        }
    }
    return seat;
}

// Written whole under a hidden name and renamed into place, as the program replaces it.
[[nodiscard]] inline bool writeFile(const QString &folder, const QString &name,
                                    const QByteArray &bytes)
{
    const QString hidden = QDir(folder).filePath(u'.' + name + QStringLiteral(".new"));
    QFile file(hidden);
    HELPER_VERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    HELPER_COMPARE(file.write(bytes), bytes.size());
    file.close();
    HELPER_VERIFY(std::rename(QFile::encodeName(hidden).constData(),
                              QFile::encodeName(QDir(folder).filePath(name)).constData()) == 0);
    return true;
}

[[nodiscard]] inline bool writeSeat(const QString &folder, const results::Seat &seat)
{
    return writeFile(folder, seat.host + results::seatSuffix, results::toJson(seat));
}
