// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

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
};

// The test as a whole.
struct TestStatistics
{
    int attempts = 0;
    std::optional<double> mean;                // of the totals
    std::optional<double> standardDeviation;   // of the totals, with n - 1
    std::optional<double> internalConsistency; // CIC (Cronbach's alpha) in per cent
};

// The item in column `item`, worth `itemMax` at most: F is its mean against itemMax, not
// against the best mark anyone got.
ItemStatistics itemStatistics(const ScoreTable &scores, std::size_t item, double itemMax);

// The CIC needs two items at least and totals that differ; it may be negative, when the
// items pull against each other.
TestStatistics testStatistics(const ScoreTable &scores);

} // namespace report
