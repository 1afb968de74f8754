// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The environment of a program under test on a system without any converter: the library
// that tests/no_iconv.cpp builds, preloaded, refuses every iconv_open().

#include <QProcessEnvironment>

inline QProcessEnvironment withoutConverter(QProcessEnvironment env)
{
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KURSTEST_NO_ICONV));
    // Under AddressSanitizer its runtime would have to come first in the list of libraries;
    // the preloaded one does here.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                   QStringLiteral("verify_asan_link_order=0"));
    return env;
}
