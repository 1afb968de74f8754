// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A strict reader of CSV as RFC 4180 writes it, with CR LF line ends: what a spreadsheet or
// Python's csv module would make of the journal, and a check that nothing in it is torn.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The rows, or nothing when the bytes are not well-formed: not UTF-8, a double quote in an
// unquoted field, text after a closing quote, a CR or LF outside quotes that is not a CR LF,
// an unclosed quote, or a last line without its CR LF.
inline std::optional<QList<QStringList>> parseCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool fieldStarted = false; // something of the current field has been read
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (!fieldStarted && c == u'"') {
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            if (i < n && text[i] != u',' && text[i] != u'\r')
                return std::nullopt;
            fieldStarted = true;
            continue;
        }
        if (c == u',') {
            row.append(field);
            field.clear();
            fieldStarted = false;
            ++i;
            continue;
        }
        if (c == u'\r') {
            if (i + 1 >= n || text[i + 1] != u'\n')
                return std::nullopt;
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            fieldStarted = false;
            i += 2;
            continue;
        }
        if (c == u'\n' || c == u'"')
            return std::nullopt;
        field += c;
        fieldStarted = true;
        ++i;
    }
    if (fieldStarted || !row.isEmpty())
        return std::nullopt;
    return rows;
}
