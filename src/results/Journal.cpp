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

// How long a row may be for a record to be written over it: a line of ours is a few hundred
// bytes at most, and every way a write over a row could be cut short is tried first.
constexpr qsizetype rowOverLimit = 4 * 1024;
// How many earlier rows of one attempt a record blanks at most, each by a write or two that
// the disk must take before the next: more than a crash or two leaves is no record's doing,
// and the report takes the latest row of an attempt over them.
constexpr int maxRowsBlanked = 4;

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

// The record's fields under `columns`, as the line writes them.
QStringList lineFields(const Record &record, const QStringList &columns)
{
    QStringList fields;
    fields.reserve(columns.size());
    for (const QString &column : columns)
        fields.append(fieldOf(record, column));
    return fields;
}

QByteArray lineOf(const QStringList &fields)
{
    return fields.join(u',').toUtf8() + "\r\n";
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

// A row after the header that holds the record's id, and where it is in the file.
struct IdRow
{
    qint64 start = 0;         // its first byte
    qint64 textEnd = 0;       // where its line end begins, or its end when it has none
    qint64 end = 0;           // past its line end
    QList<QByteArray> fields; // trimmed
};

// The journal's columns by the names of its first line, and where those are that a record
// written over a row depends on.
struct Layout
{
    explicit Layout(const QStringList &names)
        : columns(names), id(names.indexOf(u"id")), ended(names.indexOf(u"ended")),
          answered(names.indexOf(u"answered"))
    {
    }

    QString text(const IdRow &row, qsizetype column) const
    {
        return column >= 0 && column < row.fields.size() ? QString::fromUtf8(row.fields[column])
                                                         : QString();
    }
    bool isInterrupted(const IdRow &row) const
    {
        return endOfWord(text(row, ended)) == End::Interrupted;
    }
    // Nought where the row has no figure there.
    int answeredOf(const IdRow &row) const { return text(row, answered).toInt(); }

    QStringList columns;
    qsizetype id;
    qsizetype ended;
    qsizetype answered;
};

QList<QByteArray> trimmedFields(QByteArrayView bytes, qsizetype &pos, bool &ended)
{
    QList<QByteArray> fields = io::readCsvRow(bytes, pos, ended);
    for (QByteArray &field : fields)
        field = field.trimmed();
    return fields;
}

// The rows after the header of the journal `whole`, whose content starts at `mark`, that hold
// `id` in the id column.
QList<IdRow> rowsWithId(QByteArrayView whole, qsizetype mark, const Layout &layout,
                        const QString &id)
{
    QList<IdRow> rows;
    qsizetype pos = mark;
    bool ended = false;
    io::readCsvRow(whole, pos, ended); // the header
    while (pos < whole.size()) {
        IdRow row;
        row.start = pos;
        row.fields = trimmedFields(whole, pos, ended);
        if (layout.text(row, layout.id).compare(id, Qt::CaseInsensitive) != 0)
            continue;
        row.end = pos;
        row.textEnd = pos;
        if (ended)
            row.textEnd -=
                whole[pos - 1] == '\n' && pos - 2 >= row.start && whole[pos - 2] == '\r' ? 2 : 1;
        rows.append(std::move(row));
    }
    return rows;
}

// Whether every row in `bytes` ends within them, with no quote left open past their end.
bool rowsEndWithin(QByteArrayView bytes)
{
    qsizetype pos = 0;
    bool ended = false;
    bool overLimit = false;
    while (pos < bytes.size())
        io::readCsvRow(bytes, pos, ended, 0, 0, overLimit);
    return ended;
}

// Whether `to`, written over the row `from` of the same length, keeps the table whole however
// early the write stops: a program that dies while it writes, or a disk that takes only some
// of it, leaves a first part of `to` before the rest of `from`, and no such mix may leave a
// quote open that swallows the lines after it.
bool cutsKeepRows(QByteArrayView from, QByteArrayView to)
{
    Q_ASSERT(from.size() == to.size());
    QByteArray cut = from.toByteArray();
    if (!rowsEndWithin(cut))
        return false;
    for (qsizetype k = 0; k < cut.size(); ++k) {
        if (cut[k] == to[k])
            continue;
        cut[k] = to[k];
        if (!rowsEndWithin(cut))
            return false;
    }
    return true;
}

// The record's line, of the length of the row `bytes`, to be written over it: none when it
// does not fit, or a write of it cut short could tear the table.
std::optional<QByteArray> lineOver(QByteArrayView bytes, const Record &record,
                                   const QStringList &columns)
{
    if (bytes.size() > rowOverLimit)
        return std::nullopt;
    QStringList fields = lineFields(record, columns);
    const qsizetype room = bytes.size() - lineOf(fields).size();
    // The spaces go at the end of the last field without quotes, where every reader trims
    // them: after a closing quote they would make the line no CSV to a strict reader. The
    // time is never quoted, and every journal has one.
    const auto unquoted = std::find_if(fields.rbegin(), fields.rend(), [](const QString &field) {
        return !field.startsWith(u'"');
    });
    if (room < 0 || unquoted == fields.rend())
        return std::nullopt;
    *unquoted += QString(room, u' ');
    QByteArray line = lineOf(fields);
    if (!cutsKeepRows(bytes, line))
        return std::nullopt;
    return line;
}

// Makes the row `bytes` at `start`, whose text is its first `textLength` bytes, a row of
// spaces before its line end, which readers take for a blank line. Spaces written straight
// over quotes could, cut short, open a quote that runs on; such a row is first made its
// outline, its quotes and commas alone (io::csvRowOutline()), which reads as it did at every
// byte of the way, and then spaces. A row that cannot be blanked safely stays as it is.
io::Status blankRow(io::LockedFile &file, qint64 start, const QByteArray &bytes,
                    qsizetype textLength)
{
    if (bytes.size() > rowOverLimit)
        return {};
    const QByteArray blank = QByteArray(textLength, ' ') + bytes.sliced(textLength);
    QList<QByteArray> steps;
    if (cutsKeepRows(bytes, blank)) {
        steps = {blank};
    } else {
        const QByteArray outline = io::csvRowOutline(bytes);
        if (cutsKeepRows(bytes, outline) && cutsKeepRows(outline, blank))
            steps = {outline, blank};
    }
    for (const QByteArray &step : std::as_const(steps))
        if (io::Status written = file.overwrite(start, step.left(textLength)); !written.ok())
            return written;
    return {};
}

// What goes before a line appended to the journal `whole` so that it starts a line of its
// own: a record glued to a line that someone left without its end would spoil both.
QByteArray lineEndAfter(QByteArrayView whole)
{
    if (whole.endsWith('\r'))
        return "\n";
    if (whole.endsWith('\n'))
        return {};
    return "\r\n";
}

// Writes the record's `line` into the journal `whole`, which holds the rows `rows` of its id.
//
// A row that ends "interrupted" is replaced by a later record of its attempt with at least its
// answers, as the report takes such a record over it, so that the journal keeps one line for
// each attempt: the line is written over the row when it fits, padded with spaces, or else
// appended and the row made blank only then. A program that dies in between leaves both rows,
// the interrupted first, which the report reads as one attempt; the record, still waiting to
// be delivered, blanks the row when it comes again. A row that does not end "interrupted" is
// never replaced: the attempt ended, and a record of it that comes late is older. A record
// whose line the journal holds is not written again.
io::Status replaceRows(io::LockedFile &file, const QByteArray &whole, const Layout &layout,
                       const QList<IdRow> &rows, const Record &record, const QByteArray &line)
{
    qsizetype pos = 0;
    bool ended = false;
    const QList<QByteArray> wanted = trimmedFields(line, pos, ended);

    qint64 placed = 0;  // where the record's line begins
    QByteArray lineEnd; // what went before it when it was appended
    const auto same = std::find_if(rows.begin(), rows.end(),
                                   [&](const IdRow &row) { return row.fields == wanted; });
    if (same != rows.end()) {
        placed = same->start;
    } else {
        const IdRow &last = rows.last();
        if (!std::all_of(rows.begin(), rows.end(),
                         [&](const IdRow &row) { return layout.isInterrupted(row); }) ||
            record.answered < layout.answeredOf(last))
            return {};
        const std::optional<QByteArray> over =
            last.end == last.textEnd
                ? std::nullopt
                : lineOver(QByteArrayView(whole).sliced(last.start, last.end - last.start), record,
                           layout.columns);
        if (over) {
            if (io::Status written = file.overwrite(last.start, *over); !written.ok())
                return written;
            placed = last.start;
        } else {
            lineEnd = lineEndAfter(whole);
            placed = file.size() + lineEnd.size();
            if (io::Status written = file.append(lineEnd + line); !written.ok())
                return written;
        }
    }

    int blanked = 0;
    for (const IdRow &row : rows) {
        if (row.start >= placed || !layout.isInterrupted(row) ||
            layout.answeredOf(row) > record.answered)
            continue;
        if (++blanked > maxRowsBlanked)
            break;
        // The last row of the file may have had its line end only from the append.
        QByteArray bytes = whole.mid(row.start, row.end - row.start);
        if (row.textEnd == row.end)
            bytes += lineEnd;
        if (io::Status written = blankRow(file, row.start, bytes, row.textEnd - row.start);
            !written.ok())
            return written;
    }
    return {};
}

// Writes the record into the locked journal: the header first when the file has none yet,
// and the record's line in the file's own columns, after the rows of its attempt that the
// journal holds already (replaceRows()).
io::Status writeRecord(io::LockedFile &file, const Record &record)
{
    const qint64 size = file.size();
    if (size == 0)
        return file.append(io::utf8ByteOrderMark.toByteArray() + journalHeader +
                           journalLine(record));
    // A journal that this user may write but not read: its columns cannot be seen, so it
    // gets the eight that every journal has had, and no id; nor can its rows be, so the
    // record is appended as it always was.
    if (!file.canRead())
        return file.append(journalLine(record, columnsWithoutId()));

    const io::Result<QByteArray> start = file.read(0, std::min(size, headerLimit));
    if (!start.ok())
        return start.failure();
    const qsizetype mark = start.value().size() - withoutMark(start.value()).size();
    // A file made empty beforehand by an editor that writes the mark still wants a header.
    if (start.value().size() == mark && size == mark)
        return file.append(journalHeader + journalLine(record));
    const bool startIsWhole = start.value().size() == size;
    const std::optional<QStringList> columns =
        headerColumns(QByteArrayView(start.value()).sliced(mark), startIsWhole);
    const QByteArray line = journalLine(record, columns.value_or(columnsWithoutId()));

    // A journal without an id column, or one too long to search under the lock, gets the
    // record appended unchecked, as journals always have.
    QByteArray whole = startIsWhole ? start.value() : QByteArray();
    if (columns && columns->contains(u"id") && !record.id.isEmpty() && size <= idSearchLimit) {
        if (whole.isEmpty()) {
            io::Result<QByteArray> all = file.read(0, size);
            if (!all.ok())
                return all.failure();
            whole = std::move(all).value();
        }
        const Layout layout(*columns);
        if (const QList<IdRow> rows = rowsWithId(whole, mark, layout, record.id); !rows.isEmpty())
            return replaceRows(file, whole, layout, rows, record, line);
    }

    QByteArray last = whole.right(1);
    if (last.isEmpty()) {
        io::Result<QByteArray> end = file.read(size - 1, 1);
        if (!end.ok())
            return end.failure();
        last = std::move(end).value();
    }
    return file.append(lineEndAfter(last) + line);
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
    return lineOf(lineFields(record, columns));
}

io::Status appendToJournal(const QString &path, const Record &record,
                           std::chrono::milliseconds lockWait)
{
    if (!record.id.isEmpty() && !isRecordId(record.id))
        return io::Failure{
            QStringLiteral("the record id \"%1\" is not 32 hexadecimal digits").arg(record.id)};
    // Other programs of the class may write to the same file: the one that finds it empty
    // writes the header.
    return io::changeLocked(
        path, [&record](io::LockedFile &file) { return writeRecord(file, record); }, lockWait);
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
    return std::all_of(m_fields.begin(), m_fields.end(),
                       [](const QByteArray &field) { return field.trimmed().isEmpty(); });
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
