// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the report's fuzz targets share: how a broken invariant stops the run, and the
// fixed time the report is made at.

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The report is made at a fixed time, so that whether an attempt ended in the future does
// not depend on when the fuzzer runs.
inline const QDateTime &now()
{
    static const QDateTime time =
        QDateTime::fromString(QStringLiteral("2026-12-15T20:00:00+03:00"), Qt::ISODate);
    return time;
}

} // namespace fuzzing
