// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

namespace widgets {

// The program's icon in every size a desktop asks for. Nothing is read until a size is
// asked for (an X11 window manager asks for all of them once, when the window is first
// shown), and nothing read is kept.
QIcon applicationIcon();

} // namespace widgets
