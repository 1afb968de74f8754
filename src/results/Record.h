// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "io/Result.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace results {

// How an attempt ended: by the last answer, because the time was up, or because the window
// was closed before either; or it was cut short by a crash or a power cut, and its record
// was made from what the program had kept of it when it started again.
enum class End { Answers, Time, Closed, Interrupted };

// The word that records and journals write for how an attempt ended ("answers", "time",
// "closed", "interrupted"), and the end a word stands for.
QLatin1String endWord(End end);
std::optional<End> endOfWord(QStringView word);

// One answered block. Whether it was right is never kept: records sit where students can
// read them, and the answers would give the key away.
struct Answer
{
    int position = 0;            // the block's position in the bank file, from 1
    std::optional<QChar> option; // u'А', u'Б', u'В' (Cyrillic) or none
    double seconds = 0;          // time spent on the block, written with one decimal
};

// The bank file the attempt was asked from, so that a teacher can tell which one it was.
struct BankInfo
{
    QString file;
    QString sha256; // 64 lowercase hex digits
    int blocks = 0;
};

// A stretch of time in which the attempt was not running: from the last moment the program
// is known to have kept it to the moment the student took it up again.
struct Interruption
{
    QDateTime from, to;
};

// What is kept of one ended attempt.
struct Record
{
    QString id; // 32 lowercase hex digits, random (newRecordId())
    QString name;
    int course = 1;           // 1 or 2
    QDateTime started, ended; // local time with its UTC offset, whole seconds
    End end = End::Answers;
    int points = 0;
    QString grade;     // "5", "4", "3" or "2"
    int answered = 0;  // answers judged
    int questions = 0; // blocks in the working copy
    BankInfo bank;
    QList<Answer> answers;  // in the order asked
    int leftCount = 0;      // how many times the window lost the focus during the attempt
    double leftSeconds = 0; // for how long in all, one decimal
    QString host;           // the machine's name, which tells the teacher where it was taken
    QString program;        // e.g. "kurstest 0.1.0"
    QList<Interruption> interruptions; // in order; written only when there was one
};

// The format that toJson writes and the newest that parseRecord reads.
inline constexpr int recordFormat = 1;

// Files larger than this are refused unread: a record is a few kilobytes.
inline constexpr qsizetype maxRecordBytes = 1024 * 1024;

// This program's name and version, as records and seats name it ("kurstest 0.1.0").
QString thisProgram();

// 128 bits from the system's cryptographically strong source, so that records from
// several machines never share an id.
QString newRecordId();

// One UTF-8 JSON object on one line, ending in "\n". Times are written as the journal
// writes them, seconds rounded to one decimal.
QByteArray toJson(const Record &record);

// A record read back, or the reason it could not be, in English, naming the field. Reads
// format 1 and refuses newer ones; fields it does not know are ignored, so that a later
// format that only adds fields stays readable.
io::Result<Record> parseRecord(const QByteArray &bytes);

} // namespace results
