// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Attempt.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <algorithm>
#include <cmath>

namespace results {

// Tenths of a second, never below zero: a clock set back during the attempt costs nothing.
double Attempt::secondsBetween(const QDateTime &from, const QDateTime &to)
{
    const qint64 ms = std::max<qint64>(0, from.msecsTo(to));
    // Rounds to the nearest tenth: 1234 ms gives 12.34, which rounds to 12 and returns 1.2.
    return std::round(static_cast<double>(ms) / 100.0) / 10.0;
}

void Attempt::begin(const QString &name, int course, const QDateTime &at, const BankInfo &bank,
                    int questions)
{
    // A fresh record, so that no answers or time away from an earlier attempt carry over.
    m_record = Record{};
    m_record.id = newRecordId();
    m_record.name = name;
    m_record.course = course;
    m_record.started = at;
    m_record.bank = bank;
    m_record.questions = questions;
    m_record.host = QSysInfo::machineHostName();
    m_record.program = thisProgram();
    m_blockShown = at;
    m_leftAt.reset();
    m_running = true;
}

void Attempt::resume(const Record &soFar, const QDateTime &interruptedAt, const QDateTime &at)
{
    m_record = soFar;
    // The break never ends before it began, even if the clock was set back meanwhile.
    m_record.interruptions.append({interruptedAt, std::max(interruptedAt, at)});
    // The next answer is timed from here, so the break does not count towards its block.
    m_blockShown = at;
    m_leftAt.reset();
    m_running = true;
}

Record Attempt::soFar(const QDateTime &at) const
{
    // Works on a copy and leaves m_leftAt set: however often this is called, backInWindow() still
    // adds the whole absence once.
    Record record = m_record;
    if (m_leftAt)
        record.leftSeconds =
            std::round((record.leftSeconds + secondsBetween(*m_leftAt, at)) * 10.0) / 10.0;
    return record;
}

void Attempt::answer(int position, std::optional<QChar> option, const QDateTime &at)
{
    if (!m_running)
        return;
    m_record.answers.append({position, option, secondsBetween(m_blockShown, at)});
    m_blockShown = at;
}

void Attempt::leftWindow(const QDateTime &at)
{
    // A second loss without a return is ignored; it would count twice and move the start of the
    // absence later.
    if (!m_running || m_leftAt)
        return;
    ++m_record.leftCount;
    m_leftAt = at;
}

void Attempt::backInWindow(const QDateTime &at)
{
    if (!m_running || !m_leftAt)
        return;
    // Rounded again after adding, because tenths are inexact in binary: 0.1 + 0.2 would otherwise
    // be stored as slightly more than 0.3.
    m_record.leftSeconds =
        std::round((m_record.leftSeconds + secondsBetween(*m_leftAt, at)) * 10.0) / 10.0;
    m_leftAt.reset();
}

Record Attempt::end(End how, const QDateTime &at, int points, const QString &grade, int answered)
{
    backInWindow(at); // still away when it ended: counted up to the end
    m_record.ended = at;
    m_record.end = how;
    m_record.points = points;
    m_record.grade = grade;
    m_record.answered = answered;
    // Cleared only after backInWindow(), which does nothing once the attempt is not running.
    m_running = false;
    return m_record;
}

} // namespace results
