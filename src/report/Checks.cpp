// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Checks.h"

#include "scoring/Scoring.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace report {

namespace {

// Tests whether an attempt could be one kurstest wrote, then works out its points and grade anew
// and words whatever disagrees. The implausible functions stop at the first limit broken and
// return it as a sentence for the teacher, while the disagreements functions gather all their
// notes. A record's result from judge goes into disagreements to be set beside the record's own
// totals; a journal line, which holds no answers, is checked only against itself. Nothing is kept
// between calls, and the time of the report comes in as a parameter.
scoring::Course courseOf(int course)
{
    // Every number but 2 falls to the first course, so the callers get a time limit and a key for
    // whatever number they pass.
    return course == 2 ? scoring::Course::Second : scoring::Course::First;
}

// The longest a course's attempt can last: its time, and a margin for a clock that ticks late.
qint64 longestSeconds(int course)
{
    // Widened before the multiplication, so the product is worked out in 64 bits. A course of 40
    // minutes would give 40 * 60 + 300 = 2700 seconds.
    return static_cast<qint64>(scoring::courseFacts(courseOf(course)).minutes) * 60 +
           bounds::overtime;
}

// Rounds to the nearest second and does not carry minutes into hours: 3725.4 becomes "62:05".
QString duration(double seconds)
{
    const long long whole = std::llround(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString timeLimits(const QDateTime &started, const QDateTime &ended, int course,
                   const QDateTime &now, const QList<results::Interruption> &breaks = {})
{
    if (ended < started)
        return QStringLiteral("закончена раньше, чем начата");
    // An invalid `now` turns this check off. An end exactly 900 seconds ahead still passes; 901 is
    // refused.
    if (now.isValid() && ended.toSecsSinceEpoch() > now.toSecsSinceEpoch() + bounds::clockSkew)
        return QStringLiteral("закончена в будущем: %1").arg(ended.toString(Qt::ISODate));
    // Without a start there is no length to measure, so the attempt passes on its end alone.
    if (!started.isValid())
        return QString();
    // The part of a second is dropped in the attempt's favour: 2700.9 seconds against a limit of
    // 2700 is not too long.
    const double ran = std::floor(runningSeconds(started, ended, breaks));
    if (ran > static_cast<double>(longestSeconds(course)))
        return QStringLiteral("длилась %1%2, дольше, чем идёт тест %3 курса")
            .arg(duration(ran), breaks.isEmpty() ? QString() : QStringLiteral(" без перерывов"))
            .arg(course);
    return QString();
}

// Breaks as kurstest keeps them: each within the attempt and after the one before, and each
// taken up again while the attempt could still be resumed.
QString breakLimits(const results::Record &record)
{
    if (record.interruptions.size() > bounds::maxInterruptions)
        return QStringLiteral("перерывов больше %1").arg(bounds::maxInterruptions);
    // Seconds from the start by which a break must be over. For a course of 40 minutes that is (40
    // + 30) * 60 + 300 = 4500; the message below takes the overtime off again and names 70:00.
    const qint64 resumable =
        (static_cast<qint64>(scoring::courseFacts(courseOf(record.course)).minutes) +
         bounds::resumeMinutes) *
            60 +
        bounds::overtime;
    // The earliest moment the next break may begin: the attempt's start at first, then the end of
    // the break just checked. A list out of order or overlapping therefore fails, while a break
    // that begins the moment the last one ended passes.
    QDateTime after = record.started;
    for (qsizetype i = 0; i < record.interruptions.size(); ++i) {
        // `i` counts from 0 and the messages from 1, so a bare `i` in them names the previous
        // break: at i = 2 they speak of breaks 3 and 2.
        const results::Interruption &gap = record.interruptions[i];
        if (gap.from < after)
            return QStringLiteral("перерыв %1 начат раньше, чем %2")
                .arg(i + 1)
                .arg(i == 0 ? QStringLiteral("начата попытка")
                            : QStringLiteral("кончился перерыв %1").arg(i));
        // An attempt interrupted again ends when it was last kept, which may be before it
        // was taken up; any other ends after its last break.
        const bool lastOfInterrupted =
            record.end == results::End::Interrupted && i + 1 == record.interruptions.size();
        // The exception covers only the end of that last break; its beginning must still lie
        // within the attempt.
        if (gap.from > record.ended || (gap.to > record.ended && !lastOfInterrupted))
            return QStringLiteral("перерыв %1 выходит за конец попытки").arg(i + 1);
        // Measured by the clock from the start, earlier breaks included, unlike the running time
        // that timeLimits checks.
        if (record.started.secsTo(gap.to) > resumable)
            return QStringLiteral("продолжена через %1 после начала, а продолжают не позже "
                                  "чем через %2")
                .arg(duration(static_cast<double>(record.started.secsTo(gap.to))),
                     duration(static_cast<double>(resumable - bounds::overtime)));
        after = gap.to;
    }
    return QString();
}

} // namespace

QString implausible(const results::Record &record, const QDateTime &now)
{
    if (record.name.trimmed().isEmpty())
        return QStringLiteral("имя пустое");
    if (record.name.size() > bounds::maxNameLength)
        return QStringLiteral("имя длиннее %1 знаков").arg(bounds::maxNameLength);
    if (record.host.size() > bounds::maxHostLength)
        return QStringLiteral("имя компьютера длиннее %1 знаков").arg(bounds::maxHostLength);
    if (record.program.size() > bounds::maxShortText ||
        record.bank.file.size() > bounds::maxShortText)
        return QStringLiteral("название программы или банка длиннее %1 знаков")
            .arg(bounds::maxShortText);
    // Bounded before anything else relies on it: `asked` below takes this value, and through it
    // the positions stay within `seen`.
    const int blocks = record.bank.blocks;
    if (blocks < 1 || blocks > bounds::maxBlocks)
        return QStringLiteral("в банке %1 блоков, а их бывает от 1 до %2")
            .arg(blocks)
            .arg(bounds::maxBlocks);
    if (record.questions < 1 || record.questions > bounds::maxBlocks)
        return QStringLiteral("вопросов %1, а их бывает от 1 до %2")
            .arg(record.questions)
            .arg(bounds::maxBlocks);
    // Each answer is to a block of the bank, which the working copy holds all of.
    const int asked = blocks;
    if (record.answers.size() > asked)
        return QStringLiteral("ответов %1 при %2 вопросах").arg(record.answers.size()).arg(asked);
    if (record.answered > asked)
        return QStringLiteral("отвечено %1 при %2 вопросах").arg(record.answered).arg(asked);
    if (record.points > scoring::MaxPoints)
        return QStringLiteral("баллов %1, а больше %2 не бывает")
            .arg(record.points)
            .arg(scoring::MaxPoints);
    // One bit more than there are blocks, as positions count from 1 and the highest is itself an
    // index; bit 0 stays unused.
    std::bitset<bounds::maxBlocks + 1> seen;
    double spent = 0;
    const qint64 longest = longestSeconds(record.course);
    for (const results::Answer &answer : record.answers) {
        // Must come before the bit is looked up, since std::bitset throws on an index past its
        // size.
        if (answer.position < 1 || answer.position > asked)
            return QStringLiteral("ответ на позицию %1 вне банка из %2 блоков")
                .arg(answer.position)
                .arg(asked);
        // A repeated position would be counted twice by judge, which adds up the list as it
        // stands.
        if (seen.test(static_cast<std::size_t>(answer.position)))
            return QStringLiteral("на позицию %1 ответ дан дважды").arg(answer.position);
        seen.set(static_cast<std::size_t>(answer.position));
        if (answer.seconds > static_cast<double>(longest))
            return QStringLiteral("на позицию %1 ушло %2, дольше всего теста")
                .arg(answer.position)
                .arg(duration(answer.seconds));
        spent += answer.seconds;
    }
    // Answers can each fit and still be too long together: two of 1500 seconds pass a limit of
    // 2700 one by one, but their sum of 3000 does not.
    if (spent > static_cast<double>(longest))
        return QStringLiteral("на ответы ушло %1, дольше, чем идёт тест %2 курса")
            .arg(duration(spent))
            .arg(record.course);
    if (record.leftSeconds > static_cast<double>(longest))
        return QStringLiteral("вне окна %1, дольше всего теста").arg(duration(record.leftSeconds));
    // Breaks are checked before the times, so that the running time below is worked out from
    // breaks already found in order.
    if (const QString why = breakLimits(record); !why.isEmpty())
        return why;
    return timeLimits(record.started, record.ended, record.course, now, record.interruptions);
}

QString implausible(const Sitting &line, const QDateTime &now)
{
    if (line.name.trimmed().isEmpty())
        return QStringLiteral("имя пустое");
    if (line.name.size() > bounds::maxNameLength)
        return QStringLiteral("имя длиннее %1 знаков").arg(bounds::maxNameLength);
    if (line.points < 0 || line.points > scoring::MaxPoints)
        return QStringLiteral("баллов %1, а их бывает от 0 до %2")
            .arg(line.points)
            .arg(scoring::MaxPoints);
    // A line with 0 questions passes, but only with 0 answered.
    if (line.questions < 0 || line.questions > bounds::maxBlocks || line.answered < 0 ||
        line.answered > std::max(line.questions, 0))
        return QStringLiteral("отвечено %1 из %2").arg(line.answered).arg(line.questions);
    // A line without an id is accepted; one that has an id needs exactly 32 digits, with the
    // letters in lower case.
    if (!line.id.isEmpty()) {
        const bool hex =
            line.id.size() == 32 && std::all_of(line.id.cbegin(), line.id.cend(), [](QChar c) {
                return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
            });
        if (!hex)
            return QStringLiteral("id не из 32 шестнадцатеричных цифр");
    }
    // The end stands in for the start too, so only the check against `now` can refuse the line.
    return timeLimits(line.ended, line.ended, line.course, now);
}

Judged judge(const results::Record &record)
{
    const scoring::Course course = courseOf(record.course);
    int right = 0;
    for (const results::Answer &answer : record.answers) {
        // An answer without an option, or at a position the key does not cover, earns nothing, yet
        // it still counts in `answered` below, which is the length of the list.
        const std::optional<scoring::Option> key = scoring::correctOption(course, answer.position);
        if (key && answer.option && *answer.option == scoring::letter(*key))
            ++right;
    }
    Judged judged;
    judged.points = scoring::points(static_cast<quint16>(right));
    judged.grade = scoring::grade(judged.points);
    judged.answered = static_cast<int>(record.answers.size());
    return judged;
}

QStringList disagreements(const results::Record &record, const Judged &judged)
{
    QStringList notes;
    if (record.points != judged.points)
        notes.append(QStringLiteral("баллы в записи: %1, по ответам: %2 — запись изменена?")
                         .arg(record.points)
                         .arg(judged.points));
    // Held against the record's own points, not the recounted ones, so a record whose points alone
    // were changed gets this second note only if the new points belong to another grade.
    if (record.grade != scoring::grade(record.points))
        notes.append(QStringLiteral("оценка в записи: %1, по её баллам: %2 — запись изменена?")
                         .arg(record.grade, scoring::grade(record.points)));
    else if (record.grade != judged.grade && record.points == judged.points)
        notes.append(QStringLiteral("оценка в записи: %1, по ответам: %2 — запись изменена?")
                         .arg(record.grade, judged.grade));
    if (record.answered != judged.answered)
        notes.append(QStringLiteral("ответов в записи: %1, на деле: %2 — запись изменена?")
                         .arg(record.answered)
                         .arg(judged.answered));
    return notes;
}

QStringList disagreements(const Sitting &line)
{
    QStringList notes;
    const QString grade = scoring::grade(line.points);
    if (line.grade != grade)
        notes.append(QStringLiteral("оценка в журнале: %1, по баллам: %2 — строка изменена?")
                         .arg(line.grade.isEmpty() ? QStringLiteral("—") : line.grade, grade));
    // Points come in whole answers: at 2 for each, 27 leaves a remainder of 1 and is noted.
    if (line.points % scoring::PointsPerAnswer != 0)
        notes.append(QStringLiteral("нечётные баллы: за верный ответ дают %1 — строка изменена?")
                         .arg(scoring::PointsPerAnswer));
    return notes;
}

} // namespace report
