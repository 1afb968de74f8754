// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Csv.h"
#include "ModalBox.h"
#include "Rounds.h"
#include "Unit1/Unit1.h"
#include "Unprivileged.h"
#include "WindowFixture.h"
#include "results/Outbox.h"
#include "results/Post.h"
#include "system/Clock.h"
#include "system/Timer.h"
#include "widgets/Panel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The answer keys by bank position 1..20, as the rules of the test give them.
const QString firstCourseKey = QStringLiteral("ВББААВВБАВБВААБВАВАА");
const QString secondCourseKey = QStringLiteral("БАББАБАБВААВБАББАВБВ");

// A new journal: the byte-order mark, then the names of the columns.
const QByteArray header =
    "\xEF\xBB\xBFtime,name,course,points,grade,answered,questions,ended,id\r\n";
const QString endedAt = QStringLiteral("2026-12-15T09:30:05+03:00");
const QString journalName = QStringLiteral("results.csv");

QString resultText(const QString &name, int points, const QString &grade)
{
    return name + QStringLiteral(", Вы набрали->") + QString::number(points) +
           QStringLiteral(" баллов\rВаша оценка - ") + grade;
}

} // namespace

// The journal of a running window: every ended attempt, by its last answer or at time-up,
// goes in as one line before the result box shows; a journal that cannot be written is
// reported after it.
class TestJournal : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    quint16 second = 0; // the seconds field the clock reports

    // The name goes in as a student pastes it, through the name field's rules.
    void pasteName(const QString &name)
    {
        form->Edit1->clear();
        QGuiApplication::clipboard()->setText(name);
        form->Edit1->setFocus();
        QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
    }

    [[nodiscard]] bool start(const QString &name, bool firstCourse, const QByteArray &bank)
    {
        HELPER_VERIFY(folder->write(
            firstCourse ? QStringLiteral("Quest.bse") : QStringLiteral("Quest2.bse"), bank));
        (firstCourse ? form->RadioButton1 : form->RadioButton2)->click();
        pasteName(name);
        const std::optional<SeenBox> box = pressStart();
        HELPER_COMPARE(box ? box->text : QStringLiteral("<no box>"), QStringLiteral("<no box>"));
        HELPER_VERIFY(form->Timer1->enabled());
        return true;
    }

    // Checks the option the course checked now counts as right for the block on screen, or
    // a wrong one.
    void checkAnswer(bool right)
    {
        const int position = form->Bank.Order[form->QuestionNumber];
        const QString &key = form->RadioButton1->isChecked() ? firstCourseKey : secondCourseKey;
        const QChar correct = position >= 1 && position <= 20 ? key.at(position - 1) : u'А';
        optionFor(right ? correct : (correct == u'А' ? u'Б' : u'А'))->click();
    }

    // Answers `presses` blocks, the first `right` of them rightly, with no box showing.
    [[nodiscard]] bool answer(int presses, int right)
    {
        for (int n = 0; n < presses; ++n) {
            checkAnswer(n < right);
            const std::optional<SeenBox> box = pressAnswer();
            HELPER_COMPARE(box ? box->text : QStringLiteral("<no box>"),
                           QStringLiteral("<no box>"));
        }
        return true;
    }

    // The outbox of this test, outside the class folder, as a user's is.
    std::unique_ptr<QTemporaryDir> outbox;

    void journalTo(const QString &given) { window->sendResultsTo(outbox->path(), {}, given); }

    // Runs what ends an attempt, and waits for the courier to report the round it started:
    // `boxes` gets the boxes of the result, then whatever followed it. False when the
    // courier never reported.
    [[nodiscard]] bool endingWith(const std::function<void()> &action, QList<SeenBox> &boxes)
    {
        std::unique_ptr<QSignalSpy> rounds;
        if (window->Results)
            rounds = std::make_unique<QSignalSpy>(window->Results, &results::Post::roundEnded);
        bool reported = true;
        boxes = runAndCloseBoxes([&] {
            action();
            if (rounds)
                reported = waitForDelivery(outbox->path(), *rounds);
            QTest::qWait(20); // a box the report opens
        });
        HELPER_VERIFY2(reported, "the courier did not report the round");
        return true;
    }

    // The boxes of the last press: the result box, then whatever followed it.
    [[nodiscard]] bool lastAnswer(bool right, QList<SeenBox> &boxes)
    {
        checkAnswer(right);
        return endingWith([this] { QTest::mouseClick(form->Button2, Qt::LeftButton); }, boxes);
    }

    // The journal with each record's random id read as "<id>".
    QByteArray journal(const QString &name = journalName) const
    {
        // Byte by byte, so that the byte-order mark stays as it is.
        static const QRegularExpression id(QStringLiteral(",[0-9a-f]{32}\r\n"));
        const QByteArray bytes = folder->read(name);
        QString text = QString::fromLatin1(bytes);
        text.replace(id, QStringLiteral(",<id>\r\n"));
        return text.toLatin1();
    }

    // A tick in the next wall-clock second.
    void countedTick()
    {
        second = (second + 1) % 60;
        form->Timer1Timer();
    }

    // Counted ticks up to, not including, the one that reaches 00:00.
    void runToLastSecond()
    {
        while (!(form->Clock.MinutesLeft == 0 && form->Clock.SecondsLeft == 1))
            countedTick();
    }

    // The boxes of the tick that reaches 00:00.
    [[nodiscard]] bool lastTick(QList<SeenBox> &boxes)
    {
        return endingWith([this] { countedTick(); }, boxes);
    }

    [[nodiscard]] bool runOutOfTime(QList<SeenBox> &boxes)
    {
        runToLastSecond();
        return lastTick(boxes);
    }

    // The window gives its records no id yet: the last field is empty.
    QByteArray line(const QString &nameField, const QString &figures) const
    {
        return (endedAt + u',' + nameField + u',' + figures + QStringLiteral(",<id>\r\n")).toUtf8();
    }

    // The attempt has ended as any attempt does: the name panel back, no working copy open.
    [[nodiscard]] bool endedNormally()
    {
        HELPER_VERIFY(form->Panel1->isVisible());
        HELPER_VERIFY(!form->Bank.QuestFile.isOpen());
        return true;
    }

private Q_SLOTS:
    void init()
    {
        second = 30;
        sys::setSecondSource([this] { return second; });
        sys::setDateTimeSource(
            [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600)); });
        QVERIFY(openWindow());
        outbox = std::make_unique<QTemporaryDir>();
        QVERIFY(outbox->isValid());
    }

    void cleanup()
    {
        sys::setSecondSource({});
        sys::setDateTimeSource({});
        // A folder left locked by a failed check would outlive the scratch folder.
        if (folder)
            QFile::setPermissions(folder->path(QStringLiteral("locked")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(closeWindow());
    }

    // Without the option the folder holds what it always did: the bank and the working copy.
    void noJournalUnlessAskedFor()
    {
        QVERIFY(!window->Results);
        QVERIFY(start(QStringLiteral("Орлова"), true, makeBank(1)));
        QList<SeenBox> boxes;
        QVERIFY(lastAnswer(true, boxes));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, resultText(QStringLiteral("Орлова"), 2, QStringLiteral("2")));
        QCOMPARE(folder->entries(),
                 (QStringList{QStringLiteral("Quest.bse"), QStringLiteral("Quest.tmp")}));
    }

    // The line of an attempt ended by its last answer: the name as the field kept it, made
    // safe for a spreadsheet, and the figures the result box shows.
    void recordOfAnAttempt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<QByteArray>("bank");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("figures");
        QTest::newRow("Cyrillic, first course, all right")
            << "Ёлкина Пётр" << true << makeBank(3) << 3 << "Ёлкина Пётр"
            << "1,6,2,3,3,answers";
        QTest::newRow("comma, second course")
            << "Петров, Иван" << false << makeBank(2) << 1 << "\"Петров, Иван\""
            << "2,2,2,2,2,answers";
        QTest::newRow("double quotes")
            << "Анна \"Аня\" Ли" << true << makeBank(1) << 0 << "\"Анна \"\"Аня\"\" Ли\""
            << "1,0,2,1,1,answers";
        QTest::newRow("line break made a space by the name field")
            << "Иванов\r\nПётр" << true << makeBank(1) << 1 << "Иванов Пётр"
            << "1,2,2,1,1,answers";
        QTest::newRow("= guarded") << "=1+1" << true << makeBank(1) << 0 << "'=1+1"
                                   << "1,0,2,1,1,answers";
        QTest::newRow("+ guarded") << "+7 999" << true << makeBank(1) << 0 << "'+7 999"
                                   << "1,0,2,1,1,answers";
        QTest::newRow("- guarded") << "-Петров" << true << makeBank(1) << 0 << "'-Петров"
                                   << "1,0,2,1,1,answers";
        QTest::newRow("@ guarded") << "@SUM(A1)" << true << makeBank(1) << 0 << "'@SUM(A1)"
                                   << "1,0,2,1,1,answers";
        QTest::newRow("guarded and quoted")
            << "=A1,\"x\"" << false << makeBank(1) << 1 << "\"'=A1,\"\"x\"\"\""
            << "2,2,2,1,1,answers";
        QTest::newRow("sample bank, 17 right: grade 5")
            << "Сидоров" << true << sampleBank("Quest.bse") << 17 << "Сидоров"
            << "1,34,5,20,20,answers";
        QTest::newRow("sample bank, second course, 14 right: grade 4")
            << "Сидоров" << false << sampleBank("Quest2.bse") << 14 << "Сидоров"
            << "2,28,4,20,20,answers";
        QTest::newRow("empty bank: one press, nothing judged")
            << "N" << true << QByteArray() << 0 << "N"
            << "1,0,2,0,0,answers";
    }

    void recordOfAnAttempt()
    {
        QFETCH(QString, name);
        QFETCH(bool, firstCourse);
        QFETCH(QByteArray, bank);
        QFETCH(int, right);
        QFETCH(QString, nameField);
        QFETCH(QString, figures);
        journalTo(journalName);
        QVERIFY(start(name, firstCourse, bank));
        const int presses = std::max<int>(form->Bank.QuestionCount, 1);
        QVERIFY(answer(presses - 1, right));
        QList<SeenBox> boxes;
        QVERIFY(lastAnswer(right >= presses, boxes));
        QCOMPARE(boxes.size(), 1);
        const QStringList shown = figures.split(u',');
        QCOMPARE(boxes[0].text, resultText(form->Edit1->text(), shown[1].toInt(), shown[2]));
        QCOMPARE(journal(), header + line(nameField, figures));
        QVERIFY(endedNormally());
    }

    // The record is kept on this computer before the box shows, however the attempt
    // ended, and reaches the journal while the student reads the result.
    void recordIsKeptBeforeTheResultBox_data()
    {
        QTest::addColumn<bool>("byTime");
        QTest::addColumn<QString>("figures");
        QTest::newRow("by the last answer") << false << "1,4,2,2,2,answers";
        QTest::newRow("at time-up") << true << "1,2,2,1,2,time";
    }

    void recordIsKeptBeforeTheResultBox()
    {
        QFETCH(bool, byTime);
        QFETCH(QString, figures);
        journalTo(journalName);
        QVERIFY(start(QStringLiteral("Орлова"), true, makeBank(2)));
        QVERIFY(answer(1, 1));
        if (byTime)
            runToLastSecond();
        // Under the box the record is in the outbox, or already in the journal: the courier
        // appends the line before it takes the record out of the outbox.
        QList<results::Parcel> underTheBox;
        QByteArray journalUnderTheBox;
        bool boxOpen = false;
        QTimer::singleShot(0, [&] {
            boxOpen = QApplication::activeModalWidget() != nullptr;
            underTheBox = results::Outbox(outbox->path()).pending();
            journalUnderTheBox = journal();
        });
        QList<SeenBox> boxes;
        QVERIFY(byTime ? lastTick(boxes) : lastAnswer(true, boxes));
        QVERIFY(boxOpen);
        QCOMPARE(boxes.size(), 1);
        if (underTheBox.isEmpty())
            QCOMPARE(journalUnderTheBox, header + line(QStringLiteral("Орлова"), figures));
        else
            QCOMPARE(underTheBox[0].record.name, QStringLiteral("Орлова"));
        QCOMPARE(journal(), header + line(QStringLiteral("Орлова"), figures));
        QTRY_VERIFY(results::Outbox(outbox->path()).pending().isEmpty());
        QVERIFY(endedNormally());
    }

    // Time-up with answers given: they count, and the line says how the attempt ended.
    void endedByTime()
    {
        sys::setDateTimeSource(
            [] { return QDateTime(QDate(2026, 12, 15), QTime(9, 59, 59), QTimeZone::utc()); });
        journalTo(journalName);
        QVERIFY(start(QStringLiteral("Орлова"), true, makeBank(20)));
        QVERIFY(answer(3, 2));
        QList<SeenBox> boxes;
        QVERIFY(runOutOfTime(boxes));
        QCOMPARE(window->windowTitle(), QStringLiteral("00:00"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, resultText(QStringLiteral("Орлова"), 4, QStringLiteral("2")));
        QCOMPARE(journal(), header + QByteArray("2026-12-15T09:59:59+00:00,") +
                                QStringLiteral("Орлова,1,4,2,3,20,time,<id>\r\n").toUtf8());
        QVERIFY(endedNormally());
    }

    // The course of the line is the one checked at the end, which the last answer was
    // judged by.
    void courseCheckedAtTheEnd()
    {
        journalTo(journalName);
        QVERIFY(start(QStringLiteral("N"), true, makeBank(1)));
        form->RadioButton2->setChecked(true);
        QList<SeenBox> boxes;
        QVERIFY(lastAnswer(true, boxes));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(journal(),
                 header + line(QStringLiteral("N"), QStringLiteral("2,2,2,1,1,answers")));
    }

    // One header for all attempts of a run, and for a journal that already has lines.
    void headerOnceAcrossAttempts()
    {
        const QByteArray earlier = header + "2026-12-14T10:00:00+03:00,A,2,0,2,1,20,time,\r\n";
        QVERIFY(folder->write(journalName, earlier));
        journalTo(journalName);
        QVERIFY(start(QStringLiteral("Первый"), true, makeBank(2)));
        QVERIFY(answer(1, 1));
        QList<SeenBox> boxes;
        QVERIFY(lastAnswer(true, boxes));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(start(QStringLiteral("Второй"), false, makeBank(3)));
        QVERIFY(answer(1, 0));
        QVERIFY(runOutOfTime(boxes));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(start(QStringLiteral("Третий"), true, makeBank(1)));
        QVERIFY(lastAnswer(false, boxes));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(journal(),
                 earlier + line(QStringLiteral("Первый"), QStringLiteral("1,4,2,2,2,answers")) +
                     line(QStringLiteral("Второй"), QStringLiteral("2,0,2,1,3,time")) +
                     line(QStringLiteral("Третий"), QStringLiteral("1,0,2,1,1,answers")));
        const std::optional<QList<QStringList>> rows =
            parseCsv(folder->read(journalName).sliced(3)); // after the byte-order mark
        QVERIFY(rows.has_value());
        QCOMPARE(rows->size(), 5);
    }

    // A relative name stays in the folder it was given in, wherever the current folder goes.
    void relativeNameKeepsItsFolder()
    {
        journalTo(journalName);
        TestFolder elsewhere;
        QVERIFY(elsewhere.isValid());
        QVERIFY(elsewhere.write(QStringLiteral("Quest.bse"), makeBank(1)));
        form->RadioButton1->click();
        pasteName(QStringLiteral("N"));
        QVERIFY(!pressStart().has_value());
        QList<SeenBox> boxes;
        QVERIFY(lastAnswer(true, boxes));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(journal(),
                 header + line(QStringLiteral("N"), QStringLiteral("1,2,2,1,1,answers")));
        QVERIFY(!elsewhere.entries().contains(journalName));
    }

    // A journal that cannot be written: the student sees the result first, then a box
    // names the file and the reason and says the record is kept on this computer; the
    // attempt has ended all the same, every later attempt tries again, and once the way is
    // clear every record kept goes in.
    void unwritableJournal_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("given"); // the journal as the teacher named it
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("a folder") << "folder"
                                  << "results.csv"
                                  << "Is a directory" << false;
        QTest::newRow("a FIFO") << "fifo"
                                << "results.csv"
                                << "not a regular file" << false;
        QTest::newRow("a missing folder") << "missing"
                                          << "missing/results.csv"
                                          << "No such file or directory" << false;
        QTest::newRow("a read-only journal") << "read-only"
                                             << "results.csv"
                                             << "Permission denied" << true;
        QTest::newRow("a folder that may not be written") << "locked folder"
                                                          << "locked/results.csv"
                                                          << "Permission denied" << true;
    }

    void unwritableJournal()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, given);
        QFETCH(QString, reason);
        QFETCH(bool, unprivileged);
        if (unprivileged && geteuid() == 0) {
            QString skipped;
            QVERIFY(runUnprivileged(skipped));
            if (!skipped.isEmpty())
                QSKIP(qPrintable(skipped));
            return;
        }
        QByteArray kept; // what a read-only journal holds
        if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(given));
        } else if (obstacle == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(given).constData(), 0600), 0);
        } else if (obstacle == QLatin1String("read-only")) {
            kept = header + line(QStringLiteral("A"), QStringLiteral("2,0,2,1,20,time"));
            QVERIFY(folder->write(given, kept));
            QVERIFY(QFile::setPermissions(given, QFile::ReadOwner));
        } else if (obstacle == QLatin1String("locked folder")) {
            QVERIFY(QDir().mkdir(QStringLiteral("locked")));
            QVERIFY(QFile::setPermissions(QStringLiteral("locked"),
                                          QFile::ReadOwner | QFile::ExeOwner));
        }
        journalTo(given);

        // Twice: the second attempt tries again and fails the same way.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(start(QStringLiteral("Орлова"), true, makeBank(1)));
            const QStringList before = folder->entries();
            QList<SeenBox> boxes;
            QVERIFY(lastAnswer(true, boxes));
            QCOMPARE(boxes.size(), 2);
            QVERIFY(!boxes[0].isErrorBox);
            QCOMPARE(boxes[0].text, resultText(QStringLiteral("Орлова"), 2, QStringLiteral("2")));
            QVERIFY(!boxes[1].isErrorBox);
            QVERIFY2(boxes[1].text.contains(QDir::toNativeSeparators(folder->path(given)) +
                                            QStringLiteral(": ") + reason),
                     qPrintable(boxes[1].text));
            QVERIFY2(boxes[1].text.contains(QStringLiteral("сохранён на этом компьютере")),
                     qPrintable(boxes[1].text));
            QVERIFY(endedNormally());
            QCOMPARE(folder->entries(), before);
            QCOMPARE(results::Outbox(outbox->path()).pending().size(), attempt + 1);
        }
        if (obstacle == QLatin1String("read-only"))
            QCOMPARE(folder->read(given), kept);

        // Once the way is clear, the next attempt goes in.
        if (obstacle == QLatin1String("folder"))
            QVERIFY(QDir().rmdir(given));
        else if (obstacle == QLatin1String("fifo"))
            QVERIFY(QFile::remove(given));
        else if (obstacle == QLatin1String("missing"))
            QVERIFY(QDir().mkdir(QStringLiteral("missing")));
        else if (obstacle == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(given, QFile::ReadOwner | QFile::WriteOwner));
        else
            QVERIFY(QFile::setPermissions(QStringLiteral("locked"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(start(QStringLiteral("Петров"), true, makeBank(1)));
        QList<SeenBox> boxes;
        QVERIFY(lastAnswer(false, boxes));
        QCOMPARE(boxes.size(), 1);
        // The two kept and the last, in the order of their names: all three end at the same
        // second here.
        const QByteArray start = kept.isEmpty() ? header : kept;
        const QByteArray all = journal(given);
        QVERIFY(all.startsWith(start));
        QList<QByteArray> added = all.sliced(start.size()).split('\n');
        added.removeAll(QByteArray());
        std::sort(added.begin(), added.end());
        const QByteArray waited =
            line(QStringLiteral("Орлова"), QStringLiteral("1,2,2,1,1,answers")).chopped(1);
        const QByteArray last =
            line(QStringLiteral("Петров"), QStringLiteral("1,0,2,1,1,answers")).chopped(1);
        QList<QByteArray> expected = {waited, waited, last};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(added, expected);
        QTRY_VERIFY(results::Outbox(outbox->path()).pending().isEmpty());
    }
};

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
