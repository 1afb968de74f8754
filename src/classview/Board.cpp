// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Board.h"

namespace classview {

// "12:05" gives 12 * 60 + 5 = 725; a caption of another length, an empty one included, or with a
// part that is not a number gives no value.
std::optional<int> captionSeconds(const QString &timeLeft)
{
    bool minutesRead = false;
    bool secondsRead = false;
    const int minutes = timeLeft.left(2).toInt(&minutesRead);
    const int seconds = timeLeft.mid(3).toInt(&secondsRead);
    if (timeLeft.size() != 5 || !minutesRead || !secondsRead)
        return std::nullopt;
    return minutes * 60 + seconds;
}

void Board::take(const QList<SeatRead> &seats, const QDateTime &now, const QStringList &unread)
{
    // Built afresh and swapped in at the end, so a file in neither list drops out with the old
    // map.
    std::map<QString, Seen> seen;
    for (const QString &file : unread)
        if (const auto before = m_seen.find(file); before != m_seen.end())
            seen[file] = std::move(before->second);
    for (const SeatRead &file : seats) {
        const auto before = m_seen.find(file.file);
        if (before == m_seen.end()) {
            // The earlier of the two times counts: a file written at 9:50 and first seen at 10:00
            // has been still for ten minutes already, while a machine whose clock runs ahead
            // cannot put the change in the future. Windows left before this first look set no
            // mark.
            seen[file.file] = {file.bytes, file.seat, std::min(now, file.seat.written), {}};
            continue;
        }
        Seen &was = before->second;
        // Equal bytes leave lastChange alone, which is how a seat's silence grows from look to
        // look.
        if (was.bytes != file.bytes) {
            const bool leftAgain = file.seat.leftCount > was.seat.leftCount ||
                                   file.seat.leftSeconds > was.seat.leftSeconds;
            // A new attempt on the seat starts its count again: not a window left.
            const bool sameAttempt = file.seat.name == was.seat.name &&
                                     file.seat.course == was.seat.course &&
                                     file.seat.leftCount >= was.seat.leftCount;
            if (leftAgain && sameAttempt)
                was.leftGrew = now;
            // Replaced only after the comparisons above, which need the previous seat.
            was.bytes = file.bytes;
            was.seat = file.seat;
            was.lastChange = now;
        }
        seen[file.file] = std::move(was);
    }
    m_seen = std::move(seen);
}

QList<SeatRow> Board::rows(const QDateTime &now) const
{
    QList<SeatRow> rows;
    for (const auto &[file, seen] : m_seen) {
        // Written today, which leaves out files of a day ago and older too.
        if (!isShown(seen.seat, now))
            continue;
        SeatRow row{file, describe(seen.seat, now, seen.lastChange), false, std::nullopt,
                    seen.seat.leftSeconds};
        // Left at 10:00:00, the seat is marked up to 10:01:59 and no longer at 10:02:00.
        row.leftLately = seen.leftGrew.isValid() && seen.leftGrew.secsTo(now) < leftMarkedSeconds;
        row.secondsLeft = captionSeconds(row.line.timeLeft);
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace classview
