// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The class as the window shows it, kept up to date: the folder read on a thread of its own,
// one look at a time, so that a share that hangs holds no window; and the rows and the
// lines above them changed only when what they say changes.

#include "Background.h"
#include "Board.h"
#include "SeatFolder.h"

#include <QDateTime>
#include <QObject>

#include <functional>

namespace classview {

// How often the window looks at the folder: a network folder tells nobody of a change, and
// a change must show within a few seconds, a look on a share itself taking up to one.
inline constexpr int refreshMilliseconds = 1000;

// A look at the folder that takes longer than this is a folder that does not answer.
inline constexpr int notAnsweringSeconds = 5;

class ClassWatch final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using Scan = std::function<FolderScan()>; // runs on the watch's own thread

    ClassWatch(Scan scan, Clock clock, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(ClassWatch)

    // Starts a look at the folder unless one is under way, and judges the seats, and a look
    // that takes too long, by the clock's time now.
    void refresh();

    // Whether a look at the folder is under way.
    bool looking() const { return m_background.busy(); }

    const QList<SeatRow> &rows() const { return m_rows; }
    // Whether the rows are as the folder has them now, not as they were when it was last
    // read.
    bool current() const { return m_state == State::Read; }
    // The counts above the rows and how the folder answers.
    const QString &summary() const { return m_summary; }
    // The seat files passed over, and why; empty when none was.
    const QString &passedOver() const { return m_passedOver; }

Q_SIGNALS:
    void changed(); // the rows, current(), summary() or passedOver()

private:
    enum class State { Reading, Read, Unreadable, NotAnswering };

    void take(const FolderScan &scan);
    void judge(bool passedOverChanged = false);

    Scan m_scan;
    Clock m_clock;
    Background m_background;
    Board m_board;
    State m_state = State::Reading;
    QString m_error;
    QDateTime m_lookStarted; // of the look under way
    QDateTime m_lastRead;    // when a look last read the folder
    QList<SeatRow> m_rows;
    QString m_summary;
    QString m_passedOver;
};

// The passed-over files of a look, as the window says them.
QString passedOverWords(const FolderScan &scan);

} // namespace classview
