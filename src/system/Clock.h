// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>

namespace sys {

// The seconds field (0..59) of the local time of day: the countdown counts a tick only
// when it falls in a new wall-clock second. Tests put their own clock in place.
quint16 wallClockSecond();
void setSecondSource(std::function<quint16()> source); // empty restores the real clock

// The local date and time, with its offset from UTC: when an attempt ended. Tests put their
// own time in place.
QDateTime currentDateTime();
void setDateTimeSource(std::function<QDateTime()> source); // empty restores the real clock

} // namespace sys
