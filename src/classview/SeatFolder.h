// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The seat files of one results folder, read as the students may have left them: through
// io::OpenFolder, so that a link, a pipe or a file too large is passed over unread, and a
// file that is no seat is named, never believed.

#include "results/Seat.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace classview {

// The seat files read in one look at the folder at most. A class is some 30 machines; a
// student who fills the folder with thousands of them must not make each look take long.
inline constexpr int maxSeatFiles = 200;

struct SeatRead
{
    QString file;     // its name in the folder
    QByteArray bytes; // as read, which tells the view that it changed
    results::Seat seat;
};

// A file whose name ends in .seat that is not taken for a seat, and why, in Russian.
struct PassedOver
{
    QString file;
    QString reason;
};

struct FolderScan
{
    std::optional<QString> error; // why the folder itself could not be read, in Russian
    QList<SeatRead> seats;        // by file name
    QList<PassedOver> passedOver; // by file name
    int notRead = 0;              // seat files left for a later look: more than maxSeatFiles
    // Seats of the last look that could not be read this time, being replaced just then or
    // on a share going away or coming back: they stand as they were.
    QStringList unread;
};

// Looks at one folder again and again. What it keeps between looks lets it get past a
// folder filled with more seat files than it reads at once: the files that were seats
// last time are read first, and the others in turns, so that each is read in a few looks.
// Used from one thread at a time.
class SeatFolder
{
public:
    explicit SeatFolder(QString folder, int maxFiles = maxSeatFiles);

    FolderScan scan();

private:
    QString m_folder;
    int m_maxFiles;
    QSet<QString> m_seats; // the files that were seats at the last look
    qsizetype m_turn = 0;  // where the others are taken up at the next look
};

} // namespace classview
