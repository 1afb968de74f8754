// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// How often the report's likely-right-answer rule speaks falsely, and how often it finds a
// key planted wrong, on random classes of 15, 30 and 60 students taking 20 three-option
// questions of the first course. Each student has an ability ~ N(0, 1); each question a
// difficulty b ~ N(0, 1), a slope a ~ U(0.8, 2) and a share of the wrong answers that goes
// to its first distractor ~ U(0.2, 0.8); a student answers right with the chance
// 1/3 + 2/3 * logistic(a * (ability - b)), leaves it empty with the chance 0.03, and
// otherwise takes a distractor. With a key planted wrong, one question's right answer is
// another option than the key's, which the class takes by the same model. The records go
// through report::analyse as kurstest-report's do. The classes are the same every time (a
// fixed seed).
// Usage: keysim [CLASSES] [--sweep]  (CLASSES of each size, 5000; --sweep: the rule's
// figures over a grid of other bounds, on the same classes)

#include "report/Report.h"
#include "report/Statistics.h"
#include "scoring/Scoring.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int questions = scoring::KeyedPositions;
constexpr double noAnswer = 0.03;

struct Question
{
    double difficulty, slope, firstDistractor;
    int right; // the option the able students take: the key's but where planted wrong
};

// One class: each item's correlations and key, as the report made them.
struct Analysed
{
    std::vector<std::vector<report::OptionStatistics>> options; // А, Б, В per question
    std::vector<int> keys;
    std::vector<std::optional<QChar>> named; // the report's own likelyRight
    std::optional<int> plantedRight;         // the option a key planted wrong should be
    double plantedDifficulty = 0;
};

int keyOf(int position)
{
    return static_cast<int>(*scoring::correctOption(scoring::Course::First, position));
}

Analysed takeClass(std::mt19937_64 &random, int students, std::optional<int> planted)
{
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform;
    std::vector<Question> bank;
    for (int p = 1; p <= questions; ++p)
        bank.push_back(
            {normal(random), 0.8 + 1.2 * uniform(random), 0.2 + 0.6 * uniform(random), keyOf(p)});
    if (planted) {
        Question &q = bank[static_cast<std::size_t>(*planted - 1)];
        q.right = (q.right + 1 + (uniform(random) < 0.5 ? 1 : 0)) % 3;
    }

    QList<results::Record> records;
    const QDateTime start(QDate(2026, 9, 1), QTime(9, 0), QTimeZone(10800));
    for (int s = 0; s < students; ++s) {
        const double ability = normal(random);
        results::Record r;
        r.id = QStringLiteral("%1").arg(s, 32, 10, QLatin1Char('0'));
        r.course = 1;
        r.started = start;
        r.ended = start.addSecs(900);
        r.bank = {QStringLiteral("Quest.bse"), QString(64, u'a'), questions};
        for (int p = 1; p <= questions; ++p) {
            const Question &q = bank[static_cast<std::size_t>(p - 1)];
            std::optional<QChar> option;
            if (uniform(random) >= noAnswer) {
                const double right =
                    1.0 / 3 + 2.0 / 3 / (1 + std::exp(-q.slope * (ability - q.difficulty)));
                int chosen = q.right;
                if (uniform(random) >= right)
                    chosen = (q.right + (uniform(random) < q.firstDistractor ? 1 : 2)) % 3;
                option = scoring::letter(scoring::Options[static_cast<std::size_t>(chosen)]);
            }
            r.answers.append({p, option, 30.0});
        }
        records.append(r);
    }
    report::Report made;
    report::analyse(made, records, {});

    Analysed analysed;
    if (planted) {
        analysed.plantedRight = bank[static_cast<std::size_t>(*planted - 1)].right;
        analysed.plantedDifficulty = bank[static_cast<std::size_t>(*planted - 1)].difficulty;
    }
    for (const report::ItemRow &item : made.groups.front().items) {
        std::vector<report::OptionStatistics> options;
        for (const report::OptionRow &row : item.options)
            if (row.option)
                options.push_back({row.chosen, row.thirds, row.restCorrelation});
        analysed.options.push_back(options);
        analysed.keys.push_back(keyOf(item.position));
        analysed.named.push_back(item.likelyRight);
    }
    return analysed;
}

struct Tally
{
    long classes = 0, classesFlagged = 0, items = 0, itemsFlagged = 0;
    long found = 0, wrongLetter = 0;      // at the planted question
    long middling = 0, middlingFound = 0; // those of a difficulty within -1..1
};

// What a rule says of one class; `named` gives its answer for a question.
template <typename Named>
void count(Tally &tally, std::optional<int> planted, std::optional<int> plantedRight, Named named)
{
    ++tally.classes;
    bool flagged = false;
    for (int p = 1; p <= questions; ++p) {
        const std::optional<int> said = named(p);
        if (planted && p == *planted) {
            tally.found += said && said == plantedRight ? 1 : 0;
            tally.wrongLetter += said && said != plantedRight ? 1 : 0;
            continue;
        }
        ++tally.items;
        if (said) {
            ++tally.itemsFlagged;
            flagged = true;
        }
    }
    tally.classesFlagged += flagged ? 1 : 0;
}

double percent(long part, long whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    const long classes = argc > 1 && std::strcmp(argv[1], "--sweep") != 0
                             ? std::max(1L, std::strtol(argv[1], nullptr, 10))
                             : 5000;
    const bool sweep = argc > 1 && std::strcmp(argv[argc - 1], "--sweep") == 0;
    const report::LikelyRightRule rule;
    std::printf("rule: at least %d attempts, r >= %.2f, r - key's r >= %.2f, key's r <= %.2f, "
                "upper third >= %.0f%%\n",
                rule.minimumAttempts, rule.minimumCorrelation, rule.minimumMargin, rule.keyAtMost,
                rule.upperShareAtLeast);
    std::printf("%8s %10s | %14s %14s | %10s %12s %12s %14s\n", "students", "classes",
                "clean: classes", "questions", "planted: found", "|b| <= 1", "wrong letter",
                "other questions");

    // The bounds the sweep tries, beside the rule's own.
    std::vector<report::LikelyRightRule> rules;
    if (sweep)
        for (const double least : {0.1, 0.15, 0.2, 0.25, 0.3})
            for (const double margin : {0.2, 0.3, 0.4, 0.5})
                for (const double keyAtMost : {0.0, 0.05, 0.1, 0.2})
                    for (const double upper : {0.0, 40.0, 50.0, 60.0})
                        rules.push_back({0, least, margin, keyAtMost, upper});

    for (const int students : {15, 30, 60}) {
        std::mt19937_64 random(2026 + static_cast<unsigned>(students));
        std::uniform_int_distribution<int> position(1, questions);
        Tally clean, planted;
        std::vector<Tally> cleanSwept(rules.size()), plantedSwept(rules.size());
        for (long c = 0; c < classes; ++c) {
            for (const bool plant : {false, true}) {
                const std::optional<int> at =
                    plant ? std::optional<int>(position(random)) : std::nullopt;
                const Analysed analysed = takeClass(random, students, at);
                Tally &tally = plant ? planted : clean;
                count(tally, at, analysed.plantedRight, [&analysed](int p) -> std::optional<int> {
                    const std::optional<QChar> named =
                        analysed.named[static_cast<std::size_t>(p - 1)];
                    if (!named)
                        return std::nullopt;
                    return static_cast<int>(*scoring::optionOfLetter(*named));
                });
                if (at && std::abs(analysed.plantedDifficulty) <= 1) {
                    const std::optional<QChar> named =
                        analysed.named[static_cast<std::size_t>(*at - 1)];
                    ++planted.middling;
                    planted.middlingFound +=
                        named && static_cast<int>(*scoring::optionOfLetter(*named)) ==
                                     analysed.plantedRight
                            ? 1
                            : 0;
                }
                for (std::size_t r = 0; r < rules.size(); ++r)
                    count(plant ? plantedSwept[r] : cleanSwept[r], at, analysed.plantedRight,
                          [&analysed, &rules, r, students](int p) -> std::optional<int> {
                              const auto i = static_cast<std::size_t>(p - 1);
                              const std::optional<std::size_t> named = report::likelyRight(
                                  analysed.options[i], static_cast<std::size_t>(analysed.keys[i]),
                                  students, rules[r]);
                              return named ? std::optional<int>(static_cast<int>(*named))
                                           : std::nullopt;
                          });
            }
        }
        std::printf("%8d %10ld | %13.2f%% %13.3f%% | %13.1f%% %11.1f%% %11.2f%% %14.3f%%\n",
                    students, classes, percent(clean.classesFlagged, clean.classes),
                    percent(clean.itemsFlagged, clean.items),
                    percent(planted.found, planted.classes),
                    percent(planted.middlingFound, planted.middling),
                    percent(planted.wrongLetter, planted.classes),
                    percent(planted.itemsFlagged, planted.items));
        for (std::size_t r = 0; r < rules.size(); ++r)
            std::printf("  r >= %.2f, margin %.2f, key <= %.2f, upper >= %2.0f%%: clean classes "
                        "%6.2f%%, questions %6.3f%%; planted found %5.1f%%\n",
                        rules[r].minimumCorrelation, rules[r].minimumMargin, rules[r].keyAtMost,
                        rules[r].upperShareAtLeast,
                        percent(cleanSwept[r].classesFlagged, cleanSwept[r].classes),
                        percent(cleanSwept[r].itemsFlagged, cleanSwept[r].items),
                        percent(plantedSwept[r].found, plantedSwept[r].classes));
    }
    return 0;
}
