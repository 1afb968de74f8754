// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Fonts.h"

#include "SystemFonts.h"

#include <QFontDatabase>
#include <QResource>
#include <QStringList>

// Builds fonts from a list of family names and a pixel height, and registers the resources that
// hold the bundled font. That font's family goes last in its list, behind the system's own. The
// resources must be registered before comicSansMs is first called, since the family name found
// then is kept. Q_INIT_RESOURCE does not work inside a namespace, hence this function outside.
static void initAssets()
{
    Q_INIT_RESOURCE(kurstest_assets);
}

namespace platform {

namespace {

QString comicFamily()
{
    static const QString family = [] {
        // Read where it lies in the program, and only when the rules are first shown.
        const int id = QFontDatabase::addApplicationFontFromData(
            QResource(QStringLiteral(":/assets/ComicRelief-Regular.ttf")).uncompressedData());
        // A font that fails to load gives an empty list here, and the fixed name below takes its
        // place.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Comic Relief") : families.first();
    }();
    return family;
}

QFont withPixelHeight(const QStringList &families, int pixelHeight)
{
    QFont font(families.first());
    if (families.size() > 1)
        font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setStyleHint(QFont::SansSerif);
    font.setKerning(false);
    return font;
}

} // namespace

QFont msSansSerif(int pixelHeight)
{
    return withPixelHeight(msSansSerifFamilies(), pixelHeight);
}

QFont comicSansMs(int pixelHeight)
{
    return withPixelHeight(comicSansMsFamilies() << comicFamily(), pixelHeight);
}

void loadResources()
{
    static const bool done = [] {
        initAssets();
        return true;
    }();
    (void)done;
}

} // namespace platform
