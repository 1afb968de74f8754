// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Preloaded into kurstest (LD_PRELOAD), takes an attempt in its window with Qt Test's clicks,
// as far as KURSTEST_DRIVE says, then writes "ready" on standard output and leaves
// the program as it is:
//   waiting   the window shown, no student yet
//   rules     a student has started; the rules are shown
//   answered  the rules closed, the first question answered "Б"
//   result    every question answered with none checked; the result box is open
//   offered   a student has started again after a crash; the box offers the attempt cut
//             short

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

QWidget *shownWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Form1") && window->windowHandle() &&
            window->windowHandle()->isExposed())
            return window;
    }
    return nullptr;
}

template <class Control> Control *control(const char *name)
{
    return shownWindow()->findChild<Control *>(QLatin1String(name));
}

void click(const char *button)
{
    QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
}

void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// Each press is made from a timer of its own, so that the one whose box does not return
// until the box closes leaves the next step free to see the box.
void pressUntilABox(const char *button)
{
    if (QApplication::activeModalWidget()) {
        ready();
        return;
    }
    QTimer::singleShot(10, QCoreApplication::instance(), [button] { pressUntilABox(button); });
    click(button);
}

void drive(const QByteArray &plan)
{
    if (plan == "waiting") {
        ready();
        return;
    }
    control<QLineEdit>("Edit1")->setText(QStringLiteral("Сигналов Семён"));
    if (plan == "offered") {
        pressUntilABox("Button1");
        return;
    }
    click("Button1");
    if (plan == "rules") {
        ready();
        return;
    }
    click("Button3");
    if (plan == "answered") {
        control<QRadioButton>("RadioButton4")->click();
        click("Button2");
        ready();
    } else if (plan == "result") {
        pressUntilABox("Button2");
    }
}

void startDriving()
{
    const QByteArray plan = qgetenv("KURSTEST_DRIVE");
    auto *watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, plan] {
        if (!shownWindow())
            return;
        watch->stop();
        drive(plan);
    });
    watch->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
