// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Countdown.h"

namespace sys {

// Takes one second off for a tick in a new second and borrows a minute as soon as the seconds
// reach 0, so 01:01 goes to 00:59 and 00:01 ends the time.
bool Countdown::tick(quint16 second)
{
    if (second != LastSecond) {
        LastSecond = second;
        --SecondsLeft;
    }
    if (SecondsLeft != 0)
        return false;
    if (MinutesLeft == 0)
        return true;
    SecondsLeft = 59;
    --MinutesLeft;
    return false;
}

QString Countdown::caption() const
{
    return QStringLiteral("%1:%2")
        .arg(MinutesLeft, 2, 10, QLatin1Char('0'))
        .arg(SecondsLeft, 2, 10, QLatin1Char('0'));
}

} // namespace sys
