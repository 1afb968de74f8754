// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>

namespace widgets {

// "Comic Sans MS", the rules' typeface, at a given character height in pixels: drawn with the
// bundled Comic Relief, which has the same metrics and Cyrillic letters (on Windows with its
// own Comic Sans MS where installed); the first call registers it. The window's other
// typeface, which kurstest-check measures by as well, is in typeset/Fonts.h.
QFont comicSansMs(int pixelHeight);

} // namespace widgets
