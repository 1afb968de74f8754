// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Report.h"

#include "Checks.h"
#include "Statistics.h"
#include "scoring/Scoring.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace report {

// Turns kept attempts into what the report says about them: how each ended, how the questions of
// each bank version worked, and which answers were wrong. Records become compact answer sheets;
// finished ones are grouped by course and bank hash, and each group's score table feeds the item,
// option and whole-test figures. The sittings must already be in the report when `analyse` runs,
// as it matches them to sheets by id and fills them in place. Groups and notes are appended, so a
// second run on the same report would repeat them.
QString endWords(results::End end)
{
    switch (end) {
    case results::End::Answers:
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enumeration.
        break;
    case results::End::Time:
        return QStringLiteral("время вышло");
    case results::End::Closed:
        return QStringLiteral("окно закрыто");
    case results::End::Interrupted:
        return QStringLiteral("прервана");
    }
    return QStringLiteral("до конца");
}

namespace {

// "4:10", and past an hour "1:02:05".
QString clockDuration(qint64 seconds)
{
    const auto twoDigits = [](qint64 n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    // 3725 s gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "1:02:05". Without the % 60
    // the minutes would read 62.
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
    // The minutes are not padded here: 5 s reads "0:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(twoDigits(seconds % 60));
}

} // namespace

// Joins the way the attempt ended with its breaks. Time running out after one break of 250 s gives
// "время вышло; продолжена после перерыва 4:10"; without breaks the plain words are returned.
QString endWords(const Sitting &sitting)
{
    const qsizetype count = sitting.interruptions.size();
    if (count == 0)
        return endWords(sitting.end);
    const qint64 seconds = breakSeconds(sitting.interruptions);
    // After a number, the genitive: "после 2 перерывов", "после 21 перерыва".
    const QString resumed =
        count == 1 ? QStringLiteral("продолжена после перерыва %1").arg(clockDuration(seconds))
                   : QStringLiteral("продолжена после %1 %2, всего %3")
                         .arg(count)
                         .arg(count % 10 == 1 && count % 100 != 11 ? QStringLiteral("перерыва")
                                                                   : QStringLiteral("перерывов"),
                              clockDuration(seconds));
    // Its last answer is how an attempt ends of itself: only another end is named.
    return sitting.end == results::End::Answers
               ? resumed
               : endWords(sitting.end) + QStringLiteral("; ") + resumed;
}

// Sums the breaks as recorded, without clipping them to the attempt as `runningSeconds` does, so
// the two can disagree about a break that passes the end. Each gap is cut to whole seconds first:
// two of 1.6 s make 2, not 3.
qint64 breakSeconds(const QList<results::Interruption> &breaks)
{
    qint64 seconds = 0;
    for (const results::Interruption &gap : breaks)
        seconds += gap.from.secsTo(gap.to);
    return seconds;
}

// Takes the time from start to end and removes the part of each break inside it. From 10:00 to
// 10:30 with a break from 10:25 to 10:40, five minutes go and 1500 s remain. Breaks are expected
// not to overlap one another, as a shared stretch would be taken off twice.
double runningSeconds(const QDateTime &started, const QDateTime &ended,
                      const QList<results::Interruption> &breaks)
{
    qint64 msecs = started.msecsTo(ended);
    for (const results::Interruption &gap : breaks) {
        // Only what lies within the attempt: an interrupted record ends when the attempt was
        // last kept, which may come before it was taken up again.
        const QDateTime from = std::max(gap.from, started), to = std::min(gap.to, ended);
        // A break wholly outside the attempt has `from` after `to` once clipped; subtracting that
        // negative span would lengthen the attempt.
        if (from < to)
            msecs -= from.msecsTo(to);
    }
    // Milliseconds are kept up to here so that fractions of short breaks are not lost. The floor
    // at zero also covers an end before the start.
    return static_cast<double>(std::max<qint64>(msecs, 0)) / 1000.0;
}

// Writes out the first `shown` breaks and counts the rest: five breaks with `shown` at 3 give
// three ranges and " и ещё 2". Dates are left out, so a break over midnight has a later time
// first.
QString breakTimes(const QList<results::Interruption> &breaks, const QTimeZone &zone,
                   qsizetype shown)
{
    const auto onClock = [&zone](const QDateTime &time) {
        // An invalid zone means the local time of the machine making the report.
        return (zone.isValid() ? time.toTimeZone(zone) : time.toLocalTime())
            .toString(QStringLiteral("HH:mm:ss"));
    };
    QStringList times;
    for (qsizetype i = 0; i < std::min(breaks.size(), shown); ++i)
        times.append(onClock(breaks[i].from) + QChar(0x2013) + onClock(breaks[i].to));
    QString text = times.join(QStringLiteral("; "));
    if (breaks.size() > shown)
        text += QStringLiteral(" и ещё %1").arg(breaks.size() - shown);
    return text;
}

// Counts from the best grade down: index 0 holds the fives, index 3 the twos. Unfinished sittings
// and grades that are not a number from 2 to 5 are skipped, so the sum can be less than the number
// of sittings.
std::array<int, 4> gradeCounts(const Report &report)
{
    std::array<int, 4> counts{};
    for (const Sitting &sitting : report.sittings) {
        if (!finished(sitting.end))
            continue;
        const int grade = sitting.grade.toInt();
        if (grade >= 2 && grade <= 5)
            ++counts[static_cast<std::size_t>(5 - grade)];
    }
    return counts;
}

namespace {

// Any number but 2 is scored by the first course's key, while the group still shows the number
// from the record.
scoring::Course courseOf(int course)
{
    return course == 2 ? scoring::Course::Second : scoring::Course::First;
}

// Positions count from 1. A position past the lines gives an empty string, which also covers a
// bank that was not found, as its list is empty.
QString firstLineOf(const QStringList &lines, int position)
{
    return position >= 1 && position <= lines.size() ? lines[position - 1] : QString();
}

// Why D and DE are missing for an item whose facility is known.
QString whyNoDiscrimination(int attempts, double facility)
{
    // Tested first because a single attempt also has a facility of 0 or 100 when its answer is
    // wrong or right, and the number of attempts is the real reason.
    if (attempts < 2)
        return QStringLiteral("одна попытка: D и DE не вычисляются");
    // At exactly 0 or 100 all attempts got the same points for the item, so there is no spread to
    // correlate.
    if (facility == 0 || facility == 100)
        return QStringLiteral("у всех одинаковый балл за вопрос: D и DE не вычисляются");
    return QStringLiteral("у всех одинаковый балл за остальные вопросы: D и DE не вычисляются");
}

// Must run after `addOptions`, since it reads `row.likelyRight` to choose between two flags. The
// figures are stored even for an unreached item; only the flags about them are held back.
void addFigures(ItemRow &row, const ItemStatistics &figures, int attempts, bool reached)
{
    row.facility = figures.facility;
    row.discrimination = figures.discrimination;
    row.efficiency = figures.efficiency;
    row.alphaIfDeleted = figures.alphaIfDeleted;
    if (!reached) {
        // Nobody saw it: its figures say nothing about the question or its key.
        row.flags.append(words::noOneReached);
        // Without this return an item with no answers, and so with all scores 0, would also be
        // flagged as one almost nobody got right.
        return;
    }
    // Facility is a percentage here, and both bounds are inclusive: 5 and 95 are flagged, 6 and 94
    // are not.
    if (row.facility && *row.facility <= 5)
        row.flags.append(words::almostNoOne);
    if (row.facility && *row.facility >= 95)
        row.flags.append(words::tooEasy);
    // Naming the option the strong students take says what the weaker flag only suspects.
    if (row.likelyRight)
        row.flags.append(words::likelyRight.arg(*row.likelyRight));
    else if (row.discrimination && *row.discrimination < 0)
        row.flags.append(words::strongerWorse);
    // Separate from the chain above, so an item can carry this flag along with one of those.
    if (row.efficiency && *row.efficiency < 15)
        row.flags.append(words::doubtful);
    if (row.facility && (!row.discrimination || !row.efficiency))
        row.flags.append(whyNoDiscrimination(attempts, *row.facility));
}

// The options of a distractor analysis, and what stands for no answer after them.
constexpr int noAnswer = static_cast<int>(scoring::Options.size());

int choiceOf(const AnswerSheet &sheet, int position)
{
    const std::optional<QChar> letter = sheet.option(position);
    const std::optional<scoring::Option> option =
        letter ? scoring::optionOfLetter(*letter) : std::nullopt;
    // The enum value doubles as an index into `scoring::Options`, so the two must keep the same
    // order. A missing letter and one that names no option both end up as `noAnswer`.
    return option ? static_cast<int>(*option) : noAnswer;
}

// Each option's row, and the one the rule names in place of the key.
void addOptions(ItemRow &row, const QList<const AnswerSheet *> &answers, const ScoreTable &scores,
                scoring::Option key)
{
    const int position = row.position;
    // Entry i belongs to the same attempt as row i of `scores`; both must follow the order of
    // `answers`.
    std::vector<int> choices;
    choices.reserve(static_cast<std::size_t>(answers.size()));
    for (const AnswerSheet *sheet : answers)
        choices.push_back(choiceOf(*sheet, position));
    // One category more than there are options, so that unanswered attempts get a row of their own
    // at the end.
    const std::vector<OptionStatistics> figures = optionStatistics(
        choices, noAnswer + 1, restScores(scores, static_cast<std::size_t>(position - 1)));
    for (std::size_t i = 0; i < figures.size(); ++i) {
        OptionRow option;
        if (static_cast<int>(i) < noAnswer) {
            option.option = scoring::letter(scoring::Options[i]);
            option.key = scoring::Options[i] == key;
        }
        option.chosen = figures[i].chosen;
        option.thirds = figures[i].thirds;
        option.restCorrelation = figures[i].restCorrelation;
        row.options.append(option);
    }
    // The no-answer row is dropped so that only a real option can be named as the likely key, and
    // the index found stays within `scoring::Options`.
    const std::vector<OptionStatistics> options(figures.begin(), figures.begin() + noAnswer);
    if (const std::optional<std::size_t> named =
            likelyRight(options, static_cast<std::size_t>(key), static_cast<int>(answers.size())))
        row.likelyRight = scoring::letter(scoring::Options[*named]);
}

// «±3 балла»; below a point, to the tenth: «±0,4 балла».
QString pointsReading(double points)
{
    // The bound is 0.95 rather than 1 because anything from there up would print as "1,0" to the
    // tenth; it goes on to be rounded to "±1 балл" instead.
    if (points < 0.95)
        return QStringLiteral("±%1 балла").arg(QString::number(points, 'f', 1).replace(u'.', u','));
    const long long whole = std::llround(points);
    // The last two digits are needed for the teens: 21 takes "балл" and 22 "балла", but 11 and 12
    // take "баллов".
    const long long lastTwo = whole % 100, last = whole % 10;
    const QString noun = lastTwo >= 11 && lastTwo <= 14 ? QStringLiteral("баллов")
                         : last == 1                    ? QStringLiteral("балл")
                         : last >= 2 && last <= 4       ? QStringLiteral("балла")
                                                        : QStringLiteral("баллов");
    return QStringLiteral("±%1 %2").arg(whole).arg(noun);
}

// The seconds each student spent on each position, and the flags of those that take far
// longer than the rest.
void addTimes(BankGroup &group, const QList<const AnswerSheet *> &answers)
{
    // One entry per item, empty where no time is known, so that the index into `slow` matches the
    // index into `group.items`.
    std::vector<std::optional<double>> medians;
    for (ItemRow &row : group.items) {
        std::vector<double> seconds;
        // Attempts without a time for the position are left out rather than counted as zero, which
        // would pull the median down.
        for (const AnswerSheet *sheet : answers)
            if (const std::optional<double> spent = sheet->seconds(row.position))
                seconds.push_back(*spent);
        row.medianSeconds = median(std::move(seconds));
        medians.push_back(row.medianSeconds);
    }
    const std::vector<bool> slow = farSlower(medians);
    for (qsizetype i = 0; i < group.items.size(); ++i)
        if (slow[static_cast<std::size_t>(i)])
            group.items[i].flags.append(words::slowQuestion);

    std::vector<double> running;
    for (const AnswerSheet *sheet : answers)
        if (sheet->usedSeconds)
            running.push_back(*sheet->usedSeconds);
    group.medianSeconds = median(std::move(running));
}

// `answers` must not be empty, and its sheets must share one course and hash, since these are read
// from the first. The bank's file name also comes from the first sheet, the earliest to end.
BankGroup makeGroup(const QList<const AnswerSheet *> &answers, const BankTexts &banks)
{
    const AnswerSheet &first = *answers.front();
    BankGroup group;
    group.course = first.course;
    group.sha256 = first.sha256;
    group.bankFile = first.bankFile;
    group.bankFound = !group.sha256.isEmpty() && banks.contains(group.sha256);
    group.attempts = static_cast<int>(answers.size());
    const scoring::Course course = courseOf(group.course);
    for (const AnswerSheet *sheet : answers)
        group.blocks = std::max(group.blocks, sheet->blocks);
    // A sheet's own `blocks` can exceed `maxPositions`, as its constructor does not cap it; this
    // keeps the loops below within the positions a sheet stores.
    group.blocks = std::min(group.blocks, AnswerSheet::maxPositions);
    const QStringList lines = banks.value(group.sha256);

    // The scored items are the keyed positions the bank has; a block past them is asked
    // but never counts.
    const int keyed = std::min(group.blocks, scoring::KeyedPositions);
    // One row per attempt, one column per keyed position. Starting from zero means that wrong and
    // missing answers need no step of their own.
    ScoreTable scores(static_cast<std::size_t>(answers.size()),
                      std::vector<double>(static_cast<std::size_t>(keyed), 0.0));
    // Points come from comparing the letters with the key, not from any score in the record. An
    // absent option equals no letter and so earns nothing.
    for (qsizetype a = 0; a < answers.size(); ++a)
        for (int position = 1; position <= keyed; ++position)
            if (answers[a]->option(position) ==
                scoring::letter(*scoring::correctOption(course, position)))
                scores[static_cast<std::size_t>(a)][static_cast<std::size_t>(position - 1)] =
                    scoring::PointsPerAnswer;

    for (int position = 1; position <= group.blocks; ++position) {
        ItemRow row;
        row.position = position;
        row.firstLine = firstLineOf(lines, position);
        bool reached = false;
        for (const AnswerSheet *sheet : answers) {
            reached = reached || sheet->reached(position);
            const std::optional<QChar> letter = sheet->option(position);
            const std::optional<scoring::Option> option =
                letter ? scoring::optionOfLetter(*letter) : std::nullopt;
            // A letter that is no option counts as no answer, in line with `choiceOf`.
            if (!option)
                ++row.chosen.none;
            else if (*option == scoring::Option::A)
                ++row.chosen.a;
            else if (*option == scoring::Option::B)
                ++row.chosen.b;
            else
                ++row.chosen.v;
        }
        if (position <= keyed) {
            const scoring::Option key = *scoring::correctOption(course, position);
            row.key = scoring::letter(key);
            addOptions(row, answers, scores, key);
            addFigures(row,
                       itemStatistics(scores, static_cast<std::size_t>(position - 1),
                                      scoring::PointsPerAnswer),
                       group.attempts, reached);
        } else {
            row.flags.append(words::neverScored);
        }
        group.items.append(row);
    }

    const TestStatistics test = testStatistics(scores);
    group.mean = test.mean;
    group.standardDeviation = test.standardDeviation;
    group.internalConsistency = test.internalConsistency;
    group.standardError = test.standardError;
    // Needs the items in place, because it stores medians and appends flags on them.
    addTimes(group, answers);
    // A missing value is explained first, then the bands: above 75, below 64, and from 64 to 75
    // inclusive borderline.
    if (!test.internalConsistency)
        group.consistencyReading = group.attempts < 2
                                       ? QStringLiteral("не вычисляется: одна попытка")
                                       : QStringLiteral("не вычисляется: у всех одинаковый балл");
    else if (*test.internalConsistency > 75)
        group.consistencyReading = words::satisfactory;
    else if (*test.internalConsistency < 64)
        group.consistencyReading = words::unreliable;
    else
        group.consistencyReading = words::borderline;
    // The standard error can be missing although consistency was computed; when both are missing,
    // the reason already worded for consistency is reused.
    if (test.standardError)
        group.standardErrorReading = pointsReading(*test.standardError);
    else if (test.internalConsistency)
        group.standardErrorReading = QStringLiteral("не вычисляется: CIC ниже нуля");
    else
        group.standardErrorReading = group.consistencyReading;
    if (group.attempts < 10)
        group.notes.append(words::fewAttempts);
    if (group.sha256.isEmpty())
        group.notes.append(QStringLiteral(
            "Записи не называют версию банка: если банк меняли, позиции могут означать "
            "разные вопросы."));
    return group;
}

// An unanswered position counts as wrong too, with `chosen` empty; the last field tells whether
// the student had reached it. Only the attempt's own blocks are covered, even if others in its
// group had more.
QList<WrongAnswer> wrongAnswers(const AnswerSheet &answers, const BankTexts &banks)
{
    const scoring::Course course = courseOf(answers.course);
    const QStringList lines = banks.value(answers.sha256);
    QList<WrongAnswer> wrong;
    for (int position = 1; position <= std::min(answers.blocks, scoring::KeyedPositions);
         ++position) {
        const QChar right = scoring::letter(*scoring::correctOption(course, position));
        const std::optional<QChar> chosen = answers.option(position);
        if (chosen != right)
            wrong.append(
                {position, chosen, right, firstLineOf(lines, position), answers.reached(position)});
    }
    return wrong;
}

} // namespace

AnswerSheet::AnswerSheet(const results::Record &record)
    : id(record.id), course(record.course), sha256(record.bank.sha256), bankFile(record.bank.file),
      blocks(record.bank.blocks), endedMsecs(record.ended.toMSecsSinceEpoch()),
      interrupted(!finished(record.end))
{
    // With invalid or reversed times `usedSeconds` stays unset, and `addTimes` leaves the attempt
    // out of the group's median.
    if (record.started.isValid() && record.ended.isValid() && record.started <= record.ended)
        usedSeconds = runningSeconds(record.started, record.ended, record.interruptions);
    for (const results::Answer &answer : record.answers) {
        blocks = std::max(blocks, answer.position);
        // The arrays are indexed by the position itself, counted from 1. If a position occurs
        // twice, the later answer replaces the earlier.
        if (answer.position >= 1 && answer.position <= maxPositions) {
            const auto at = static_cast<std::size_t>(answer.position);
            m_given[at] = answer.option ? answer.option->unicode() : noOption;
            // Time is kept in tenths of a second in 16 bits: 12.34 s is stored as 123, negative
            // times as 0, and anything above 6553.5 s as that maximum.
            m_tenths[at] = static_cast<quint16>(std::lround(
                std::clamp(answer.seconds * 10, 0.0, double{std::numeric_limits<quint16>::max()})));
        }
    }
}

// The sheets live only for this call, which is enough: the other overload points into them while
// it works and keeps no pointer in the report.
void analyse(Report &report, const QList<results::Record> &records, const BankTexts &banks)
{
    std::vector<AnswerSheet> sheets;
    sheets.reserve(static_cast<std::size_t>(records.size()));
    for (const results::Record &record : records)
        sheets.emplace_back(record);
    analyse(report, sheets, banks);
}

void analyse(Report &report, const std::vector<AnswerSheet> &sheets, const BankTexts &banks)
{
    // Groups in the order of course, then of each version's first attempt.
    QMap<int, QList<QString>> versions;
    // A hash has no order of its own, so `versions` remembers the order in which the keys first
    // appeared.
    QHash<QString, QList<const AnswerSheet *>> byVersion;
    std::vector<const AnswerSheet *> ordered;
    ordered.reserve(sheets.size());
    for (const AnswerSheet &sheet : sheets)
        ordered.push_back(&sheet);
    // Stable, so attempts that ended at the same moment keep their given order and the groups come
    // out the same each run.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const AnswerSheet *a, const AnswerSheet *b) { return a->endedMsecs < b->endedMsecs; });
    for (const AnswerSheet *sheet : ordered) {
        // Left out of the statistics only: the sheet still goes into `byId`, so its wrong answers
        // can be listed.
        if (sheet->interrupted)
            continue;
        const QString key = QString::number(sheet->course) + u'/' + sheet->sha256;
        // Must come before the line below, which creates the entry; after it the key would never
        // be recorded and the group would be lost.
        if (!byVersion.contains(key))
            versions[sheet->course].append(key);
        byVersion[key].append(sheet);
    }
    for (const QList<QString> &keys : std::as_const(versions))
        for (const QString &key : keys)
            report.groups.append(makeGroup(byVersion.value(key), banks));

    QHash<QString, const AnswerSheet *> byId;
    for (const AnswerSheet &sheet : sheets)
        byId.insert(sheet.id, &sheet);
    // Each student's errors are listed on the page, which of a large class lists only the
    // attempts that ended last: the others' lists are not made, as they would take more
    // memory than the rest of the report.
    qint64 listedFrom = std::numeric_limits<qint64>::min();
    if (report.sittings.size() > attemptsOnPage) {
        std::vector<qint64> ends;
        ends.reserve(static_cast<std::size_t>(report.sittings.size()));
        for (const Sitting &sitting : std::as_const(report.sittings))
            ends.push_back(sitting.ended.isValid() ? sitting.ended.toMSecsSinceEpoch()
                                                   : std::numeric_limits<qint64>::min());
        // Finds the earliest end that still makes the page without a full sort. With ends 1 to 5
        // and room for 3, `nth` is index 2 and holds 3, so 3, 4 and 5 are listed.
        const auto nth = ends.end() - attemptsOnPage;
        std::nth_element(ends.begin(), nth, ends.end());
        listedFrom = *nth;
    }
    int totalsOnly = 0;
    for (Sitting &sitting : report.sittings) {
        const AnswerSheet *sheet = byId.value(sitting.id);
        // A sitting without a sheet, or not marked as detailed, has no answers to go through; it
        // is counted for the note below.
        if (!sheet || !sitting.detailed) {
            ++totalsOnly;
            continue;
        }
        // Attempts that ended exactly at the cut-off all pass, so ties can make a few more lists
        // than the page has room for.
        if (sheet->endedMsecs >= listedFrom)
            sitting.wrong = wrongAnswers(*sheet, banks);
    }
    const auto unfinished =
        std::count_if(report.sittings.cbegin(), report.sittings.cend(),
                      [](const Sitting &sitting) { return !finished(sitting.end); });
    if (unfinished > 0)
        report.notes.append(words::interrupted.arg(unfinished));
    // With no sheets at all, one general note stands in for the count, which would merely repeat
    // the number of sittings.
    if (!report.sittings.isEmpty() && sheets.empty())
        report.notes.append(words::totalsOnly);
    else if (totalsOnly > 0)
        report.notes.append(
            QStringLiteral("Попыток, известных только по журналу: %1. Их ответов нет в "
                           "разборе вопросов.")
                .arg(totalsOnly));
}

} // namespace report
