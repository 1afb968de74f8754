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

    Marks rest = restScores(scores, item);
    const double covariance = comoment(marks, rest);
    const double markVariance = comoment(marks, marks), restVariance = comoment(rest, rest);
    if (markVariance > 0 && restVariance > 0)
        figures.discrimination = 100 * covariance / std::sqrt(markVariance * restVariance);

    // Alpha of the others, whose total is this item's rest.
    const std::size_t items = scores.front().size();
    if (items >= 3 && restVariance > 0) {
        double otherVariances = 0;
        for (std::size_t i = 0; i < items; ++i) {
            if (i != item) {
                const Marks other = column(scores, i);
                otherVariances += comoment(other, other);
            }
        }
        const auto p = static_cast<double>(items - 1);
        figures.alphaIfDeleted = 100 * p / (p - 1) * (1 - otherVariances / restVariance);
    }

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
    if (*figures.internalConsistency >= 0)
        figures.standardError =
            *figures.standardDeviation * std::sqrt(1 - *figures.internalConsistency / 100);
    return figures;
}

std::vector<double> restScores(const ScoreTable &scores, std::size_t item)
{
    // Added up afresh rather than as total minus mark, so that equal rests of fractional
    // marks come out equal.
    Marks rest;
    rest.reserve(scores.size());
    for (const auto &attempt : scores) {
        double others = 0;
        for (std::size_t i = 0; i < attempt.size(); ++i)
            others += i == item ? 0.0 : attempt[i];
        rest.push_back(others);
    }
    return rest;
}

std::vector<int> thirdsByRest(const std::vector<double> &rest)
{
    const std::size_t n = rest.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::sort(order, [&rest](std::size_t a, std::size_t b) { return rest[a] < rest[b]; });
    const std::size_t outer = (n + 1) / 3; // round(n / 3)
    std::vector<int> thirds(n, 1);
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && rest[order[end]] == rest[order[start]])
            ++end;
        // Twice the mean of the places start..end-1, so that a half place stays whole: the
        // lower third ends below place outer - 1/2, the upper begins above n - outer - 1/2.
        const std::size_t twicePlace = start + end - 1;
        const int third = twicePlace + 1 < 2 * outer ? 0 : twicePlace + 1 > 2 * (n - outer) ? 2 : 1;
        for (std::size_t i = start; i < end; ++i)
            thirds[order[i]] = third;
        start = end;
    }
    return thirds;
}

std::vector<OptionStatistics> optionStatistics(const std::vector<int> &choices, int options,
                                               const std::vector<double> &rest)
{
    const std::vector<int> thirds = thirdsByRest(rest);
    std::array<int, 3> thirdSizes{};
    for (const int third : thirds)
        ++thirdSizes[static_cast<std::size_t>(third)];
    const double restVariance = comoment(rest, rest);
    std::vector<OptionStatistics> figures(static_cast<std::size_t>(std::max(options, 0)));
    for (std::size_t option = 0; option < figures.size(); ++option) {
        OptionStatistics &row = figures[option];
        Marks chose;
        chose.reserve(choices.size());
        std::array<int, 3> inThird{};
        for (std::size_t a = 0; a < choices.size(); ++a) {
            const bool chosen = choices[a] == static_cast<int>(option);
            chose.push_back(chosen ? 1.0 : 0.0);
            if (chosen) {
                ++row.chosen;
                ++inThird[static_cast<std::size_t>(thirds[a])];
            }
        }
        for (std::size_t t = 0; t < 3; ++t)
            if (thirdSizes[t] > 0)
                row.thirds[t] = 100.0 * inThird[t] / thirdSizes[t];
        const double choseVariance = comoment(chose, chose);
        if (choseVariance > 0 && restVariance > 0)
            row.restCorrelation = comoment(chose, rest) / std::sqrt(choseVariance * restVariance);
    }
    return figures;
}

std::optional<std::size_t> likelyRight(const std::vector<OptionStatistics> &options,
                                       std::size_t key, int attempts, const LikelyRightRule &rule)
{
    if (attempts < rule.minimumAttempts || key >= options.size())
        return std::nullopt;
    // A key no one chose has no correlation, and counts as 0 (one everyone chose leaves the
    // distractors none).
    const double keys = options[key].restCorrelation.value_or(0.0);
    const double keysUpper = options[key].thirds[2].value_or(0.0);
    if (keys > rule.keyAtMost)
        return std::nullopt;
    std::optional<std::size_t> named;
    for (std::size_t option = 0; option < options.size(); ++option) {
        const std::optional<double> r = options[option].restCorrelation;
        const std::optional<double> upper = options[option].thirds[2];
        if (option == key || !r || *r < rule.minimumCorrelation || *r - keys < rule.minimumMargin ||
            !upper || *upper < rule.upperShareAtLeast || *upper <= keysUpper)
            continue;
        if (!named || *r > *options[*named].restCorrelation)
            named = option;
    }
    return named;
}

std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::ranges::sort(values);
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

std::vector<bool> farSlower(const std::vector<std::optional<double>> &medians)
{
    std::vector<double> known;
    for (const std::optional<double> &m : medians)
        if (m)
            known.push_back(*m);
    std::vector<bool> slow(medians.size(), false);
    if (known.size() < 3)
        return slow;
    const double usual = *median(std::move(known));
    for (std::size_t i = 0; i < medians.size(); ++i)
        slow[i] =
            medians[i] && *medians[i] > slowRatio * usual && *medians[i] - usual >= slowMargin;
    return slow;
}

} // namespace report
