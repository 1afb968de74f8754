// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Panel.h"

#include "SystemColors.h"

#include <QPainter>

namespace widgets {

// Paints a raised box in which the order of the fills matters, each covering what lies under it:
// the face first, then the light edges, then the dark ones.
Panel::Panel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, clBtnFace());
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), clBtnHighlight());
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), clBtnHighlight());
    // Drawn after the light edges, the dark ones take the top right and bottom left corners.
    // bottom() is the last row inside: 9 for a height of 10.
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), clBtnShadow());
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), clBtnShadow());
}

} // namespace widgets
