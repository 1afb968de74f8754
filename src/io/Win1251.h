// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace io {

// Files hold Windows-1251 bytes; they are decoded only where text meets a widget.
QString fromWin1251(const QByteArray &bytes);
// Text as Windows-1251 bytes; a character that Windows-1251 lacks comes out as another one
// ("?" on Windows, SUB elsewhere) or not at all, which a round trip shows.
QByteArray toWin1251(const QString &text);

// False where the system cannot convert Windows-1251: the program must refuse to run rather
// than show empty questions.
bool win1251Available();

} // namespace io
