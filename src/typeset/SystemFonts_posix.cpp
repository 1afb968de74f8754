// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemFonts.h"

namespace typeset {

// Debian's fonts-liberation, which the package depends on.
QStringList msSansSerifFamilies()
{
    return {QStringLiteral("Liberation Sans")};
}

// Not part of a Debian system: the bundled Comic Relief draws it.
QStringList comicSansMsFamilies()
{
    return {};
}

} // namespace typeset
