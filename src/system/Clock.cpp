#include "Clock.h"

#include <QTime>

namespace platform {

namespace {

std::function<quint16()> &secondSource()
{
    static std::function<quint16()> source;
    return source;
}

} // namespace

quint16 wallClockSecond()
{
    if (secondSource())
        return secondSource()();
    return static_cast<quint16>(QTime::currentTime().second());
}

void setSecondSource(std::function<quint16()> source)
{
    secondSource() = std::move(source);
}

} // namespace platform
