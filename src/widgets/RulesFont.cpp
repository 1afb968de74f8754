// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RulesFont.h"

#include "typeset/Fonts.h"
#include "typeset/SystemFonts.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

namespace widgets {

namespace {

QString comicFamily()
{
    static const QString family = [] {
        // Read where it lies in the program, and only when the rules are first shown.
        const int id = QFontDatabase::addApplicationFontFromData(
            QResource(QStringLiteral(":/assets/ComicRelief-Regular.ttf")).uncompressedData());
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Comic Relief") : families.first();
    }();
    return family;
}

} // namespace

QFont comicSansMs(int pixelHeight)
{
    return typeset::fontAtPixelHeight(typeset::comicSansMsFamilies() << comicFamily(), pixelHeight);
}

} // namespace widgets
