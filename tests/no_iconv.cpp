// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Preloaded into a program (LD_PRELOAD), makes the system look as though it had no converter
// at all: every iconv_open() fails as the C library's does for an encoding it lacks.

#include <cerrno>
#include <iconv.h>

extern "C" iconv_t iconv_open(const char *, const char *)
{
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}
