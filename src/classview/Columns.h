// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The columns of the class's table, as the window shows them and the printed page repeats
// them.

#include "Board.h"

#include <QString>

namespace classview {

enum class Column { Seat, Name, Course, Progress, TimeLeft, LeftWindow, State };
inline constexpr int columnCount = 7;

QString columnTitle(Column column);

// A row's cell as text; the time away is marked with an arrow while it is new.
QString cellText(const SeatRow &row, Column column);

// The printable page of the class as it stands: the folder, when it was taken, the lines
// above the table and the rows in the order given. UTF-8 HTML with its own print style.
QByteArray printPage(const QString &folder, const QDateTime &taken, const QString &summary,
                     const QString &passedOver, const QList<SeatRow> &rows);

} // namespace classview
