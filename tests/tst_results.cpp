// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the window sends of each attempt: the record with every answer, kept on this
// computer before the result shows, delivered behind the student's back, and never holding
// the window, whatever the results folder or the journal does.

#include "ChildProcess.h"
#include "ModalBox.h"
#include "Rounds.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "results/Outbox.h"
#include "results/Post.h"
#include "system/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTest>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TestResults : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    QDateTime now;

    QString outboxPath() const { return folder->path(QStringLiteral("outbox")); }
    QString resultsPath() const { return folder->path(QStringLiteral("results")); }

    QStringList delivered() const
    {
        return QDir(resultsPath()).entryList({QStringLiteral("*.json")}, QDir::Files);
    }

    std::optional<results::Record> onlyRecord() const
    {
        const QStringList names = delivered();
        if (names.size() != 1)
            return std::nullopt;
        QFile file(QDir(resultsPath()).filePath(names.first()));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        io::Result<results::Record> parsed = results::parseRecord(file.readAll());
        if (!parsed.ok())
            return std::nullopt;
        return std::move(parsed).value();
    }

    [[nodiscard]] bool start(int blocks)
    {
        HELPER_VERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(blocks)));
        HELPER_VERIFY(startAttempt(QStringLiteral("Петров \"Пётр\", 9А")));
        form->Button3Click();
        return true;
    }

    // Answers with the given letters ('-' for none checked), `seconds` apart, leaving the
    // last press to the caller.
    void answerAllBut(const QString &letters, int seconds)
    {
        for (const QChar letter : letters.chopped(1)) {
            checkOnly(letter);
            now = now.addSecs(seconds);
            QVERIFY(!pressAnswer());
        }
        checkOnly(letters.back());
        now = now.addSecs(seconds);
    }

    void checkOnly(QChar letter)
    {
        if (letter == u'-') {
            // The group lets nothing be unchecked by a click; a fresh start has nothing checked.
            return;
        }
        optionFor(letter)->click();
    }

private Q_SLOTS:
    void init()
    {
        now = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
        sys::setDateTimeSource([this] { return now; });
        QVERIFY(openWindow());
        QVERIFY(QDir().mkpath(resultsPath()));
    }

    void cleanup()
    {
        sys::setDateTimeSource({});
        QVERIFY(closeWindow());
    }

    // The record holds each answer in the order asked, by its bank position, with what was
    // checked and how long it took, and which bank it was: never whether it was right.
    void recordOfEveryAnswer()
    {
        window->sendResultsTo(outboxPath(), resultsPath(), {});
        QVERIFY(start(3));
        answerAllBut(QStringLiteral("-БВ"), 7);
        const QList<SeenBox> boxes =
            runAndCloseBoxes([this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
        QCOMPARE(boxes.size(), 1);
        QTRY_VERIFY(onlyRecord().has_value());
        const results::Record record = *onlyRecord();
        QCOMPARE(record.name, QStringLiteral("Петров \"Пётр\", 9А"));
        QCOMPARE(record.course, 1);
        QCOMPARE(record.end, results::End::Answers);
        QCOMPARE(record.answered, 3);
        QCOMPARE(record.questions, 3);
        QCOMPARE(record.bank.file, QStringLiteral("Quest.bse"));
        QCOMPARE(record.bank.blocks, 3);
        QCOMPARE(record.bank.sha256,
                 QString::fromLatin1(
                     QCryptographicHash::hash(makeBank(3), QCryptographicHash::Sha256).toHex()));
        QCOMPARE(record.answers.size(), 3);
        const QString letters = QStringLiteral("-БВ");
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(record.answers[n].position, form->Bank.Order[n + 1]);
            const std::optional<QChar> expected =
                letters[n] == u'-' ? std::nullopt : std::optional<QChar>(letters[n]);
            QCOMPARE(record.answers[n].option, expected);
            QCOMPARE(record.answers[n].seconds, 7.0);
        }
        QCOMPARE(record.started.secsTo(record.ended), 21);
        // Removed from the outbox right after it arrived.
        QTRY_VERIFY(results::Outbox(outboxPath()).pending().isEmpty());
    }

    // A folder that cannot take the record: the result shows at once, a box then says the
    // record is kept here, and it arrives at the next attempt's end once the folder is back.
    void unreachableFolderKeepsTheRecord()
    {
        QVERIFY(QDir(resultsPath()).removeRecursively());
        window->sendResultsTo(outboxPath(), resultsPath(), {});
        QSignalSpy rounds(window->Results, &results::Post::roundEnded);
        QVERIFY(start(1));
        // The kept-here box follows the result, as soon as the courier reports.
        bool reported = false;
        const QList<SeenBox> boxes = runAndCloseBoxes([&] {
            QTest::mouseClick(form->Button2, Qt::LeftButton);
            reported = waitForDelivery(outboxPath(), rounds);
            QTest::qWait(20);
        });
        QVERIFY(reported);
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes.first().text.contains(QStringLiteral("Вы набрали")));
        const QList<SeenBox> later = boxes.mid(1);
        QVERIFY2(later.first().text.contains(QStringLiteral("сохранён на этом компьютере")),
                 qPrintable(later.first().text));
        QVERIFY(!later.first().text.contains(QStringLiteral("lost")));
        QCOMPARE(results::Outbox(outboxPath()).pending().size(), 1);

        QVERIFY(QDir().mkpath(resultsPath()));
        QVERIFY(start(1));
        QCOMPARE(
            runAndCloseBoxes([this] { QTest::mouseClick(form->Button2, Qt::LeftButton); }).size(),
            1);
        QTRY_COMPARE(delivered().size(), 2);
        // Removed from the outbox right after it arrived.
        QTRY_VERIFY(results::Outbox(outboxPath()).pending().isEmpty());
    }

    // Another program holds the journal's lock far longer than a class waits: the result
    // still shows at once, and the line is appended once the lock is free.
    void lockedJournalHoldsNobody()
    {
        const QString journal = folder->path(QStringLiteral("journal.csv"));
        QVERIFY(folder->write(QStringLiteral("journal.csv"), {}));
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t holder = child::start([&] {
            const int fd = ::open(QFile::encodeName(journal).constData(), O_RDWR);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                return 1;
            (void)::write(ready[1], "x", 1);
            ::sleep(30);
            return 0;
        });
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), 1);
        window->sendResultsTo(outboxPath(), {}, journal);
        QSignalSpy rounds(window->Results, &results::Post::roundEnded);
        QVERIFY(start(1));
        QElapsedTimer shown;
        qint64 waited = -1;
        QTimer::singleShot(0, [&] {
            if (QApplication::activeModalWidget())
                waited = shown.elapsed();
        });
        shown.start();
        const QList<SeenBox> boxes =
            runAndCloseBoxes([this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
        QVERIFY(waited >= 0);
        QVERIFY2(waited < 2000, qPrintable(QString::number(waited)));
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(results::Outbox(outboxPath()).pending().size(), 1);
        ::kill(holder, SIGKILL);
        QVERIFY(child::killedBySigkill(child::wait(holder)));
        ::close(ready[0]);
        ::close(ready[1]);
        // Whatever the box said meanwhile, once the round under way has ended, the next round
        // takes the line.
        bool settled = false;
        runAndCloseBoxes([&] { settled = waitForDelivery(outboxPath(), rounds); });
        QVERIFY(settled);
        window->Results->sendWaiting();
        QTRY_VERIFY(results::Outbox(outboxPath()).pending().isEmpty());
        QFile file(journal);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Петров"));
    }

    // Closing the window mid-attempt leaves a record of what was answered.
    void closedMidAttemptLeavesARecord()
    {
        window->sendResultsTo(outboxPath(), resultsPath(), {});
        QVERIFY(start(3));
        form->RadioButton4->click();
        QVERIFY(!pressAnswer());
        window->close();
        form.reset();
        window.reset(); // the courier is given its time to deliver as the program ends
        QTRY_VERIFY(onlyRecord().has_value());
        const results::Record record = *onlyRecord();
        QCOMPARE(record.end, results::End::Closed);
        QCOMPARE(record.answers.size(), 1);
        QCOMPARE(record.answers[0].option, std::optional<QChar>(u'Б'));
    }
};

QTEST_MAIN(TestResults)
#include "tst_results.moc"
