// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Csv.h"

#include <limits>

namespace io {

QString csvField(const QString &text)
{
    const bool quoted =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quoted)
        return text;
    QString field = text;
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QList<QByteArray> readCsvRow(QByteArrayView bytes, qsizetype &pos, bool &ended)
{
    bool overLimit = false;
    return readCsvRow(bytes, pos, ended, std::numeric_limits<qsizetype>::max(),
                      std::numeric_limits<qsizetype>::max(), overLimit);
}

QList<QByteArray> readCsvRow(QByteArrayView bytes, qsizetype &pos, bool &ended, qsizetype maxFields,
                             qsizetype maxFieldBytes, bool &overLimit)
{
    QList<QByteArray> fields;
    QByteArray field;
    bool fieldStarted = false;
    ended = false;
    overLimit = false;
    const auto add = [&](char c) {
        if (field.size() < maxFieldBytes)
            field += c;
        else
            overLimit = true;
    };
    const auto endField = [&] {
        if (fields.size() < maxFields)
            fields.append(field);
        else
            overLimit = true;
        field.clear();
    };
    while (pos < bytes.size()) {
        const char c = bytes[pos];
        if (c == '"' && !fieldStarted) {
            fieldStarted = true;
            for (++pos; pos < bytes.size(); ++pos) {
                if (bytes[pos] == '"') {
                    if (pos + 1 < bytes.size() && bytes[pos + 1] == '"') {
                        add('"');
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                add(bytes[pos]);
            }
            continue;
        }
        ++pos;
        if (c == ',') {
            endField();
            fieldStarted = false;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && pos < bytes.size() && bytes[pos] == '\n')
                ++pos;
            ended = true;
            break;
        } else {
            add(c);
            fieldStarted = true;
        }
    }
    endField();
    return fields;
}

} // namespace io
