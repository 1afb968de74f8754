// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Console.h"

namespace check {

Console &Console::operator<<(const QString &text)
{
    std::fputs(text.toUtf8().constData(), m_stream);
    return *this;
}

} // namespace check
