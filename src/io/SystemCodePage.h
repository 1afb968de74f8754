// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The operating system's own converter for Windows-1251, for a Qt built without ICU, which
// has none: Windows has one, other systems none. A character that Windows-1251 lacks is
// written as "?".
std::optional<QString> systemFromWin1251(const QByteArray &bytes);
std::optional<QByteArray> systemToWin1251(const QString &text);

} // namespace platform
