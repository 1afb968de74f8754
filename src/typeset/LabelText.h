// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <limits>

class QPainter;
class QColor;

namespace typeset {

// How a label draws its caption:
// - CR, LF or CR LF ends a line;
// - with word wrap, a line that does not fit is broken at a space (the spaces at the break
//   are not drawn); without it, nothing is broken and what passes the right edge is cut off;
// - a tab advances to the next stop, every eight average character widths;
// - "&" is a prefix unless the label shows text as written: a single "&" is hidden and
//   underlines the next character, "&&" shows "&".
struct LabelOptions
{
    bool wordWrap = false;
    bool centred = false;
    bool prefixes = true; // false for text the program does not own (questions, names)
};

struct LabelRun
{
    QPointF origin; // left end of the run on its baseline
    QString text;
    bool underlined = false;
};

struct LabelLayout
{
    QList<LabelRun> runs;
    QSizeF extent; // widest line (without trailing spaces) by the height of all lines
    int lineCount = 0;
};

// Lines that would start at or below `maxHeight` are left out.
LabelLayout layoutLabelText(const QString &caption, const QFont &font, qreal width,
                            LabelOptions options,
                            qreal maxHeight = std::numeric_limits<qreal>::infinity());

void paintLabelText(QPainter &painter, const LabelLayout &layout, const QFont &font,
                    const QColor &color);

// The caption as a reader sees it: prefixes resolved, "&&" as "&".
QString labelDisplayText(const QString &caption, bool prefixes = true);

} // namespace typeset
