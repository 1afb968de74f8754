// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Linux converts Windows-1251 with the C library's own converter, iconv (glibc's CP1251
// module), as Windows does with code page 1251. Qt's converter would go through ICU, whose
// tables cost every start a MiB and a millisecond.

#include "SystemCodePage.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace io {

namespace {

// QString's units in the machine's byte order. UCS-2 is built into glibc, where UTF-16 would
// load one more module: surrogates, which UCS-2 refuses, are dealt with here anyway, as
// Windows-1251 has no character outside the 16-bit range.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr char ucs2[] = "UCS-2LE";
#else
constexpr char ucs2[] = "UCS-2BE";
#endif
constexpr char cp1251[] = "CP1251";

// The one byte that Windows-1251 leaves undefined. glibc refuses it; the program has always
// read it as U+0098 and written U+0098 back as it, so a bank that has one keeps it.
constexpr char16_t undefinedByte = 0x98;
// What the program has always written on Linux for a character that Windows-1251 lacks.
constexpr char substitute = '\x1A';

// Invisible characters that Windows-1251 lacks are left out rather than marked, as the
// program has always done on Linux (Unicode's default-ignorable code points outside the
// code page: joiners, direction marks, variation selectors, the byte-order mark, tags).
bool leftOut(char32_t c)
{
    return c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// One converter for each direction and thread, opened at its first use: an iconv_t carries
// the state of a conversion, so threads cannot share one, and opening one for every line
// would cost more than converting it.
class Converter final
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isOpen())
            iconv_close(m_cd);
    }
    Q_DISABLE_COPY_MOVE(Converter)

    bool isOpen() const { return m_cd != invalid(); }

    // Converts until the input ends or iconv stops at what it cannot convert; false with
    // errno set when it stopped.
    bool convert(const char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        auto *input = const_cast<char *>(in);
        const size_t done = iconv(m_cd, &input, &inLeft, &out, &outLeft);
        in = input;
        return done != static_cast<size_t>(-1);
    }

    // Forgets what an earlier conversion left behind.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t m_cd;
};

Converter &decoder()
{
    thread_local Converter converter(ucs2, cp1251);
    return converter;
}

Converter &encoder()
{
    thread_local Converter converter(cp1251, ucs2);
    return converter;
}

} // namespace

std::optional<QString> systemFromWin1251(const QByteArray &bytes)
{
    Converter &converter = decoder();
    if (!converter.isOpen())
        return std::nullopt;
    // Every byte is one UTF-16 unit in a single-byte code page.
    QString text(bytes.size(), Qt::Uninitialized);
    const char *in = bytes.constData();
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *out = reinterpret_cast<char *>(text.data());
    size_t outLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    converter.reset();
    while (!converter.convert(in, inLeft, out, outLeft)) {
        if (errno != EILSEQ || static_cast<unsigned char>(*in) != undefinedByte ||
            outLeft < sizeof(char16_t))
            return std::nullopt;
        const char16_t unit = undefinedByte;
        std::memcpy(out, &unit, sizeof unit);
        out += sizeof unit;
        outLeft -= sizeof unit;
        ++in;
        --inLeft;
    }
    text.truncate((out - reinterpret_cast<char *>(text.data())) / qsizetype(sizeof(char16_t)));
    return text;
}

std::optional<QByteArray> systemToWin1251(const QString &text)
{
    Converter &converter = encoder();
    if (!converter.isOpen())
        return std::nullopt;
    // At most one byte per UTF-16 unit: a pair of surrogates becomes one byte or none.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    const char *in = reinterpret_cast<const char *>(text.utf16());
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    char *out = bytes.data();
    size_t outLeft = static_cast<size_t>(bytes.size());
    converter.reset();
    while (!converter.convert(in, inLeft, out, outLeft)) {
        if (errno != EILSEQ || outLeft == 0)
            return std::nullopt;
        // A character the code page lacks, or a surrogate.
        const auto *units = reinterpret_cast<const char16_t *>(in);
        char32_t c = units[0];
        size_t length = 1;
        if (QChar::isHighSurrogate(c) && inLeft == sizeof(char16_t))
            break; // waits for its other half, which never comes: dropped, as it always was
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(units[1])) {
            c = QChar::surrogateToUcs4(units[0], units[1]);
            length = 2;
        }
        if (c == undefinedByte) {
            *out++ = static_cast<char>(undefinedByte);
            --outLeft;
        } else if (!leftOut(c)) {
            *out++ = substitute;
            --outLeft;
        }
        in += length * sizeof(char16_t);
        inLeft -= length * sizeof(char16_t);
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

} // namespace io
