// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HeldKeys.h"

#include "NativeKeys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace widgets {

namespace {

// Presses judged but not yet delivered: Qt queues a burst of system events before it hands
// the first to a window.
constexpr size_t keptVerdicts = 256;

// A key held down repeats far more often than this, after a first delay of at most two
// seconds on any desktop; a key silent for longer came up where this program could not see
// it, its release sent to another program's window.
constexpr quint64 heldSilenceLimit = 2500; // ms

// Whether a key last pressed at `last` and not seen released is still held at `now`.
bool stillHeld(quint64 last, quint64 now)
{
    return now == 0 || last == 0 || now < last || now - last < heldSilenceLimit;
}

quint64 scanCodeId(quint32 scanCode)
{
    return (quint64(1) << 32) | scanCode;
}

// The physical key where the platform tells it, else the key code.
quint64 keyId(const QKeyEvent *key)
{
    if (key->nativeScanCode() != 0)
        return scanCodeId(key->nativeScanCode());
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
        qApp->installNativeEventFilter(filter);
        return filter;
    }();
    (void)guard;
}

bool HeldKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (const std::optional<NativeKey> key = readNativeKey(eventType, message))
        follow(*key);
    return false;
}

// A press is a repeat when the system marks it so, when it comes at the very time of that
// key's release (an X server's repeat), or when the key has not come up since it last went
// down and has been repeating since.
void HeldKeys::follow(const NativeKey &key)
{
    const quint64 id = scanCodeId(key.scanCode);
    SystemKey &state = m_system[id];
    if (!key.press) {
        state.down = false;
        state.releasedAt = key.time;
        return;
    }
    const bool repeated = key.markedRepeat ||
                          (state.down && stillHeld(state.pressedAt, key.time)) ||
                          (key.time != 0 && state.releasedAt == key.time);
    state.down = true;
    state.pressedAt = key.time;
    m_verdicts.push_back({id, key.time, repeated});
    if (m_verdicts.size() > keptVerdicts)
        m_verdicts.pop_front();
}

bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ApplicationDeactivate:
        // A key released while another program had the keyboard was never seen released.
        m_down.clear();
        m_releasedAt.clear();
        m_pressedAt.clear();
        m_system.clear();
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
    bool repeated;
    const auto judged =
        std::find_if(m_verdicts.crbegin(), m_verdicts.crend(),
                     [&](const Verdict &v) { return v.id == id && v.time == time; });
    if (judged != m_verdicts.crend()) {
        repeated = judged->repeated || key->isAutoRepeat();
    } else {
        const auto released = m_releasedAt.constFind(id);
        const bool pairedWithRelease =
            time != 0 && released != m_releasedAt.cend() && released.value() == time;
        repeated = key->isAutoRepeat() ||
                   (m_down.contains(id) && stillHeld(m_pressedAt.value(id), time)) ||
                   pairedWithRelease;
    }
    m_down.insert(id);
    m_pressedAt.insert(id, time);
    return repeated && !repeatAllowed(QApplication::focusWidget(), key);
}

} // namespace widgets
