// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Answer.h"

#include "cli/Console.h"

namespace app {

void showAnswer(const QString &text, bool error)
{
    cli::write(error ? stderr : stdout, text);
}

} // namespace app
