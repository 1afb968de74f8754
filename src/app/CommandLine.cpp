// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CommandLine.h"

namespace app {

// Turns the arguments into an action with its paths, and supplies the texts for the actions that
// open no window. The scan stops at the first argument that settles the outcome: "--help --bogus"
// gives the help, "--bogus --help" the usage line. main parses before QApplication exists and,
// unless that gave an answer, again on what Qt left.
CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    const auto usage = [] { return CommandLine{CommandLine::Action::Usage, {}, {}}; };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--help"))
            return {CommandLine::Action::Help, {}, {}};
        if (argument == QLatin1String("--version"))
            return {CommandLine::Action::Version, {}, {}};
        QString *value = nullptr;
        if (argument == QLatin1String("--journal"))
            value = &line.journal;
        else if (argument == QLatin1String("--results"))
            value = &line.results;
        // An empty field means "not given yet", which holds because an empty value is refused
        // below.
        if (!value || !value->isEmpty())
            return usage();
        // "--journal --help" is a slip, not a file named "--help"; "./-x.csv" still works.
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty() ||
            arguments[i + 1].startsWith(u'-'))
            return usage();
        *value = arguments[++i];
    }
    return line;
}

// Names are compared whole and values are not skipped, so "--journal=a.csv" and the "-x" of
// "--journal -x" both count.
bool mayHoldQtOptions(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.startsWith(u'-') && argument != QLatin1String("--journal") &&
            argument != QLatin1String("--results") && argument != QLatin1String("--help") &&
            argument != QLatin1String("--version"))
            return true;
    }
    return false;
}

// Has no line break at its end: helpText and main each add their own.
QString usageLine()
{
    return QStringLiteral("Usage: kurstest [--results FOLDER] [--journal FILE]");
}

// Keep at least two spaces between an option and its description: forBox splits there to put in
// the dash.
QString helpText()
{
    return usageLine() +
           QStringLiteral(
               "\n"
               "Gives one student at a time a timed multiple-choice test. The questions\n"
               "are read from Quest.bse (first course) and Quest2.bse (second course)\n"
               "in the current folder.\n"
               "\n"
               "  --results FOLDER  put the record of every ended attempt, with each\n"
               "                    answer, in FOLDER as a file of its own; the folder\n"
               "                    may be shared by the machines of a class\n"
               "  --journal FILE    add a line for every ended attempt to FILE, a CSV\n"
               "                    table (a relative FILE is in the current folder)\n"
               "  --help            show this help\n"
               "  --version         show the version\n"
               "\n"
               "A record that cannot reach its folder or journal at once is kept on this\n"
               "computer and sent later.\n");
}

// main takes everything after the first space as the version, so the name must stay one word.
QString versionText()
{
    return QStringLiteral("kurstest " KURSTEST_VERSION);
}

} // namespace app
