// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Csv.h"

#include <limits>

namespace io {

QString csvField(const QString &text)
{
    // Any of these left bare would be taken for the end of the field or row, or for quoting.
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted)
        return text;
    QString field = text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too: a"b
    // becomes "a""b".
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

namespace {

// Reads one row from `pos` as readCsvRow() does, telling `text` where each byte of a field's
// text is (for a doubled quote, the first of the two) and `endField` where each field ends:
// whether a line end closed the row.
template <typename Text, typename EndField>
bool scanCsvRow(QByteArrayView bytes, qsizetype &pos, Text text, EndField endField)
{
    // Set once the field has any text or an opening quote. A quote opens quoting only before that,
    // so in ab"c it is plain text.
    bool fieldStarted = false;
    bool ended = false;
    while (pos < bytes.size()) {
        const char c = bytes[pos];
        if (c == '"' && !fieldStarted) {
            fieldStarted = true;
            // Inside quotes commas and line ends are text. A quote that is never closed takes in
            // everything up to the end of the bytes.
            for (++pos; pos < bytes.size(); ++pos) {
                if (bytes[pos] == '"') {
                    if (pos + 1 < bytes.size() && bytes[pos + 1] == '"') {
                        text(pos);
                        ++pos;
                        continue;
                    }
                    // Steps past the closing quote with fieldStarted still true, so what follows
                    // joins the same field: "a"b reads as ab.
                    ++pos;
                    break;
                }
                text(pos);
            }
            continue;
        }
        ++pos;
        if (c == ',') {
            endField();
            fieldStarted = false;
        } else if (c == '\n' || c == '\r') {
            // CR LF is taken as one line end; otherwise the LF would be read as an empty row next
            // time.
            if (c == '\r' && pos < bytes.size() && bytes[pos] == '\n')
                ++pos;
            ended = true;
            break;
        } else {
            text(pos - 1);
            fieldStarted = true;
        }
    }
    // The last field has no comma after it, so it is closed here. Thus "a," gives two fields, and
    // no bytes at all give one empty field.
    endField();
    return ended;
}

} // namespace

QList<QByteArray> readCsvRow(QByteArrayView bytes, qsizetype &pos, bool &ended)
{
    // Needed only for the call: no row can pass the largest limits.
    bool overLimit = false;
    return readCsvRow(bytes, pos, ended, std::numeric_limits<qsizetype>::max(),
                      std::numeric_limits<qsizetype>::max(), overLimit);
}

QList<QByteArray> readCsvRow(QByteArrayView bytes, qsizetype &pos, bool &ended, qsizetype maxFields,
                             qsizetype maxFieldBytes, bool &overLimit)
{
    QList<QByteArray> fields;
    QByteArray field;
    overLimit = false;
    const auto add = [&](qsizetype at) {
        // Excess bytes are dropped but scanning goes on, so pos still ends up at the next row.
        // With a limit of 3, abcd is kept as abc.
        if (field.size() < maxFieldBytes)
            field += bytes[at];
        else
            overLimit = true;
    };
    const auto endField = [&] {
        if (fields.size() < maxFields)
            fields.append(field);
        else
            overLimit = true;
        // Cleared even when the field was not kept, so that its bytes do not run into the next
        // one.
        field.clear();
    };
    ended = scanCsvRow(bytes, pos, add, endField);
    return fields;
}

QByteArray csvRowOutline(QByteArrayView row)
{
    // A copy of the same length, so the offsets the scan reports fit both.
    QByteArray outline = row.toByteArray();
    qsizetype pos = 0;
    scanCsvRow(
        row, pos,
        [&](qsizetype at) {
            // For a doubled quote only the first is reported, and it is kept; the second is never
            // touched, so the pair survives. The row "a,b",c keeps its three quotes-and-comma
            // marks outside the text, while a, the inner comma, b and c become spaces.
            if (row[at] != '"')
                outline[at] = ' ';
        },
        [] {});
    return outline;
}

} // namespace io
