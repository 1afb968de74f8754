// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace io {

// The operating system's own converter for Windows-1251: code page 1251 on Windows, the C
// library's iconv elsewhere. Nothing when the system cannot convert (its converter is
// missing). A character that Windows-1251 lacks is written as "?" on Windows and as SUB
// (0x1A) elsewhere, or left out where it is an invisible one; byte 0x98, which
// Windows-1251 leaves undefined, is read as U+0098 and written back as it.
std::optional<QString> systemFromWin1251(const QByteArray &bytes);
std::optional<QByteArray> systemToWin1251(const QString &text);

} // namespace io
