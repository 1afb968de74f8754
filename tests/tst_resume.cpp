// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An attempt cut short by a crash, through the window: recorded at the next start, offered
// to the same student, and taken up where it stopped, or declined; and the record of an
// attempt that the outbox cannot take.

#include "ModalBox.h"
#include "WindowFixture.h"
#include "results/KeptAttempts.h"
#include "results/Outbox.h"
#include "results/Post.h"
#include "scoring/Scoring.h"
#include "system/Clock.h"

#include <QDir>
#include <QSet>
#include <QTest>
#include <QTimeZone>

namespace {

const QString student = QStringLiteral("Сидорова Анна");

} // namespace

class TestResume : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    QDateTime now;

    QString outboxPath() const { return folder->path(QStringLiteral("outbox")); }
    QString resultsPath() const { return folder->path(QStringLiteral("results")); }
    QString journalPath() const { return folder->path(QStringLiteral("journal.csv")); }

    // The journal's lines that hold `id`, blank rows aside.
    QList<QByteArray> journalLinesOf(const QString &id) const
    {
        QList<QByteArray> lines;
        for (const QByteArray &line : folder->read(QStringLiteral("journal.csv")).split('\n'))
            if (line.contains(id.toLatin1()))
                lines.append(line.trimmed());
        return lines;
    }

    QList<results::Record> delivered() const
    {
        QList<results::Record> records;
        const QDir dir(resultsPath());
        for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            io::Result<results::Record> parsed = results::parseRecord(file.readAll());
            if (parsed.ok())
                records.append(std::move(parsed).value());
        }
        return records;
    }

    QStringList keptStates() const
    {
        return QDir(outboxPath()).entryList({QStringLiteral("*.state*")}, QDir::Files);
    }

    // A new window on the same class folder, as the program started again.
    [[nodiscard]] bool restart(bool resume = true)
    {
        form.reset();
        window = std::make_unique<TForm1>();
        form.emplace(*window);
        window->show();
        HELPER_VERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->sendResultsTo(outboxPath(), resultsPath(), journalPath(), resume);
        return true;
    }

    // What a crash leaves: the window and its program gone without a word, the last state
    // it handed over on the disk and no lock held.
    [[nodiscard]] bool crash()
    {
        HELPER_VERIFY(window->Results->keptAttempts().flush(std::chrono::seconds(5)));
        form.reset();
        window.reset();
        return true;
    }

    // A student starts, reads the rules and answers `count` blocks, a minute each: with "Б",
    // or rightly.
    [[nodiscard]] bool answerSome(int count, bool rightly = false)
    {
        HELPER_VERIFY(startAttempt(student));
        form->Button3Click();
        for (int i = 0; i < count; ++i) {
            const std::optional<scoring::Option> right = scoring::correctOption(
                scoring::Course::First, form->Bank.Order[form->QuestionNumber]);
            optionFor(rightly && right ? scoring::letter(*right) : u'Б')->click();
            now = now.addSecs(60);
            HELPER_VERIFY(!pressAnswer().has_value());
        }
        return true;
    }

    // Presses the start with the student's name, answering the boxes with `button`.
    QList<SeenBox> startAgain(const QString &button)
    {
        form->Edit1->setText(student);
        form->RadioButton1->click();
        return runAnsweringBoxes([this] { QTest::mouseClick(form->Button1, Qt::LeftButton); },
                                 button);
    }

    std::optional<results::Record> interruptedRecord() const
    {
        for (const results::Record &record : delivered())
            if (record.end == results::End::Interrupted)
                return record;
        return std::nullopt;
    }

    static int expectedPoints(const results::Record &record)
    {
        int correct = 0;
        for (const results::Answer &answer : record.answers)
            if (answer.option && scoring::correctOption(scoring::Course::First, answer.position) ==
                                     scoring::optionOfLetter(*answer.option))
                ++correct;
        return correct * scoring::PointsPerAnswer;
    }

private Q_SLOTS:
    void init()
    {
        now = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
        sys::setDateTimeSource([this] { return now; });
        QVERIFY(openWindow());
        QVERIFY(QDir().mkpath(resultsPath()));
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(20)));
        window->sendResultsTo(outboxPath(), resultsPath(), journalPath());
    }

    void cleanup()
    {
        sys::setDateTimeSource({});
        QVERIFY(closeWindow());
    }

    // Killed after 7 answers and taken up again: the 8th block of the same order, the time
    // as kept, and one record at the end with every answer once and the break.
    void takenUpWhereItStopped()
    {
        QVERIFY(answerSome(7, true));
        form->Clock.MinutesLeft = 14;
        form->Clock.SecondsLeft = 31;
        form->RadioButton3->click();
        now = now.addSecs(30);
        QVERIFY(!pressAnswer().has_value()); // the 8th answer, kept with the time 14:31
        const QList<qint32> order(form->Bank.Order.begin() + 1,
                                  form->Bank.Order.begin() + 1 + form->Bank.QuestionCount);
        const QString ninth = form->Label3->caption();
        const QDateTime keptAt = now;
        QVERIFY(crash());
        // What the student may read of the kept attempt says nothing of right and wrong.
        const QStringList states =
            QDir(outboxPath()).entryList({QStringLiteral("*.state")}, QDir::Files);
        QCOMPARE(states.size(), 1);
        QFile kept(QDir(outboxPath()).filePath(states.front()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray keptBytes = kept.readAll();
        QVERIFY2(keptBytes.contains("\"points\":0,"), keptBytes.constData());

        now = now.addSecs(250);
        QVERIFY(restart());
        // Recorded at the start, before anyone comes back.
        QTRY_VERIFY(interruptedRecord().has_value());
        const results::Record interrupted = *interruptedRecord();
        QCOMPARE(interrupted.answers.size(), 8);
        QCOMPARE(interrupted.ended, keptAt);
        QCOMPARE(interrupted.points, expectedPoints(interrupted));
        QTRY_COMPARE(journalLinesOf(interrupted.id).size(), 1);
        QVERIFY(journalLinesOf(interrupted.id).front().contains(",interrupted,"));
        QVERIFY(interrupted.points >= 7 * scoring::PointsPerAnswer);

        const QDateTime resumedAt = now;
        const QList<SeenBox> boxes = startAgain(QStringLiteral("Да"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Продолжить прерванную попытку? Отвечено "
                                               "вопросов: 8 из 20. Осталось времени: 14:31."));
        QCOMPARE(form->Label3->caption(), ninth);
        QCOMPARE(window->windowTitle(), QStringLiteral("14:31"));
        QCOMPARE(QList<qint32>(form->Bank.Order.begin() + 1, form->Bank.Order.begin() + 21), order);
        QCOMPARE(form->QuestionNumber, 9);
        QVERIFY(form->Panel2->isVisible()); // the rules, as at any start
        form->Button3Click();

        for (int i = 9; i < 20; ++i) {
            form->RadioButton5->click();
            now = now.addSecs(20);
            QVERIFY(!pressAnswer().has_value());
        }
        form->RadioButton5->click();
        const QList<SeenBox> result =
            runAndCloseBoxes([this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
        QCOMPARE(result.size(), 1);

        // The interrupted record replaced by the whole attempt's.
        QTRY_COMPARE(delivered().size(), 1);
        QTRY_COMPARE(delivered().front().end, results::End::Answers);
        const results::Record record = delivered().front();
        QCOMPARE(record.id, interrupted.id);
        QCOMPARE(record.answers.size(), 20);
        QSet<int> positions;
        for (const results::Answer &answer : record.answers)
            positions.insert(answer.position);
        QCOMPARE(positions.size(), 20);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(record.answers[i].position, interrupted.answers[i].position);
            QCOMPARE(record.answers[i].option, interrupted.answers[i].option);
        }
        QCOMPARE(record.interruptions.size(), 1);
        QCOMPARE(record.interruptions[0].from, keptAt);
        QCOMPARE(record.interruptions[0].to, resumedAt);
        QCOMPARE(record.answered, 20);
        QCOMPARE(record.points, expectedPoints(record));
        QCOMPARE(result[0].text,
                 scoring::composeResult(
                     student, static_cast<quint16>(record.points / scoring::PointsPerAnswer)));
        QTRY_VERIFY(keptStates().isEmpty());
        QTRY_VERIFY(results::Outbox(outboxPath()).pending().isEmpty());
        // One line for the attempt in the journal too, the interrupted one replaced.
        const QList<QByteArray> lines = journalLinesOf(record.id);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.front().contains(",20,20,answers,"), lines.front().constData());
    }

    // «Нет»: a new attempt, shuffled anew, and the interrupted record stands.
    void declinedStartsAfresh()
    {
        QVERIFY(answerSome(3));
        QVERIFY(crash());
        QVERIFY(restart());
        QTRY_VERIFY(interruptedRecord().has_value());
        const QString id = interruptedRecord()->id;
        const QList<SeenBox> boxes = startAgain(QStringLiteral("Нет"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.startsWith(QStringLiteral("Продолжить прерванную попытку?")));
        QCOMPARE(form->QuestionNumber, 1);
        QCOMPARE(form->AnsweredCount, 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("ТЕСТ"));
        form->Button3Click();
        const QList<SeenBox> closing = runAndCloseBoxes([this] { window->close(); });
        QVERIFY(closing.isEmpty());
        QTRY_COMPARE(delivered().size(), 2);
        QVERIFY(interruptedRecord().has_value());
        QCOMPARE(interruptedRecord()->id, id);
        QCOMPARE(interruptedRecord()->answers.size(), 3);
        QTRY_VERIFY(keptStates().isEmpty());
    }

    // No offer where the attempt cannot go on: the student is told why while the program
    // still keeps it, once, and starts anew.
    void notResumable_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why");
        QTest::newRow("the bank changed")
            << QStringLiteral("bank") << QStringLiteral("вопросы курса с тех пор изменились");
        // Its record delivered, a state too old to take up goes at once: nothing to ask.
        QTest::newRow("too long ago") << QStringLiteral("late") << QString();
        QTest::newRow("--no-resume") << QStringLiteral("no-resume") << QString();
    }

    void notResumable()
    {
        QFETCH(QString, change);
        QFETCH(QString, why);
        const bool resume = change != u"no-resume";
        QVERIFY(answerSome(2));
        QVERIFY(crash());
        if (change == u"bank")
            QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(20) + "\r\n"));
        if (change == u"late")
            now = now.addSecs((scoring::courseFacts(scoring::Course::First).minutes +
                               results::resumeMarginMinutes) *
                              60);
        QVERIFY(restart(resume));
        QTRY_VERIFY(interruptedRecord().has_value());
        if (why.isEmpty()) // its state goes once its record is delivered
            QTRY_VERIFY(keptStates().isEmpty());
        const QList<SeenBox> boxes = startAgain(QStringLiteral("Да"));
        if (why.isEmpty()) {
            QCOMPARE(boxes.size(), 0);
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(why), qPrintable(boxes[0].text));
            QVERIFY(
                boxes[0].text.startsWith(QStringLiteral("Прерванную попытку продолжить нельзя")));
        }
        QCOMPARE(form->AnsweredCount, 0);
        QVERIFY(form->Timer1->enabled());
        QCOMPARE(interruptedRecord()->answers.size(), 2);
    }

    // The outbox cannot take the record: it goes straight to the results folder before the
    // result shows; where that cannot take it either, the result box says so.
    void outboxUnwritable_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("the folder takes it") << true;
        QTest::newRow("no place at all") << false;
    }

    void outboxUnwritable()
    {
        QFETCH(bool, folderThere);
        // A file where the outbox's folder should be: nothing can be kept in it.
        delete std::exchange(window->Results, nullptr);
        QVERIFY(QDir(outboxPath()).removeRecursively());
        QVERIFY(folder->write(QStringLiteral("outbox"), "not a folder"));
        window->sendResultsTo(outboxPath(), resultsPath(), {});
        if (!folderThere)
            QVERIFY(QDir(resultsPath()).removeRecursively());
        QVERIFY(answerSome(19));
        form->RadioButton4->click();
        const QList<SeenBox> boxes =
            runAndCloseBoxes([this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
        QCOMPARE(boxes.size(), 1);
        const QString lost = QStringLiteral("Запишите свои баллы и оценку");
        if (folderThere) {
            QVERIFY2(!boxes[0].text.contains(lost), qPrintable(boxes[0].text));
            QCOMPARE(delivered().size(), 1); // there before the box showed
            QCOMPARE(delivered().front().answers.size(), 20);
        } else {
            QVERIFY2(boxes[0].text.startsWith(scoring::composeResult(student, form->CorrectCount)),
                     qPrintable(boxes[0].text));
            QVERIFY2(boxes[0].text.contains(lost), qPrintable(boxes[0].text));
        }
    }
};

QTEST_MAIN(TestResume)
#include "tst_resume.moc"
