// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CommandLine.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

// Outside the namespace: the resource's registration function is a global one.
static void initMessages()
{
    Q_INIT_RESOURCE(kurstest_app_i18n);
}

namespace app {

namespace {

const cli::Grammar grammar{{QStringLiteral("--journal"), QStringLiteral("--results")},
                           false,
                           {QStringLiteral("--no-resume")}};

struct Help
{
    Q_DECLARE_TR_FUNCTIONS(Help)
};

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    const cli::Parsed parsed = cli::parse(grammar, arguments);
    return {parsed.action, parsed.values.value(QStringLiteral("--journal")),
            parsed.values.value(QStringLiteral("--results")),
            !parsed.flags.contains(QStringLiteral("--no-resume"))};
}

bool mayHoldQtOptions(const QStringList &arguments)
{
    return cli::mayHoldQtOptions(grammar, arguments);
}

QString usageLine()
{
    return Help::tr("Usage: kurstest [--results FOLDER] [--journal FILE] [--no-resume]");
}

QString helpText()
{
    const QString body =
        Help::tr("Gives one student at a time a timed multiple-choice test. The questions\n"
                 "are read from Quest.bse (first course) and Quest2.bse (second course)\n"
                 "in the current folder.\n"
                 "\n"
                 "  --results FOLDER  put the record of every ended attempt, with each\n"
                 "                    answer, in FOLDER as a file of its own; the folder\n"
                 "                    may be shared by the machines of a class\n"
                 "  --journal FILE    add a line for every ended attempt to FILE, a CSV\n"
                 "                    table (a relative FILE is in the current folder)\n"
                 "  --no-resume       never offer to take up an attempt that a crash or a\n"
                 "                    power cut interrupted (its record is made all the same)\n"
                 "  --help            show this help\n"
                 "  --version         show the version\n"
                 "\n"
                 "A record that cannot reach its folder or journal at once is kept on this\n"
                 "computer and sent later. With either option, the attempt under way is kept\n"
                 "on this computer as it runs: after a crash, the next start makes a record\n"
                 "of it, and the student may take it up again where it stopped.");
    return usageLine() + u'\n' + body + u'\n';
}

QString versionText()
{
    return cli::versionLine(QStringLiteral("kurstest"));
}

bool loadMessages(QTranslator &translator, const QLocale &locale)
{
    // Registering the resource again is a no-op.
    initMessages();
    return translator.load(locale, QStringLiteral("kurstest"), QStringLiteral("_"),
                           QStringLiteral(":/i18n"));
}

} // namespace app
