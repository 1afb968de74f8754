// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <array>
#include <optional>

namespace questions {

inline constexpr int OptionCount = 3;

// One question as the teacher wrote it. A plain value, so that a window can keep its undo
// history as copies of the set. The options are in the teacher's order, without their
// letters: the key fit chooses which letter each one gets.
struct Question
{
    QString text;
    std::array<QString, OptionCount> options;
    // The index of the right option; none for a bank's block after position 20, whose right
    // answer no key tells.
    std::optional<int> right;
    // Option i keeps the i-th letter wherever the question goes, as «все ответы верны»
    // must stay last.
    std::array<bool, OptionCount> pinned{};

    bool operator==(const Question &) const = default;
};

} // namespace questions
