// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Win1251.h"

#include "SystemCodePage.h"

namespace io {

// The system converts, on every platform: Qt's own converter for Windows-1251 is ICU's,
// which a Qt for Windows lacks and which costs a start on Linux a MiB of tables.
QString fromWin1251(const QByteArray &bytes)
{
    return systemFromWin1251(bytes).value_or(QString());
}

QByteArray toWin1251(const QString &text)
{
    return systemToWin1251(text).value_or(QByteArray());
}

bool win1251Available()
{
    // One round trip through the letters that matter: "А", "я", "Ё".
    const QByteArray bytes("\xC0\xFF\xA8");
    const QString letters = QStringLiteral("\u0410\u044F\u0401");
    return fromWin1251(bytes) == letters && toWin1251(letters) == bytes;
}

} // namespace io
