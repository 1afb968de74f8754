// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Console.h"

namespace cli {

// Console access on POSIX systems: text leaves as UTF-8 and is flushed at once, and arguments are
// decoded from the locale's encoding.
void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

bool hasConsole()
{
    return true;
}

QStringList arguments(int argc, char *argv[])
{
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    return given;
}

} // namespace cli
