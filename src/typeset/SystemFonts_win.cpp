// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemFonts.h"

namespace typeset {

// Windows has had the outline version of MS Sans Serif since Windows 2000; Wine has not, but
// finds Liberation Sans among the fonts of the Linux it runs on.
QStringList msSansSerifFamilies()
{
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")};
}

// Windows has had it since Windows 98; Wine has not, and gets the bundled Comic Relief.
QStringList comicSansMsFamilies()
{
    return {QStringLiteral("Comic Sans MS")};
}

} // namespace typeset
