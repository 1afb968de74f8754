#include "Unit1/Unit1.h"
#include "dialogs/Dialogs.h"
#include "io/Win1251.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Task bars and docks match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kurstest.kurstest"));
    // Every question is Windows-1251 text: without a decoder the program would show blanks.
    if (!platform::win1251Available()) {
        platform::showErrorBox(QStringLiteral(
            "This Qt cannot decode Windows-1251 text; the questions cannot be shown"));
        return 1;
    }
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
