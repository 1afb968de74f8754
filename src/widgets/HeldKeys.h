// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QSet>

#include <deque>

namespace widgets {

struct NativeKey;

// A key held down acts once. Its auto-repeated presses never reach a button, an option or a
// box, whichever window has the focus, so a held Enter answers one question, not the whole
// test, and cannot close the result box unread. A box that opens while a key is down
// ignores that key until it is released and pressed again. Text fields still repeat the
// keys that edit their text. A real press is never taken for a repeat.
//
// X servers report a held key in two ways, and neither carries a repeat mark: presses with
// no release between them (detectable auto-repeat), or a release and a press at one time.
// So whether a key is down must be known from every release, and Qt drops the releases
// that reach a window while a box blocks it: a key tapped to open a box would stay down for
// good. Presses and releases are therefore followed as the window system reports them,
// before Qt passes them to any window, and each press is judged there. Key events that come
// with no system event behind them are judged from what the windows see.
class HeldKeys final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Installs the filters on the application, once.
    static void install();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HeldKeys(QObject *parent) : QObject(parent) {}

    void follow(const NativeKey &key);

    struct SystemKey
    {
        bool down = false;
        quint64 releasedAt = 0;
        quint64 pressedAt = 0; // the last press, repeats included
    };
    struct Verdict
    {
        quint64 id;
        quint64 time;
        bool repeated;
    };
    QHash<quint64, SystemKey> m_system;
    std::deque<Verdict> m_verdicts; // the latest presses judged from system events

    // For key events with no system event behind them.
    QSet<quint64> m_down;
    QHash<quint64, quint64> m_releasedAt; // time of each key's last release
    QHash<quint64, quint64> m_pressedAt;  // time of each key's last press
};

} // namespace widgets
