// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Journal.h"
#include "JournalHandle.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <thread>

namespace io {

namespace {

// How far the first line is looked for: a header is a few dozen bytes, and a file whose
// first line runs longer is no journal's.
constexpr qint64 headerLimit = 4 * 1024;
// How much of a journal is searched for a record's id, under the lock that keeps every
// other program waiting: a class writes a few kilobytes a day, and past this the record
// is appended unchecked.
constexpr qint64 idSearchLimit = 16 * 1024 * 1024;
// How often a locked journal is tried again while the wait lasts.
constexpr std::chrono::milliseconds lockRetry{25};

// The columns that journals had before records had ids.
QStringList columnsWithoutId()
{
    QStringList columns = journalColumns();
    columns.removeAll(QStringLiteral("id"));
    return columns;
}

QString endedWord(AttemptEnd ended)
{
    switch (ended) {
    case AttemptEnd::Answers:
        return QStringLiteral("answers");
    case AttemptEnd::Time:
        return QStringLiteral("time");
    case AttemptEnd::Closed:
        return QStringLiteral("closed");
    }
    return QString();
}

QString fieldOf(const JournalRecord &record, const QString &column)
{
    if (column == u"time")
        return journalTime(record.time);
    if (column == u"name")
        return csvField(formulaSafe(record.name));
    if (column == u"course")
        return QString::number(record.course);
    if (column == u"points")
        return QString::number(record.points);
    if (column == u"grade")
        return csvField(record.grade);
    if (column == u"answered")
        return QString::number(record.answered);
    if (column == u"questions")
        return QString::number(record.questions);
    if (column == u"ended")
        return endedWord(record.ended);
    if (column == u"id")
        return csvField(record.id);
    return QString();
}

bool isRecordId(const QString &id)
{
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                      (c >= u'A' && c <= u'F');
           });
}

// The columns that a journal's first line names, or nothing when it is no header: a
// header names "time" and "name" at least. `content` is the file from its start, after
// the byte-order mark, and holds all of it when `whole` says so.
std::optional<QStringList> headerColumns(QByteArrayView content, bool whole)
{
    qsizetype pos = 0;
    bool ended = false;
    const QList<QByteArray> fields = readCsvRow(content, pos, ended);
    if (!ended && !whole)
        return std::nullopt;
    QStringList columns;
    for (const QByteArray &field : fields)
        columns.append(QString::fromUtf8(field).trimmed());
    if (!columns.contains(u"time") || !columns.contains(u"name"))
        return std::nullopt;
    return columns;
}

// Whether a row after the header holds `id` in column `column`.
bool holdsId(QByteArrayView content, qsizetype column, const QString &id)
{
    qsizetype pos = 0;
    bool ended = false;
    readCsvRow(content, pos, ended); // the header
    while (pos < content.size()) {
        const QList<QByteArray> fields = readCsvRow(content, pos, ended);
        if (column < fields.size() &&
            QString::fromLatin1(fields[column]).trimmed().compare(id, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Takes the journal's lock, trying again and again while `wait` lasts: a program that holds
// it longer, stalled or stopped, must not stop this one.
std::optional<QString> lockWithin(JournalHandle &file, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        bool locked = false;
        if (std::optional<QString> failure = file.tryLock(locked))
            return failure;
        if (locked)
            return std::nullopt;
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return QStringLiteral("the journal is locked by another program");
        std::this_thread::sleep_for(std::min<Clock::duration>(left, lockRetry));
    }
}

// The bytes that go at the end of a locked journal of `size` bytes for `record`: the
// header first when the file has none yet, a line end first when its last line lacks one,
// and the record in the file's own columns. None when the journal holds the record already.
std::optional<QString> bytesToAppend(JournalHandle &file, qint64 size, const JournalRecord &record,
                                     std::optional<QByteArray> &bytes)
{
    bytes.reset();
    if (size == 0) {
        bytes = QByteArray(journalByteOrderMark) + journalHeader + formatJournalRecord(record);
        return std::nullopt;
    }
    // A journal that this user may write but not read: its columns cannot be seen, so it
    // gets the eight that every journal has had, and no id.
    if (!file.canRead()) {
        bytes = formatJournalRecord(record, columnsWithoutId());
        return std::nullopt;
    }

    QByteArray start;
    if (std::optional<QString> failure = file.readAt(0, std::min(size, headerLimit), start))
        return failure;
    const qsizetype mark = start.startsWith(journalByteOrderMark) ? 3 : 0;
    // A file made empty beforehand by an editor that writes the mark still wants a header.
    if (start.size() == mark && size == mark) {
        bytes = journalHeader + formatJournalRecord(record);
        return std::nullopt;
    }
    const std::optional<QStringList> columns =
        headerColumns(QByteArrayView(start).sliced(mark), start.size() == size);
    const qsizetype idColumn = columns ? columns->indexOf(u"id") : -1;

    QByteArray whole = start.size() == size ? start : QByteArray();
    if (idColumn >= 0 && !record.id.isEmpty() && size <= idSearchLimit) {
        if (whole.isEmpty()) {
            if (std::optional<QString> failure = file.readAt(0, size, whole))
                return failure;
        }
        if (holdsId(QByteArrayView(whole).sliced(std::min<qsizetype>(mark, whole.size())), idColumn,
                    record.id))
            return std::nullopt;
    }

    QByteArray last = whole.right(1);
    if (last.isEmpty()) {
        if (std::optional<QString> failure = file.readAt(size - 1, 1, last))
            return failure;
    }
    // A record glued to a line that someone left without its end would spoil both.
    QByteArray lineEnd;
    if (last == "\r")
        lineEnd = "\n";
    else if (last != "\n")
        lineEnd = "\r\n";
    bytes = lineEnd + formatJournalRecord(record, columns.value_or(columnsWithoutId()));
    return std::nullopt;
}

} // namespace

QString systemReason(const QString &words, long long err)
{
    return words.isEmpty() ? QStringLiteral("error %1").arg(err) : words;
}

QString notARegularFile()
{
    return QStringLiteral("not a regular file");
}

QStringList journalColumns()
{
    return QString::fromLatin1(journalHeader).trimmed().split(u',');
}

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

QString formulaSafe(const QString &text)
{
    if (!text.isEmpty() && QStringView(u"=+-@").contains(text.front()))
        return u'\'' + text;
    return text;
}

QByteArray formatJournalRecord(const JournalRecord &record, const QStringList &columns)
{
    QStringList fields;
    fields.reserve(columns.size());
    for (const QString &column : columns)
        fields.append(fieldOf(record, column));
    return fields.join(u',').toUtf8() + "\r\n";
}

JournalFile::JournalFile(const QString &fileName)
    : m_fileName(fileName),
      m_path(fileName.isEmpty() ? QString() : QDir::current().absoluteFilePath(fileName))
{
}

std::optional<QString> JournalFile::append(const JournalRecord &record,
                                           std::chrono::milliseconds lockWait) const
{
    return appendJournalRecord(m_path, record, lockWait);
}

std::optional<QString> appendJournalRecord(const QString &path, const JournalRecord &record,
                                           std::chrono::milliseconds lockWait)
{
    if (!record.id.isEmpty() && !isRecordId(record.id))
        return QStringLiteral("the record id \"%1\" is not 32 hexadecimal digits").arg(record.id);

    JournalHandle file;
    bool denied = false;
    std::optional<QString> opened = file.open(path, JournalHandle::Access::ReadWrite, denied);
    // A journal that students may add to but not read.
    if (opened && denied)
        opened = file.open(path, JournalHandle::Access::WriteOnly, denied);
    if (opened)
        return opened;
    // Other programs of the class may append to the same file: one at a time, and the one
    // that finds it empty writes the header.
    if (std::optional<QString> failure = lockWithin(file, lockWait))
        return failure;
    qint64 size = 0;
    if (std::optional<QString> failure = file.size(size))
        return failure;
    std::optional<QByteArray> bytes;
    if (std::optional<QString> failure = bytesToAppend(file, size, record, bytes))
        return failure;
    if (!bytes) // delivered before
        return file.close();

    // One write at the end that the lock keeps ours, never O_APPEND, which some network
    // file systems refuse or only imitate.
    qint64 written = 0;
    if (std::optional<QString> failure = file.writeAt(size, *bytes, written))
        return failure;
    if (written != bytes->size()) {
        // A torn line could leave a quoted field open that would swallow every later
        // record. Our own bytes are taken back, unless someone wrote after them since.
        qint64 after = -1;
        const bool undone = !file.size(after) && after == size + written && !file.truncate(size);
        QString reason =
            QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(bytes->size());
        if (!undone)
            reason += QStringLiteral(", and the journal now ends in a torn line");
        return reason;
    }
    if (std::optional<QString> failure = file.sync())
        return failure;
    return file.close();
}

} // namespace io
