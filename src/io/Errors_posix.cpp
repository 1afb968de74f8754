// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The words of the C library for its error numbers, on Linux and other POSIX systems.

#include "Errors.h"

#include <locale.h>
#include <string.h>

namespace io {

namespace {

// strerror_r() comes in two kinds: POSIX's returns 0 and fills the buffer, GNU's (glibc's
// under _GNU_SOURCE, which g++ defines) returns the text, which may lie elsewhere. Whichever
// this C library has, one of these takes its result.
[[maybe_unused]] QString wordsFrom(int result, const char *buffer)
{
    return result == 0 ? QString::fromUtf8(buffer) : QString();
}

[[maybe_unused]] QString wordsFrom(const char *result, const char *)
{
    return result ? QString::fromUtf8(result) : QString();
}

} // namespace

QString errnoWords(int err)
{
    // In the user's locale the words could be Russian in an English message; the C locale's
    // are English everywhere. Set for this thread alone, as other threads report errors too.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = cLocale ? uselocale(cLocale) : locale_t(0);
    char buffer[256] = {};
    const QString words = wordsFrom(strerror_r(err, buffer, sizeof buffer), buffer);
    if (previous)
        uselocale(previous);
    return words;
}

QString windowsErrorWords(unsigned long)
{
    return QString();
}

} // namespace io
