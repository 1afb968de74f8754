// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurstest-editor: lays a teacher's questions out so that the built-in keys score them.

#include "cli/Console.h"
#include "editor/CommandLine.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // A windowed program on Windows: its answers go to the console it was started from.
    cli::hasConsole();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kurstest-editor"));
    return editor::runCommandLine(cli::arguments(argc, argv), stdout, stderr);
}
