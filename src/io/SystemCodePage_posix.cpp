// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Linux has no converter of its own apart from the one in Qt through ICU.

#include "SystemCodePage.h"

namespace platform {

std::optional<QString> systemFromWin1251(const QByteArray &)
{
    return std::nullopt;
}

std::optional<QByteArray> systemToWin1251(const QString &)
{
    return std::nullopt;
}

} // namespace platform
