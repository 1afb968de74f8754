// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later
// (placeholder until the statistics land)
#include "Statistics.h"
namespace report {
ItemStatistics itemStatistics(const ScoreTable &, std::size_t, double) { return {}; }
TestStatistics testStatistics(const ScoreTable &) { return {}; }
} // namespace report
