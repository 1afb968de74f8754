// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace report {

namespace {

using Marks = std::vector<double>;

double sum(const Marks &marks)
{
    return std::accumulate(marks.begin(), marks.end(), 0.0);
}

// n(n - 1) times the covariance of x and y (n - 1 in the divisor): the factor cancels out of
// every ratio the statistics take. For marks in whole points it is exact; marks such as 0.7
// leave a few units in the last place where the answer is 0, which must not turn a test
// everyone scored alike into a figure, so anything that small against the terms is 0.
double comoment(const Marks &x, const Marks &y)
{
    const auto n = static_cast<double>(x.size());
    double products = 0, magnitude = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        products += x[i] * y[i];
        magnitude += std::abs(x[i] * y[i]);
    }
    const double sumX = sum(x), sumY = sum(y);
    const double result = n * products - sumX * sumY;
    return std::abs(result) <= 1e-9 * (n * magnitude + std::abs(sumX * sumY)) ? 0.0 : result;
}

Marks column(const ScoreTable &scores, std::size_t item)
{
    Marks marks;
    for (const auto &attempt : scores)
        marks.push_back(attempt[item]);
    return marks;
}

} // namespace

ItemStatistics itemStatistics(const ScoreTable &scores, std::size_t item, double itemMax)
{
    ItemStatistics figures;
    if (scores.empty())
        return figures;
    Marks marks = column(scores, item);
    figures.facility = 100 * sum(marks) / static_cast<double>(marks.size()) / itemMax;
    if (scores.size() < 2)
        return figures;

    // The rest of the attempt, added up afresh rather than as total minus mark, so that equal
    // rests of fractional marks come out equal.
    Marks rest;
    for (const auto &attempt : scores) {
        double others = 0;
        for (std::size_t i = 0; i < attempt.size(); ++i)
            others += i == item ? 0.0 : attempt[i];
        rest.push_back(others);
    }
    const double covariance = comoment(marks, rest);
    const double markVariance = comoment(marks, marks), restVariance = comoment(rest, rest);
    if (markVariance > 0 && restVariance > 0)
        figures.discrimination = 100 * covariance / std::sqrt(markVariance * restVariance);

    // The largest covariance these marks and rests allow: each sorted on its own, so that
    // the highest mark goes with the highest rest.
    std::ranges::sort(marks);
    std::ranges::sort(rest);
    const double covarianceMax = comoment(marks, rest);
    if (covarianceMax > 0)
        figures.efficiency = 100 * covariance / covarianceMax;
    return figures;
}

TestStatistics testStatistics(const ScoreTable &scores)
{
    TestStatistics figures;
    figures.attempts = static_cast<int>(scores.size());
    if (scores.empty())
        return figures;
    Marks totals;
    for (const auto &attempt : scores)
        totals.push_back(sum(attempt));
    const auto n = static_cast<double>(scores.size());
    figures.mean = sum(totals) / n;
    if (scores.size() < 2)
        return figures;

    const double totalVariance = comoment(totals, totals);
    figures.standardDeviation = std::sqrt(totalVariance / (n * (n - 1)));
    const std::size_t items = scores.front().size();
    if (items < 2 || totalVariance <= 0)
        return figures;
    double itemVariances = 0;
    for (std::size_t item = 0; item < items; ++item) {
        const Marks marks = column(scores, item);
        itemVariances += comoment(marks, marks);
    }
    const auto p = static_cast<double>(items);
    figures.internalConsistency = 100 * p / (p - 1) * (1 - itemVariances / totalVariance);
    return figures;
}

} // namespace report
