// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

namespace platform {

// A key held down acts once. Its auto-repeated presses never reach a button, an option or a
// box, whichever window has the focus, so a held Enter answers one question, not the whole
// test, and cannot close the result box unread. A box that opens while a key is down
// ignores that key until it is released and pressed again. Text fields still repeat the
// keys that edit their text.
//
// X servers report a held key in two ways, and neither can be trusted to carry the repeat
// mark: with detectable auto-repeat there is one release at the end and the repeated
// presses are unmarked, so a press of a key already down is a repeat; otherwise each repeat
// is a release and a press with the same time, and a busy program sees the release before
// the press arrives, so both come unmarked: a press at the very time of that key's release
// is a repeat too.
class HeldKeys final : public QObject
{
    Q_OBJECT
public:
    // Installs the filter on the application, once.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HeldKeys(QObject *parent) : QObject(parent) {}

    QSet<quint64> m_down;
    QHash<quint64, quint64> m_releasedAt; // time of each key's last release
};

} // namespace platform
