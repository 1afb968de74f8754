// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QStringList>

namespace typeset {

// A typeface of the window at a given character height in pixels, drawn with the first of
// `families` that is installed.
QFont fontAtPixelHeight(const QStringList &families, int pixelHeight);

// "MS Sans Serif", the window's own typeface and the question band's, drawn with Liberation
// Sans (on Windows with Microsoft Sans Serif).
QFont msSansSerif(int pixelHeight);

} // namespace typeset
