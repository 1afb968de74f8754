// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "cli/Options.h"

#include <QString>
#include <QStringList>

class QLocale;
class QTranslator;

namespace app {

// What the command line asks for. Qt's own options (-platform and the like) are no concern
// of this: QApplication takes them out of the arguments.
struct CommandLine
{
    using Action = cli::Action; // Run opens the window
    Action action = Action::Run;
    QString journal;    // the file as given; empty for no journal
    QString results;    // the folder as given; empty for none
    bool resume = true; // false with --no-resume
};

// The arguments after the program name. --help and --version answer at once; anything
// not understood, an option given twice, or --journal or --results without its file or
// folder (or with another option in its place) asks for the usage line.
CommandLine parseCommandLine(const QStringList &arguments);

// Whether an argument could be one of Qt's own options, which only QApplication can take
// out: one that starts with "-" and is none of ours.
bool mayHoldQtOptions(const QStringList &arguments);

// The usage line and the help are in English, or in the language of the translator that
// loadMessages() filled and the application installed.
QString usageLine();
QString helpText();
QString versionText();

// Loads the usage line and the help in the language of `locale` (for the system's locale,
// its language of messages: LC_MESSAGES or LANG on Linux, the user's display language on
// Windows) into `translator`, where there is a translation: Russian.
bool loadMessages(QTranslator &translator, const QLocale &locale);

} // namespace app
