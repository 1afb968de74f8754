// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "system/Clock.h"
#include "system/Timer.h"
#include "widgets/Label.h"
#include "widgets/Panel.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimerEvent>

#include <memory>

class TestClock : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    quint16 second = 0; // the seconds field the clock reports

    // The bank has to be on disk before the attempt starts, and its file name depends on the
    // course. The result must be checked, or a failed start would show up later as a wrong
    // caption.
    [[nodiscard]] bool start(bool firstCourse, int blocks = 3)
    {
        HELPER_VERIFY(
            folder->write(firstCourse ? QStringLiteral("Quest.bse") : QStringLiteral("Quest2.bse"),
                          makeBank(blocks)));
        return startAttempt(QStringLiteral("Орлова"), firstCourse);
    }

    // A tick in the next wall-clock second.
    void countedTick()
    {
        // Wraps 59 to 0, so the value stays a valid second and still differs from the one before,
        // which is what makes the tick count.
        second = (second + 1) % 60;
        form->Timer1Timer();
    }

    // Counted ticks up to, not including, the one that reaches 00:00.
    void runToLastSecond()
    {
        // Needs a started clock at 00:01 or above: this exact reading is the loop's way out.
        while (!(form->Clock.MinutesLeft == 0 && form->Clock.SecondsLeft == 1))
            countedTick();
    }

    std::optional<SeenBox> lastTick()
    {
        // Empty when the tick brings up no box, which is itself a result some tests check for.
        return runAndCloseBox([this] { countedTick(); });
    }

private Q_SLOTS:
    void init()
    {
        second = 30;
        sys::setSecondSource([this] { return second; });
        QVERIFY(openWindow());
    }

    void cleanup()
    {
        sys::setSecondSource({});
        QVERIFY(closeWindow());
    }

    void tick_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("lastSecond");
        QTest::addColumn<int>("clock");
        QTest::addColumn<QString>("caption");
        QTest::newRow("counted") << 29 << 59 << 30 << 31 << "29:58";
        QTest::newRow("same wall-clock second: not counted") << 29 << 58 << 31 << 31 << "29:58";
        // A last second of 0 equals the clock's 0, so this tick is taken for a repeat and 29:59
        // stays.
        QTest::newRow("first tick of a run on second 0") << 29 << 59 << 0 << 0 << "29:59";
        // Seconds that reach 0 become 59 of the minute below, so 29:00 is not shown and each
        // minute lasts 59 counted ticks.
        QTest::newRow("29:01 goes straight to 28:59") << 29 << 1 << 5 << 6 << "28:59";
        QTest::newRow("minutes below ten") << 10 << 1 << 5 << 6 << "09:59";
        QTest::newRow("seconds below ten") << 12 << 6 << 5 << 6 << "12:05";
        QTest::newRow("second course starts") << 19 << 59 << 58 << 59 << "19:58";
        // From 40 to 2 is 22 seconds on a real clock, yet one second is taken off: the size of the
        // jump plays no part.
        QTest::newRow("any change of second counts") << 5 << 30 << 40 << 2 << "05:29";
    }

    void tick()
    {
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, lastSecond);
        QFETCH(int, clock);
        QFETCH(QString, caption);
        form->Clock.MinutesLeft = static_cast<quint16>(minutes);
        form->Clock.SecondsLeft = static_cast<quint16>(seconds);
        form->Clock.LastSecond = static_cast<quint16>(lastSecond);
        second = static_cast<quint16>(clock);
        form->Timer1Timer();
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(form->Clock.LastSecond, clock);
    }

    // A whole attempt's time, in counted ticks, with nobody answering.
    void fullRunEndsAtZero_data()
    {
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("firstCaption");
        // 29:59 to 28:59 takes 59 ticks, and so does each minute after it; thirty such minutes, 29
        // down to 0, make 30 * 59 = 1770. The second course has twenty: 20 * 59 = 1180.
        QTest::newRow("first course") << true << 1770 << "29:58";
        QTest::newRow("second course") << false << 1180 << "19:58";
    }

    void fullRunEndsAtZero()
    {
        QFETCH(bool, firstCourse);
        QFETCH(int, ticks);
        QFETCH(QString, firstCaption);
        QVERIFY(start(firstCourse));
        QCOMPARE(window->windowTitle(), QStringLiteral("ТЕСТ"));
        countedTick();
        QCOMPARE(window->windowTitle(), firstCaption);
        int counted = 1;
        while (!(form->Clock.MinutesLeft == 0 && form->Clock.SecondsLeft == 1)) {
            countedTick();
            ++counted;
            QVERIFY(form->Timer1->enabled());
        }
        QCOMPARE(window->windowTitle(), QStringLiteral("00:01"));
        const auto box = lastTick();
        QCOMPARE(++counted, ticks);
        QCOMPARE(window->windowTitle(), QStringLiteral("00:00"));
        QVERIFY(!form->Timer1->enabled());
        QVERIFY(box.has_value());
        QCOMPARE(box->text, QStringLiteral("Орлова, Вы набрали->0 баллов\rВаша оценка - 2"));
    }

    // Time-up ends the attempt with the answers given so far.
    void timeUpEndsARunningAttempt()
    {
        QVERIFY(start(true, 20));
        // Two answers, both right by the first course's key.
        for (int n = 0; n < 2; ++n) {
            const int position = form->Bank.Order[form->QuestionNumber];
            const QString key = QStringLiteral("ВББААВВБАВБВААБВАВАА");
            const QChar right = key.at(position - 1);
            optionFor(right)->click();
            QVERIFY(!pressAnswer());
        }
        runToLastSecond();
        QString captionInBox;
        QTimer::singleShot(0, [&] { captionInBox = window->windowTitle(); });
        const auto box = lastTick();
        QVERIFY(box.has_value());
        QCOMPARE(box->text, QStringLiteral("Орлова, Вы набрали->4 баллов\rВаша оценка - 2"));
        QCOMPARE(captionInBox, QStringLiteral("00:00"));
        QVERIFY(!form->Bank.QuestFile.isOpen());
        QVERIFY(form->Panel1->isVisible());
        QCOMPARE(form->Label1->caption(), QString());
        QCOMPARE(window->focusWidget(), form->Edit1); // where the next student starts

        // Afterwards the answer button behaves as after any end.
        const auto press = pressAnswer();
        QVERIFY(press && press->isErrorBox);
        QCOMPARE(press->text, QStringLiteral("I/O error 104."));
    }

    void timeUpAfterTheLastAnswerOnlyStopsTheClock()
    {
        QVERIFY(start(true, 1));
        QVERIFY(pressAnswer());
        runToLastSecond();
        QVERIFY(!lastTick().has_value());
        QCOMPARE(window->windowTitle(), QStringLiteral("00:00"));
        QVERIFY(!form->Timer1->enabled());
        QVERIFY(form->Panel1->isVisible());
    }

    void newStartAfterTimeUpCountsAgain_data()
    {
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first course") << true << "29:58";
        QTest::newRow("second course") << false << "19:58";
    }

    void newStartAfterTimeUpCountsAgain()
    {
        QFETCH(bool, firstCourse);
        QFETCH(QString, caption);
        QVERIFY(start(true));
        runToLastSecond();
        QVERIFY(lastTick().has_value());
        QVERIFY(!form->Timer1->enabled());
        QVERIFY(start(firstCourse));
        countedTick();
        QCOMPARE(window->windowTitle(), caption);
    }

    // The tick runs what is pending at its very end: a click waiting in the queue is
    // handled inside the tick, after the caption has been redrawn.
    void clickQueuedDuringATickRunsInsideIt()
    {
        QVERIFY(start(true));
        QString captionAtClick;
        connect(form->Button2, &QPushButton::clicked, this,
                [&] { captionAtClick = window->windowTitle(); });
        QMetaObject::invokeMethod(form->Button2, &QPushButton::click, Qt::QueuedConnection);
        countedTick();
        QCOMPARE(captionAtClick, QStringLiteral("29:58"));
        QCOMPARE(form->QuestionNumber, 2);
    }

    // The clock keeps running while the result of an earlier attempt is on screen.
    void ticksGoOnUnderTheResultBox()
    {
        QVERIFY(start(true, 1));
        bool boxOpen = false;
        QString captionInBox;
        QTimer::singleShot(0, [&] {
            boxOpen = QApplication::activeModalWidget() != nullptr;
            countedTick();
            captionInBox = window->windowTitle();
        });
        QVERIFY(pressAnswer());
        QVERIFY(boxOpen);
        QCOMPARE(captionInBox, QStringLiteral("29:58"));
    }

    // Switching the timer on again while it runs keeps its period: its next tick stays due
    // a period after the first switch, not after the second. The event dispatcher tells when
    // a tick is due, so no tick is waited for; the switches are only made far enough apart
    // for its milliseconds to tell the two periods apart.
    void switchingOnAgainDoesNotRestartThePeriod()
    {
        constexpr int period = 2000;
        sys::Timer timer(period);
        int ticks = 0;
        connect(&timer, &sys::Timer::timeout, this, [&] { ++ticks; });
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        timer.setEnabled(true);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        QTest::qSleep(20);
        timer.setEnabled(true);
        const qint64 apart = sinceFirst.elapsed();
        const QList<QAbstractEventDispatcher::TimerInfo> timers =
            dispatcher->registeredTimers(&timer);
        QCOMPARE(timers.size(), 1);
        if (apart >= period)
            QSKIP("the machine was too slow to switch the timer on again within its period");
        const int due = dispatcher->remainingTime(timers.first().timerId);
        QVERIFY2(due >= 0 && due <= period - apart,
                 qPrintable(QStringLiteral("next tick in %1 ms, %2 ms after the first switch")
                                .arg(due)
                                .arg(apart)));

        // Its timer's event is a tick; switched off, it has no timer left to tick.
        QTimerEvent tick(timers.first().timerId);
        QCoreApplication::sendEvent(&timer, &tick);
        QCOMPARE(ticks, 1);
        timer.setEnabled(false);
        QVERIFY(dispatcher->registeredTimers(&timer).isEmpty());
    }
};

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
