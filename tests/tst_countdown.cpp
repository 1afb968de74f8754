// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/Countdown.h"

#include <QTest>

// The countdown's arithmetic alone: which ticks count, how minutes roll over, and when the
// time is up.
class TestCountdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds the state before a single tick, the second of that tick, and what is expected
    // after it. Qt Test pairs this with tick() by name and runs that once per row.
    void tick_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("lastSecond");
        QTest::addColumn<int>("second"); // wall-clock second of the tick
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("timeUp");
        QTest::newRow("counted") << 29 << 59 << 30 << 31 << "29:58" << false;
        QTest::newRow("same wall-clock second") << 29 << 58 << 31 << 31 << "29:58" << false;
        // A LastSecond equal to the tick's second leaves the tick uncounted, and 0 is no
        // exception: the caption stays at 29:59.
        QTest::newRow("first tick on second 0") << 29 << 59 << 0 << 0 << "29:59" << false;
        QTest::newRow("any change of second counts") << 5 << 30 << 40 << 2 << "05:29" << false;
        // 29:00 is never shown: 29:01 goes straight to 28:59, so a minute lasts 59 counted ticks,
        // not 60.
        QTest::newRow("0 seconds is the next minute's 59") << 29 << 1 << 5 << 6 << "28:59" << false;
        QTest::newRow("last minute rolls over") << 1 << 1 << 5 << 6 << "00:59" << false;
        QTest::newRow("last second") << 0 << 2 << 5 << 6 << "00:01" << false;
        QTest::newRow("time up") << 0 << 1 << 5 << 6 << "00:00" << true;
        QTest::newRow("uncounted tick at 00:01") << 0 << 1 << 6 << 6 << "00:01" << false;
    }

    void tick()
    {
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, lastSecond);
        QFETCH(int, second);
        QFETCH(QString, caption);
        QFETCH(bool, timeUp);
        sys::Countdown countdown;
        countdown.MinutesLeft = static_cast<quint16>(minutes);
        countdown.SecondsLeft = static_cast<quint16>(seconds);
        countdown.LastSecond = static_cast<quint16>(lastSecond);
        QCOMPARE(countdown.tick(static_cast<quint16>(second)), timeUp);
        QCOMPARE(countdown.caption(), caption);
        // Holds for a counted tick, which must store its second, and for an uncounted one, where
        // the two were equal beforehand.
        QCOMPARE(countdown.LastSecond, second);
    }

    // From a start to time-up, a tick in every new second: 29 minutes and 59 seconds of
    // counted ticks, the minute being started included.
    void wholeRunTakesItsTicks_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("ticks");
        // The minutes 29 down to 0 are 30 minutes of 59 ticks: 30 * 59 = 1770. The second course
        // has 20 * 59 = 1180.
        QTest::newRow("first course") << 29 << 1770;
        QTest::newRow("second course") << 19 << 1180;
    }

    void wholeRunTakesItsTicks()
    {
        QFETCH(int, minutes);
        QFETCH(int, ticks);
        sys::Countdown countdown;
        countdown.MinutesLeft = static_cast<quint16>(minutes);
        countdown.SecondsLeft = 59;
        quint16 second = 0;
        int counted = 0;
        bool up = false;
        // The limit ends the loop if time-up never comes; counted is then 10000 and the comparison
        // below fails instead of the test hanging.
        while (!up && counted < 10000) {
            // 59 is followed by 0, so no tick falls on the same second as the one before it.
            second = (second + 1) % 60;
            up = countdown.tick(second);
            ++counted;
        }
        QCOMPARE(counted, ticks);
        QCOMPARE(countdown.caption(), QStringLiteral("00:00"));
    }
};

QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"
