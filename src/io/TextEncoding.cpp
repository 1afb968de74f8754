// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TextEncoding.h"

#include "Win1251.h"

#include <algorithm>

namespace io {

// Judges a file's encoding from its lines and converts text both ways. feed() needs the lines in
// file order, starting with the first, and gathers flags that encoding() turns into an answer.
void EncodingSniffer::feed(QByteArray &line)
{
    if (m_first) {
        m_first = false;
        if (line.startsWith(utf8ByteOrderMark)) {
            m_marked = true;
            line.remove(0, utf8ByteOrderMark.size());
        }
    }
    // One invalid line settles it unless the mark was found, so later lines go unchecked. Pure
    // ASCII lines prove nothing and change no flag.
    if (!m_valid)
        return;
    const bool high =
        std::any_of(line.cbegin(), line.cend(), [](char c) { return (c & 0x80) != 0; });
    if (!high)
        return;
    m_multiByte = true;
    m_valid = QByteArrayView(line).isValidUtf8();
}

TextEncoding EncodingSniffer::encoding() const
{
    return m_marked || (m_valid && m_multiByte) ? TextEncoding::Utf8 : TextEncoding::Windows1251;
}

QString decodeText(const QByteArray &bytes, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QString::fromUtf8(bytes) : fromWin1251(bytes);
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : toWin1251(text);
}

} // namespace io
