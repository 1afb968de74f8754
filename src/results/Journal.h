// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The journal: one line of a UTF-8 CSV table for each record, for a spreadsheet on one
// machine, written here and read back by the teacher's report.

#include "Record.h"

#include "io/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <optional>

namespace results {

// A new journal starts with the UTF-8 byte-order mark, without which a spreadsheet on a
// Russian Windows takes the file for Windows-1251, then with the names of its columns.
inline constexpr char journalHeader[] =
    "time,name,course,points,grade,answered,questions,ended,id\r\n";

// The columns of a new journal, in order.
QStringList journalColumns();

// How long an append waits at most for another program that holds the journal locked.
inline constexpr std::chrono::milliseconds journalLockWait = std::chrono::seconds(2);

// ISO 8601 with seconds and the offset from UTC, which is written even when it is zero
// ("+00:00", not "Z"): each line says which local time it was taken in. Records write
// their times the same way.
QString journalTime(const QDateTime &time);

// A name that a spreadsheet would take for a formula ("=", "+", "-", "@" first) gets a
// leading apostrophe, so opening the journal never runs what a student typed; read back,
// the name loses it again.
QString formulaSafe(const QString &text);
QString withoutFormulaGuard(const QString &text);

// The record's line: UTF-8 CSV ending in CR LF, with one field for each of `columns` in
// their order: the record's value under a name it knows, an empty field under any other.
// A journal line keeps the record's totals and its id, never its answers.
QByteArray journalLine(const Record &record, const QStringList &columns = journalColumns());

// Appends the record's line to the journal at `path`, and gives the reason when it could not.
//
// Several programs may append to one file at once: each line goes in whole, under a lock on
// the file, and is on the disk when this returns (io::appendLocked()). A new or empty file
// gets the byte-order mark and the header first. A file that has lines already keeps its
// columns: the line is written under the names of its first line, which must name at least
// "time" and "name"; a file whose first line does not, or that this user may write but not
// read, gets the first eight columns, as journals before ids had them. A record whose id
// the journal's id column already holds is not written again, and that counts as written,
// but for one: a line that ended "interrupted" is replaced by a later record of its attempt
// with at least its answers, so that the journal keeps one line for each attempt. The
// record is written over it, padded with spaces, when it fits; otherwise it is appended, and
// the old line is made blank only then. A line that ended otherwise is never replaced. No
// write cut short at any byte leaves a quote open to swallow the lines after it. A journal
// that cannot be read, has no id column or is longer than kurstest searches (16 MB) is
// appended to, unchecked.
[[nodiscard]] io::Status appendToJournal(const QString &path, const Record &record,
                                         std::chrono::milliseconds lockWait = journalLockWait);

// The journal a teacher asked for: the file as it was named, for messages, and the path it
// was found at when named, so that a later change of the current folder cannot move it.
class JournalFile
{
public:
    JournalFile() = default; // no journal
    explicit JournalFile(const QString &fileName);

    bool isOn() const { return !m_path.isEmpty(); }
    const QString &fileName() const { return m_fileName; }
    const QString &path() const { return m_path; }

    // Appends the record as appendToJournal() does.
    [[nodiscard]] io::Status append(const Record &record,
                                    std::chrono::milliseconds lockWait = journalLockWait) const;

private:
    QString m_fileName;
    QString m_path;
};

// One row of a journal read back: its fields under the names of the journal's columns.
class JournalRow
{
public:
    // Its place in the file, counted in rows of CSV, the header being row 1.
    int number() const { return m_number; }
    // An empty line, as a spreadsheet may leave between rows, with nothing but commas and
    // spaces: a line that the journal made blank is one.
    bool isBlank() const;
    // More fields, or a longer field, than the reader keeps: what it kept is cut short.
    bool isOverLimit() const { return m_overLimit; }

    // The field under `column`, trimmed, as UTF-8; empty where the row has none.
    QString text(QStringView column) const;
    // The name as the student typed it, without the journal's formula guard.
    QString name() const;
    // How the attempt ended, by its word; none for a word the journal never writes.
    std::optional<End> end() const;

private:
    friend class JournalReader;

    QHash<QString, qsizetype> m_columns; // where each column's field is
    QList<QByteArray> m_fields;
    int m_number = 0;
    bool m_overLimit = false;
};

// Reads a journal row by row, as a spreadsheet would, forgiving what a person's editing may
// have left (io::readCsvRow()). Keeps no more than `maxFields` fields of a row and
// `maxFieldBytes` bytes of a field, as a file that others may write can hold one endless row.
class JournalReader
{
public:
    // The journal in `bytes`, which must outlive the reader; none when its first line (after
    // a byte-order mark) is no header that names "time", "name" and "points", or is longer
    // than the limits.
    static std::optional<JournalReader> open(QByteArrayView bytes, qsizetype maxFields,
                                             qsizetype maxFieldBytes);

    const QStringList &columns() const { return m_columns; }
    bool atEnd() const { return m_pos >= m_content.size(); }
    // The next row; only before atEnd().
    JournalRow next();

private:
    JournalReader(QByteArrayView content, qsizetype maxFields, qsizetype maxFieldBytes)
        : m_content(content), m_maxFields(maxFields), m_maxFieldBytes(maxFieldBytes)
    {
    }

    QByteArrayView m_content;
    qsizetype m_maxFields;
    qsizetype m_maxFieldBytes;
    qsizetype m_pos = 0;
    int m_rows = 0;
    QStringList m_columns;
    QHash<QString, qsizetype> m_columnAt;
};

} // namespace results
