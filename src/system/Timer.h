// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

namespace sys {

// A repeating timer switched on and off as a whole. Switching it on while it is on
// changes nothing and does not restart its period.
class Timer final : public QObject
{
    Q_OBJECT
public:
    explicit Timer(int intervalMs, QObject *parent = nullptr);
    ~Timer() override;

    bool enabled() const { return m_enabled; }
    // Raises "Not enough timers available" when the system has no timer left; the timer
    // then counts as on although it never ticks.
    void setEnabled(bool on);
    int interval() const { return m_interval; }

Q_SIGNALS:
    void timeout();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int m_interval;
    int m_id = 0;
    bool m_enabled = false;
};

} // namespace sys
