/*
 * Supplies the local time of day and pseudo-random numbers, each with a replaceable source held in
 * a function-local static; an empty source falls back to the real clock. All draws share one
 * engine, which starts from a fixed default seed, so randomize() has to run before randomBelow()
 * if runs are to differ.
 */
#include "Clock.h"

#include <QTime>

#include <chrono>
#include <random>

namespace platform {

namespace {

std::function<TimeOfDay()> &timeSource()
{
    static std::function<TimeOfDay()> source;
    return source;
}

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

TimeOfDay timeOfDay()
{
    if (timeSource())
        return timeSource()();
    const QTime now = QTime::currentTime();
    return {static_cast<quint16>(now.hour()), static_cast<quint16>(now.minute()),
            static_cast<quint16>(now.second()), static_cast<quint16>(now.msec())};
}

void setTimeSource(std::function<TimeOfDay()> source)
{
    timeSource() = std::move(source);
}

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
    Q_ASSERT(n > 0);
    // Both bounds are inclusive, hence n - 1; an n of 0 would wrap to the largest quint32.
    return std::uniform_int_distribution<quint32>(0, n - 1)(generator());
}

void setSeedSource(std::function<quint64()> source)
{
    seedSource() = std::move(source);
}

} // namespace platform
