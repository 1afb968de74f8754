// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PressGuard.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace widgets {

namespace {

bool pressesButton(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return !key->isAutoRepeat();
    default:
        return false;
    }
}

qint64 programClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

PressGuard::PressGuard(QAbstractButton *button) : QObject(button)
{
    // Filters run newest first: this one sees a press before the focus rules turn Enter
    // into a click.
    button->installEventFilter(this);
}

void PressGuard::shown(bool byThisButton)
{
    m_broughtAt = byThisButton ? m_lastPress : 0;
    m_shownAt = nowInEventTime();
    // On screen once the window has painted it, after this handler.
    QTimer::singleShot(0, this, [this] { m_shownAt = std::max(m_shownAt, nowInEventTime()); });
}

void PressGuard::observe(quint64 time)
{
    if (time == 0)
        return;
    m_offsets[m_observed++ % m_offsets.size()] = programClock() - static_cast<qint64>(time);
}

// Now, on the window system's clock, or a little before; 0 before any event came with a
// time.
quint64 PressGuard::nowInEventTime() const
{
    if (m_observed == 0)
        return 0;
    const auto end =
        m_offsets.begin() + static_cast<qsizetype>(std::min(m_observed, m_offsets.size()));
    const qint64 now = programClock() - *std::min_element(m_offsets.begin(), end);
    return now > 0 ? static_cast<quint64>(now) : 0;
}

// Without a time (an event made by the program itself) a press is never ignored.
bool PressGuard::ignored(quint64 time) const
{
    if (time == 0)
        return false;
    if (m_shownAt != 0 && time < m_shownAt)
        return true;
    const auto interval = static_cast<quint64>(
        std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    return m_broughtAt != 0 && time >= m_broughtAt && time - m_broughtAt < interval;
}

bool PressGuard::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    const quint64 time = static_cast<QInputEvent *>(event)->timestamp();
    observe(time);
    if (event->type() == QEvent::KeyPress) {
        if (!pressesButton(static_cast<QKeyEvent *>(event)))
            return false;
    } else if (event->type() == QEvent::MouseButtonPress ||
               event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
    } else {
        return false;
    }
    // An ignored press never puts the button down, so its release clicks nothing.
    if (ignored(time))
        return true;
    m_lastPress = time;
    return false;
}

} // namespace widgets
