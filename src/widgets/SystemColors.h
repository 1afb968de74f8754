// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPalette>

namespace widgets {

// The desktop's system colours, taken from the application palette so that they follow
// the user's colour scheme.
inline QColor clBtnFace()
{
    return QPalette().color(QPalette::Button);
}
inline QColor clBtnHighlight()
{
    return QPalette().color(QPalette::Light);
}
inline QColor clBtnShadow()
{
    return QPalette().color(QPalette::Dark);
}
inline QColor clWindowText()
{
    return QPalette().color(QPalette::WindowText);
}

} // namespace widgets
