// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The baseline for start-up: a bare Qt window of the same size with one label, exiting
// after its first paint.

#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(689, 393);
    QLabel label(QStringLiteral("ТЕСТ"), &window);
    QuitAfterFirstPaint quit;
    window.show();
    return app.exec();
}
