// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurstest-class: the teacher's live view of a class during a test, read from the results
// folder that the students' programs write their seats into.

#include "classview/ClassWindow.h"
#include "classview/CommandLine.h"
#include "cli/Console.h"

#include <QApplication>

namespace {

int print(const cli::Answer &answer)
{
    // A windowed program on Windows: its answers go to the console it was started from.
    cli::hasConsole();
    cli::write(answer.error ? stderr : stdout, answer.text);
    return answer.status;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before Qt looks for a screen where possible, so that --help works from a
    // text console; a mistake that may be one of Qt's own options (-platform and the like)
    // waits for QApplication to take it out.
    const QStringList given = cli::arguments(argc, argv);
    const auto early = classview::commandLine(given);
    if (const auto *answer = std::get_if<cli::Answer>(&early);
        answer && (!answer->error || !classview::mayHoldQtOptions(given)))
        return print(*answer);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kurstest-class"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kurstest.classview"));
    const auto line = classview::commandLine(QCoreApplication::arguments().mid(1));
    if (const auto *answer = std::get_if<cli::Answer>(&line))
        return print(*answer);
    const auto &start = std::get<classview::Start>(line);
    return classview::runWindow(start.folder, start.banks);
}
