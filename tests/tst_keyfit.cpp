// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HelperChecks.h"
#include "questions/KeyFit.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using questions::Conflict;
using questions::Layout;
using questions::OptionCount;
using questions::Question;
using scoring::Course;

Q_DECLARE_METATYPE(Course)

namespace {

using Order = std::array<int, OptionCount>;

// A question written as three marks, one an option: r the right one, w a wrong one; in
// capitals when pinned. "wwR": the right option is the third, pinned at В.
Question question(int number, const char *marks)
{
    Question q;
    q.text = QStringLiteral("Q%1").arg(number);
    for (int n = 0; n < OptionCount; ++n) {
        const char mark = marks[n];
        q.options[static_cast<std::size_t>(n)] = QStringLiteral("Q%1 option %2").arg(number).arg(n);
        q.pinned[static_cast<std::size_t>(n)] = mark == 'R' || mark == 'W';
        if (mark == 'r' || mark == 'R')
            q.right = n;
    }
    return q;
}

// `count` questions, the first ones marked as `first` says, the rest "rww".
QList<Question> questionSet(int count, const QList<const char *> &first = {})
{
    QList<Question> set;
    for (int i = 0; i < count; ++i)
        set.append(question(i + 1, i < first.size() ? first[i] : "rww"));
    return set;
}

int keyLetter(Course course, int position)
{
    return static_cast<int>(*scoring::correctOption(course, position));
}

QList<Order> permutations()
{
    Order order{0, 1, 2};
    QList<Order> all;
    do
        all.append(order);
    while (std::next_permutation(order.begin(), order.end()));
    return all;
}

// Whether some order of the options, keeping the pinned ones, puts the right one at
// `letter`: tried for every order, apart from how the fit decides it.
bool canStandAt(const Question &q, int letter)
{
    if (!q.right)
        return false;
    for (const Order &order : permutations()) {
        bool keeps = order[static_cast<std::size_t>(letter)] == *q.right;
        for (int i = 0; i < OptionCount; ++i)
            keeps = keeps && (!q.pinned[static_cast<std::size_t>(i)] ||
                              order[static_cast<std::size_t>(i)] == i);
        if (keeps)
            return true;
    }
    return false;
}

QStringList sortedOptions(const Question &q)
{
    QStringList options(q.options.begin(), q.options.end());
    options.sort();
    return options;
}

// Everything a layout promises: every question once; at each keyed position the right
// option at the key's letter, pins kept; after them the options as written; texts kept.
[[nodiscard]] bool layoutHolds(const QList<Question> &set, Course course, const Layout &layout)
{
    const auto count = static_cast<int>(set.size());
    HELPER_COMPARE(layout.placements.size(), set.size());
    HELPER_COMPARE(layout.scored, std::min(count, scoring::KeyedPositions));
    QList<int> seen;
    for (const questions::Placement &placement : layout.placements)
        seen.append(placement.question);
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < count; ++i)
        HELPER_COMPARE(seen[i], i);
    const QList<Question> bank = questions::laidOut(set, layout);
    for (int k = 0; k < count; ++k) {
        const Question &from = set[layout.placements[k].question];
        const Question &to = bank[k];
        const Order &order = layout.placements[k].order;
        Order sorted = order;
        std::sort(sorted.begin(), sorted.end());
        HELPER_VERIFY((sorted == Order{0, 1, 2}));
        HELPER_COMPARE(to.text, from.text);
        HELPER_COMPARE(sortedOptions(to), sortedOptions(from));
        for (int letter = 0; letter < OptionCount; ++letter) {
            const auto at = static_cast<std::size_t>(letter);
            HELPER_COMPARE(to.options[at], from.options[static_cast<std::size_t>(order[at])]);
            if (from.pinned[at])
                HELPER_COMPARE(order[at], letter);
        }
        if (k < layout.scored) {
            const int letter = keyLetter(course, k + 1);
            HELPER_COMPARE(order[static_cast<std::size_t>(letter)], *from.right);
            HELPER_COMPARE(to.right, std::optional<int>(letter));
        } else {
            HELPER_VERIFY((order == Order{0, 1, 2}));
            HELPER_VERIFY(to == from);
        }
    }
    return true;
}

// A conflict proves itself by Hall's condition: its positions outnumber the questions that
// can stand at one of its letters, every question is counted on the side it belongs to,
// and each is judged by trying every order of its options.
[[nodiscard]] bool conflictHolds(const QList<Question> &set, Course course,
                                 const Conflict &conflict)
{
    HELPER_VERIFY(!conflict.letters.isEmpty());
    const int scored = std::min(static_cast<int>(set.size()), scoring::KeyedPositions);
    QList<int> positions;
    for (int p = 1; p <= scored; ++p)
        if (conflict.letters.contains(*scoring::correctOption(course, p)))
            positions.append(p);
    HELPER_COMPARE(conflict.positions, positions);
    HELPER_VERIFY(conflict.able.size() < conflict.positions.size());
    QList<int> all = conflict.able + conflict.blocked;
    std::sort(all.begin(), all.end());
    HELPER_COMPARE(all.size(), set.size());
    for (int i = 0; i < all.size(); ++i)
        HELPER_COMPARE(all[i], i);
    for (int q = 0; q < set.size(); ++q) {
        bool able = false;
        for (const scoring::Option letter : conflict.letters)
            able = able || canStandAt(set[q], static_cast<int>(letter));
        HELPER_COMPARE(able, conflict.able.contains(q));
    }
    return true;
}

// Whether any assignment of questions to the positions fits, tried exhaustively: for
// small sets, apart from the fit's own reasoning.
bool anyAssignment(const QList<Question> &set, Course course, int position, QList<bool> &used)
{
    const int scored = std::min(static_cast<int>(set.size()), scoring::KeyedPositions);
    if (position > scored)
        return true;
    for (int q = 0; q < set.size(); ++q) {
        if (used[q] || !canStandAt(set[q], keyLetter(course, position)))
            continue;
        used[q] = true;
        const bool fits = anyAssignment(set, course, position + 1, used);
        used[q] = false;
        if (fits)
            return true;
    }
    return false;
}

Question randomQuestion(QRandomGenerator &random, int number, int pinPercent)
{
    // Options drawn from a small pool, so that some repeat within a question.
    static const QStringList pool = {
        u"да"_qs,           u"нет"_qs, u"не знаю"_qs, u"8"_qs, u"16"_qs, u"все ответы верны"_qs,
        u" с пробелом "_qs, u"x"_qs};
    Question q;
    q.text = QStringLiteral("Вопрос %1 (%2)").arg(number).arg(random.generate());
    for (std::size_t n = 0; n < q.options.size(); ++n) {
        q.options[n] = pool[random.bounded(static_cast<int>(pool.size()))];
        q.pinned[n] = static_cast<int>(random.bounded(100)) < pinPercent;
    }
    // Now and then a question without its right option, as a bank's block after 20.
    if (random.bounded(40) != 0)
        q.right = static_cast<int>(random.bounded(OptionCount));
    return q;
}

} // namespace

class TestKeyFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fit_data()
    {
        QTest::addColumn<Course>("course");
        QTest::addColumn<QList<Question>>("set");
        // For a layout: the teacher's question at each bank position.
        QTest::addColumn<QList<int>>("sources");
        // For a conflict: its letters, positions and the questions kept off them.
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("blocked");

        QList<int> identity20;
        for (int i = 0; i < 20; ++i)
            identity20.append(i);
        const auto from = [](int count) {
            QList<int> sources;
            for (int i = 0; i < count; ++i)
                sources.append(i);
            return sources;
        };
        const QList<int> none;

        QTest::newRow("no pins: the teacher's order")
            << Course::First << questionSet(20) << identity20 << QString() << none << none;
        QTest::newRow("no pins, the right options anywhere: the teacher's order")
            << Course::Second << questionSet(20, {"wwr", "wrw", "rww", "wwr"}) << identity20
            << QString() << none << none;
        QTest::newRow("a right option pinned at the key's letter stays in place")
            << Course::First << questionSet(20, {"wwR", "wRw", "wRw", "Rww"}) << identity20
            << QString() << none << none;
        // Position 1 of the first course wants В: the question pinned at А waits for the
        // first position that wants А, the 4th.
        QTest::newRow("a right option pinned elsewhere: the question goes to its letter")
            << Course::First << questionSet(20, {"Rww"})
            << QList<int>{1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}
            << QString() << none << none;
        // Right at А, a wrong option pinned at В: not the 1st position (В), the 2nd (Б).
        QTest::newRow("a wrong option pinned at the key's letter: the next position")
            << Course::First << questionSet(20, {"rwW"})
            << QList<int>{1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}
            << QString() << none << none;
        // The second course's key wants В at 9, 12, 18 and 20 only: of ten questions pinned
        // at В, four take those, and the others go after the 20th.
        QList<const char *> tenAtV(10, "wwR");
        QList<int> sources50 = {10, 11, 12, 13, 14, 15, 16, 17, 0, 18, 19, 1, 20,
                                21, 22, 23, 24, 2,  25, 3,  4,  5, 6,  7,  8, 9};
        for (int i = 26; i < 50; ++i)
            sources50.append(i);
        QTest::newRow("50 questions, pins forcing a reorder and some past the 20th")
            << Course::Second << questionSet(50, tenAtV) << sources50 << QString() << none << none;
        QTest::newRow("fewer than 20: positions 1 to n")
            << Course::First << questionSet(5) << from(5) << QString() << none << none;
        QTest::newRow("more than 20: the rest after the 20th as written")
            << Course::Second << questionSet(23, QList<const char *>(23, "wrw")) << from(23)
            << QString() << none << none;

        // Nine questions pinned at А, for eight positions that want it: the other twelve
        // positions want Б or В, and only the eleven unpinned can take them.
        QTest::newRow("too many right options pinned at one letter")
            << Course::First << questionSet(20, QList<const char *>(9, "Rww")) << none
            << QStringLiteral("БВ") << QList<int>{1, 2, 3, 6, 7, 8, 10, 11, 12, 15, 16, 18}
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        // Second course, positions 1 to 4 want Б, А, Б, Б: two questions whose wrong options
        // are pinned at Б cannot take the three Б positions with the two others.
        QTest::newRow("wrong options pinned at the letter most positions want")
            << Course::Second << questionSet(4, {"rWw", "wWr"}) << none << QStringLiteral("Б")
            << QList<int>{1, 3, 4} << QList<int>{0, 1};
        QTest::newRow("a question without its right option cannot be scored")
            << Course::First << questionSet(5, {"rww", "www"}) << none << QStringLiteral("АБВ")
            << QList<int>{1, 2, 3, 4, 5} << QList<int>{1};
    }

    void fit()
    {
        QFETCH(Course, course);
        QFETCH(QList<Question>, set);
        QFETCH(QList<int>, sources);
        QFETCH(QString, letters);
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, blocked);

        const std::variant<Layout, Conflict> fitted = questions::fitKey(set, course);
        if (!sources.isEmpty()) {
            QVERIFY(std::holds_alternative<Layout>(fitted));
            const Layout &layout = std::get<Layout>(fitted);
            QVERIFY(layoutHolds(set, course, layout));
            QList<int> placed;
            for (const questions::Placement &placement : layout.placements)
                placed.append(placement.question);
            QCOMPARE(placed, sources);
            return;
        }
        QVERIFY(std::holds_alternative<Conflict>(fitted));
        const Conflict &conflict = std::get<Conflict>(fitted);
        QVERIFY(conflictHolds(set, course, conflict));
        QString named;
        for (const scoring::Option letter : conflict.letters)
            named += scoring::letter(letter);
        QCOMPARE(named, letters);
        QCOMPARE(conflict.positions, positions);
        QCOMPARE(conflict.blocked, blocked);
    }

    // How a conflict and a layout read, with the questions' lines in their file and without.
    void findings()
    {
        const QList<Question> pinned = questionSet(4, {"rWw", "wWr"});
        const std::variant<Layout, Conflict> fitted = questions::fitKey(pinned, Course::Second);
        QVERIFY(std::holds_alternative<Conflict>(fitted));
        const QList<questions::Finding> withLines =
            questions::describe(std::get<Conflict>(fitted), pinned, Course::Second, {1, 6, 11, 16});
        const QList<questions::Finding> expected = {
            questions::error(0, u"no layout fits the second course's key: positions 1, 3 and 4 "
                                u"want Б, and only 2 questions can have their right option "
                                u"there (lines 11 and 16)"_qs),
            questions::error(1, u"cannot take Б: a wrong option is pinned there"_qs),
            questions::error(6, u"cannot take Б: a wrong option is pinned there"_qs)};
        QCOMPARE(withLines, expected);

        const QList<Question> atA = questionSet(20, QList<const char *>(9, "Rww"));
        const std::variant<Layout, Conflict> tooMany = questions::fitKey(atA, Course::First);
        QVERIFY(std::holds_alternative<Conflict>(tooMany));
        const QList<questions::Finding> withoutLines =
            questions::describe(std::get<Conflict>(tooMany), atA, Course::First, {});
        QCOMPARE(withoutLines.size(), 10);
        QCOMPARE(withoutLines[0].message,
                 u"no layout fits the first course's key: positions 1, 2, 3, 6, 7, 8, 10, 11, "
                 u"12, 15, 16 and 18 want Б or В, and only 11 questions can have their right "
                 u"option there (questions 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 and 20)"_qs);
        QCOMPARE(withoutLines[1].message,
                 u"question 1 cannot take Б or В: its right option is pinned at А"_qs);

        const QList<Question> unmarked = questionSet(2, {"www"});
        const std::variant<Layout, Conflict> noRight = questions::fitKey(unmarked, Course::First);
        QVERIFY(std::holds_alternative<Conflict>(noRight));
        QCOMPARE(questions::describe(std::get<Conflict>(noRight), unmarked, Course::First, {7, 12})
                     .last(),
                 questions::error(7, u"cannot take any position of the key: no right option is "
                                     u"marked"_qs));

        const QList<Question> few = questionSet(5);
        const Layout five = std::get<Layout>(questions::fitKey(few, Course::First));
        QCOMPARE(questions::warnings(five, {}),
                 QList<questions::Finding>{questions::warning(
                     0, u"too few questions (5): the key's positions 6 to 20 are never asked, so "
                        u"the best result is 10 points (grade 2)"_qs)});
        const QList<Question> many = questionSet(21);
        const Layout more = std::get<Layout>(questions::fitKey(many, Course::First));
        QList<int> lines;
        for (int i = 0; i < 21; ++i)
            lines.append(4 * i + 1);
        QCOMPARE(questions::warnings(more, lines),
                 QList<questions::Finding>{questions::warning(
                     81, u"goes to position 21, after the key's 20: no answer to it is ever "
                         u"scored"_qs)});
    }

    // 1,000 random sets, seeded: each either lays out as promised or proves its conflict;
    // small ones are also tried exhaustively, so a conflict is never claimed wrongly.
    void randomSets()
    {
        QRandomGenerator random(20260214);
        constexpr std::array<int, 4> pinPercents = {0, 10, 30, 60};
        int layouts = 0;
        int conflicts = 0;
        for (int round = 0; round < 1000; ++round) {
            const Course course = random.bounded(2) ? Course::Second : Course::First;
            const int count = 1 + static_cast<int>(random.bounded(50));
            const int pins = pinPercents[static_cast<std::size_t>(round % 4)];
            QList<Question> set;
            for (int i = 0; i < count; ++i)
                set.append(randomQuestion(random, i + 1, pins));
            const std::variant<Layout, Conflict> fitted = questions::fitKey(set, course);
            const QByteArray where = "round " + QByteArray::number(round);
            if (const auto *layout = std::get_if<Layout>(&fitted)) {
                ++layouts;
                QVERIFY2(layoutHolds(set, course, *layout), where);
                const bool allMarked = std::all_of(set.cbegin(), set.cend(),
                                                   [](const Question &q) { return q.right; });
                if (pins == 0 && allMarked)
                    for (int k = 0; k < count; ++k)
                        QCOMPARE(layout->placements[k].question, k);
            } else {
                ++conflicts;
                QVERIFY2(conflictHolds(set, course, std::get<Conflict>(fitted)), where);
            }
            if (count <= 8) {
                QList<bool> used(count, false);
                QVERIFY2(anyAssignment(set, course, 1, used) ==
                             std::holds_alternative<Layout>(fitted),
                         where);
            }
        }
        // Both ways out were taken often enough to mean something.
        QVERIFY2(
            layouts > 300 && conflicts > 100,
            qPrintable(QStringLiteral("%1 layouts, %2 conflicts").arg(layouts).arg(conflicts)));
    }

    // A window fits again at every change, so it must be quick.
    void fitOfFiftyIsQuick()
    {
        const QList<Question> set = questionSet(50, QList<const char *>(12, "wRw"));
        QElapsedTimer timer;
        timer.start();
        const std::variant<Layout, Conflict> fitted = questions::fitKey(set, Course::First);
        const qint64 elapsed = timer.nsecsElapsed();
        QVERIFY(std::holds_alternative<Layout>(fitted));
        qInfo("fitting 50 questions, 12 of them pinned: %.3f ms", double(elapsed) / 1e6);
        QVERIFY(elapsed < 100'000'000);
    }
};

QTEST_GUILESS_MAIN(TestKeyFit)
#include "tst_keyfit.moc"
