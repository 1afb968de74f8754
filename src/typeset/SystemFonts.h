// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

namespace typeset {

// The families that draw "MS Sans Serif" on this system, the first one that is installed
// winning.
QStringList msSansSerifFamilies();

// The installed families that draw "Comic Sans MS" before the bundled Comic Relief, if any.
QStringList comicSansMsFamilies();

} // namespace typeset
