// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuestionBand.h"

#include "Fonts.h"

#include <QFontMetricsF>

#include <cmath>

namespace typeset::QuestionBand {

QFont font()
{
    return msSansSerif(FontPixels);
}

QString caption(const QStringList &lines)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 1;
    // Bank lines can be megabytes: each is copied once.
    QString text;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += u'\r';
    }
    return text;
}

int visibleRows()
{
    return static_cast<int>(std::floor(Geometry.height() / QFontMetricsF(font()).height()));
}

LabelLayout layout(const QStringList &lines)
{
    return layoutLabelText(caption(lines), font(), Geometry.width(), Options);
}

} // namespace typeset::QuestionBand
