// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Clock.h"

#include <QTime>

namespace sys {

namespace {

// Gives the time from the system clock or from a source set in its place. Getter and setter share
// each source through a function's static, built at first use; an empty one means the system
// clock. Nothing locks them, so set a source before other threads ask for the time.
std::function<quint16()> &secondSource()
{
    static std::function<quint16()> source;
    return source;
}

std::function<QDateTime()> &dateTimeSource()
{
    static std::function<QDateTime()> source;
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

QDateTime currentDateTime()
{
    if (dateTimeSource())
        return dateTimeSource()();
    return QDateTime::currentDateTime();
}

void setDateTimeSource(std::function<QDateTime()> source)
{
    dateTimeSource() = std::move(source);
}

} // namespace sys
