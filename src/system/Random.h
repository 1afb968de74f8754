// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <functional>

namespace sys {

// The pseudo-random generator: seeded from the clock, then drawing uniform integers.
void randomize();
quint32 randomBelow(quint32 n); // uniform in 0..n-1; n must be above 0

// Tests that need a known order replace how randomize() seeds the generator.
void setSeedSource(std::function<quint64()> source); // empty restores the clock

} // namespace sys
