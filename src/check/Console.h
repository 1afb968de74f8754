// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <cstdio>

namespace check {

// Writes text to standard output or standard error as the reader will see it: UTF-8 to a
// file, a pipe or a Linux terminal; to a Windows console as Unicode text, which its code
// page (866 on a Russian Windows) would otherwise garble.
class Console
{
public:
    explicit Console(std::FILE *stream) : m_stream(stream) {}

    Console &operator<<(const QString &text);
    Console &operator<<(char c) { return *this << QString(QLatin1Char(c)); }

private:
    std::FILE *m_stream;
};

} // namespace check
