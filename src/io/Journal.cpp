// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Journal.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>

namespace platform {

QString journalTime(const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    const int offset = time.offsetFromUtc();
    const int offsetMinutes = std::abs(offset) / 60;
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year(), date.month(),
                             date.day(), clock.hour(), clock.minute(), clock.second(),
                             offset < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
}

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

QString formulaSafe(const QString &text)
{
    if (!text.isEmpty() && QStringView(u"=+-@").contains(text.front()))
        return u'\'' + text;
    return text;
}

QByteArray formatJournalRecord(const JournalRecord &record)
{
    const QStringList fields = {
        journalTime(record.time),
        csvField(formulaSafe(record.name)),
        QString::number(record.course),
        QString::number(record.points),
        csvField(record.grade),
        QString::number(record.answered),
        QString::number(record.questions),
        record.ended == AttemptEnd::Answers ? QStringLiteral("answers") : QStringLiteral("time"),
    };
    return fields.join(u',').toUtf8() + "\r\n";
}

JournalFile::JournalFile(const QString &fileName)
    : m_fileName(fileName),
      m_path(fileName.isEmpty() ? QString() : QDir::current().absoluteFilePath(fileName))
{
}

std::optional<QString> JournalFile::append(const JournalRecord &record) const
{
    return appendJournalRecord(m_path, formatJournalRecord(record));
}
} // namespace platform
