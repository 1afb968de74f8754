// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QRect>

namespace widgets {

// Where a window whose frame is `frame` goes so that it lies inside `area`: where it is,
// if it fits; otherwise moved the least that brings it inside. A frame larger than the
// area keeps its top-left corner, with the title bar, on the screen.
QPoint fitInside(const QRect &frame, const QRect &area);

// How well text of one colour reads on another: the WCAG contrast ratio, 1 to 21.
qreal contrastRatio(const QColor &a, const QColor &b);

// Background and text colours for text on a light field, such as the question band: the
// palette's Light and WindowText, as designed, unless the colour scheme makes them hard to
// read (below 4.5:1); then the palette's own pair that reads best.
struct ColourPair
{
    QColor background;
    QColor text;
};
ColourPair readableOnLight(const QPalette &palette);

} // namespace widgets
