// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Report.h"

namespace report {

std::array<int, 4> gradeCounts(const Report &report)
{
    std::array<int, 4> counts{};
    for (const Sitting &sitting : report.sittings) {
        const int grade = sitting.grade.toInt();
        if (grade >= 2 && grade <= 5)
            ++counts[static_cast<std::size_t>(5 - grade)];
    }
    return counts;
}

} // namespace report
