// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Journal.h"

#include "io/Csv.h"
#include "io/LockedAppend.h"
#include "io/TextEncoding.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>

namespace results {

namespace {

// How far the first line is looked for: a header is a few dozen bytes, and a file whose
// first line runs longer is no journal's.
constexpr qint64 headerLimit = 4 * 1024;
// How much of a journal is searched for a record's id, under the lock that keeps every
// other program waiting: a class writes a few kilobytes a day, and past this the record
// is appended unchecked.
constexpr qint64 idSearchLimit = 16 * 1024 * 1024;

// What a spreadsheet takes for the start of a formula.
constexpr QStringView formulaStarts = u"=+-@";

// The columns that journals had before records had ids.
QStringList columnsWithoutId()
{
    QStringList columns = journalColumns();
    columns.removeAll(QStringLiteral("id"));
    return columns;
}

QString fieldOf(const Record &record, const QString &column)
{
    if (column == u"time")
        return journalTime(record.ended);
    if (column == u"name")
        return io::csvField(formulaSafe(record.name));
    if (column == u"course")
        return QString::number(record.course);
    if (column == u"points")
        return QString::number(record.points);
    if (column == u"grade")
        return io::csvField(record.grade);
    if (column == u"answered")
        return QString::number(record.answered);
    if (column == u"questions")
        return QString::number(record.questions);
    if (column == u"ended")
        return endWord(record.end);
    if (column == u"id")
        return io::csvField(record.id);
    return QString();
}

bool isRecordId(const QString &id)
{
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                      (c >= u'A' && c <= u'F');
           });
}

// The bytes of a journal after its byte-order mark, if any.
QByteArrayView withoutMark(QByteArrayView bytes)
{
    return bytes.startsWith(io::utf8ByteOrderMark) ? bytes.sliced(io::utf8ByteOrderMark.size())
                                                   : bytes;
}

// The columns that a journal's first row names, or none when it is no header: a header
// names "time" and "name" at least.
std::optional<QStringList> headerOf(const QList<QByteArray> &fields)
{
    QStringList columns;
    for (const QByteArray &field : fields)
        columns.append(QString::fromUtf8(field).trimmed());
    if (!columns.contains(u"time") || !columns.contains(u"name"))
        return std::nullopt;
    return columns;
}

// The header of the journal whose start is `content`, after the byte-order mark; all of
// the file when `whole` says so, else a first line that does not end in it is none.
std::optional<QStringList> headerColumns(QByteArrayView content, bool whole)
{
    qsizetype pos = 0;
    bool ended = false;
    const QList<QByteArray> fields = io::readCsvRow(content, pos, ended);
    if (!ended && !whole)
        return std::nullopt;
    return headerOf(fields);
}

// Whether a row after the header holds `id` in column `column`.
bool holdsId(QByteArrayView content, qsizetype column, const QString &id)
{
    qsizetype pos = 0;
    bool ended = false;
    io::readCsvRow(content, pos, ended); // the header
    while (pos < content.size()) {
        const QList<QByteArray> fields = io::readCsvRow(content, pos, ended);
        if (column < fields.size() &&
            QString::fromLatin1(fields[column]).trimmed().compare(id, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The bytes that go at the end of the locked journal for `record`: the header first when
// the file has none yet, a line end first when its last line lacks one, and the record in
// the file's own columns. None when the journal holds the record already.
io::Result<QByteArray> bytesToAppend(const io::LockedFile &file, const Record &record)
{
    const qint64 size = file.size();
    if (size == 0)
        return io::utf8ByteOrderMark.toByteArray() + journalHeader + journalLine(record);
    // A journal that this user may write but not read: its columns cannot be seen, so it
    // gets the eight that every journal has had, and no id.
    if (!file.canRead())
        return journalLine(record, columnsWithoutId());

    const io::Result<QByteArray> start = file.read(0, std::min(size, headerLimit));
    if (!start.ok())
        return start.failure();
    const qsizetype mark = start.value().size() - withoutMark(start.value()).size();
    // A file made empty beforehand by an editor that writes the mark still wants a header.
    if (start.value().size() == mark && size == mark)
        return journalHeader + journalLine(record);
    const bool startIsWhole = start.value().size() == size;
    const std::optional<QStringList> columns =
        headerColumns(QByteArrayView(start.value()).sliced(mark), startIsWhole);
    const qsizetype idColumn = columns ? columns->indexOf(u"id") : -1;

    QByteArray whole = startIsWhole ? start.value() : QByteArray();
    if (idColumn >= 0 && !record.id.isEmpty() && size <= idSearchLimit) {
        if (whole.isEmpty()) {
            io::Result<QByteArray> all = file.read(0, size);
            if (!all.ok())
                return all.failure();
            whole = std::move(all).value();
        }
        if (holdsId(QByteArrayView(whole).sliced(std::min<qsizetype>(mark, whole.size())), idColumn,
                    record.id))
            return QByteArray();
    }

    QByteArray last = whole.right(1);
    if (last.isEmpty()) {
        io::Result<QByteArray> end = file.read(size - 1, 1);
        if (!end.ok())
            return end.failure();
        last = std::move(end).value();
    }
    // A record glued to a line that someone left without its end would spoil both.
    QByteArray lineEnd;
    if (last == "\r")
        lineEnd = "\n";
    else if (last != "\n")
        lineEnd = "\r\n";
    return lineEnd + journalLine(record, columns.value_or(columnsWithoutId()));
}

} // namespace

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

QString formulaSafe(const QString &text)
{
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return u'\'' + text;
    return text;
}

QString withoutFormulaGuard(const QString &text)
{
    if (text.size() >= 2 && text[0] == u'\'' && formulaStarts.contains(text[1]))
        return text.mid(1);
    return text;
}

QByteArray journalLine(const Record &record, const QStringList &columns)
{
    QStringList fields;
    fields.reserve(columns.size());
    for (const QString &column : columns)
        fields.append(fieldOf(record, column));
    return fields.join(u',').toUtf8() + "\r\n";
}

io::Status appendToJournal(const QString &path, const Record &record,
                           std::chrono::milliseconds lockWait)
{
    if (!record.id.isEmpty() && !isRecordId(record.id))
        return io::Failure{
            QStringLiteral("the record id \"%1\" is not 32 hexadecimal digits").arg(record.id)};
    // Other programs of the class may append to the same file: the one that finds it empty
    // writes the header.
    return io::appendLocked(
        path, [&record](const io::LockedFile &file) { return bytesToAppend(file, record); },
        lockWait);
}

JournalFile::JournalFile(const QString &fileName)
    : m_fileName(fileName),
      m_path(fileName.isEmpty() ? QString() : QDir::current().absoluteFilePath(fileName))
{
}

io::Status JournalFile::append(const Record &record, std::chrono::milliseconds lockWait) const
{
    return appendToJournal(m_path, record, lockWait);
}

bool JournalRow::isBlank() const
{
    return m_fields.size() == 1 && m_fields[0].trimmed().isEmpty();
}

QString JournalRow::text(QStringView column) const
{
    const qsizetype i = m_columns.value(column.toString(), -1);
    return i >= 0 && i < m_fields.size() ? QString::fromUtf8(m_fields[i]).trimmed() : QString();
}

QString JournalRow::name() const
{
    return withoutFormulaGuard(text(u"name"));
}

std::optional<End> JournalRow::end() const
{
    return endOfWord(text(u"ended"));
}

std::optional<JournalReader> JournalReader::open(QByteArrayView bytes, qsizetype maxFields,
                                                 qsizetype maxFieldBytes)
{
    JournalReader reader(withoutMark(bytes), maxFields, maxFieldBytes);
    const JournalRow header = reader.next();
    std::optional<QStringList> columns = headerOf(header.m_fields);
    if (header.isOverLimit() || !columns || !columns->contains(u"points"))
        return std::nullopt;
    reader.m_columns = std::move(*columns);
    for (qsizetype i = 0; i < reader.m_columns.size(); ++i)
        reader.m_columnAt.insert(reader.m_columns[i], i);
    return reader;
}

JournalRow JournalReader::next()
{
    JournalRow row;
    bool ended = false;
    row.m_fields =
        io::readCsvRow(m_content, m_pos, ended, m_maxFields, m_maxFieldBytes, row.m_overLimit);
    row.m_columns = m_columnAt;
    row.m_number = ++m_rows;
    return row;
}

} // namespace results
