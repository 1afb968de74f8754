// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace io {

// The encodings a text file of ours may be in: Windows-1251, as the program has always
// read, and UTF-8, which every editor on Linux saves by default.
enum class TextEncoding { Windows1251, Utf8 };

inline constexpr QByteArrayView utf8ByteOrderMark("\xEF\xBB\xBF");

// Tells the encoding from the lines of a file as they are read. The file is UTF-8 when it
// starts with the byte-order mark, or when all of it is valid UTF-8 with at least one
// multi-byte sequence. Real Russian text in Windows-1251 is never valid UTF-8 (two Cyrillic
// letters in a row break it) and plain ASCII reads the same either way, so a Windows-1251
// file is never taken for UTF-8.
class EncodingSniffer
{
public:
    // Takes the next line; the first line loses its byte-order mark, if any.
    void feed(QByteArray &line);
    TextEncoding encoding() const;

private:
    bool m_first = true;
    bool m_marked = false;
    bool m_valid = true;
    bool m_multiByte = false;
};

// Bytes of a file in `encoding`, as text for a widget.
QString decodeText(const QByteArray &bytes, TextEncoding encoding);
// Text as the bytes of a file in `encoding`; what Windows-1251 lacks is lost (toWin1251).
QByteArray encodeText(const QString &text, TextEncoding encoding);

} // namespace io
