// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace io {

// How an attempt ended: by the last answer, because the time was up, or because the window
// was closed in the middle of it.
enum class AttemptEnd { Answers, Time, Closed };

// One ended attempt, as the journal keeps it.
struct JournalRecord
{
    QDateTime time; // when it ended, local time with its offset from UTC
    QString name;   // as the student typed it
    int course = 1; // 1 or 2
    int points = 0;
    QString grade;
    int answered = 0;  // answer presses that were judged
    int questions = 0; // blocks in the working copy
    AttemptEnd ended = AttemptEnd::Answers;
    // 32 hex digits that name this record wherever it is delivered again, or empty for a
    // record without one. A journal with an id column takes each id once.
    QString id;
};

// A new journal starts with the UTF-8 byte-order mark, without which a spreadsheet on a
// Russian Windows takes the file for Windows-1251, then with the names of its columns.
inline constexpr char journalByteOrderMark[] = "\xEF\xBB\xBF";
inline constexpr char journalHeader[] =
    "time,name,course,points,grade,answered,questions,ended,id\r\n";

// The columns of a new journal, in order.
QStringList journalColumns();

// How long an append waits at most for another program that holds the journal locked.
inline constexpr std::chrono::milliseconds journalLockWait = std::chrono::seconds(2);

// ISO 8601 with seconds and the offset from UTC, which is written even when it is zero
// ("+00:00", not "Z"): each line says which local time it was taken in.
QString journalTime(const QDateTime &time);

// A field as a CSV line holds it: in double quotes, with inner quotes doubled, when it
// holds a comma, a double quote, a CR or an LF; as it is otherwise.
QString csvField(const QString &text);

// A name that a spreadsheet would take for a formula ("=", "+", "-", "@" first) gets a
// leading apostrophe, so opening the journal never runs what a student typed.
QString formulaSafe(const QString &text);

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

// One record as a UTF-8 CSV line ending in CR LF, with one field for each of `columns` in
// their order: the record's value under a name it knows, an empty field under any other.
QByteArray formatJournalRecord(const JournalRecord &record,
                               const QStringList &columns = journalColumns());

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

    // Appends the record as appendJournalRecord() does.
    [[nodiscard]] std::optional<QString>
    append(const JournalRecord &record, std::chrono::milliseconds lockWait = journalLockWait) const;

private:
    QString m_fileName;
    QString m_path;
};

// Appends `record` to the journal at `path`, and gives the reason when it could not.
//
// Several programs may append to one file at once: each record goes in whole, under a lock
// on the file, and is on the disk when this returns. A program that holds the lock for
// longer than `lockWait` makes the append fail rather than wait on; it never takes much
// longer than `lockWait` and one write. A new or empty file gets the byte-order mark and
// the header first. A file that has lines already keeps its columns: the record is written
// under the names of its first line, which must name at least "time" and "name"; a file
// whose first line does not gets the first eight columns, as journals before ids had them.
// A record whose id the journal's id column already holds is not written again, and that
// counts as written. Safe to call from any thread, for any number of files at once.
[[nodiscard]] std::optional<QString>
appendJournalRecord(const QString &path, const JournalRecord &record,
                    std::chrono::milliseconds lockWait = journalLockWait);

} // namespace io
