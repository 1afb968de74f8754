// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Win1251.h"

#include "SystemCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

// Qt converts through ICU; a Qt built without it (as for Windows) leaves it to the system.
QString fromWin1251(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    if (decoder.isValid())
        return decoder.decode(bytes);
    return systemFromWin1251(bytes).value_or(QString());
}

QByteArray toWin1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    if (encoder.isValid())
        return encoder.encode(text);
    return systemToWin1251(text).value_or(QByteArray());
}

bool win1251Available()
{
    // One round trip through the letters that matter: "А", "я", "Ё".
    const QByteArray bytes("\xC0\xFF\xA8");
    const QString letters = QStringLiteral("\u0410\u044F\u0401");
    return fromWin1251(bytes) == letters && toWin1251(letters) == bytes;
}

} // namespace platform
