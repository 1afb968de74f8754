#pragma once

#include <QString>

#include <optional>

namespace scoring {

enum class Course { First, Second };

// The three answers, shown as "А", "Б" and "В".
enum class Option { A, B, V };

inline constexpr int KeyedPositions = 20;
inline constexpr int PointsPerAnswer = 2;

// The correct option for a block at a bank position (1-based); none outside 1..20.
std::optional<Option> correctOption(Course course, int bankPosition);

// Whether the checked option (if any) is the right answer for that block.
bool isCorrect(Course course, int bankPosition, std::optional<Option> checked);

int points(quint16 correctCount);

// "5" for 34 points or more, "4" from 28, "3" from 22, else "2".
QString grade(int points);

// The result as it is shown to the student: "<name>, Вы набрали-><points> баллов",
// a CR, then "Ваша оценка - <grade>". Kept as text, not Windows-1251 bytes, so that a
// name with letters outside that code page reads as it was typed.
QString composeResult(const QString &name, quint16 correctCount);

} // namespace scoring
