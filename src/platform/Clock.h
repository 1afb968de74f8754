#pragma once

#include <QtGlobal>
#include <functional>

namespace platform {

struct TimeOfDay
{
    quint16 hour = 0;
    quint16 minute = 0;
    quint16 second = 0;
    quint16 msec = 0;
};

// The local time of day. Tests put their own clock in place with setTimeSource.
TimeOfDay timeOfDay();
void setTimeSource(std::function<TimeOfDay()> source); // empty restores the real clock

// The pseudo-random generator: seeded from the clock, then drawing uniform integers.
void randomize();
quint32 randomBelow(quint32 n); // uniform in 0..n-1; n must be above 0

// Tests that need a known order replace how randomize() seeds the generator.
void setSeedSource(std::function<quint64()> source); // empty restores the clock

} // namespace platform
