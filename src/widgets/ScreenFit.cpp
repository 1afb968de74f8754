// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScreenFit.h"

#include <algorithm>

namespace widgets {

QPoint fitInside(const QRect &frame, const QRect &area)
{
    QRect placed = frame;
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed.topLeft();
}

namespace {

// x to the power 2.4, for x in (0, 1]: x² times the fifth root of x², found by Newton's
// steps, which from 1 fall to the root and stop there. std::pow would page in some 200 KiB of
// the maths library at every start for the few colours of one palette.
qreal toPower24(qreal x)
{
    const qreal square = x * x;
    qreal root = 1;
    for (int step = 0; step < 100; ++step) {
        const qreal fourth = root * root * root * root;
        const qreal next = (4 * root + square / fourth) / 5;
        if (next >= root)
            break;
        root = next;
    }
    return square * root;
}

qreal luminance(const QColor &colour)
{
    auto channel = [](qreal c) {
        return c <= 0.04045 ? c / 12.92 : toPower24((c + 0.055) / 1.055);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

} // namespace

qreal contrastRatio(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ColourPair readableOnLight(const QPalette &palette)
{
    constexpr qreal enough = 4.5;
    const ColourPair designed{palette.color(QPalette::Light), palette.color(QPalette::WindowText)};
    if (contrastRatio(designed.background, designed.text) >= enough)
        return designed;
    // The scheme's own text fields and windows come first: their pairs are meant to be read.
    const ColourPair candidates[] = {
        {palette.color(QPalette::Base), palette.color(QPalette::Text)},
        {palette.color(QPalette::Window), palette.color(QPalette::WindowText)},
        {palette.color(QPalette::Light), palette.color(QPalette::Shadow)},
        {palette.color(QPalette::Light), palette.color(QPalette::Text)},
        {palette.color(QPalette::Button), palette.color(QPalette::ButtonText)},
    };
    ColourPair best = designed;
    for (const ColourPair &pair : candidates) {
        if (contrastRatio(pair.background, pair.text) >= enough)
            return pair;
        if (contrastRatio(pair.background, pair.text) > contrastRatio(best.background, best.text))
            best = pair;
    }
    return best;
}

} // namespace widgets
