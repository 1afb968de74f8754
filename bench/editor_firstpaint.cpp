// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurstest-editor's window opening the bank named on the command line, up to its first
// complete paint, then exit, as the program starts its window. A bank that does not open
// fails the run, so that a refusal box is never what was measured.

#include "FirstPaint.h"
#include "editor/EditorWindow.h"
#include "io/Win1251.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2 || !io::win1251Available())
        return 1;
    QuitAfterFirstPaint quit;
    editor::EditorWindow window;
    window.show();
    if (!window.openBank(QString::fromLocal8Bit(argv[1])))
        return 1;
    return QApplication::exec();
}
