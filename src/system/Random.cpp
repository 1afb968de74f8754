// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Random.h"

#include <chrono>
#include <random>

namespace sys {

namespace {

// Draws numbers from one engine shared by the whole process, which randomize() seeds from the
// replacement source if one is set, else from the clock. Until randomize() runs, every start of
// the program gives the same numbers.
std::function<quint64()> &seedSource()
{
    static std::function<quint64()> source;
    return source;
}

std::mt19937_64 &generator()
{
    static std::mt19937_64 engine;
    return engine;
}

} // namespace

void randomize()
{
    quint64 seed;
    if (seedSource())
        seed = seedSource()();
    else
        seed = static_cast<quint64>(std::chrono::system_clock::now().time_since_epoch().count());
    generator().seed(seed);
}

quint32 randomBelow(quint32 n)
{
    // With n = 0 the upper bound n - 1 would wrap to the largest quint32.
    Q_ASSERT(n > 0);
    return std::uniform_int_distribution<quint32>(0, n - 1)(generator());
}

void setSeedSource(std::function<quint64()> source)
{
    seedSource() = std::move(source);
}

} // namespace sys
