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

#include <cstdlib>
#include <optional>

namespace {

// What a command line that opens no window prints, and the exit status; none for a run.
std::optional<int> answer(const app::CommandLine &line)
{
    const std::optional<cli::Answer> reply =
        cli::answer(line.action, {QStringLiteral("kurstest"), app::usageLine(), app::helpText()});
    if (!reply)
        return std::nullopt;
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
        (early.action != app::CommandLine::Action::Usage || !app::mayHoldQtOptions(given)))
        return *answer(early);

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
    // The courier is given a while to take what waits as the program ends. One stuck on a
    // share that does not answer cannot be waited for; what it was taking is still in the
    // outbox, for the next start.
    std::optional<bool> courierStopped;
    const auto stopCourier = [&Form1, &courierStopped] {
        if (!courierStopped)
            courierStopped = !Form1.Results || Form1.Results->stop(std::chrono::seconds(2));
        return *courierStopped;
    };
    // The session ends or the machine shuts down: the attempt under way ends as when its
    // window is closed, and no box left open holds the program. Windows may end the process
    // once it has been answered, so the courier has its while before the answer.
    sys::SessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &sys::SessionEnd::requested, &Form1, [&Form1, &stopCourier] {
        Form1.close();
        QApplication::closeAllWindows();
        stopCourier();
        QCoreApplication::exit(0);
    });
    Form1.show();
    const int status = app.exec();
    const bool stopped = stopCourier();
    sessionEnd.endAsAsked();
    if (!stopped)
        std::_Exit(status);
    return status;
}
