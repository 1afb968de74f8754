// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AttemptState.h"

#include "Journal.h"
#include "Outbox.h"
#include "scoring/Scoring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace results {

namespace {

// More blocks than any bank the program takes: an order longer than this is no one's.
constexpr int maxBlocks = 1000;

io::Failure damaged(const QString &why)
{
    return {why};
}

scoring::Course courseOf(const Record &record)
{
    // Any course number other than 1 is judged as the second course.
    return record.course == 1 ? scoring::Course::First : scoring::Course::Second;
}

// What the answers in `record` earn, judged by its course's key.
int correctAnswers(const Record &record)
{
    const scoring::Course course = courseOf(record);
    int correct = 0;
    for (const Answer &answer : record.answers) {
        // A block answered with nothing checked is still passed to the key, as no option.
        const std::optional<scoring::Option> option =
            answer.option ? scoring::optionOfLetter(*answer.option) : std::nullopt;
        if (scoring::isCorrect(course, answer.position, option))
            ++correct;
    }
    return correct;
}

// The order is a permutation of the blocks, and the answers are its first blocks in turn.
std::optional<QString> orderFault(const AttemptState &state)
{
    const Record &record = state.record;
    // Checked first, so that the loops below run over at most maxBlocks positions.
    if (state.order.size() != record.questions || record.questions > maxBlocks)
        return QStringLiteral("its order has %1 blocks, the attempt %2")
            .arg(state.order.size())
            .arg(record.questions);
    QSet<int> seen;
    for (const int position : state.order) {
        // With n entries, each within 1 to n and none repeated, every block must occur exactly
        // once: 3, 1, 2 passes, while 3, 1, 3 fails at the second 3.
        if (position < 1 || position > state.order.size() || seen.contains(position))
            return QStringLiteral("its order is not a shuffle of the blocks");
        seen.insert(position);
    }
    // Keeps state.order[i] in range in the loop below.
    if (record.answers.size() > state.order.size())
        return QStringLiteral("it has more answers than blocks");
    // For the order 3, 1, 2, answers to blocks 3 and 1 pass; answers to 1 and 3 fail at the first.
    for (qsizetype i = 0; i < record.answers.size(); ++i)
        if (record.answers[i].position != state.order[i])
            return QStringLiteral("its answers are not to the blocks in its order");
    return std::nullopt;
}

} // namespace

Record interruptedRecord(const AttemptState &state)
{
    Record record = state.record;
    record.ended = state.kept;
    record.end = End::Interrupted;
    // Worked out from the answers, not taken from the record, whose points toJson() writes as 0.
    record.points = scoring::points(static_cast<quint16>(correctAnswers(record)));
    record.grade = scoring::grade(record.points);
    record.answered = static_cast<int>(record.answers.size());
    return record;
}

QByteArray toJson(const AttemptState &state)
{
    QJsonArray order;
    for (const int position : state.order)
        order.append(position);
    // Not judged: the student may read this file while the attempt runs, and points that
    // grow with an answer would tell which answers were right. The record made of it after a
    // crash is judged then.
    Record unjudged = state.record;
    // Only the copy is marked as interrupted; parseAttemptState() clears the end time again when
    // it reads the state back.
    unjudged.ended = state.kept;
    unjudged.end = End::Interrupted;
    unjudged.points = 0;
    unjudged.grade = scoring::grade(0);
    unjudged.answered = static_cast<int>(unjudged.answers.size());
    const QJsonObject object{
        {QStringLiteral("state"), attemptStateFormat},
        {QStringLiteral("record"), QJsonDocument::fromJson(toJson(unjudged)).object()},
        {QStringLiteral("order"), order},
        {QStringLiteral("clock"), QJsonObject{{QStringLiteral("minutes"), state.minutesLeft},
                                              {QStringLiteral("seconds"), state.secondsLeft}}},
        {QStringLiteral("kept"), journalTime(state.kept)},
        {QStringLiteral("folder"), state.folder},
        {QStringLiteral("journal"), state.journal},
        {QStringLiteral("record_file"), state.recordFile},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

io::Result<AttemptState> parseAttemptState(const QByteArray &bytes)
{
    if (bytes.size() > maxAttemptStateBytes)
        return damaged(QStringLiteral("%1 bytes, too large for a kept attempt").arg(bytes.size()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // A syntax error leaves a null document, so this one test catches both bad JSON and a valid
    // array; parseError tells the two apart for the message.
    if (!document.isObject())
        return damaged(parseError.error != QJsonParseError::NoError
                           ? QStringLiteral("not JSON: %1").arg(parseError.errorString())
                           : QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    const QJsonValue format = object.value(QStringLiteral("state"));
    // The format is compared as a double, so nothing is truncated: a missing or textual value and
    // 0 are refused here, 1 is read, and 1.5 or 2 is refused below as newer.
    if (!format.isDouble() || format.toDouble() < 1)
        return damaged(QStringLiteral("not an attempt kept by this program"));
    if (format.toDouble() > attemptStateFormat)
        return damaged(QStringLiteral("kept in format %1, newer than this program reads")
                           .arg(format.toDouble()));

    // Turned back into bytes because parseRecord() takes bytes; the nested record is thus read by
    // the same parser as a record file.
    io::Result<Record> record =
        parseRecord(QJsonDocument(object.value(QStringLiteral("record")).toObject()).toJson());
    if (!record.ok())
        return damaged(QStringLiteral("its record: %1").arg(record.failure().words));
    AttemptState state;
    state.record = std::move(record).value();
    // An entry that is not a whole number becomes 0, which orderFault() refuses because positions
    // start at 1; dropping it instead would shift the blocks after it.
    for (const QJsonValue position : object.value(QStringLiteral("order")).toArray())
        state.order.append(position.isDouble() ? position.toInt() : 0);
    const QJsonObject clock = object.value(QStringLiteral("clock")).toObject();
    const QJsonValue minutes = clock.value(QStringLiteral("minutes"));
    const QJsonValue seconds = clock.value(QStringLiteral("seconds"));
    // A missing, textual or fractional figure becomes -1, which the range check below refuses,
    // rather than 0, which could pass for a countdown that has run out.
    state.minutesLeft = minutes.toInt(-1);
    state.secondsLeft = seconds.toInt(-1);
    // Taken up again, the attempt runs on this countdown: more than its course's time
    // would be time given away.
    const int courseMinutes = scoring::courseFacts(courseOf(state.record)).minutes;
    // Compared in seconds, so the limit holds to the second: were the course 40 minutes, 40:00
    // would pass and 40:01, 2401 seconds against 2400, would not. The 60LL keeps a huge minutes
    // figure from overflowing int.
    if (!minutes.isDouble() || !seconds.isDouble() || state.minutesLeft < 0 ||
        state.secondsLeft < 0 || state.secondsLeft > 59 ||
        state.minutesLeft * 60LL + state.secondsLeft > courseMinutes * 60LL)
        return damaged(QStringLiteral("its countdown is not minutes and seconds within the "
                                      "course's %1 minutes")
                           .arg(courseMinutes));
    state.kept =
        QDateTime::fromString(object.value(QStringLiteral("kept")).toString(), Qt::ISODate);
    if (!state.kept.isValid())
        return damaged(QStringLiteral("it does not say when it was kept"));
    state.folder = object.value(QStringLiteral("folder")).toString();
    state.journal = object.value(QStringLiteral("journal")).toString();
    state.recordFile = object.value(QStringLiteral("record_file")).toString();
    // Either place alone is enough; only a state with neither is refused.
    if (state.folder.isEmpty() && state.journal.isEmpty())
        return damaged(QStringLiteral("it names no place for its record"));
    // The attempt taken up again ends under this name and replaces that file, so the name must
    // carry this record's id, or another attempt's record could be overwritten. An empty name
    // means no record was made yet and is not checked.
    if (state.isRecorded() &&
        (!isRecordFileName(state.recordFile) || !state.recordFile.contains(state.record.id)))
        return damaged(QStringLiteral("its record's file name is not one this program makes"));
    // Needs both the record and the order filled in. From here on, the answers are known to be the
    // first blocks of the order, so the next block to ask is order[answers.size()].
    if (const std::optional<QString> fault = orderFault(state))
        return damaged(*fault);
    // The record says interrupted at `kept` as written; the attempt itself runs on.
    state.record.ended = QDateTime();
    return state;
}

Resumable resumability(const AttemptState &state, const QString &bankSha256, const QDateTime &now)
{
    // The order of these tests decides which reason is given when several apply: with no time
    // left, the result is TimeRanOut even if the bank has changed as well.
    if (state.minutesLeft == 0 && state.secondsLeft == 0)
        return Resumable::TimeRanOut;
    if (state.record.answers.size() >= state.order.size())
        return Resumable::AllAnswered;
    // An empty hash never matches, not even another empty one: two unknown banks are not taken for
    // the same bank.
    if (state.record.bank.sha256.isEmpty() || state.record.bank.sha256 != bankSha256)
        return Resumable::BankChanged;
    // In seconds from the start, not from the interruption: a 40-minute course would give (40 +
    // 30) * 60 = 4200, so an age of 4200 is still accepted and 4201 is TooOld.
    const qint64 limit =
        (scoring::courseFacts(courseOf(state.record)).minutes + resumeMarginMinutes) * 60LL;
    // A clock set back before the start is no reason to trust the attempt is fresh.
    const qint64 age = state.record.started.secsTo(now);
    if (age < 0 || age > limit)
        return Resumable::TooOld;
    return Resumable::Yes;
}

} // namespace results
