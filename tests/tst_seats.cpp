// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The seat a running kurstest keeps in the results folder for the teacher's view: its own
// file, written newest only off the window's thread and skipped when it cannot be, and what
// the window tells it from the start to the end of an attempt and the close.

#include "ModalBox.h"
#include "WindowFixture.h"
#include "results/NewestOnly.h"
#include "results/Post.h"
#include "results/SeatFile.h"
#include "scoring/Scoring.h"
#include "system/Clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <condition_variable>
#include <mutex>

namespace {

const QString student = QStringLiteral("Седова Майя");

// A work that waits until it is let go, as a write to a share that does not answer.
class Gate
{
public:
    void waitOpen()
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool waitEntered(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, wait, [this] { return m_entered; });
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

results::Seat seatOf(const QString &name, int answered)
{
    results::Seat seat = results::waitingSeat();
    seat.state = results::Seat::State::Testing;
    seat.name = name;
    seat.course = 1;
    seat.answered = answered;
    seat.blocks = 20;
    seat.timeLeft = QStringLiteral("09:12");
    seat.written = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
    return seat;
}

} // namespace

class TestSeats : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    QString outboxPath() const { return folder->path(QStringLiteral("outbox")); }
    QString resultsPath() const { return folder->path(QStringLiteral("results")); }

    QStringList resultsFiles(const QString &suffix) const
    {
        return QDir(resultsPath()).entryList({u'*' + suffix}, QDir::Files | QDir::Hidden);
    }

    // The one seat in the results folder, once the window's last word has been written.
    std::optional<results::Seat> seat() const
    {
        results::SeatFile *file = window->Results->seatFile();
        if (!file || !file->flush(std::chrono::seconds(5)))
            return std::nullopt;
        const QStringList seats = resultsFiles(QStringLiteral(".seat"));
        if (seats.size() != 1)
            return std::nullopt;
        QFile read(QDir(resultsPath()).filePath(seats.front()));
        if (!read.open(QIODevice::ReadOnly))
            return std::nullopt;
        io::Result<results::Seat> parsed = results::parseSeat(read.readAll());
        if (!parsed.ok())
            return std::nullopt;
        return std::move(parsed).value();
    }

private Q_SLOTS:
    // Of values handed over while one is worked, only the newest is worked next; a work
    // stuck past the wait is left to end by itself, and stop() says so in time.
    void newestOnly()
    {
        Gate gate;
        std::mutex seenMutex;
        QList<int> seen;
        {
            results::NewestOnly<int> worker([&](const int &value) -> std::optional<QString> {
                if (value == 1)
                    gate.waitOpen();
                const std::lock_guard lock(seenMutex);
                seen.append(value);
                return value == 3 ? std::optional<QString>(QStringLiteral("full")) : std::nullopt;
            });
            worker.hand(1);
            QVERIFY(gate.waitEntered(std::chrono::seconds(5)));
            worker.hand(2);
            worker.hand(3);
            QVERIFY(!worker.flush(std::chrono::milliseconds(50)));
            gate.open();
            QVERIFY(worker.flush(std::chrono::seconds(5)));
            QCOMPARE(worker.lastFailure(), std::optional<QString>(QStringLiteral("full")));
            worker.hand(4);
            worker.dropIf([](const int &value) { return value == 4; });
            QVERIFY(worker.flush(std::chrono::seconds(5)));
        }
        QCOMPARE(seen, QList<int>({1, 3}));

        auto stuck = std::make_shared<Gate>();
        {
            results::NewestOnly<int> worker([stuck](const int &) -> std::optional<QString> {
                stuck->waitOpen();
                return std::nullopt;
            });
            worker.hand(1);
            QVERIFY(stuck->waitEntered(std::chrono::seconds(5)));
            QElapsedTimer stopping;
            stopping.start();
            QVERIFY(!worker.stop(std::chrono::milliseconds(100)));
            QVERIFY(stopping.elapsed() < 2000);
        }
        stuck->open(); // the thread left behind ends with what it owns
    }

    // A seat's file: written whole under a name of its own, replaced at each change with
    // nothing beside it; a second program of the same user gets a name of its own, and a
    // program started again takes the name its predecessor left, replacing that file.
    void oneFileASeat()
    {
        QVERIFY(openWindow());
        const QString local = outboxPath();
        const QString otherUser = folder->path(QStringLiteral("other/outbox"));
        QVERIFY(QDir().mkpath(resultsPath()));
        QString firstPath;
        {
            results::SeatFile first(resultsPath(), local, QStringLiteral("lab-03.class"));
            QVERIFY(QRegularExpression(QStringLiteral("^lab-03class-[0-9a-f]{8}-0\\.seat$"))
                        .match(QFileInfo(first.path()).fileName())
                        .hasMatch());
            first.tell(seatOf(student, 0));
            first.tell(seatOf(student, 1));
            QVERIFY(first.flush(std::chrono::seconds(5)));
            QCOMPARE(folder->read(QStringLiteral("results/") + QFileInfo(first.path()).fileName()),
                     results::toJson(seatOf(student, 1)));

            results::SeatFile second(resultsPath(), local, QStringLiteral("lab-03.class"));
            results::SeatFile otherUsers(resultsPath(), otherUser, QStringLiteral("lab-03.class"));
            QCOMPARE(QSet<QString>({first.path(), second.path(), otherUsers.path()}).size(), 3);
            QVERIFY(second.path().endsWith(QLatin1String("-1.seat")));
            firstPath = first.path();
        }
        QCOMPARE(resultsFiles({}), QStringList(QFileInfo(firstPath).fileName()));
        {
            results::SeatFile again(resultsPath(), local, QStringLiteral("lab-03.class"));
            QCOMPARE(again.path(), firstPath);
            again.tell(seatOf(QStringLiteral("Белов Пётр"), 0));
            QVERIFY(again.flush(std::chrono::seconds(5)));
            QCOMPARE(resultsFiles({}), QStringList(QFileInfo(firstPath).fileName()));
            QVERIFY(folder->read(QStringLiteral("results/") + QFileInfo(firstPath).fileName())
                        .contains("Белов Пётр"));
        }
        QVERIFY(closeWindow());
    }

    // A seat that cannot be written is skipped, and the next one written once it can be.
    void unwritableSkipped()
    {
        QVERIFY(openWindow());
        // A file where the results folder should be: no seat can be written into it.
        QVERIFY(folder->write(QStringLiteral("results"), QByteArray("not a folder")));
        {
            results::SeatFile seat(resultsPath(), outboxPath(), QStringLiteral("lab-03"));
            seat.tell(seatOf(student, 0));
            QVERIFY(seat.flush(std::chrono::seconds(5)));
            QVERIFY(seat.lastFailure().has_value());
            QVERIFY(QFile::remove(resultsPath()));
            QVERIFY(QDir().mkpath(resultsPath()));
            seat.tell(seatOf(student, 1));
            QVERIFY(seat.flush(std::chrono::seconds(5)));
            QCOMPARE(seat.lastFailure(), std::nullopt);
        }
        QCOMPARE(resultsFiles({}).size(), 1);
        QVERIFY(closeWindow());
    }

    // Through the window: waiting, then in the test at each answer with the countdown, the
    // result once it ends (kept there for the next student to replace), and closed. Nothing
    // while it runs says whether an answer was right.
    void toldThroughTheAttempt()
    {
        QDateTime now(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
        sys::setDateTimeSource([&now] { return now; });
        QVERIFY(openWindow());
        QVERIFY(QDir().mkpath(resultsPath()));
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(20)));
        window->sendResultsTo(outboxPath(), resultsPath(), {});

        std::optional<results::Seat> told = seat();
        QVERIFY(told);
        QCOMPARE(told->state, results::Seat::State::Waiting);
        QCOMPARE(told->host, QSysInfo::machineHostName().left(told->host.size()));
        QCOMPARE(told->written, now);

        QVERIFY(startAttempt(student));
        form->Button3Click();
        told = seat();
        QVERIFY(told);
        QCOMPARE(told->state, results::Seat::State::Testing);
        QCOMPARE(told->name, student);
        QCOMPARE(told->course, 1);
        QCOMPARE(told->answered, 0);
        QCOMPARE(told->blocks, 20);
        QCOMPARE(told->timeLeft, form->Clock.caption());

        // One answer right, one wrong: the seat says the same of both but their count.
        QByteArray afterRight, afterWrong;
        for (const bool rightly : {true, false}) {
            const scoring::Option right = *scoring::correctOption(
                scoring::Course::First, form->Bank.Order[form->QuestionNumber]);
            const scoring::Option wrong =
                right == scoring::Option::A ? scoring::Option::B : scoring::Option::A;
            optionFor(scoring::letter(rightly ? right : wrong))->click();
            QVERIFY(!pressAnswer().has_value());
            told = seat();
            QVERIFY(told);
            QVERIFY(!told->points.has_value());
            told->answered = 0;
            (rightly ? afterRight : afterWrong) = results::toJson(*told);
        }
        QCOMPARE(afterRight, afterWrong);
        QCOMPARE(seat()->answered, 2);

        now = now.addSecs(40);
        for (int answered = 2; answered < 19; ++answered)
            QVERIFY(!pressAnswer().has_value());
        QVERIFY(pressAnswer().has_value()); // the result
        told = seat();
        QVERIFY(told);
        QCOMPARE(told->state, results::Seat::State::Finished);
        QCOMPARE(told->answered, 20);
        QCOMPARE(told->points, std::optional<int>(scoring::points(form->CorrectCount)));
        QCOMPARE(told->grade, scoring::grade(*told->points));
        QCOMPARE(told->written, now);

        window->close();
        told = seat();
        QVERIFY(told);
        QCOMPARE(told->state, results::Seat::State::Closed);
        QCOMPARE(told->points, std::nullopt);
        sys::setDateTimeSource({});
        QVERIFY(closeWindow());
    }

    // The seat is told again while nothing happens, so that the view can tell it from one
    // gone silent.
    void toldWhileIdle()
    {
        QDateTime now(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
        sys::setDateTimeSource([&now] { return now; });
        QVERIFY(openWindow());
        QVERIFY(QDir().mkpath(resultsPath()));
        form->setSeatRepeat(std::chrono::milliseconds(500));
        window->sendResultsTo(outboxPath(), resultsPath(), {});
        QVERIFY(seat());
        now = now.addSecs(30);
        QTRY_COMPARE_WITH_TIMEOUT(seat()->written, now, 5'000);
        sys::setDateTimeSource({});
        QVERIFY(closeWindow());
    }
};

QTEST_MAIN(TestSeats)
#include "tst_seats.moc"
