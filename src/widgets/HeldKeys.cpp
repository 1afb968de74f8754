// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HeldKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform {

namespace {

// The physical key where the platform tells it, else the key code.
quint64 keyId(const QKeyEvent *key)
{
    if (key->nativeScanCode() != 0)
        return (quint64(1) << 32) | key->nativeScanCode();
    return quint64(quint32(key->key()));
}

// Keys that act rather than edit: their repeats are dropped everywhere.
bool isActionKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool repeatAllowed(const QObject *target, const QKeyEvent *key)
{
    return qobject_cast<const QLineEdit *>(target) && !isActionKey(key->key());
}

} // namespace

void HeldKeys::install()
{
    static HeldKeys *const guard = [] {
        auto *filter = new HeldKeys(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    (void)guard;
}

bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ApplicationDeactivate:
        // A key released while another program had the keyboard was never seen released.
        m_down.clear();
        m_releasedAt.clear();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if (!watched->isWindowType()) {
        // Events sent to a widget directly, and those passed on to its parents, carry their
        // repeat mark; what comes from the platform was judged at its window already.
        if (event->type() == QEvent::KeyPress && key->isAutoRepeat())
            return !repeatAllowed(watched, key);
        return false;
    }
    // Every key event from the platform passes its window once, before any widget.
    const quint64 id = keyId(key);
    const quint64 time = key->timestamp();
    if (event->type() == QEvent::KeyRelease) {
        if (!key->isAutoRepeat()) {
            m_down.remove(id);
            m_releasedAt.insert(id, time);
        }
        return false;
    }
    const auto released = m_releasedAt.constFind(id);
    const bool pairedWithRelease =
        time != 0 && released != m_releasedAt.cend() && released.value() == time;
    const bool repeated = key->isAutoRepeat() || m_down.contains(id) || pairedWithRelease;
    m_down.insert(id);
    return repeated && !repeatAllowed(QApplication::focusWidget(), key);
}

} // namespace platform
