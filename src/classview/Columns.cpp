// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Columns.h"

#include <QDir>

namespace classview {

// Turns seat rows into text, for a cell at a time and for a whole printable HTML page. columnTitle
// and cellText are lookups by column, and printPage calls them for its header and body, so the
// page has the same wording as any other caller gets. Both return an empty string for a value
// outside the enum. printPage builds the page as one string, escapes the texts it is given and
// hands back UTF-8; writing the file is left to the caller.
QString columnTitle(Column column)
{
    switch (column) {
    case Column::Seat:
        return QStringLiteral("Место");
    case Column::Name:
        return QStringLiteral("Студент");
    case Column::Course:
        return QStringLiteral("Курс");
    case Column::Progress:
        return QStringLiteral("Ход теста");
    case Column::TimeLeft:
        return QStringLiteral("Осталось");
    case Column::LeftWindow:
        return QStringLiteral("Уходил из окна");
    case Column::State:
        return QStringLiteral("Состояние");
    }
    return QString();
}

QString cellText(const SeatRow &row, Column column)
{
    const SeatLine &line = row.line;
    switch (column) {
    case Column::Seat:
        return line.seat;
    case Column::Name:
        return line.name;
    case Column::Course:
        // A course of 0 or less leaves the cell empty instead of showing a number.
        return line.course > 0 ? QString::number(line.course) : QString();
    case Column::Progress:
        return line.progress;
    case Column::TimeLeft:
        return line.timeLeft;
    case Column::LeftWindow:
        // The arrow needs both a recent leaving and a text; without the second test a row could
        // show a lone arrow.
        return row.leftLately && !line.leftWindow.isEmpty() ? QStringLiteral("↑ ") + line.leftWindow
                                                            : line.leftWindow;
    case Column::State:
        return line.state;
    }
    return QString();
}

QByteArray printPage(const QString &folder, const QDateTime &taken, const QString &summary,
                     const QString &passedOver, const QList<SeatRow> &rows)
{
    const QString when = taken.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // A folder's name may hold an ampersand or an angle bracket, which the browser would take for
    // markup.
    const QString where = QDir::toNativeSeparators(folder).toHtmlEscaped();
    // %1 and %2 stand twice each, in the title and in the body, and one arg call fills all four in
    // a single pass, so a %2 in the folder's name is not replaced by the time. The 100% in the
    // style has no digit after the sign and is left alone.
    QString page = QStringLiteral(R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>Класс kurstest — %1, %2</title>
<style>
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 11pt; margin: 1.5em; }
h1 { font-size: 15pt; margin: 0 0 0.3em; }
p { margin: 0.3em 0; }
table { border-collapse: collapse; width: 100%; margin-top: 0.8em; }
th, td { border: 1px solid #888; padding: 3px 6px; text-align: left; vertical-align: top; }
th { background: #eee; }
tr.silent td, td.lately { font-weight: bold; }
@page { size: A4 landscape; margin: 12mm; }
@media print {
  body { margin: 0; font-size: 10pt; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
}
</style>
</head>
<body>
<h1>Класс kurstest</h1>
<p>Папка: %1</p>
<p>Снимок: %2</p>
)")
                       .arg(where, when);
    page += QStringLiteral("<p>%1</p>\n").arg(summary.toHtmlEscaped());
    if (!passedOver.isEmpty())
        page += QStringLiteral("<p>%1</p>\n").arg(passedOver.toHtmlEscaped());
    page += QStringLiteral("<table>\n<thead><tr>");
    // Both loops cast a number to Column, so columnCount must equal the number of its values,
    // which run from 0.
    for (int c = 0; c < columnCount; ++c)
        page += QStringLiteral("<th>%1</th>").arg(columnTitle(Column(c)));
    page += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const SeatRow &row : rows) {
        page += row.line.standing == Standing::Silent ? QStringLiteral("<tr class=\"silent\">")
                                                      : QStringLiteral("<tr>");
        for (int c = 0; c < columnCount; ++c) {
            // The bold class follows leftLately alone, while the arrow in the text also needs a
            // leftWindow that is not empty.
            const bool lately = Column(c) == Column::LeftWindow && row.leftLately;
            page += QStringLiteral("<td%1>%2</td>")
                        .arg(lately ? QStringLiteral(" class=\"lately\"") : QString(),
                             cellText(row, Column(c)).toHtmlEscaped());
        }
        page += QStringLiteral("</tr>\n");
    }
    page += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return page.toUtf8();
}

} // namespace classview
