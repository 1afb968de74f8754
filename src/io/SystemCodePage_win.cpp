// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows converts code page 1251 itself, whatever the system's own code page is.

#include "SystemCodePage.h"

#include <limits>

#include <windows.h>

namespace io {

namespace {

constexpr UINT cp1251 = 1251;

} // namespace

std::optional<QString> systemFromWin1251(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() > std::numeric_limits<int>::max())
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    // Every byte is one UTF-16 unit in a single-byte code page.
    QString text(bytes.size(), Qt::Uninitialized);
    const int length = MultiByteToWideChar(cp1251, 0, bytes.constData(), size,
                                           reinterpret_cast<wchar_t *>(text.data()), size);
    if (length <= 0)
        return std::nullopt;
    text.truncate(length);
    return text;
}

std::optional<QByteArray> systemToWin1251(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    if (text.size() > std::numeric_limits<int>::max())
        return std::nullopt;
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int size = static_cast<int>(text.size());
    // At most one byte per UTF-16 unit: a pair of surrogates becomes one "?".
    QByteArray bytes(text.size(), Qt::Uninitialized);
    const int length = WideCharToMultiByte(cp1251, 0, wide, size, bytes.data(), size, "?", nullptr);
    if (length <= 0)
        return std::nullopt;
    bytes.truncate(length);
    return bytes;
}

} // namespace io
