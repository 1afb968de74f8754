// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QIcon>

namespace platform {

// The window's two typefaces at a given character height in pixels. "MS Sans Serif" is
// drawn with Liberation Sans (on Windows with Microsoft Sans Serif), "Comic Sans MS" with the
// bundled Comic Relief, which has the same metrics and Cyrillic letters.
QFont msSansSerif(int pixelHeight);
QFont comicSansMs(int pixelHeight);

// The program's icon in every size a desktop asks for.
QIcon applicationIcon();

// Registers the compiled-in resources (picture, icon, font); safe to call again.
void loadResources();

} // namespace platform
