// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace app {

// Shows what a command line that opens no window answers: --help, --version, or the usage
// line after a mistake (`error`), on standard output or standard error. On Windows the
// windowed program writes to the console it was started from, or to where that console's
// output was sent; started without one, from Explorer or a shortcut, it shows a message box.
void showAnswer(const QString &text, bool error);

} // namespace app
