// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1/Unit1.h"
#include "app/Answer.h"
#include "app/CommandLine.h"
#include "cli/Console.h"
#include "dialogs/Dialogs.h"
#include "io/Win1251.h"
#include "results/Outbox.h"
#include "results/Post.h"
#include "system/SessionEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// What a command line that opens no window prints, in the user's language, and the exit
// status; none for a run. The translator needs the application object made first.
std::optional<int> answer(const app::CommandLine &line)
{
    if (line.action == app::CommandLine::Action::Run)
        return std::nullopt;
    QTranslator translator;
    if (app::loadMessages(translator, QLocale()))
        QCoreApplication::installTranslator(&translator);
    const std::optional<cli::Answer> reply =
        cli::answer(line.action, {QStringLiteral("kurstest"), app::usageLine(), app::helpText()});
    app::showAnswer(reply->text, reply->error);
    return reply->status;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before Qt looks for a screen where possible, so that --help, --version and a
    // mistyped command line work from a text console too. An argument that may be one of
    // Qt's own options (-platform and the like) waits for QApplication to take it out.
    const QStringList given = cli::arguments(argc, argv);
    const app::CommandLine early = app::parseCommandLine(given);
    if (early.action != app::CommandLine::Action::Run &&
        (early.action != app::CommandLine::Action::Usage || !app::mayHoldQtOptions(given))) {
        // Holds the translator, and needs no screen.
        const QCoreApplication core(argc, argv);
        return *answer(early);
    }

    QApplication app(argc, argv);
    const app::CommandLine line = app::parseCommandLine(QCoreApplication::arguments().mid(1));
    if (const std::optional<int> status = answer(line))
        return *status;

    // Task bars and docks match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kurstest.kurstest"));
    // Named in every record, with the version.
    QCoreApplication::setApplicationName(QStringLiteral("kurstest"));
    QCoreApplication::setApplicationVersion(app::versionText().section(u' ', 1));
    // Every question is Windows-1251 text: without the system's converter the program would
    // show blanks.
    if (!io::win1251Available()) {
        dialogs::showErrorBox(QStringLiteral("Эта система не умеет читать текст в кодировке "
                                             "Windows-1251: вопросы показать нельзя"));
        return 1;
    }
    TForm1 Form1;
    // Found now, in the folder the program was started in.
    if (!line.journal.isEmpty() || !line.results.isEmpty())
        Form1.sendResultsTo(results::Outbox::userFolder(), line.results, line.journal, line.resume);
    // The session ends or the machine shuts down: the attempt under way ends as when its
    // window is closed, by the same event (the window is not hidden: that would only wait on
    // the window system). Letting go of the post gives the courier its while and frees the
    // attempts kept beside the outbox. Then the program ends there, never going on behind a
    // box that was open; Windows may end it once told, so all of this comes first.
    sys::SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &sys::SessionEnd::requested, &Form1, [&Form1, &sessionEnd] {
        QCloseEvent closing;
        QCoreApplication::sendEvent(&Form1, &closing);
        delete std::exchange(Form1.Results, nullptr);
        sessionEnd.endProcess();
    });
    Form1.show();
    const int status = app.exec();
    // A courier stuck on a share that does not answer cannot be waited for; what it was
    // taking is still in the outbox, for the next start.
    if (Form1.Results && !Form1.Results->stop(std::chrono::seconds(2)))
        std::_Exit(status);
    return status;
}
