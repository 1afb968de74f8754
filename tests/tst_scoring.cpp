// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scoring/Scoring.h"

#include <QTest>

using scoring::Course;
using scoring::Option;

namespace {

// An option as the window shows it; empty for none.
QString letter(std::optional<Option> option)
{
    if (!option)
        return {};
    switch (*option) {
    case Option::A:
        return QStringLiteral("А");
    case Option::B:
        return QStringLiteral("Б");
    case Option::V:
        return QStringLiteral("В");
    }
    return QStringLiteral("?");
}

std::optional<Option> option(const QString &letter)
{
    if (letter == QStringLiteral("А"))
        return Option::A;
    if (letter == QStringLiteral("Б"))
        return Option::B;
    if (letter == QStringLiteral("В"))
        return Option::V;
    return std::nullopt;
}

} // namespace

// Keys, grades and the result text as values, with no window: what the window tests reach
// only through whole attempts.
class TestScoring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The key is compared whole, so one that grew or shrank with KeyedPositions, padding
    // its end with a default option, fails here.
    void courseFacts_data()
    {
        QTest::addColumn<Course>("course");
        QTest::addColumn<QString>("bankFile");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("key");
        QTest::newRow("first course")
            << Course::First << "Quest.bse" << 30 << "ВББААВВБАВБВААБВАВАА";
        QTest::newRow("second course")
            << Course::Second << "Quest2.bse" << 20 << "БАББАБАБВААВБАББАВБВ";
    }

    void courseFacts()
    {
        QFETCH(Course, course);
        QFETCH(QString, bankFile);
        QFETCH(int, minutes);
        QFETCH(QString, key);
        const scoring::CourseFacts &facts = scoring::courseFacts(course);
        QCOMPARE(facts.bankFile, bankFile);
        QCOMPARE(facts.minutes, minutes);
        QString stored;
        for (Option o : facts.key)
            stored += letter(o);
        QCOMPARE(stored, key);
    }

    // The letter of each option, and the option of each letter: only the three Cyrillic
    // letters stand for one, never the Latin look-alikes a bank may hold.
    void letters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<bool>("isOption");
        QTest::newRow("А, the first option") << "А" << true;
        QTest::newRow("Б, the second option") << "Б" << true;
        QTest::newRow("В, the third option") << "В" << true;
        QTest::newRow("Latin A, a look-alike") << "A" << false;
        QTest::newRow("Latin B, a look-alike of В") << "B" << false;
        QTest::newRow("lower-case а") << "а" << false;
        QTest::newRow("Г, the letter after В") << "Г" << false;
        QTest::newRow("a space") << " " << false;
    }

    void letters()
    {
        QFETCH(QString, character);
        QFETCH(bool, isOption);
        const std::optional<Option> found = scoring::optionOfLetter(character.front());
        QCOMPARE(found, isOption ? option(character) : std::nullopt);
        if (found)
            QCOMPARE(QString(scoring::letter(*found)), character);
    }

    // In the order the window shows them, which is the order of a bank block's lines.
    void optionsInOrder()
    {
        QString shown;
        for (const Option o : scoring::Options)
            shown += scoring::letter(o);
        QCOMPARE(shown, QStringLiteral("АБВ"));
    }

    // The first and last keyed positions, and those just outside, where there is no key
    // and nothing is right: not even nothing checked, which equals no key.
    void keyPositions_data()
    {
        using enum Course;
        QTest::addColumn<Course>("course");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("key");     // empty: no key there
        QTest::addColumn<bool>("correct");    // of the option checked
        QTest::addColumn<QString>("checked"); // empty: nothing checked
        QTest::newRow("position 1, first course, its key") << First << 1 << "В" << true << "В";
        QTest::newRow("position 1, first course, wrong") << First << 1 << "В" << false << "Б";
        QTest::newRow("position 1, first course, none checked") << First << 1 << "В" << false << "";
        QTest::newRow("position 1, second course, its key") << Second << 1 << "Б" << true << "Б";
        QTest::newRow("position 20, first course, its key") << First << 20 << "А" << true << "А";
        QTest::newRow("position 20, second course, its key") << Second << 20 << "В" << true << "В";
        QTest::newRow("position 20, second course, first's key")
            << Second << 20 << "В" << false << "А";
        QTest::newRow("position 0, none checked") << First << 0 << "" << false << "";
        QTest::newRow("position 0, an option") << First << 0 << "" << false << "В";
        QTest::newRow("position 21, none checked") << Second << 21 << "" << false << "";
        QTest::newRow("position 21, an option") << Second << 21 << "" << false << "А";
    }

    void keyPositions()
    {
        QFETCH(Course, course);
        QFETCH(int, position);
        QFETCH(QString, checked);
        QFETCH(QString, key);
        QFETCH(bool, correct);
        QCOMPARE(letter(scoring::correctOption(course, position)), key);
        QCOMPARE(scoring::isCorrect(course, position, option(checked)), correct);
    }

    // Each band's edges, from the points alone: odd points included, which no attempt
    // reaches but the bands must still place.
    void grade_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("grade");
        QTest::newRow("0 points") << 0 << "2";
        QTest::newRow("21 points, just below 3") << 21 << "2";
        QTest::newRow("22 points, the lowest 3") << 22 << "3";
        QTest::newRow("27 points, the highest 3") << 27 << "3";
        QTest::newRow("28 points, the lowest 4") << 28 << "4";
        QTest::newRow("33 points, the highest 4") << 33 << "4";
        QTest::newRow("34 points, the lowest 5") << 34 << "5";
        QTest::newRow("40 points, all") << 40 << "5";
    }

    void grade()
    {
        QFETCH(int, points);
        QFETCH(QString, grade);
        QCOMPARE(scoring::grade(points), grade);
    }

    // The result box's text and what a screen reader says for it: the points are twice the
    // right answers, the grade is that of the points, and the name stays as typed.
    void result_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("correctCount");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("nothing right")
            << "Орлова" << 0 << "Орлова, Вы набрали->0 баллов\rВаша оценка - 2"
            << "Орлова, Вы набрали 0 баллов.\nВаша оценка 2.";
        QTest::newRow("all right") << "Анна" << 20 << "Анна, Вы набрали->40 баллов\rВаша оценка - 5"
                                   << "Анна, Вы набрали 40 баллов.\nВаша оценка 5.";
        QTest::newRow("name outside Windows-1251")
            << "Łucja Kowalska" << 17 << "Łucja Kowalska, Вы набрали->34 баллов\rВаша оценка - 5"
            << "Łucja Kowalska, Вы набрали 34 баллов.\nВаша оценка 5.";
    }

    void result()
    {
        QFETCH(QString, name);
        QFETCH(int, correctCount);
        QFETCH(QString, shown);
        QFETCH(QString, spoken);
        const auto count = static_cast<quint16>(correctCount);
        QCOMPARE(scoring::composeResult(name, count), shown);
        QCOMPARE(scoring::spokenResult(name, count), spoken);
    }
};

QTEST_GUILESS_MAIN(TestScoring)
#include "tst_scoring.moc"
