// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Each seat of a class told in words for the teacher: where it stands, how far it got, how
// long it has been silent, and the Russian that agrees with the numbers.

#include "classview/SeatLine.h"

#include <QTest>

namespace {

// In the local zone, as the view compares days by the clock on the wall.
const QDateTime now(QDate(2026, 12, 15), QTime(10, 0, 0));

// Builds a seat last written `secondsAgo` seconds before the fixed `now`; a negative value puts
// the writing in the future. Points and grade stay unset even for a finished seat, so a test that
// checks the result must fill them in itself.
results::Seat seatAt(results::Seat::State state, int secondsAgo)
{
    results::Seat seat;
    seat.host = QStringLiteral("kab214-pc07");
    seat.program = QStringLiteral("kurstest 0.1.0");
    seat.state = state;
    seat.written = now.addSecs(-secondsAgo);
    // A waiting or closed seat keeps the default name, course and progress, so describing one also
    // shows that the words do without a student.
    if (state != results::Seat::State::Waiting && state != results::Seat::State::Closed) {
        seat.name = QStringLiteral("Сидорова Анна");
        seat.course = 1;
        seat.blocks = 20;
        seat.answered = 11;
        seat.timeLeft = QStringLiteral("14:31");
    }
    return seat;
}

} // namespace

// Most tests come in pairs: Qt Test calls the `_data` slot first to fill a table, then runs the
// slot of the same name once for each row. Times are counted from the fixed `now`, never from the
// machine's clock, so the minute and day limits give the same answer whenever the tests run.
class TestSeatLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last digit chooses the word, except that the last two digits come first for the teens:
    // 21 takes "балл" and 22 "балла", but 11, 12 and 14 take "баллов". 111 is there because it
    // ends in 11, which a check for the number 11 alone would miss.
    void pointsAgree_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("words");
        const std::pair<int, const char *> rows[] = {
            {0, "0 баллов"},   {1, "1 балл"},       {2, "2 балла"},    {4, "4 балла"},
            {5, "5 баллов"},   {11, "11 баллов"},   {12, "12 баллов"}, {14, "14 баллов"},
            {21, "21 балл"},   {22, "22 балла"},    {25, "25 баллов"}, {34, "34 балла"},
            {40, "40 баллов"}, {111, "111 баллов"},
        };
        // The expected words also name the row, so a failure shows which number went wrong; they
        // are UTF-8 bytes and have to be decoded before the comparison.
        for (const auto &[points, words] : rows)
            QTest::newRow(words) << points << QString::fromUtf8(words);
    }

    void pointsAgree()
    {
        QFETCH(int, points);
        QFETCH(QString, words);
        QCOMPARE(classview::pointsWords(points), words);
    }

    // Both enums travel through the table as int and are cast back, or compared as int, in the
    // test.
    void stateInWords_data()
    {
        using State = results::Seat::State;
        using classview::Standing;
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<int>("standing");
        QTest::addColumn<QString>("words");
        QTest::newRow("waiting") << int(State::Waiting) << 5 << int(Standing::Waiting)
                                 << QStringLiteral("ждёт студента");
        QTest::newRow("in a test")
            << int(State::Testing) << 5 << int(Standing::Testing) << QStringLiteral("идёт тест");
        // The limit itself still counts as being in touch: silence begins past 90 seconds, at 91
        // in the next row.
        QTest::newRow("in a test, 90 s quiet")
            << int(State::Testing) << 90 << int(Standing::Testing) << QStringLiteral("идёт тест");
        QTest::newRow("in a test, 91 s quiet") << int(State::Testing) << 91 << int(Standing::Silent)
                                               << QStringLiteral("нет связи 1 мин");
        // Minutes are whole ones, rounded down: 150 seconds is two and a half minutes and reads as
        // 2, just as 91 seconds reads as 1.
        QTest::newRow("in a test, 2 min quiet")
            << int(State::Testing) << 150 << int(Standing::Silent)
            << QStringLiteral("нет связи 2 мин");
        // The teacher's clock behind the seat's: not silent.
        QTest::newRow("written in the view's future")
            << int(State::Testing) << -600 << int(Standing::Testing) << QStringLiteral("идёт тест");
        // Ten minutes without a write would make a seat in a test silent, but a finished one has
        // nothing more to tell and keeps its result.
        QTest::newRow("finished, long quiet")
            << int(State::Finished) << 600 << int(Standing::Finished)
            << QStringLiteral("закончил: 34 балла, оценка 5");
        QTest::newRow("closed") << int(State::Closed) << 5 << int(Standing::Closed)
                                << QStringLiteral("закрыто");
    }

    void stateInWords()
    {
        QFETCH(int, state);
        QFETCH(int, secondsAgo);
        QFETCH(int, standing);
        QFETCH(QString, words);
        results::Seat seat = seatAt(static_cast<results::Seat::State>(state), secondsAgo);
        // The finished row expects "34 балла, оценка 5", and `seatAt` gives neither number.
        if (seat.state == results::Seat::State::Finished) {
            seat.points = 34;
            seat.grade = QStringLiteral("5");
        }
        const classview::SeatLine line = classview::describe(seat, now);
        QCOMPARE(int(line.standing), standing);
        QCOMPARE(line.state, words);
        // What a screen reader says of the row holds the whole state.
        QVERIFY2(line.spoken.startsWith(seat.host), qPrintable(line.spoken));
        QVERIFY2(line.spoken.endsWith(words), qPrintable(line.spoken));
    }

    // The question on screen is the one after those answered; time away is told with the
    // word that agrees with it.
    void progressAndTimeAway()
    {
        results::Seat seat = seatAt(results::Seat::State::Testing, 3);
        seat.leftCount = 3;
        // The fraction is not shown: 41.4 seconds reads as 0:41.
        seat.leftSeconds = 41.4;
        const classview::SeatLine line = classview::describe(seat, now);
        // Eleven are answered, so the twelfth is on screen.
        QCOMPARE(line.progress, QStringLiteral("вопрос 12 из 20"));
        QCOMPARE(line.timeLeft, QStringLiteral("14:31"));
        QCOMPARE(line.leftWindow, QStringLiteral("ушёл 3 раза, всего 0:41"));
        // The order matters to a listener: the seat, the student, the course, the progress, the
        // times, and the state last.
        QCOMPARE(line.spoken, QStringLiteral("kab214-pc07, Сидорова Анна, 1 курс, вопрос 12 из "
                                             "20, осталось 14:31, ушёл 3 раза, всего 0:41, идёт "
                                             "тест"));
        seat.answered = 20; // the last answer pressed, the record not yet made
        // One past the answered count would be 21 here, so the number is held at the count of
        // blocks.
        QCOMPARE(classview::describe(seat, now).progress, QStringLiteral("вопрос 20 из 20"));
        seat.leftCount = 0;
        // The count alone decides whether time away is told: `leftSeconds` is still 41.4, yet the
        // text is empty.
        QCOMPARE(classview::describe(seat, now).leftWindow, QString());
    }

    // Silence is told from the last change the view saw, by its own clock; the seat's own
    // written time only bounds it at first sight.
    void silentByLastChange_data()
    {
        QTest::addColumn<int>("writtenAgo");
        QTest::addColumn<int>("changedAgo");
        QTest::addColumn<QString>("words");
        // By its written time this seat would be 300 seconds silent; the change seen just now
        // outweighs that.
        QTest::newRow("its clock behind, changed just now")
            << 300 << 0 << QStringLiteral("идёт тест");
        QTest::newRow("its clock right, changed 91 s ago")
            << 0 << 91 << QStringLiteral("нет связи 1 мин");
        // A written time 600 seconds ahead must not hide the silence: 180 seconds since the last
        // change gives 3 minutes.
        QTest::newRow("its clock ahead, changed 3 min ago")
            << -600 << 180 << QStringLiteral("нет связи 3 мин");
    }

    void silentByLastChange()
    {
        QFETCH(int, writtenAgo);
        QFETCH(int, changedAgo);
        QFETCH(QString, words);
        const results::Seat seat = seatAt(results::Seat::State::Testing, writtenAgo);
        QCOMPARE(classview::describe(seat, now, now.addSecs(-changedAgo)).state, words);
    }

    // A student's text cannot break its row: no line break, tab, escape or bidi control gets
    // through, and a text too long is cut whole characters short.
    void oneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("shown");
        // Each bad character is replaced by one of these, not removed, so the reader sees that
        // something stood there.
        const QString bad = QString(QChar(QChar::ReplacementCharacter));
        QTest::newRow("plain") << QStringLiteral("Анна") << 10 << QStringLiteral("Анна");
        QTest::newRow("a line break and a tab")
            << QStringLiteral("Анна\nПётр\tИ") << 20 << QStringLiteral("Анна%1Пётр%1И").arg(bad);
        // Only the escape character is replaced; the harmless "[2J" after it stays as plain text.
        QTest::newRow("an escape sequence")
            << QStringLiteral("\x1b[2JАнна") << 20 << bad + QStringLiteral("[2JАнна");
        QTest::newRow("C1 control")
            << QStringLiteral("А\u0085Б") << 20 << QStringLiteral("А%1Б").arg(bad);
        QTest::newRow("bidi override")
            << QStringLiteral("Анна\u202Eанна") << 20 << QStringLiteral("Анна%1анна").arg(bad);
        QTest::newRow("bidi isolate")
            << QStringLiteral("\u2066Анна\u2069") << 20 << bad + QStringLiteral("Анна") + bad;
        QTest::newRow("line separator")
            << QStringLiteral("А\u2028Б") << 20 << QStringLiteral("А%1Б").arg(bad);
        // Built from a QChar, as a string literal cannot name a surrogate by its code point.
        QTest::newRow("a lone surrogate")
            << QString(QChar(0xD800)) + QStringLiteral("А") << 20 << bad + QStringLiteral("А");
        QTest::newRow("just as long") << QStringLiteral("абвгд") << 5 << QStringLiteral("абвгд");
        // The ellipsis comes on top of the limit: five letters are kept and the result is six
        // long.
        QTest::newRow("too long") << QStringLiteral("абвгде") << 5 << QStringLiteral("абвгд…");
        // The emoji takes two UTF-16 units, so the text is six long. A cut at five would leave
        // half of the pair, so the whole emoji goes and four letters remain.
        QTest::newRow("too long at an emoji")
            << QStringLiteral("абвг\U0001F600") << 5 << QStringLiteral("абвг…");
        // Three letters and the emoji's two units make exactly five, so nothing is cut.
        QTest::newRow("an emoji that fits")
            << QStringLiteral("абв\U0001F600") << 5 << QStringLiteral("абв\U0001F600");
    }

    void oneLine()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QString, shown);
        QCOMPARE(classview::oneLine(text, maxLength), shown);
    }

    // What a student typed reaches the row and the spoken sentence as one line.
    void hostileNameInTheRow()
    {
        results::Seat seat = seatAt(results::Seat::State::Testing, 3);
        // Besides the line break, the name imitates the words of a finished seat, which on a line
        // of their own could pass for another row.
        seat.name = QStringLiteral("Анна\r\nкурс 2, закончил: 40 баллов");
        seat.host = QString(255, u'x');
        const classview::SeatLine line = classview::describe(seat, now);
        QVERIFY(!line.name.contains(u'\n') && !line.name.contains(u'\r'));
        QVERIFY(!line.spoken.contains(u'\n'));
        // The 64 include the ellipsis, so 63 characters of the host are kept.
        QCOMPARE(line.seat.size(), 64);
        QVERIFY(line.seat.endsWith(u'…'));
    }

    void shownToday_data()
    {
        using State = results::Seat::State;
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("in a test now") << int(State::Testing) << 5 << true;
        // Three hours before 10:00 is 07:00 of the same day, so even a long silent seat stays in
        // view.
        QTest::newRow("silent since the morning") << int(State::Testing) << 3 * 3600 << true;
        // Eleven hours back is 23:00 of the day before: the date decides, not the hours passed.
        QTest::newRow("from yesterday") << int(State::Finished) << 11 * 3600 << false;
        // A closed seat stays for 30 minutes, the thirtieth included.
        QTest::newRow("closed 30 min ago") << int(State::Closed) << 30 * 60 << true;
        QTest::newRow("closed 31 min ago") << int(State::Closed) << 31 * 60 << false;
    }

    void shownToday()
    {
        QFETCH(int, state);
        QFETCH(int, secondsAgo);
        QFETCH(bool, shown);
        QCOMPARE(
            classview::isShown(seatAt(static_cast<results::Seat::State>(state), secondsAgo), now),
            shown);
    }

    void summary()
    {
        using State = results::Seat::State;
        QList<classview::SeatLine> lines;
        // The first pair is spelled out so that the list's type can be deduced; the other entries
        // convert to it. Of the three seats in a test, the one quiet for 200 seconds is counted as
        // out of touch instead, and the waiting seat appears in no count.
        for (const auto &[state, ago] : {std::pair{State::Testing, 5},
                                         {State::Testing, 200},
                                         {State::Finished, 5},
                                         {State::Finished, 5},
                                         {State::Waiting, 5},
                                         {State::Testing, 30}})
            lines.append(classview::describe(seatAt(state, ago), now));
        QCOMPARE(classview::summaryLine(lines),
                 QStringLiteral("В тесте: 2, закончили: 2, нет связи: 1"));
    }
};

// No application object is made, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestSeatLine)
#include "tst_seatline.moc"
