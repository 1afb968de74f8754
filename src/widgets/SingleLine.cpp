// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SingleLine.h"

namespace widgets {

namespace {

bool isBreakOrTab(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 ||
           c == 0x2028 || c == 0x2029;
}

bool isDropped(char16_t c)
{
    // Tab, 0x85 and the breaks below 0x20 lie in these ranges too, so isBreakOrTab must be asked
    // first, or they would vanish instead of leaving a space.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString singleLineText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    bool inBreak = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isBreakOrTab(c)) {
            if (!inBreak)
                clean.append(u' ');
            inBreak = true;
            continue;
        }
        // A dropped character ends the run as well: tab, NUL, tab gives two spaces.
        inBreak = false;
        if (!isDropped(c))
            clean.append(ch);
    }
    return clean;
}

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    const QString clean = singleLineText(input);
    if (clean != input) {
        // The cursor follows the cleaned text before it: with "a\r\nb" and pos 3, "a\r\n" becomes
        // "a ", so pos becomes 2.
        pos = static_cast<int>(std::min(singleLineText(input.left(pos)).size(), clean.size()));
        input = clean;
    }
    // No input is refused, not even an empty one, since it is corrected in place.
    return Acceptable;
}

} // namespace widgets
