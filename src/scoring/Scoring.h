// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <optional>

namespace scoring {

enum class Course { First, Second };

// The three answers, shown as "А", "Б" and "В".
enum class Option { A, B, V };

// The options in the order the window shows them.
inline constexpr std::array<Option, 3> Options = {Option::A, Option::B, Option::V};

// The Cyrillic letter the student sees for an option, which records keep too, and the
// option a letter stands for (none for any other character).
QChar letter(Option option);
std::optional<Option> optionOfLetter(QChar letter);

inline constexpr int KeyedPositions = 20;
inline constexpr int PointsPerAnswer = 2;
inline constexpr int MaxPoints = KeyedPositions * PointsPerAnswer;

// What sets one course apart: where its questions come from, how long it lasts, and the
// correct option for each bank position 1..20.
struct CourseFacts
{
    QString bankFile;
    int minutes;
    std::array<Option, KeyedPositions> key;
};

const CourseFacts &courseFacts(Course course);

// The grades from the best down: a grade is given from `lowestPoints` on.
struct GradeBand
{
    int lowestPoints;
    char grade;
};
inline constexpr std::array<GradeBand, 4> GradeBands = {
    {{34, '5'}, {28, '4'}, {22, '3'}, {0, '2'}}};

// The correct option for a block at a bank position (1-based); none outside 1..20.
std::optional<Option> correctOption(Course course, int bankPosition);

// Whether the checked option (if any) is the right answer for that block.
bool isCorrect(Course course, int bankPosition, std::optional<Option> checked);

int points(quint16 correctCount);

// The grade of the band the points fall in.
QString grade(int points);

// The result as it is shown to the student: "<name>, Вы набрали-><points> баллов",
// a CR, then "Ваша оценка - <grade>". Kept as text, not Windows-1251 bytes, so that a
// name with letters outside that code page reads as it was typed.
QString composeResult(const QString &name, quint16 correctCount);

// The same result as a screen reader should say it: read aloud, the arrow and the dash of
// the drawn text become "дефис больше" ("more than") and "дефис".
QString spokenResult(const QString &name, quint16 correctCount);

} // namespace scoring
