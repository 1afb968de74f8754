// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

namespace sys {

// Minutes and seconds left, counted down by a one-second timer whose ticks may come late,
// early or twice in one second: a tick counts only when it falls in a new wall-clock second,
// and a minute's seconds run 59..1, its 0 being the next minute's 59.
class Countdown
{
public:
    quint16 MinutesLeft = 0;
    quint16 SecondsLeft = 0;
    quint16 LastSecond = 0; // wall-clock second of the last counted tick; never reset

    // One tick that falls in wall-clock second `second` (0..59). True when the time is up:
    // the seconds ran out with no minute left.
    bool tick(quint16 second);

    // "MM:SS", as the caption shows it.
    QString caption() const;
};

} // namespace sys
