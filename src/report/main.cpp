// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Console.h"
#include "report/Program.h"

#include <QApplication>
#include <QDesktopServices>

#include <cstdio>

// Starts the report program either as a command line writing to stdout and stderr, or with windows
// under QApplication; the choice is made first, because each path constructs a different
// application class.
int main(int argc, char *argv[])
{
    // The arguments before Qt is started decide how it is started.
    const QStringList arguments = cli::arguments(argc, argv);
    const bool console = cli::hasConsole();
    // Arguments given on a console mean the command line; otherwise windowedStart() decides, and
    // its nullopt leads there too.
    const std::optional<report::WindowedStart> windowed =
        console && !arguments.isEmpty() ? std::nullopt : report::windowedStart(arguments);
    if (!windowed) {
        QCoreApplication app(argc, argv);
        return report::runCommandLine(QCoreApplication::arguments().mid(1), stdout, stderr);
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kurstest.report"));
    return report::runWithWindows(*windowed,
                                  [](const QUrl &url) { return QDesktopServices::openUrl(url); });
}
