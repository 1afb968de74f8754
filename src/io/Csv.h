// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace io {

// A field as a CSV line holds it: in double quotes, with inner quotes doubled, when it
// holds a comma, a double quote, a CR or an LF; as it is otherwise.
QString csvField(const QString &text);

// One row of CSV from `pos` on, read as a spreadsheet would read it, forgiving what is not
// well-formed, as a file that a person edited may be: text after a closing quote belongs to
// the field, and a row ends at CR LF, LF or a CR alone. `ended` says whether a line end,
// and not the end of the bytes, closed it.
// Past `maxFields` fields, or `maxFieldBytes` bytes in one field, the row is still read to
// its end but no more is kept, and `overLimit` says so: a file that others may write can
// hold one endless row.
QList<QByteArray> readCsvRow(QByteArrayView bytes, qsizetype &pos, bool &ended);
QList<QByteArray> readCsvRow(QByteArrayView bytes, qsizetype &pos, bool &ended, qsizetype maxFields,
                             qsizetype maxFieldBytes, bool &overLimit);

// The first row of `row`, as readCsvRow() reads it, with every byte of its fields' text made
// a space but the double quotes: what is left is where its fields are quoted, the commas
// between them and its line end, each where it was; anything after the row stays as it is.
// A reader finds its fields, and its end, where it found those of the row, and each field
// holds nothing but spaces and the quotes that its text held.
QByteArray csvRowOutline(QByteArrayView row);

} // namespace io
