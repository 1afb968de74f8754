// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A seat as a running kurstest writes it for the teacher's view of the class, and as the
// view reads it back: every field, and files that are damaged, foreign or from a newer
// program named and passed over.

#include "results/Seat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QTimeZone>

namespace {

// The base seat of these tests: a complete attempt in progress, with points and grade left as the
// type sets them. Each caller gets its own copy and alters only what its case is about.
results::Seat testingSeat()
{
    results::Seat seat;
    seat.host = QStringLiteral("kab214-pc07");
    seat.program = QStringLiteral("kurstest 0.1.0");
    seat.state = results::Seat::State::Testing;
    // The quotation marks inside the name must be escaped in JSON, and the Cyrillic letters must
    // survive the encoding, so this one name tests both.
    seat.name = QStringLiteral("Петров \"Пётр\", 9А");
    seat.course = 2;
    seat.answered = 12;
    seat.blocks = 20;
    seat.timeLeft = QStringLiteral("14:31");
    seat.leftCount = 3;
    // A half second, so that cutting the time to whole seconds on either side would show up in the
    // round trip.
    seat.leftSeconds = 41.5;
    // A fixed offset instead of local time keeps the expected value the same on a machine in any
    // time zone.
    seat.written = QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7), QTimeZone(3 * 3600));
    return seat;
}

// Top-level keys only: what lies inside "left_window" is not seen. Bytes that do not parse give an
// empty set, so the comparison in the test fails instead of passing by accident.
QSet<QString> keysOf(const QByteArray &json)
{
    const QStringList keys = QJsonDocument::fromJson(json).object().keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// The seat's JSON with one field set to `value` (or taken out, for an undefined value).
QByteArray withField(const results::Seat &seat, const QString &key, const QJsonValue &value)
{
    // Starting from what toJson writes keeps the other fields valid, so a refusal can be put down
    // to the one field changed.
    QJsonObject object = QJsonDocument::fromJson(results::toJson(seat)).object();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TestSeat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per state. The state travels as an int and is cast back in roundTrip.
    void roundTrip_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("waiting") << static_cast<int>(results::Seat::State::Waiting);
        QTest::newRow("testing") << static_cast<int>(results::Seat::State::Testing);
        QTest::newRow("finished") << static_cast<int>(results::Seat::State::Finished);
        QTest::newRow("closed") << static_cast<int>(results::Seat::State::Closed);
    }

    void roundTrip()
    {
        QFETCH(int, state);
        results::Seat seat = testingSeat();
        seat.state = static_cast<results::Seat::State>(state);
        // Points and grade go with a finished seat only: 34 points fall in the band of grade 5,
        // and all 20 blocks are answered. In the other states the comparisons below check that
        // both come back as they were left.
        if (seat.state == results::Seat::State::Finished) {
            seat.answered = 20;
            seat.points = 34;
            seat.grade = QStringLiteral("5");
        }
        const QByteArray json = results::toJson(seat);
        QVERIFY(json.endsWith('\n'));
        // With the closing newline chopped off no other may remain, so a seat is exactly one line.
        QVERIFY(!json.chopped(1).contains('\n'));
        QVERIFY2(json.size() < 1024, json.constData());
        const io::Result<results::Seat> read = results::parseSeat(json);
        // The condition asks for the failure only when there is one, since a good result has no
        // words to give.
        QVERIFY2(read.ok(), read.ok() ? "" : qPrintable(read.failure().words));
        const results::Seat &back = read.value();
        QCOMPARE(back.host, seat.host);
        QCOMPARE(back.program, seat.program);
        QCOMPARE(back.state, seat.state);
        QCOMPARE(back.name, seat.name);
        QCOMPARE(back.course, seat.course);
        QCOMPARE(back.answered, seat.answered);
        QCOMPARE(back.blocks, seat.blocks);
        QCOMPARE(back.timeLeft, seat.timeLeft);
        QCOMPARE(back.leftCount, seat.leftCount);
        QCOMPARE(back.leftSeconds, seat.leftSeconds);
        QCOMPARE(back.written, seat.written);
        // QDateTime compares moments, so 06:41:07 UTC would equal 09:41:07 at +3 hours; the offset
        // needs a check of its own.
        QCOMPARE(back.written.offsetFromUtc(), 3 * 3600);
        QCOMPARE(back.points, seat.points);
        QCOMPARE(back.grade, seat.grade);
    }

    // While an attempt runs a seat says how far it got, never what was chosen nor how it
    // scores: the student may read the file, and so may the class.
    void nothingOfRightOrWrong()
    {
        // The sets are compared whole, so a new field written for a running seat fails here until
        // it is added to this list.
        const QSet<QString> running{
            QStringLiteral("seat"),        QStringLiteral("host"),   QStringLiteral("program"),
            QStringLiteral("state"),       QStringLiteral("name"),   QStringLiteral("course"),
            QStringLiteral("answered"),    QStringLiteral("blocks"), QStringLiteral("time_left"),
            QStringLiteral("left_window"), QStringLiteral("written")};
        results::Seat seat = testingSeat();
        // Points given to a running seat by mistake are not written either.
        seat.points = 18;
        seat.grade = QStringLiteral("2");
        QCOMPARE(keysOf(results::toJson(seat)), running);
        // Points and grade are the same as before; only the state changes, which shows that the
        // state decides whether they are written.
        seat.state = results::Seat::State::Finished;
        const QSet<QString> ended =
            running + QSet<QString>{QStringLiteral("points"), QStringLiteral("grade")};
        QCOMPARE(keysOf(results::toJson(seat)), ended);
    }

    // Each row pairs the bytes with a part of the message expected, so a seat refused for another
    // reason than the one meant still fails.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const results::Seat seat = testingSeat();
        QTest::newRow("not JSON") << QByteArray("{\"seat\":1,\"host\":") << u"not JSON"_qs;
        QTest::newRow("an array") << QByteArray("[1,2]") << u"not a JSON object"_qs;
        QTest::newRow("a record, not a seat")
            << QByteArray("{\"format\":1,\"id\":\"0123\"}") << u"not a seat of kurstest"_qs;
        QTest::newRow("a newer format") << withField(seat, u"seat"_qs, 2)
                                        << u"seat format 2 is newer than this program reads"_qs;
        QTest::newRow("format not a number")
            << withField(seat, u"seat"_qs, u"1"_qs) << u"not a seat of kurstest"_qs;
        QTest::newRow("no state") << withField(seat, u"state"_qs, QJsonValue::Undefined)
                                  << u"no field \"state\""_qs;
        QTest::newRow("an unknown state")
            << withField(seat, u"state"_qs, u"cheating"_qs) << u"\"state\" is \"cheating\""_qs;
        QTest::newRow("more answered than blocks")
            << withField(seat, u"answered"_qs, 21) << u"\"answered\" is 21"_qs;
        // The 12 answered still fit within 51 blocks, so only the number of blocks is out of
        // range.
        QTest::newRow("more blocks than a bank")
            << withField(seat, u"blocks"_qs, 51) << u"\"blocks\" is 51"_qs;
        QTest::newRow("a third course")
            << withField(seat, u"course"_qs, 3) << u"\"course\" is 3"_qs;
        QTest::newRow("a time left that is no caption")
            << withField(seat, u"time_left"_qs, u"14:61"_qs) << u"\"time_left\" is \"14:61\""_qs;
        QTest::newRow("a name longer than the window takes")
            << withField(seat, u"name"_qs, QString(101, u'я')) << u"\"name\" is"_qs;
        QTest::newRow("written without its offset")
            << withField(seat, u"written"_qs, u"2026-12-15T09:41:07"_qs) << u"\"written\" is"_qs;
        // The nested object is replaced whole, with a valid count, so that the seconds alone are
        // at fault.
        QTest::newRow("negative time away")
            << withField(seat, u"left_window"_qs,
                         QJsonObject{{u"count"_qs, 1}, {u"seconds"_qs, -1}})
            << u"\"left_window\".\"seconds\" is -1"_qs;
        // Spaces alone are not JSON either, so this reason appears only if the size is checked
        // before parsing.
        QTest::newRow("too large")
            << QByteArray(results::maxSeatBytes + 1, ' ') << u"more than a seat has"_qs;
        // A finished seat is needed because toJson leaves points out of a running one. Its 30
        // points and grade 4 agree; 42 is then past the 40 that 20 blocks at 2 points give.
        results::Seat finished = seat;
        finished.state = results::Seat::State::Finished;
        finished.points = 30;
        finished.grade = u"4"_qs;
        QTest::newRow("points past the most")
            << withField(finished, u"points"_qs, 42) << u"\"points\" is 42"_qs;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const io::Result<results::Seat> read = results::parseSeat(bytes);
        QVERIFY(!read.ok());
        QVERIFY2(read.failure().words.contains(reason), qPrintable(read.failure().words));
    }
};

// No application object is created: the tests work on values in memory, with no window or event
// loop.
QTEST_APPLESS_MAIN(TestSeat)
#include "tst_seat.moc"
