// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An answer press, from the key to the next block painted, in the real window on the sample
// banks: Enter is posted to the answer button, as the window system's key would come, and
// the time runs until the event in which the question band painted has returned (the
// window's backing store flushed). With --results the window keeps its results as
// `kurstest --results` does, in a scratch outbox and folder: each press then also hands the
// attempt's state over to be kept. Prints one line a press: the microseconds until the
// handler had returned, and until the band was painted. bench/presspaint.py runs it with
// and without --results in turn and prints the medians.
//
// Usage: presspaint [--results] [PRESSES]

#include "TForm1Probe.h"
#include "Unit1/Unit1.h"
#include "io/Win1251.h"
#include "widgets/Label.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Times each event that begins a press, and the outermost event in which the band painted.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    QObject *button = nullptr;
    QObject *band = nullptr;
    qint64 pressedAt = 0; // 0 while no press is being timed
    qint64 handledAt = 0;
    qint64 paintedAt = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool press = receiver == button && event->type() == QEvent::KeyPress;
        if (press)
            pressedAt = monotonicNs();
        if (receiver == band && event->type() == QEvent::Paint && pressedAt != 0)
            m_bandPainted = true;
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        if (press)
            handledAt = monotonicNs();
        if (m_depth == 0 && m_bandPainted) {
            m_bandPainted = false;
            paintedAt = monotonicNs();
        }
        return done;
    }

private:
    int m_depth = 0;
    bool m_bandPainted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    if (!io::win1251Available())
        return 1;
    const QStringList args = QCoreApplication::arguments().mid(1);
    const bool keep = args.contains(QStringLiteral("--results"));
    int presses = 100;
    for (const QString &arg : args)
        if (arg.toInt() > 0)
            presses = arg.toInt();

    QTemporaryDir scratch;
    for (const char *name : {"Quest.bse", "Quest2.bse"})
        QFile::copy(QStringLiteral(KURSTEST_BANKS "/") + QLatin1String(name),
                    scratch.filePath(QLatin1String(name)));
    QDir::setCurrent(scratch.path());
    QDir().mkpath(QStringLiteral("results"));

    TForm1 window;
    TForm1Probe form(window);
    if (keep)
        window.sendResultsTo(scratch.filePath(QStringLiteral("outbox")),
                             scratch.filePath(QStringLiteral("results")), {});
    window.show();
    window.activateWindow();
    app.button = form.Button2;
    app.band = form.Label3;

    // An attempt, its rules closed, the focus on the answer button; a new one before the last
    // block, so that no result box ever opens.
    auto start = [&] {
        if (form.Bank.QuestFile.isOpen())
            form.Bank.QuestFile.close();
        form.Edit1->setText(QStringLiteral("Студент"));
        form.Button1Click();
        form.Button3Click();
        form.RadioButton4->setChecked(true);
        form.Button2->setFocus();
    };
    start();

    // A press a fifth of a second after the last one was painted: the window has settled,
    // and the state's writer has had its time, as between a student's presses.
    int timed = 0;
    int answered = form.AnsweredCount;
    QTimer next;
    next.setSingleShot(true);
    next.setInterval(200);
    QObject::connect(&next, &QTimer::timeout, [&] {
        if (form.QuestionNumber + 1 >= form.Bank.QuestionCount) {
            start();
            answered = form.AnsweredCount;
        }
        app.paintedAt = 0;
        QCoreApplication::postEvent(
            form.Button2, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    });
    QTimer watch; // the press painted: noted, released, and the next one planned
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (app.pressedAt == 0 || app.paintedAt == 0)
            return;
        if (form.AnsweredCount != answered + 1) {
            std::fprintf(stderr, "presspaint: a press answered %d blocks\n",
                         form.AnsweredCount - answered);
            QCoreApplication::exit(1);
            return;
        }
        answered = form.AnsweredCount;
        std::printf("%.1f %.1f\n", double(app.handledAt - app.pressedAt) / 1e3,
                    double(app.paintedAt - app.pressedAt) / 1e3);
        app.pressedAt = 0;
        QCoreApplication::postEvent(
            form.Button2, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        if (++timed == presses)
            QCoreApplication::quit();
        else
            next.start();
    });
    watch.start();
    next.start();
    return app.exec();
}
