// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

// How an attempt ended: by the last answer, or because the time was up.
enum class AttemptEnd { Answers, Time };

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
};

// The journal's first line, with its line end.
inline constexpr char journalHeader[] =
    "time,name,course,points,grade,answered,questions,ended\r\n";

// ISO 8601 with seconds and the offset from UTC, which is written even when it is zero
// ("+00:00", not "Z"): each line says which local time it was taken in.
QString journalTime(const QDateTime &time);

// A field as a CSV line holds it: in double quotes, with inner quotes doubled, when it
// holds a comma, a double quote, a CR or an LF; as it is otherwise.
QString csvField(const QString &text);

// A name that a spreadsheet would take for a formula ("=", "+", "-", "@" first) gets a
// leading apostrophe, so opening the journal never runs what a student typed.
QString formulaSafe(const QString &text);

// One record as a UTF-8 CSV line, ending in CR LF.
QByteArray formatJournalRecord(const JournalRecord &record);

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

    // Appends the record, with the header first when the file is new or empty. Several
    // programs may append to one file at once: each record goes in whole, under a lock,
    // and is on the disk when this returns. The reason when it could not be written.
    [[nodiscard]] std::optional<QString> append(const JournalRecord &record) const;

private:
    QString m_fileName;
    QString m_path;
};

// Appends `record` to the file at `path` as JournalFile::append does.
[[nodiscard]] std::optional<QString> appendJournalRecord(const QString &path,
                                                         const QByteArray &record);

} // namespace platform
