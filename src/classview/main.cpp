// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurstest-class: the teacher's live view of a class during a test, read from the results
// folder that the students' programs write their seats into.

#include "cli/Console.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    const QStringList arguments = cli::arguments(argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kurstest-class"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kurstest.classview"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Класс kurstest"));
    window.show();
    return QApplication::exec();
}
