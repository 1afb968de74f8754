// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Win1251.h"

#include <QStringDecoder>

namespace platform {

QString fromWin1251(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}

bool win1251Available()
{
    QStringDecoder decoder("windows-1251");
    if (!decoder.isValid())
        return false;
    // One round trip through the letters that matter: "А", "я", "Ё".
    const QString decoded = decoder.decode(QByteArray("\xC0\xFF\xA8"));
    return decoded == QStringView(u"\u0410\u044F\u0401");
}

} // namespace platform
