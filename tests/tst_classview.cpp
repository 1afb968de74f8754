// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's view of a class below its window: the seat files of a results folder read
// as students may leave them, silence told by the view's own clock, a folder that hangs or
// goes away, the page to print and the command line.

#include "HelperChecks.h"
#include "SeatFiles.h"
#include "Unprivileged.h"
#include "classview/Board.h"
#include "classview/ClassWatch.h"
#include "classview/Columns.h"
#include "classview/CommandLine.h"
#include "classview/SeatFolder.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

using State = results::Seat::State;

namespace {

// In the local zone, as the view tells days by the clock on the wall.
const QDateTime morning(QDate(2026, 12, 15), QTime(10, 0, 0));

classview::SeatRead seatFile(const results::Seat &seat)
{
    return {seat.host + results::seatSuffix, results::toJson(seat), seat};
}

QStringList filesOf(const QList<classview::SeatRead> &seats)
{
    QStringList files;
    for (const classview::SeatRead &seat : seats)
        files.append(seat.file);
    return files;
}

// What a look finds in a folder of one seat in a test.
classview::FolderScan oneSeat()
{
    classview::FolderScan scan;
    scan.seats.append(seatFile(seatOf(QStringLiteral("pc1"), State::Testing, morning)));
    return scan;
}

// The one row of a board holding one seat, or a row with no file when there is none.
classview::SeatRow onlyRow(const classview::Board &board, const QDateTime &now)
{
    const QList<classview::SeatRow> rows = board.rows(now);
    return rows.size() == 1 ? rows.first() : classview::SeatRow{};
}

} // namespace

class TestClassView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Beside a good seat, each thing a student may leave under a name ending in .seat is
    // passed over and named, never believed and never waited on; other names are not seats.
    void passedOver_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // how its reason starts; empty: not named
        QTest::addColumn<bool>("isSeat");
        QTest::newRow("a seat named in capitals")
            << QStringLiteral("pc2.SEAT") << QStringLiteral("seat") << QString() << true;
        QTest::newRow("damaged: cut short")
            << QStringLiteral("pc2.seat") << QStringLiteral("cut")
            << QStringLiteral("не место kurstest: not JSON") << false;
        QTest::newRow("foreign JSON")
            << QStringLiteral("pc2.seat") << QStringLiteral("foreign")
            << QStringLiteral("не место kurstest: not a seat of kurstest") << false;
        QTest::newRow("a newer format")
            << QStringLiteral("pc2.seat") << QStringLiteral("future")
            << QStringLiteral("не место kurstest: seat format 2 is newer") << false;
        QTest::newRow("a field out of its range")
            << QStringLiteral("pc2.seat") << QStringLiteral("range")
            << QStringLiteral("не место kurstest: \"answered\"") << false;
        QTest::newRow("larger than a seat") << QStringLiteral("pc2.seat") << QStringLiteral("large")
                                            << QStringLiteral("больше 4096 байт") << false;
        QTest::newRow("a link to a seat") << QStringLiteral("pc2.seat") << QStringLiteral("link")
                                          << QStringLiteral("ссылка") << false;
        QTest::newRow("a pipe with no writer")
            << QStringLiteral("pc2.seat") << QStringLiteral("fifo")
            << QStringLiteral("не обычный файл") << false;
        QTest::newRow("a folder") << QStringLiteral("pc2.seat") << QStringLiteral("folder")
                                  << QStringLiteral("не обычный файл") << false;
        QTest::newRow("hidden: a seat being written")
            << QStringLiteral(".pc2.seat") << QStringLiteral("seat") << QString() << false;
        QTest::newRow("a seat under another name")
            << QStringLiteral("pc2.json") << QStringLiteral("seat") << QString() << false;
    }

    void passedOver()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(bool, isSeat);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const results::Seat good = seatOf(QStringLiteral("pc1"), State::Testing, morning);
        QVERIFY(writeSeat(dir.path(), good));
        const results::Seat other = seatOf(QStringLiteral("pc2"), State::Testing, morning);
        QJsonObject object = QJsonDocument::fromJson(results::toJson(other)).object();
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        if (kind == u"seat") {
            QVERIFY(writeFile(dir.path(), entry, results::toJson(other)));
        } else if (kind == u"cut") {
            QVERIFY(writeFile(dir.path(), entry, results::toJson(other).left(40)));
        } else if (kind == u"foreign") {
            QVERIFY(writeFile(dir.path(), entry, R"({"record":1,"name":"x"})"));
        } else if (kind == u"future" || kind == u"range") {
            object.insert(kind == u"future" ? QStringLiteral("seat") : QStringLiteral("answered"),
                          kind == u"future" ? 2 : 21);
            QVERIFY(writeFile(dir.path(), entry, QJsonDocument(object).toJson()));
        } else if (kind == u"large") {
            QVERIFY(writeFile(dir.path(), entry,
                              results::toJson(other) + QByteArray(results::maxSeatBytes, ' ')));
        } else if (kind == u"link") {
            QCOMPARE(::symlink("pc1.seat", path.constData()), 0);
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(entry));
        }

        classview::SeatFolder folder(dir.path());
        QElapsedTimer took;
        took.start();
        const classview::FolderScan scan = folder.scan();
        QVERIFY2(took.elapsed() < 2000, "a look at the folder waited");
        QVERIFY(!scan.error);
        QStringList seats{QStringLiteral("pc1.seat")};
        if (isSeat)
            seats.append(entry);
        QCOMPARE(filesOf(scan.seats), seats);
        QCOMPARE(scan.seats.first().seat.host, good.host);
        QCOMPARE(scan.passedOver.size(), reason.isEmpty() ? 0 : 1);
        if (!reason.isEmpty()) {
            QCOMPARE(scan.passedOver.first().file, entry);
            QVERIFY2(scan.passedOver.first().reason.startsWith(reason),
                     qPrintable(scan.passedOver.first().reason));
        }
        QCOMPARE(scan.notRead, 0);
    }

    // A folder filled with thousands of seat files: each look reads a bounded number and
    // counts the rest, and the real seats, named to come last, are found in a few looks and
    // then read at every look.
    void tooManyFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int junk = 1000;
        for (int i = 0; i < junk; ++i)
            QVERIFY(writeFile(dir.path(),
                              QStringLiteral("a%1.seat").arg(i, 4, 10, QLatin1Char('0')), "x"));
        const QStringList real{QStringLiteral("zz-pc1.seat"), QStringLiteral("zz-pc2.seat"),
                               QStringLiteral("zz-pc3.seat")};
        for (const QString &file : real)
            QVERIFY(writeFile(dir.path(), file,
                              results::toJson(seatOf(file.chopped(5), State::Testing, morning))));
        const int all = junk + int(real.size());

        classview::SeatFolder folder(dir.path());
        QSet<QString> found;
        int looks = 0;
        QElapsedTimer took;
        took.start();
        while (found.size() < real.size() && looks < 10) {
            const classview::FolderScan scan = folder.scan();
            ++looks;
            QCOMPARE(scan.seats.size() + scan.passedOver.size(), classview::maxSeatFiles);
            QCOMPARE(scan.notRead, all - classview::maxSeatFiles);
            for (const classview::SeatRead &seat : scan.seats)
                found.insert(seat.file);
        }
        QCOMPARE(looks, (all + classview::maxSeatFiles - 1) / classview::maxSeatFiles);
        QCOMPARE(found, QSet<QString>(real.begin(), real.end()));
        // Once found, read first.
        QCOMPARE(filesOf(folder.scan().seats), real);
        QVERIFY2(took.elapsed() < 5000, "the looks took long");
        const QString words = classview::passedOverWords(folder.scan());
        QVERIFY2(words.contains(QStringLiteral("Пропущено файлов .seat: 197")), qPrintable(words));
        QVERIFY2(words.contains(QStringLiteral("ещё 803")), qPrintable(words));
    }

    void folderUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("папки нет");
        QTest::newRow("a file") << QStringLiteral("file") << QStringLiteral("это не папка");
        QTest::newRow("no right to read")
            << QStringLiteral("closed") << QStringLiteral("нет права на чтение");
    }

    void folderUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        if (kind == u"closed" && ranUnprivileged())
            return;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("class"));
        if (kind == u"file")
            QVERIFY(writeFile(dir.path(), QStringLiteral("class"), "x"));
        if (kind == u"closed") {
            QVERIFY(QDir().mkdir(path));
            QVERIFY(writeSeat(path, seatOf(QStringLiteral("pc1"), State::Testing, morning)));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
        }
        const classview::FolderScan scan = classview::SeatFolder(path).scan();
        ::chmod(QFile::encodeName(path).constData(), 0700);
        QCOMPARE(scan.error.value_or(QString()), error);
        QVERIFY(scan.seats.isEmpty());
    }

    // A seat is silent when its file has not changed for 90 s by the view's clock, whatever
    // the seat machine's clock says; the view looks every second.
    void silence_data()
    {
        QTest::addColumn<int>("seatClock");  // seconds ahead of the view's clock
        QTest::addColumn<int>("writeEvery"); // seconds; 0: written once
        QTest::addColumn<int>("watched");    // seconds the view looks on
        QTest::addColumn<QString>("state");
        QTest::newRow("writes every 30 s") << 0 << 30 << 600 << QStringLiteral("идёт тест");
        QTest::newRow("writes, its clock 5 min behind")
            << -300 << 30 << 600 << QStringLiteral("идёт тест");
        QTest::newRow("writes, its clock 5 min ahead")
            << 300 << 30 << 600 << QStringLiteral("идёт тест");
        QTest::newRow("quiet for 90 s") << 0 << 0 << 90 << QStringLiteral("идёт тест");
        QTest::newRow("quiet for 91 s") << 0 << 0 << 91 << QStringLiteral("нет связи 1 мин");
        QTest::newRow("stops writing, its clock 5 min ahead")
            << 300 << 0 << 91 << QStringLiteral("нет связи 1 мин");
        // At first sight the view knows only the seat's own time, until it writes again.
        QTest::newRow("first sight, its clock 5 min behind")
            << -300 << 0 << 0 << QStringLiteral("нет связи 5 мин");
    }

    void silence()
    {
        QFETCH(int, seatClock);
        QFETCH(int, writeEvery);
        QFETCH(int, watched);
        QFETCH(QString, state);
        results::Seat seat =
            seatOf(QStringLiteral("pc1"), State::Testing, morning.addSecs(seatClock), 0);
        classview::Board board;
        for (int t = 0; t <= watched; t += 2) {
            if (writeEvery > 0 && t > 0 && t % writeEvery == 0) {
                seat.written = morning.addSecs(t + seatClock);
                seat.answered = std::min(seat.answered + 1, seat.blocks);
            }
            board.take({seatFile(seat)}, morning.addSecs(t));
        }
        const classview::SeatRow row = onlyRow(board, morning.addSecs(watched));
        QCOMPARE(row.file, QStringLiteral("pc1.seat"));
        QCOMPARE(row.line.state, state);
    }

    // The view's clock advanced past 90 s with no change, then the seat writes again.
    void silentThenBack()
    {
        results::Seat seat = seatOf(QStringLiteral("pc1"), State::Testing, morning);
        classview::Board board;
        board.take({seatFile(seat)}, morning);
        const QDateTime later = morning.addSecs(91);
        board.take({seatFile(seat)}, later);
        QCOMPARE(onlyRow(board, later).line.standing, classview::Standing::Silent);
        seat.written = later;
        seat.answered += 1;
        board.take({seatFile(seat)}, later);
        QCOMPARE(onlyRow(board, later).line.standing, classview::Standing::Testing);
        // A file that the system would not read this time, as on a share going away,
        // stands as it was; one that is gone is forgotten.
        board.take({}, later.addSecs(2), {QStringLiteral("pc1.seat")});
        QCOMPARE(onlyRow(board, later.addSecs(2)).line.answered, seat.answered);
        board.take({}, later);
        QVERIFY(board.rows(later).isEmpty());
    }

    // The time away is marked for a while when the student leaves the window again during
    // the same attempt; not at first sight, and not for another student's attempt.
    void leftWindowMarked_data()
    {
        QTest::addColumn<QString>("nextName");
        QTest::addColumn<int>("nextCount");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("marked");
        const QString same = QStringLiteral("Студент pc1");
        QTest::newRow("left again") << same << 3 << 0 << true;
        QTest::newRow("left again, 119 s ago") << same << 3 << 119 << true;
        QTest::newRow("left again, 120 s ago") << same << 3 << 120 << false;
        QTest::newRow("no change of its count") << same << 2 << 0 << false;
        QTest::newRow("another student, more times")
            << QStringLiteral("Другой студент") << 3 << 0 << false;
    }

    void leftWindowMarked()
    {
        QFETCH(QString, nextName);
        QFETCH(int, nextCount);
        QFETCH(int, secondsLater);
        QFETCH(bool, marked);
        results::Seat seat = seatOf(QStringLiteral("pc1"), State::Testing, morning);
        seat.leftCount = 2;
        seat.leftSeconds = 12;
        classview::Board board;
        board.take({seatFile(seat)}, morning);
        QVERIFY(!onlyRow(board, morning).leftLately);
        const QDateTime changed = morning.addSecs(10);
        seat.written = changed;
        seat.name = nextName;
        seat.leftCount = nextCount;
        board.take({seatFile(seat)}, changed);
        const classview::SeatRow row = onlyRow(board, changed.addSecs(secondsLater));
        QCOMPARE(row.leftLately, marked);
        QCOMPARE(classview::cellText(row, classview::Column::LeftWindow).startsWith(u'↑'), marked);
    }

    // Today's seats only; a closed one for half an hour.
    void shownRows()
    {
        classview::Board board;
        board.take({seatFile(seatOf(QStringLiteral("pc1"), State::Testing, morning)),
                    seatFile(seatOf(QStringLiteral("pc2"), State::Finished, morning.addDays(-1))),
                    seatFile(seatOf(QStringLiteral("pc3"), State::Closed, morning.addSecs(-1900))),
                    seatFile(seatOf(QStringLiteral("pc4"), State::Closed, morning.addSecs(-60))),
                    seatFile(seatOf(QStringLiteral("pc5"), State::Waiting, morning.addDays(-3)))},
                   morning);
        QStringList files;
        for (const classview::SeatRow &row : board.rows(morning))
            files.append(row.file);
        QCOMPARE(files, (QStringList{QStringLiteral("pc1.seat"), QStringLiteral("pc4.seat")}));
    }

    // The look at the folder runs on a thread of its own, one at a time: one that takes
    // longer than 5 s by the view's clock is said, the last seats stay, marked as old, and
    // the view recovers when the folder answers.
    void folderNotAnswering()
    {
        QDateTime clock = morning;
        QSemaphore answer;
        std::atomic<int> looks = 0;
        const classview::FolderScan found = oneSeat();
        classview::ClassWatch watch(
            [&] {
                if (++looks > 1)
                    answer.acquire();
                return found;
            },
            [&] { return clock; });
        watch.refresh();
        QTRY_COMPARE(watch.rows().size(), 1);
        QVERIFY(watch.current());
        QCOMPARE(watch.summary(), QStringLiteral("В тесте: 1, закончили: 0, нет связи: 0"));

        clock = clock.addSecs(2);
        watch.refresh(); // this look hangs
        clock = clock.addSecs(5);
        watch.refresh();
        QVERIFY(watch.current());
        clock = clock.addSecs(1);
        watch.refresh();
        QVERIFY(!watch.current());
        QCOMPARE(watch.summary(),
                 QStringLiteral("В тесте: 1, закончили: 0, нет связи: 0. Папка с результатами не "
                                "отвечает с 10:00:02. Места показаны, как были в 10:00:00."));
        QCOMPARE(watch.rows().size(), 1);
        // One look at a time: the one that hangs is not joined by more.
        QTRY_COMPARE(looks.load(), 2);
        clock = clock.addSecs(2);
        watch.refresh();
        QCOMPARE(looks.load(), 2);

        answer.release();
        QTRY_VERIFY(watch.current());
        QCOMPARE(watch.summary(), QStringLiteral("В тесте: 1, закончили: 0, нет связи: 0"));
    }

    // A folder that cannot be read keeps the last seats, marked as old, and says why; the
    // seats go silent by the view's clock meanwhile.
    void folderUnreadableThenBack()
    {
        QDateTime clock = morning;
        std::atomic<bool> readable = true;
        const classview::FolderScan found = oneSeat();
        classview::ClassWatch watch(
            [&] {
                return readable ? found
                                : classview::FolderScan{
                                      QStringLiteral("нет права на чтение"), {}, {}, 0, {}};
            },
            [&] { return clock; });
        watch.refresh();
        QTRY_VERIFY(watch.current());
        readable = false;
        clock = clock.addSecs(100);
        watch.refresh();
        QTRY_VERIFY(!watch.current());
        QCOMPARE(watch.summary(),
                 QStringLiteral("В тесте: 0, закончили: 0, нет связи: 1. Папка с результатами "
                                "недоступна: нет права на чтение. Места показаны, как были в "
                                "10:00:00."));
        QCOMPARE(watch.rows().size(), 1);
        readable = true;
        watch.refresh();
        QTRY_VERIFY(watch.current());
    }

    // Looks that find nothing new change nothing: the window repaints nothing at each look.
    void unchangedLooksSayNothing()
    {
        QDateTime clock = morning;
        classview::FolderScan found;
        for (int i = 1; i <= 30; ++i)
            found.seats.append(
                seatFile(seatOf(QStringLiteral("pc%1").arg(i), State::Testing, morning)));
        std::atomic<int> looks = 0;
        classview::ClassWatch watch(
            [&] {
                ++looks;
                return found;
            },
            [&] { return clock; });
        QSignalSpy changed(&watch, &classview::ClassWatch::changed);
        watch.refresh();
        QTRY_COMPARE(watch.rows().size(), 30);
        const qsizetype afterFirst = changed.size();
        for (int i = 2; i <= 10; ++i) {
            clock = clock.addSecs(2);
            watch.refresh();
            QTRY_VERIFY(!watch.looking());
            QCOMPARE(looks.load(), i);
        }
        QCOMPARE(changed.size(), afterFirst);
    }

    // The page to print holds the rows as text, never as markup.
    void printPage()
    {
        results::Seat seat = seatOf(QStringLiteral("pc1"), State::Testing, morning);
        seat.name = QStringLiteral("<script>alert(1)</script> Анна");
        classview::Board board;
        board.take(
            {seatFile(seat), seatFile(seatOf(QStringLiteral("pc2"), State::Finished, morning))},
            morning);
        const QList<classview::SeatRow> rows = board.rows(morning);
        const QString page = QString::fromUtf8(classview::printPage(
            QStringLiteral("/srv/class"), morning, QStringLiteral("В тесте: 1, закончили: 1"),
            QStringLiteral("Пропущено файлов .seat: 1 — x.seat (ссылка)."), rows));
        QVERIFY(!page.contains(QStringLiteral("<script>")));
        for (const QString &text :
             {QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; Анна"),
              QStringLiteral("закончил: 34 балла, оценка 5"), QStringLiteral("вопрос 12 из 20"),
              QStringLiteral("Снимок: 15.12.2026 10:00:00"),
              QStringLiteral("В тесте: 1, закончили: 1"), QStringLiteral("x.seat (ссылка)"),
              QStringLiteral("@media print")})
            QVERIFY2(page.contains(text), qPrintable(text));
        QVERIFY(page.indexOf(QStringLiteral("pc1")) < page.indexOf(QStringLiteral("pc2")));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status"); // -1: the window opens
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("banks");
        QTest::newRow("nothing: the window asks") << QStringList{} << -1 << QString() << QString();
        QTest::newRow("a folder") << QStringList{QStringLiteral("/srv/class")} << -1
                                  << QStringLiteral("/srv/class") << QString();
        QTest::newRow("a folder not made yet")
            << QStringList{QStringLiteral("/nonexistent/class")} << -1
            << QStringLiteral("/nonexistent/class") << QString();
        QTest::newRow("the banks and a folder")
            << QStringList{QStringLiteral("--banks"), QStringLiteral("/srv/banks"),
                           QStringLiteral("/srv/class")}
            << -1 << QStringLiteral("/srv/class") << QStringLiteral("/srv/banks");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << QString()
                                << QString();
        QTest::newRow("--version")
            << QStringList{QStringLiteral("--version")} << 0 << QString() << QString();
        QTest::newRow("two folders")
            << QStringList{QStringLiteral("/srv/a"), QStringLiteral("/srv/b")} << 2 << QString()
            << QString();
        QTest::newRow("a file") << QStringList{QStringLiteral(KURSTEST_TEST_DATA "/two_blocks.bse")}
                                << 2 << QString() << QString();
        QTest::newRow("an option it does not know")
            << QStringList{QStringLiteral("--html"), QStringLiteral("x")} << 2 << QString()
            << QString();
        QTest::newRow("--banks without its folder")
            << QStringList{QStringLiteral("--banks")} << 2 << QString() << QString();
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, folder);
        QFETCH(QString, banks);
        const auto line = classview::commandLine(arguments);
        if (status < 0) {
            const auto *start = std::get_if<classview::Start>(&line);
            QVERIFY(start);
            QCOMPARE(start->folder, folder);
            QCOMPARE(start->banks, banks);
            return;
        }
        const auto *answer = std::get_if<cli::Answer>(&line);
        QVERIFY(answer);
        QCOMPARE(answer->status, status);
        QCOMPARE(answer->error, status != 0);
        QVERIFY2(answer->text.startsWith(arguments.first() == u"--version"
                                             ? QStringLiteral("kurstest-class ")
                                             : QStringLiteral("Запуск: kurstest-class")),
                 qPrintable(answer->text));
    }
};

QTEST_GUILESS_MAIN(TestClassView)
#include "tst_classview.moc"
