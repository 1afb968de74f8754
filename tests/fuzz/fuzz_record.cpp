// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a record file, as a student may leave one in the results folder: the reader
// either refuses them with a reason or gives a record, and a record that the report takes
// as plausible keeps within what kurstest writes, so that nothing the report counts on it
// is out of range. Its points and grade are worked out again from the answers and the key,
// and its JSON reads back as the same record.

#include "Invariants.h"
#include "report/Checks.h"
#include "results/Journal.h"
#include "results/Record.h"
#include "scoring/Scoring.h"

#include <QDateTime>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::fail;
using fuzzing::now;

scoring::Course courseOf(int course)
{
    return course == 2 ? scoring::Course::Second : scoring::Course::First;
}

std::optional<scoring::Option> optionOf(const std::optional<QChar> &letter)
{
    return letter ? scoring::optionOfLetter(*letter) : std::nullopt;
}

// The grade from the bands themselves, highest first.
char gradeFromBands(int points)
{
    for (const scoring::GradeBand &band : scoring::GradeBands)
        if (points >= band.lowestPoints)
            return band.grade;
    return '2';
}

// Seconds as toJson writes them: to a tenth.
double tenths(double seconds)
{
    return std::round(seconds * 10) / 10;
}

bool sameBreaks(const results::Record &a, const results::Record &b)
{
    if (a.interruptions.size() != b.interruptions.size())
        return false;
    for (qsizetype i = 0; i < a.interruptions.size(); ++i) {
        const results::Interruption &x = a.interruptions[i], &y = b.interruptions[i];
        if (x.from != y.from || x.to != y.to ||
            results::journalTime(x.from) != results::journalTime(y.from) ||
            results::journalTime(x.to) != results::journalTime(y.to))
            return false;
    }
    return true;
}

bool sameRecord(const results::Record &a, const results::Record &b)
{
    if (a.answers.size() != b.answers.size())
        return false;
    for (qsizetype i = 0; i < a.answers.size(); ++i) {
        const results::Answer &x = a.answers[i], &y = b.answers[i];
        if (x.position != y.position || x.option != y.option || tenths(x.seconds) != y.seconds)
            return false;
    }
    // Times compare by their text too: the same instant in another offset is another record.
    return a.id == b.id && a.name == b.name && a.course == b.course && a.started == b.started &&
           a.ended == b.ended &&
           results::journalTime(a.started) == results::journalTime(b.started) &&
           results::journalTime(a.ended) == results::journalTime(b.ended) && a.end == b.end &&
           a.points == b.points && a.grade == b.grade && a.answered == b.answered &&
           a.questions == b.questions && a.bank.file == b.bank.file &&
           a.bank.sha256 == b.bank.sha256 && a.bank.blocks == b.bank.blocks &&
           a.leftCount == b.leftCount && tenths(a.leftSeconds) == b.leftSeconds &&
           a.host == b.host && a.program == b.program && sameBreaks(a, b);
}

void checkBounds(const results::Record &record)
{
    const int blocks = record.bank.blocks;
    if (blocks < 1 || blocks > 50)
        fail("a plausible record's bank has not 1 to 50 blocks");
    if (record.answers.size() > 50)
        fail("a plausible record has more than 50 answers");
    if (record.name.trimmed().isEmpty() || record.name.size() > 100)
        fail("a plausible record's name is empty or longer than 100");
    if (record.host.size() > 255)
        fail("a plausible record's host is longer than 255");
    if (record.course != 1 && record.course != 2)
        fail("a plausible record of neither course");

    const double longest = scoring::courseFacts(courseOf(record.course)).minutes * 60.0 + 5 * 60.0;
    QSet<int> seen;
    double spent = 0;
    for (const results::Answer &answer : record.answers) {
        if (answer.position < 1 || answer.position > blocks)
            fail("a plausible record answers a position outside its bank");
        if (seen.contains(answer.position))
            fail("a plausible record answers a position twice");
        seen.insert(answer.position);
        if (!(answer.seconds >= 0) || answer.seconds > longest)
            fail("a plausible record spent longer on one answer than the test lasts");
        spent += answer.seconds;
    }
    if (spent > longest)
        fail("a plausible record's answers took longer than the test lasts");
    if (!(record.leftSeconds >= 0) || record.leftSeconds > longest)
        fail("a plausible record was out of the window longer than the test lasts");

    if (!record.started.isValid() || !record.ended.isValid())
        fail("a plausible record without its times");
    if (record.ended < record.started)
        fail("a plausible record ended before it started");
    // The breaks: in order within the attempt, each taken up while it could be, and the
    // time the attempt ran without them no longer than the test.
    if (record.interruptions.size() > 100)
        fail("a plausible record has more than 100 breaks");
    const qint64 resumable =
        (scoring::courseFacts(courseOf(record.course)).minutes + 30) * 60 + 5 * 60;
    qint64 ran = record.started.secsTo(record.ended);
    QDateTime after = record.started;
    for (qsizetype i = 0; i < record.interruptions.size(); ++i) {
        const results::Interruption &gap = record.interruptions[i];
        if (gap.from < after || gap.to < gap.from)
            fail("a plausible record's breaks are out of order");
        const bool last = i + 1 == record.interruptions.size();
        if (gap.from > record.ended ||
            (gap.to > record.ended && !(last && record.end == results::End::Interrupted)))
            fail("a plausible record's break ends after the attempt");
        if (record.started.secsTo(gap.to) > resumable)
            fail("a plausible record was taken up again too late");
        ran -= gap.from.secsTo(std::min(gap.to, record.ended));
        after = gap.to;
    }
    if (ran > static_cast<qint64>(longest))
        fail("a plausible record lasted longer than the test");
    if (now().secsTo(record.ended) > 15 * 60)
        fail("a plausible record ended after the report was made");
}

void checkJudged(const results::Record &record)
{
    const report::Judged judged = report::judge(record);
    if (judged.points < 0 || judged.points > 40 || judged.points % 2 != 0)
        fail("judged points not an even number from 0 to 40");
    int right = 0;
    for (const results::Answer &answer : record.answers)
        if (scoring::isCorrect(courseOf(record.course), answer.position, optionOf(answer.option)))
            ++right;
    if (judged.points != scoring::PointsPerAnswer * right)
        fail("judged points are not two for each right answer");
    if (judged.grade.size() != 1 || judged.grade[0] < u'2' || judged.grade[0] > u'5' ||
        judged.grade[0] != QLatin1Char(gradeFromBands(judged.points)) ||
        judged.grade != scoring::grade(judged.points))
        fail("judged grade is not the grade of its points");
    if (judged.answered != record.answers.size())
        fail("judged answers are not the answers given");
    // The notes are there exactly when the record's own totals are not the judged ones.
    const QStringList notes = report::disagreements(record, judged);
    const bool agrees = record.points == judged.points && record.grade == judged.grade &&
                        record.answered == judged.answered;
    if (agrees != notes.isEmpty())
        fail("disagreements do not match the totals");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const io::Result<results::Record> parsed = results::parseRecord(bytes);
    if (!parsed.ok() && parsed.failure().words.isEmpty())
        fail("a record refused without a reason");
    if (!parsed.ok())
        return 0;
    const results::Record &record = parsed.value();
    if (!report::implausible(record, now()).isEmpty())
        return 0;

    checkBounds(record);
    checkJudged(record);

    const QByteArray json = results::toJson(record);
    const io::Result<results::Record> again = results::parseRecord(json);
    if (!again.ok())
        fail("a plausible record's JSON does not read back");
    if (!sameRecord(record, again.value()))
        fail("a plausible record's JSON reads back as another record");
    if (results::toJson(again.value()) != json)
        fail("a record read back writes other JSON");
    return 0;
}
