// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fonts.h"

#include "SystemFonts.h"

namespace typeset {

// Builds fonts sized in pixels, so that the screen's DPI does not change them, with kerning off;
// the family list must not be empty, as its first entry is read unchecked.
QFont fontAtPixelHeight(const QStringList &families, int pixelHeight)
{
    QFont font(families.first());
    if (families.size() > 1)
        font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setStyleHint(QFont::SansSerif);
    font.setKerning(false);
    return font;
}

QFont msSansSerif(int pixelHeight)
{
    return fontAtPixelHeight(msSansSerifFamilies(), pixelHeight);
}

} // namespace typeset
