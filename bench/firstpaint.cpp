// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real program up to its first complete paint, then exit.

#include "FirstPaint.h"
#include "Unit1/Unit1.h"
#include "io/Win1251.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!io::win1251Available())
        return 1;
    TForm1 Form1;
    QuitAfterFirstPaint quit;
    Form1.show();
    return app.exec();
}
