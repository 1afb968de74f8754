// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace app {

// Shows what a command line that opens no window answers: --help, --version, or the usage
// line after a mistake (`error`). On Linux it goes to standard output or standard error;
// on Windows, where the windowed program has no console, into a message box.
void showAnswer(const QString &text, bool error);

} // namespace app
