#include "Scoring.h"

#include <array>

namespace scoring {

namespace {

using enum Option;

// By bank position 1..20.
constexpr std::array<Option, KeyedPositions> firstCourseKey = {
    V, B, B, A, A, V, V, B, A, V, B, V, A, A, B, V, A, V, A, A,
};
constexpr std::array<Option, KeyedPositions> secondCourseKey = {
    B, A, B, B, A, B, A, B, V, A, A, V, B, A, B, B, A, V, B, V,
};

} // namespace

std::optional<Option> correctOption(Course course, int bankPosition)
{
    if (bankPosition < 1 || bankPosition > KeyedPositions)
        return std::nullopt;
    const auto &key = course == Course::First ? firstCourseKey : secondCourseKey;
    return key[static_cast<size_t>(bankPosition - 1)];
}

bool isCorrect(Course course, int bankPosition, std::optional<Option> checked)
{
    const std::optional<Option> key = correctOption(course, bankPosition);
    return key && checked == key;
}

int points(quint16 correctCount)
{
    return PointsPerAnswer * correctCount;
}

QString grade(int points)
{
    if (points >= 34)
        return QStringLiteral("5");
    if (points >= 28)
        return QStringLiteral("4");
    if (points >= 22)
        return QStringLiteral("3");
    return QStringLiteral("2");
}

QString composeResult(const QString &name, quint16 correctCount)
{
    const int total = points(correctCount);
    return name + QStringLiteral(", Вы набрали->") + QString::number(total) +
           QStringLiteral(" баллов\rВаша оценка - ") + grade(total);
}

} // namespace scoring
