// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// 1,000 attempts in a row in one process on the sample banks, with answers and clock ticks
// driven directly. Memory after the last attempt must stay within a small bound of memory
// after the tenth. Usage: soak [attempts]

#include "TForm1Probe.h"
#include "Unit1/Unit1.h"
#include "system/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The headless platform says this of every box; it tells nothing here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (!message.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    const int attempts = argc > 1 ? std::atoi(argv[1]) : 1000;
    constexpr long boundKiB = 2048;

    QTemporaryDir folder;
    for (const char *name : {"Quest.bse", "Quest2.bse"})
        QFile::copy(QStringLiteral(KURSTEST_BANKS "/") + QLatin1String(name),
                    folder.filePath(QLatin1String(name)));
    QDir::setCurrent(folder.path());

    quint16 second = 0;
    sys::setSecondSource([&] { return second; });

    TForm1 window;
    TForm1Probe form(window);
    window.show();
    // Every result box is closed as soon as it shows.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start();

    QRadioButton *options[] = {form.RadioButton3, form.RadioButton4, form.RadioButton5};
    long afterTenth = 0;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        form.Edit1->setText(QStringLiteral("Студент %1").arg(attempt));
        (attempt % 2 ? form.RadioButton1 : form.RadioButton2)->setChecked(true);
        form.Button1Click();
        form.Button3Click();
        form.Button4Click();
        for (int answer = 0; answer < form.Bank.QuestionCount; ++answer) {
            options[(attempt + answer) % 3]->setChecked(true);
            for (int tick = 0; tick < 3; ++tick) {
                second = (second + 1) % 60;
                form.Timer1Timer();
            }
            form.Button2Click();
        }
        if (attempt == 10)
            afterTenth = residentKiB();
    }
    const long afterLast = residentKiB();
    std::printf("attempts: %d\nresident after the 10th: %ld KiB\nresident after the last: %ld "
                "KiB\ngrowth: %ld KiB (bound %ld KiB)\n",
                attempts, afterTenth, afterLast, afterLast - afterTenth, boundKiB);
    return afterLast - afterTenth <= boundKiB ? 0 : 1;
}
