// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurstest-check: proofs question banks before class and converts them for older classes.

#include "BankCheck.h"
#include "cli/Console.h"
#include "cli/Options.h"
#include "io/Win1251.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTranslator>

#include <optional>

namespace {

// Runs a command-line check over question banks: the arguments are sorted into bank files and an
// optional output path, then each bank is checked in turn and its findings and summary go to
// standard output. With an output path, the single bank's report is also handed to the conversion,
// whose own findings are printed the same way. Two flags gather the outcome over all banks and
// become the exit status. Command-line mistakes print the usage line to standard error and return
// 2 before a bank is opened. The texts go through tr(), so the translator is installed before the
// first is asked for.
struct Usage
{
    Q_DECLARE_TR_FUNCTIONS(Usage)
};

QString usageLine()
{
    return Usage::tr("Usage: kurstest-check [--to-cp1251 OUT] FILE...");
}

QString helpText()
{
    return usageLine() + u'\n' +
           Usage::tr("Checks kurstest question banks as the program will read and show them.\n"
                     "\n"
                     "  --to-cp1251 OUT  write a Windows-1251, CR LF copy of one clean UTF-8 "
                     "bank to OUT\n"
                     "  --help           show this help\n"
                     "  --version        show the version\n"
                     "\n"
                     "Exit status: 0 when every bank is clean, 1 when there are only warnings,\n"
                     "2 when a bank has an error or the command line is wrong.") +
           u'\n';
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts are measured to see what fits the question band; no window is ever shown, so no
    // display is needed: the platform is one that draws nowhere (see src/CMakeLists.txt).
    qputenv("QT_QPA_PLATFORM", KURSTEST_CHECK_PLATFORM);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kurstest-check"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KURSTEST_VERSION));

    QTranslator translator;
    if (check::loadMessages(translator, QLocale()))
        QCoreApplication::installTranslator(&translator);

    // The banks to check are the operands; a copy is made of one bank alone.
    const cli::Grammar grammar{{QStringLiteral("--to-cp1251")}, true};
    cli::Parsed line = cli::parse(grammar, QCoreApplication::arguments().mid(1));
    const QStringList &files = line.operands;
    const QString target = line.values.value(QStringLiteral("--to-cp1251"));
    if (line.action == cli::Action::Run &&
        (files.isEmpty() || (!target.isEmpty() && files.size() != 1)))
        line.action = cli::Action::Usage;
    if (const std::optional<cli::Answer> answer =
            cli::answer(line.action, {QStringLiteral("kurstest-check"), usageLine(), helpText()})) {
        cli::write(answer->error ? stderr : stdout, answer->text);
        return answer->status;
    }

    // Banks are read and converted through the system's converter: without it every line
    // would read as empty.
    if (!io::win1251Available()) {
        cli::write(stderr,
                   Usage::tr("kurstest-check: this system cannot convert Windows-1251 text") +
                       u'\n');
        return 2;
    }

    bool errors = false;
    bool warnings = false;
    for (const QString &file : files) {
        const check::Report report = check::checkBank(file);
        for (const check::Finding &finding : report.findings)
            cli::write(stdout, check::formatFinding(file, finding) + u'\n');
        cli::write(stdout, check::summary(file, report) + u'\n');
        errors = errors || report.hasErrors();
        warnings = warnings || report.hasWarnings();
        if (!target.isEmpty()) {
            const QList<check::Finding> stopped = check::convertToCp1251(file, report, target);
            for (const check::Finding &finding : stopped)
                cli::write(stdout, check::formatFinding(file, finding) + u'\n');
            if (stopped.isEmpty())
                cli::write(stdout,
                           Usage::tr("%1: Windows-1251 copy written to %2").arg(file, target) +
                               u'\n');
            else
                errors = true;
        }
    }
    return errors ? 2 : warnings ? 1 : 0;
}
