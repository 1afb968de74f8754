// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The class as the view has seen it: each seat file with the time, by the view's own clock,
// at which its bytes last changed, so that a seat is silent when it stops writing, whatever
// its machine's clock says.

#include "SeatFolder.h"
#include "SeatLine.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace classview {

// How long a seat whose student left the window again stays marked.
inline constexpr int leftMarkedSeconds = 120;

// One row of the view.
struct SeatRow
{
    QString file; // the seat file's name, which keys the row
    SeatLine line;
    bool leftLately = false;        // the window was left again within leftMarkedSeconds
    std::optional<int> secondsLeft; // the time left, for sorting
    double leftSeconds = 0;         // how long the window was left, likewise

    bool operator==(const SeatRow &) const = default;
};

class Board
{
public:
    // What one look at the folder found; a file it did not find is forgotten, but those it
    // found and could not read (`unread`) stand as they were.
    void take(const QList<SeatRead> &seats, const QDateTime &now, const QStringList &unread = {});

    // The seats shown at `now` (today's, not closed long ago), by file name.
    QList<SeatRow> rows(const QDateTime &now) const;

private:
    struct Seen
    {
        QByteArray bytes;
        results::Seat seat;
        QDateTime lastChange;
        QDateTime leftGrew; // invalid until the view sees the window left again
    };
    std::map<QString, Seen> m_seen;
};

// "MM:SS" in seconds.
std::optional<int> captionSeconds(const QString &timeLeft);

} // namespace classview
