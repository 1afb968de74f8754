// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The words of Windows for its error codes, and of the C runtime for its error numbers.

#include "Errors.h"

#include <string.h>

#include <windows.h>

namespace io {

QString errnoWords(int err)
{
    // Microsoft's C runtime has its words in English alone.
    char buffer[256] = {};
    if (strerror_s(buffer, sizeof buffer, err) != 0)
        return QString();
    return QString::fromLocal8Bit(buffer);
}

// Asked for in English whatever the language of the system; a system without the English
// texts has no words to give, and the number stands alone.
QString windowsErrorWords(unsigned long err)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, err, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString words;
    if (length > 0)
        words = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    LocalFree(text);
    // Windows ends its texts with a full stop, which the boxes put after them themselves.
    while (words.endsWith(u'.'))
        words.chop(1);
    return words;
}

} // namespace io
