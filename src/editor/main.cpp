// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurstest-editor: the teacher's editor of banks, and its command line, which lays a
// teacher's questions out so that the built-in keys score them.

#include "cli/Console.h"
#include "editor/CommandLine.h"
#include "editor/EditorWindow.h"
#include "io/Win1251.h"
#include "questions/Messages.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // The arguments before Qt is started decide how it is started: a command line needs no
    // display.
    const QStringList arguments = cli::arguments(argc, argv);
    const std::optional<QString> bank = editor::windowedStart(arguments);
    if (!bank) {
        // A windowed program on Windows: its answers go to the console it was started from.
        cli::hasConsole();
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kurstest-editor"));
        // The reasons in the user's language, as kurstest-check gives its findings.
        QTranslator translator;
        if (questions::loadMessages(translator, QLocale()))
            QCoreApplication::installTranslator(&translator);
        return editor::runCommandLine(arguments, stdout, stderr);
    }

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kurstest-editor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kurstest.editor"));
    // Banks are read and written through the system's converter: without it every line
    // would read as empty.
    if (!io::win1251Available()) {
        QMessageBox::critical(nullptr, QStringLiteral("Редактор вопросов kurstest"),
                              QStringLiteral("Эта система не умеет преобразовывать текст "
                                             "Windows-1251: банки не открыть и не сохранить."));
        return editor::Errors;
    }
    return editor::runWindow(*bank);
}
