#pragma once

// A fresh window in a fresh class folder for every test, and a check afterwards that no
// window or box was left open.

#include "TestFolder.h"
#include "Unit1/Unit1.h"

#include <QApplication>
#include <QTest>

#include <memory>

class WindowFixture
{
protected:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TForm1> form;

    void openWindow()
    {
        folder = std::make_unique<TestFolder>();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void closeWindow()
    {
        form.reset();
        folder.reset();
        for (const QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), "a window or box was left open");
    }
};

// One of the sample banks shipped with the program.
inline QByteArray sampleBank(const char *name)
{
    QFile file(QStringLiteral(KURSTEST_BANKS "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
