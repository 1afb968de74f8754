// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Record.h"

#include <QDateTime>

#include <optional>

namespace results {

// One student's attempt as it happens: the window tells it what the student does, with the
// time of each step, and it makes the record when the attempt ends. It reads no widget.
class Attempt
{
public:
    // A start: the questions are ready and the first block is shown.
    void begin(const QString &name, int course, const QDateTime &at, const BankInfo &bank,
               int questions);

    // Takes up an attempt cut short at `interruptedAt`, as `soFar` had it, again at `at`:
    // the same id and answers, with the break noted.
    void resume(const Record &soFar, const QDateTime &interruptedAt, const QDateTime &at);

    bool isRunning() const { return m_running; }

    // The record as it stands at `at`, for keeping while the attempt runs: its answers so
    // far, and the time out of the window counted up to `at`.
    Record soFar(const QDateTime &at) const;

    // The answer button was pressed on the block at `position`, with `option` checked; the
    // next block, if any, is shown at the same moment.
    void answer(int position, std::optional<QChar> option, const QDateTime &at);

    // The program lost the keyboard to another one, and got it back.
    void leftWindow(const QDateTime &at);
    void backInWindow(const QDateTime &at);

    // The attempt ends: its record, and nothing running any more.
    Record end(End how, const QDateTime &at, int points, const QString &grade, int answered);

private:
    static double secondsBetween(const QDateTime &from, const QDateTime &to);

    bool m_running = false;
    Record m_record;
    QDateTime m_blockShown;
    std::optional<QDateTime> m_leftAt;
};

} // namespace results
