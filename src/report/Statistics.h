// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace report {

// The marks of one test: one row per attempt, one column per item, each mark from 0 to the
// item's maximum. Every row has the same number of columns.
using ScoreTable = std::vector<std::vector<double>>;

// How one item behaved, in per cent, as Moodle's quiz statistics define it, or none where the
// figure cannot be computed (one attempt, or every attempt with the same mark on the item or
// on the rest of the test). Variances and covariances divide by n - 1.
struct ItemStatistics
{
    std::optional<double> facility;       // F: how easy, 100 = everyone got it
    std::optional<double> discrimination; // D: its mark's correlation with the rest's
    std::optional<double> efficiency;     // DE: its covariance against the largest possible
    // The test's CIC without this item, in per cent: none for fewer than three items, or
    // when the other items' totals are the same for everyone.
    std::optional<double> alphaIfDeleted;
};

// The test as a whole.
struct TestStatistics
{
    int attempts = 0;
    std::optional<double> mean;                // of the totals
    std::optional<double> standardDeviation;   // of the totals, with n - 1
    std::optional<double> internalConsistency; // CIC (Cronbach's alpha) in per cent
    // Of measurement, in the marks' units: SD * sqrt(1 - alpha). None where the CIC is
    // none or below 0, where the totals hold no measurement to be off by.
    std::optional<double> standardError;
};

// The item in column `item`, worth `itemMax` at most: F is its mean against itemMax, not
// against the best mark anyone got.
ItemStatistics itemStatistics(const ScoreTable &scores, std::size_t item, double itemMax);

// The CIC needs two items at least and totals that differ; it may be negative, when the
// items pull against each other.
TestStatistics testStatistics(const ScoreTable &scores);

// Each attempt's total without the item in column `item`.
std::vector<double> restScores(const ScoreTable &scores, std::size_t item);

// The third of the class each attempt falls in by its rest score: 0 lower, 1 middle, 2 upper.
// Sorted by rest, the lower and upper thirds take round(n / 3) attempts each and the middle
// the rest. Attempts with equal rests are never parted, whatever order they come in: each
// takes the mean of the places they share, and a mean that falls on a boundary between two
// places goes to the middle third. So a third may be smaller than n / 3, or empty.
std::vector<int> thirdsByRest(const std::vector<double> &rest);

// One option of an item (or no answer) as the class chose it.
struct OptionStatistics
{
    int chosen = 0;
    // Per cent of the lower, middle and upper third who chose it; none for an empty third.
    std::array<std::optional<double>, 3> thirds;
    // The point-biserial correlation (-1 to 1) of choosing it with the rest score: none when
    // everyone or no one chose it, or the rest is the same for everyone.
    std::optional<double> restCorrelation;
};

// `choices` holds each attempt's choice on the item, 0 to options - 1; `rest` its rest score.
std::vector<OptionStatistics> optionStatistics(const std::vector<int> &choices, int options,
                                               const std::vector<double> &rest);

// The rule by which a distractor is named as the likely right answer: its correlation with
// the rest score is clearly positive, clearly above the key's, and the key's is near 0 or
// below; most of the upper third chose it, more than chose the key, which a question that
// all answer by chance seldom shows; and the class is large enough that such a gap is seldom
// chance. The figures were chosen with bench/keysim, which gives how often the rule speaks
// falsely (bench/README.md).
struct LikelyRightRule
{
    int minimumAttempts = 20;
    double minimumCorrelation = 0.25;
    double minimumMargin = 0.4;
    double keyAtMost = 0.05;
    double upperShareAtLeast = 60; // per cent of the upper third
};

// The index of the option (of `options`, the item's options without "no answer") that the
// rule names instead of the key's, the one with the highest correlation where two qualify;
// none when none does.
std::optional<std::size_t> likelyRight(const std::vector<OptionStatistics> &options,
                                       std::size_t key, int attempts,
                                       const LikelyRightRule &rule = {});

// The median, none of no values.
std::optional<double> median(std::vector<double> values);

// Which items take far longer than the others, by their median seconds (none for an item no
// one answered): more than `slowRatio` times the median of the items' medians, and at least
// `slowMargin` seconds more. It needs three items with a median to compare with.
inline constexpr double slowRatio = 2.0;
inline constexpr double slowMargin = 30.0;
std::vector<bool> farSlower(const std::vector<std::optional<double>> &medians);

} // namespace report
