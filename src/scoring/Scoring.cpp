// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Scoring.h"

namespace scoring {

// Holds each course's answer key and turns a number of correct answers into points, a grade and
// the text of the result. correctOption looks a position up in the key and isCorrect compares with
// it; points and grade feed both composeResult and spokenResult, so the two texts agree.
const CourseFacts &courseFacts(Course course)
{
    using enum Option;
    static const CourseFacts first{
        QStringLiteral("Quest.bse"),
        30,
        {V, B, B, A, A, V, V, B, A, V, B, V, A, A, B, V, A, V, A, A},
    };
    static const CourseFacts second{
        QStringLiteral("Quest2.bse"),
        20,
        {B, A, B, B, A, B, A, B, V, A, A, V, B, A, B, B, A, V, B, V},
    };
    return course == Course::First ? first : second;
}

QChar letter(Option option)
{
    constexpr std::array<char16_t, 3> letters = {u'А', u'Б', u'В'}; // in the order of Option
    return letters[static_cast<std::size_t>(option)];
}

std::optional<Option> optionOfLetter(QChar letter)
{
    // Searches by way of letter(), so the letters are listed once. The parameter hides that
    // function, hence the scoring:: in front.
    for (const Option option : Options)
        if (scoring::letter(option) == letter)
            return option;
    return std::nullopt;
}

std::optional<Option> correctOption(Course course, int bankPosition)
{
    if (bankPosition < 1 || bankPosition > KeyedPositions)
        return std::nullopt;
    // Positions count from 1 and the array from 0.
    return courseFacts(course).key[static_cast<size_t>(bankPosition - 1)];
}

bool isCorrect(Course course, int bankPosition, std::optional<Option> checked)
{
    const std::optional<Option> key = correctOption(course, bankPosition);
    // The key is tested first: outside 1..20 it is empty, and an unanswered block would otherwise
    // equal it and count as correct.
    return key && checked == key;
}

int points(quint16 correctCount)
{
    return PointsPerAnswer * correctCount;
}

QString grade(int points)
{
    // The first band reached wins, so GradeBands must run from the best down: 14 correct give 28
    // points and '4', 13 give 26 and '3'.
    for (const GradeBand &band : GradeBands)
        if (points >= band.lowestPoints)
            return QString(QLatin1Char(band.grade));
    // Reached only with negative points, as the last band begins at 0.
    return QString(QLatin1Char(GradeBands.back().grade));
}

QString composeResult(const QString &name, quint16 correctCount)
{
    const int total = points(correctCount);
    return name + QStringLiteral(", Вы набрали->") + QString::number(total) +
           QStringLiteral(" баллов\rВаша оценка - ") + grade(total);
}

QString spokenResult(const QString &name, quint16 correctCount)
{
    const int total = points(correctCount);
    return name + QStringLiteral(", Вы набрали ") + QString::number(total) +
           QStringLiteral(" баллов.\nВаша оценка ") + grade(total) + u'.';
}

} // namespace scoring
