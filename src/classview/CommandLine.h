// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/Options.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace classview {

// What kurstest-class is started on: a results folder (empty: the window asks for it), and
// where the report finds the banks, as kurstest-report's shortcut form gives them.
struct Start
{
    QString folder;
    QString banks;
};

// The start, or what to print instead (--help, --version, a mistake).
std::variant<Start, cli::Answer> commandLine(const QStringList &arguments);

// Whether a command line that is wrong may only hold Qt's own options, which QApplication
// takes out before it is read again.
bool mayHoldQtOptions(const QStringList &arguments);

} // namespace classview
