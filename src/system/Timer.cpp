// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Timer.h"

#include "io/Errors.h"

#include <QTimerEvent>

namespace sys {

Timer::Timer(int intervalMs, QObject *parent) : QObject(parent), m_interval(intervalMs) {}

Timer::~Timer()
{
    if (m_id != 0)
        killTimer(m_id);
}

void Timer::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (!on) {
        if (m_id != 0)
            killTimer(m_id);
        m_id = 0;
        return;
    }
    // Precise, so that each tick lands in its own wall-clock second.
    m_id = startTimer(m_interval, Qt::PreciseTimer);
    if (m_id == 0)
        throw io::Exception(QStringLiteral("Not enough timers available"));
}

void Timer::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_id)
        Q_EMIT timeout();
    else
        QObject::timerEvent(event);
}

} // namespace sys
