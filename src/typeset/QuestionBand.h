// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

// Where and in what size of type the window shows a question block. kurstest-check judges
// whether a block fits by the same figures.
namespace typeset::QuestionBand {
inline constexpr QRect Geometry{0, 40, 689, 233};
inline constexpr int FontPixels = 16;
} // namespace typeset::QuestionBand
