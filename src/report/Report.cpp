// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Report.h"

#include "Checks.h"
#include "Statistics.h"
#include "scoring/Scoring.h"

#include <QMap>

#include <algorithm>
#include <array>

namespace report {

QString endWords(results::End end)
{
    switch (end) {
    case results::End::Answers:
        break;
    case results::End::Time:
        return QStringLiteral("время вышло");
    case results::End::Closed:
        return QStringLiteral("окно закрыто");
    }
    return QStringLiteral("до конца");
}

std::array<int, 4> gradeCounts(const Report &report)
{
    std::array<int, 4> counts{};
    for (const Sitting &sitting : report.sittings) {
        const int grade = sitting.grade.toInt();
        if (grade >= 2 && grade <= 5)
            ++counts[static_cast<std::size_t>(5 - grade)];
    }
    return counts;
}

namespace {

scoring::Course courseOf(int course)
{
    return course == 2 ? scoring::Course::Second : scoring::Course::First;
}

// The option each position was answered with, or none, and whether it was reached at all;
// positions are those of a bank, 1 to 50.
class ByPosition
{
public:
    explicit ByPosition(const results::Record &record)
    {
        for (const results::Answer &answer : record.answers)
            if (answer.position >= 1 && answer.position <= bounds::maxBlocks)
                m_given[static_cast<std::size_t>(answer.position)] =
                    answer.option ? answer.option->unicode() : noOption;
    }
    bool reached(int position) const { return given(position) != notReached; }
    std::optional<QChar> option(int position) const
    {
        const char16_t c = given(position);
        return c == notReached || c == noOption ? std::nullopt : std::optional<QChar>(QChar(c));
    }

private:
    static constexpr char16_t notReached = 0, noOption = 1;
    char16_t given(int position) const
    {
        return position >= 1 && position <= bounds::maxBlocks
                   ? m_given[static_cast<std::size_t>(position)]
                   : notReached;
    }
    std::array<char16_t, bounds::maxBlocks + 1> m_given{};
};

QString firstLineOf(const QStringList &lines, int position)
{
    return position >= 1 && position <= lines.size() ? lines[position - 1] : QString();
}

// Why D and DE are missing for an item whose facility is known.
QString whyNoDiscrimination(int attempts, double facility)
{
    if (attempts < 2)
        return QStringLiteral("одна попытка: D и DE не вычисляются");
    if (facility == 0 || facility == 100)
        return QStringLiteral("у всех одинаковый балл за вопрос: D и DE не вычисляются");
    return QStringLiteral("у всех одинаковый балл за остальные вопросы: D и DE не вычисляются");
}

void addFigures(ItemRow &row, const ItemStatistics &figures, int attempts, bool reached)
{
    row.facility = figures.facility;
    row.discrimination = figures.discrimination;
    row.efficiency = figures.efficiency;
    if (!reached) {
        // Nobody saw it: its figures say nothing about the question or its key.
        row.flags.append(words::noOneReached);
        return;
    }
    if (row.facility && *row.facility <= 5)
        row.flags.append(words::almostNoOne);
    if (row.facility && *row.facility >= 95)
        row.flags.append(words::tooEasy);
    if (row.discrimination && *row.discrimination < 0)
        row.flags.append(words::strongerWorse);
    if (row.efficiency && *row.efficiency < 15)
        row.flags.append(words::doubtful);
    if (row.facility && (!row.discrimination || !row.efficiency))
        row.flags.append(whyNoDiscrimination(attempts, *row.facility));
}

BankGroup makeGroup(const QList<const results::Record *> &records, const BankTexts &banks)
{
    const results::Record &first = *records.front();
    BankGroup group;
    group.course = first.course;
    group.sha256 = first.bank.sha256;
    group.bankFile = first.bank.file;
    group.bankFound = !group.sha256.isEmpty() && banks.contains(group.sha256);
    group.attempts = static_cast<int>(records.size());
    const scoring::Course course = courseOf(group.course);

    std::vector<ByPosition> answers;
    answers.reserve(static_cast<std::size_t>(records.size()));
    for (const results::Record *record : records) {
        answers.emplace_back(*record);
        group.blocks = std::max(group.blocks, record->bank.blocks);
        for (const results::Answer &answer : record->answers)
            group.blocks = std::max(group.blocks, answer.position);
    }
    group.blocks = std::min(group.blocks, bounds::maxBlocks);
    const QStringList lines = banks.value(group.sha256);

    // The scored items are the keyed positions the bank has; a block past them is asked
    // but never counts.
    const int keyed = std::min(group.blocks, scoring::KeyedPositions);
    ScoreTable scores(records.size(), std::vector<double>(static_cast<std::size_t>(keyed), 0.0));
    for (qsizetype a = 0; a < records.size(); ++a)
        for (int position = 1; position <= keyed; ++position)
            if (answers[static_cast<std::size_t>(a)].option(position) ==
                letter(*scoring::correctOption(course, position)))
                scores[static_cast<std::size_t>(a)][static_cast<std::size_t>(position - 1)] =
                    scoring::PointsPerAnswer;

    for (int position = 1; position <= group.blocks; ++position) {
        ItemRow row;
        row.position = position;
        row.firstLine = firstLineOf(lines, position);
        bool reached = false;
        for (const ByPosition &byPosition : answers) {
            reached = reached || byPosition.reached(position);
            const std::optional<QChar> option = byPosition.option(position);
            if (option == u'А')
                ++row.chosen.a;
            else if (option == u'Б')
                ++row.chosen.b;
            else if (option == u'В')
                ++row.chosen.v;
            else
                ++row.chosen.none;
        }
        if (position <= keyed) {
            row.key = letter(*scoring::correctOption(course, position));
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
    if (group.attempts < 10)
        group.notes.append(words::fewAttempts);
    if (group.sha256.isEmpty())
        group.notes.append(QStringLiteral(
            "Записи не называют версию банка: если банк меняли, позиции могут означать "
            "разные вопросы."));
    return group;
}

QList<WrongAnswer> wrongAnswers(const results::Record &record, const BankTexts &banks)
{
    const scoring::Course course = courseOf(record.course);
    const ByPosition answers(record);
    int blocks = record.bank.blocks;
    for (const results::Answer &answer : record.answers)
        blocks = std::max(blocks, answer.position);
    const QStringList lines = banks.value(record.bank.sha256);
    QList<WrongAnswer> wrong;
    for (int position = 1; position <= std::min(blocks, scoring::KeyedPositions); ++position) {
        const QChar right = letter(*scoring::correctOption(course, position));
        const std::optional<QChar> chosen = answers.option(position);
        if (chosen != right)
            wrong.append(
                {position, chosen, right, firstLineOf(lines, position), answers.reached(position)});
    }
    return wrong;
}

} // namespace

void analyse(Report &report, const QList<results::Record> &records, const BankTexts &banks)
{
    // Groups in the order of course, then of each version's first attempt.
    QMap<int, QList<QString>> versions;
    QHash<QString, QList<const results::Record *>> byVersion;
    std::vector<std::pair<qint64, const results::Record *>> ordered;
    ordered.reserve(static_cast<std::size_t>(records.size()));
    for (const results::Record &record : records)
        ordered.emplace_back(record.ended.toMSecsSinceEpoch(), &record);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[ended, record] : ordered) {
        const QString key = QString::number(record->course) + u'/' + record->bank.sha256;
        if (!byVersion.contains(key))
            versions[record->course].append(key);
        byVersion[key].append(record);
    }
    for (const QList<QString> &keys : std::as_const(versions))
        for (const QString &key : keys)
            report.groups.append(makeGroup(byVersion.value(key), banks));

    QHash<QString, const results::Record *> byId;
    for (const results::Record &record : records)
        byId.insert(record.id, &record);
    int totalsOnly = 0;
    for (Sitting &sitting : report.sittings) {
        if (const results::Record *record = byId.value(sitting.id); record && sitting.detailed)
            sitting.wrong = wrongAnswers(*record, banks);
        else
            ++totalsOnly;
    }
    if (!report.sittings.isEmpty() && records.isEmpty())
        report.notes.append(words::totalsOnly);
    else if (totalsOnly > 0)
        report.notes.append(
            QStringLiteral("Попыток, известных только по журналу: %1. Их ответов нет в "
                           "разборе вопросов.")
                .arg(totalsOnly));
}

} // namespace report
