// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the records of a large class into a folder, for timing kurstest-report on it:
// each student answers a 25-block bank in a shuffled order with a chance of being right that
// grows with the student's ability and falls with the block's difficulty.
// Usage: classrecords FOLDER [COUNT] (1000)

#include "results/Record.h"
#include "scoring/Scoring.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <numeric>

// Each pass of the student loop builds one record from start to finish: it draws an ability,
// answers the blocks in a shuffled order, scores the total and writes the record as a JSON file
// named after its id. A single seeded generator feeds the ids, abilities, orders, picks and
// pauses, so adding, removing or moving one draw changes all that follows it. The first file that
// cannot be written ends the run with status 1 and leaves the earlier ones in place.
int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: classrecords FOLDER [COUNT]\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // atoi gives 0 for text that is not a number; the loop then writes nothing and the run still
    // ends with 0.
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (!QDir().mkpath(folder))
        return 1;
    constexpr int blocks = 25;
    const QChar letters[] = {u'А', u'Б', u'В'};
    QRandomGenerator random(2026); // the same class every time
    const QDateTime start(QDate(2026, 1, 12), QTime(9, 0), QTimeZone(10800));
    for (int s = 0; s < count; ++s) {
        results::Record record;
        // Each half is padded to 16 hex digits, so an id has 32 characters even when a draw starts
        // with zeros.
        record.id = QString::number(random.generate64(), 16).rightJustified(16, u'0') +
                    QString::number(random.generate64(), 16).rightJustified(16, u'0');
        record.name = QStringLiteral("Студент %1").arg(s + 1);
        record.course = s % 3 == 2 ? 2 : 1;
        record.started = start.addSecs(s * 97);
        record.bank = {record.course == 1 ? QStringLiteral("Quest.bse")
                                          : QStringLiteral("Quest2.bse"),
                       QString(64, record.course == 1 ? u'1' : u'2'), blocks};
        record.questions = blocks;
        const double ability = random.generateDouble();
        std::vector<int> order(blocks);
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), random);
        const auto course = record.course == 1 ? scoring::Course::First : scoring::Course::Second;
        int right = 0;
        for (int position : order) {
            const std::optional<scoring::Option> key = scoring::correctOption(course, position);
            // Ability 0.5 at position 7 gives 0.25 + 0.35 - 0.14 = 0.46. Positions 10 and 20 are
            // the easiest, 9 and 19 the hardest.
            const double chance = 0.25 + 0.7 * ability - 0.02 * (position % 10);
            // A failed draw guesses among all three options and may still hit the key, so 0.46
            // becomes 0.46 + 0.54 / 3 = 0.64. A position without a key is a plain guess.
            const int pick = random.generateDouble() < chance && key
                                 ? static_cast<int>(*key)
                                 : static_cast<int>(random.bounded(3));
            const std::optional<QChar> option =
                random.bounded(40) == 0 ? std::nullopt : std::optional<QChar>(letters[pick]);
            record.answers.append({position, option, 10.0 + random.bounded(50)});
            // Empty answers count too, so this ends at 25.
            ++record.answered;
            right += scoring::isCorrect(course, position,
                                        option ? std::optional(static_cast<scoring::Option>(pick))
                                               : std::nullopt);
        }
        record.points = scoring::points(static_cast<quint16>(right));
        record.grade = scoring::grade(record.points);
        record.ended = record.started.addSecs(900);
        record.leftCount = static_cast<int>(random.bounded(3));
        record.leftSeconds = record.leftCount * 4.5;
        record.host = QStringLiteral("pc%1").arg(s % 24 + 1);
        record.program = QStringLiteral("kurstest 0.1.0");
        QFile file(QDir(folder).filePath(record.id + QStringLiteral(".json")));
        if (!file.open(QIODevice::WriteOnly) || file.write(results::toJson(record)) < 0)
            return 1;
    }
    return 0;
}
