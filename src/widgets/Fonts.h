// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>

namespace platform {

// The window's two typefaces at a given character height in pixels. "MS Sans Serif" is
// drawn with Liberation Sans (on Windows with Microsoft Sans Serif), "Comic Sans MS" with the
// bundled Comic Relief, which has the same metrics and Cyrillic letters (on Windows with
// its own Comic Sans MS where installed); the first call of comicSansMs registers it.
QFont msSansSerif(int pixelHeight);
QFont comicSansMs(int pixelHeight);

// Registers the compiled-in resources (picture, icon, font); safe to call again.
void loadResources();

} // namespace platform
