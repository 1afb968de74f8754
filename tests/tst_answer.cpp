// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "io/Win1251.h"
#include "system/Timer.h"
#include "typeset/LabelText.h"
#include "widgets/Label.h"
#include "widgets/Panel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// The answer keys by bank position 1..20, as the rules of the test give them.
const QString firstCourseKey = QStringLiteral("ВББААВВБАВБВААБВАВАА");
// Both strings are read with `key.at(position - 1)`. Position 1 is В for the first course and Б
// here, so a single answer at position 1 shows which key was applied.
const QString secondCourseKey = QStringLiteral("БАББАБАБВААВБАББАВБВ");

// The result box separates its two lines with a carriage return, so the expected text has `\r` and
// not `\n`.
QString expectedResult(const QString &name, int points, const QString &grade)
{
    return name + QStringLiteral(", Вы набрали->") + QString::number(points) +
           QStringLiteral(" баллов\rВаша оценка - ") + grade;
}

// `result` stays empty until a press brings up a box, so an empty one after the loop means the
// attempt did not end within the press limit.
struct Attempt
{
    int presses = 0;
    std::optional<SeenBox> result;
};

} // namespace

class TestAnswer : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    // Presses the answer button until the result box shows, first checking the option that
    // `choose` gives for the bank position of the block on screen (nothing for none).
    Attempt answerAll(const std::function<QRadioButton *(int bankPosition)> &choose)
    {
        Attempt attempt;
        // Any box ends the loop, an error box included, so callers check the text or `isErrorBox`.
        // The limit stops a test that gets no box from running forever: it gives up after 61
        // presses, well above the 25 blocks of the largest bank made here.
        while (!attempt.result && attempt.presses <= 60) {
            // The option is chosen before the press, while `QuestionNumber` still points at the
            // block on screen. `Order` turns that place in the asking order into a bank position.
            // A null option clicks nothing and leaves the checked state as it was.
            if (QRadioButton *option = choose(form->Bank.Order[form->QuestionNumber]))
                QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(5, 8));
            // The click goes near the left edge because a QRadioButton reacts only on its
            // indicator and text, which may not reach the middle of the widget.
            attempt.result = pressAnswer();
            ++attempt.presses;
        }
        return attempt;
    }

    // Right for the first `correct` keyed blocks asked, wrong for the rest.
    Attempt answerWithCorrect(int correct, const QString &key)
    {
        // Counts blocks in the order they are asked, whatever their bank positions. The lambda can
        // hold it by reference because `answerAll` finishes before this method returns.
        int given = 0;
        return answerAll([&](int position) {
            const QChar right = key.at(position - 1);
            // Any other letter would do as a wrong one: А, unless А is right, and then Б. The key
            // has 20 letters, so this helper suits banks of at most 20 blocks.
            const QChar wrong = right == u'А' ? u'Б' : u'А';
            return optionFor(given++ < correct ? right : wrong);
        });
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, and `cleanup` after it, so
    // each row starts with a newly opened window.
    void init() { QVERIFY(openWindow()); }

    void cleanup() { QVERIFY(closeWindow()); }

    void gradeFollowsPoints_data()
    {
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<bool>("utf8"); // the bank saved again as UTF-8
        // Number correct, points at two each, and grade. The pairs are the edges of each band: 17
        // correct give 34 points, the lowest 5, while 16 give 32, the highest 4.
        const std::tuple<int, int, const char *> bands[] = {
            {20, 40, "5"}, {17, 34, "5"}, {16, 32, "4"}, {14, 28, "4"},
            {13, 26, "3"}, {11, 22, "3"}, {10, 20, "2"}, {0, 0, "2"},
        };
        for (bool firstCourse : {true, false}) {
            for (const auto &[correct, points, grade] : bands)
                QTest::addRow("%s course, %d correct", firstCourse ? "first" : "second", correct)
                    << firstCourse << correct << points << QString::fromLatin1(grade) << false;
            QTest::addRow("%s course, UTF-8 bank, 20 correct", firstCourse ? "first" : "second")
                << firstCourse << 20 << 40 << QStringLiteral("5") << true;
        }
    }

    // Whole attempts over the sample banks, judged by the course's key.
    void gradeFollowsPoints()
    {
        QFETCH(bool, firstCourse);
        QFETCH(int, correct);
        QFETCH(int, points);
        QFETCH(QString, grade);
        QFETCH(bool, utf8);
        for (const char *name : {"Quest.bse", "Quest2.bse"}) {
            const QByteArray bytes = sampleBank(name);
            // The sample bytes are decoded from Windows-1251 and encoded again for the UTF-8 rows,
            // so both forms hold the same text and must earn the same result.
            QVERIFY(
                folder->write(QLatin1String(name), utf8 ? io::fromWin1251(bytes).toUtf8() : bytes));
        }
        QVERIFY(startAttempt(QStringLiteral("Иванов"), firstCourse));
        const Attempt attempt =
            answerWithCorrect(correct, firstCourse ? firstCourseKey : secondCourseKey);
        // One press for each block of the sample bank, the twentieth bringing the result.
        QCOMPARE(attempt.presses, 20);
        QVERIFY(attempt.result.has_value());
        QVERIFY(!attempt.result->isErrorBox);
        QCOMPARE(attempt.result->text, expectedResult(QStringLiteral("Иванов"), points, grade));
    }

    // A block is judged by its bank position, under the course checked at the press.
    void judgedByBankPositionAndCourse_data()
    {
        QTest::addColumn<QByteArray>("bank");
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("points");
        QTest::newRow("В at position 1, first course") << makeBank(1) << true << "В" << 2;
        QTest::newRow("В at position 1, second course") << makeBank(1) << false << "В" << 0;
        QTest::newRow("Б at position 1, second course") << makeBank(1) << false << "Б" << 2;
        QTest::newRow("nothing checked scores nothing") << makeBank(1) << true << "" << 0;
        // В is the right letter for position 1, so the zero here shows that no block was judged,
        // not that the answer was wrong.
        QTest::newRow("empty bank: one press, nothing judged") << QByteArray() << true << "В" << 0;
    }

    void judgedByBankPositionAndCourse()
    {
        QFETCH(QByteArray, bank);
        QFETCH(bool, firstCourse);
        QFETCH(QString, letter);
        QFETCH(int, points);
        QVERIFY(folder->write(
            firstCourse ? QStringLiteral("Quest.bse") : QStringLiteral("Quest2.bse"), bank));
        QVERIFY(startAttempt(QStringLiteral("N"), firstCourse));
        // A block is shown as four lines, each ending in a carriage return; with nothing to read,
        // four empty lines remain.
        if (bank.isEmpty())
            QCOMPARE(form->Label3->caption(), QStringLiteral("\r\r\r\r"));
        const Attempt attempt =
            answerAll([&](int) { return letter.isEmpty() ? nullptr : optionFor(letter.at(0)); });
        QCOMPARE(attempt.presses, 1);
        QVERIFY(attempt.result.has_value());
        // The rows give 0 or 2 points, so the grade expected here comes out as "2".
        QCOMPARE(attempt.result->text,
                 expectedResult(QStringLiteral("N"), points,
                                points >= 34 ? QStringLiteral("5") : QStringLiteral("2")));
    }

    // Blocks past position 20 are asked but have no key; each press shows the next block.
    void blocksPastTheKeyNeverScore()
    {
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(25)));
        QVERIFY(startAttempt(QStringLiteral("N"), true));
        QSet<QString> shown;
        int unkeyed = 0;
        const Attempt attempt = answerAll([&](int position) -> QRadioButton * {
            shown.insert(form->Label3->caption());
            // The test also keeps `key.at` within its 20 letters; positions 21 to 25 take the
            // other branch.
            if (position <= 20) // wrong on purpose
                return optionFor(firstCourseKey.at(position - 1) == u'А' ? u'Б' : u'А');
            // The five blocks without a key get А, Б, В, А, Б in turn, so a score tied to any one
            // letter would show up in the total.
            return optionFor(QStringLiteral("АБВ").at(unkeyed++ % 3));
        });
        // This check also guards the use of `attempt.result` below: without a box the loop would
        // have gone on to 61 presses.
        QCOMPARE(attempt.presses, 25);
        QCOMPARE(shown.size(), 25);
        QCOMPARE(unkeyed, 5);
        QCOMPARE(attempt.result->text, expectedResult(QStringLiteral("N"), 0, QStringLiteral("2")));
    }

    // "&" is no shortcut marker in a question or a name: a C++ question keeps its meaning.
    void ampersandsShowAsWritten()
    {
        QVERIFY(folder->write(QStringLiteral("Quest.bse"),
                              "int &r = x; (a && b)?\r\nA) &\r\nB) &&\r\nC) Tom & Jerry\r\n"));
        const QString name = QStringLiteral("Ли && Ко &Анна");
        QVERIFY(startAttempt(name, true));
        const QString band = QStringLiteral("int &r = x; (a && b)?\rA) &\rB) &&\rC) Tom & Jerry\r");
        QCOMPARE(form->Label3->displayText(), band);
        QString drawnBand;
        const typeset::LabelLayout layout =
            typeset::layoutLabelText(form->Label3->caption(), form->Label3->font(),
                                     form->Label3->width(), {.wordWrap = true, .prefixes = false});
        // The runs hold the text of the lines without their breaks, so the joined string has no
        // `\r`. An ampersand taken as a shortcut marker would be missing from it or leave an
        // underlined run.
        for (const typeset::LabelRun &run : layout.runs) {
            QVERIFY(!run.underlined);
            drawnBand += run.text;
        }
        QCOMPARE(drawnBand, QStringLiteral("int &r = x; (a && b)?A) &B) &&C) Tom & Jerry"));

        QString drawn;
        // Queued before the click because the box is modal and the click does not return until it
        // closes. The callback runs inside the box's own event loop, reads the label and closes
        // the box. If no box appears, `drawn` stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (auto *label = box ? box->findChild<widgets::Label *>() : nullptr)
                drawn = label->displayText();
            if (box)
                box->close();
        });
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(drawn, expectedResult(name, 0, QStringLiteral("2")));
    }

    // The end clears the prompt and brings the name panel back; everything else stays.
    void stateAfterTheEnd()
    {
        QVERIFY(folder->write(QStringLiteral("Quest2.bse"), makeBank(3)));
        QVERIFY(startAttempt(QStringLiteral("Петров"), false));
        const Attempt attempt = answerAll([&](int) { return form->RadioButton4; });
        QCOMPARE(attempt.presses, 3);
        QCOMPARE(form->Label1->caption(), QString());
        QVERIFY(form->Panel1->isVisible());
        QCOMPARE(form->Edit1->text(), QStringLiteral("Петров"));
        QVERIFY(form->RadioButton2->isChecked());
        QVERIFY(form->RadioButton4->isChecked());
        // The band still shows the block asked third. If that was bank position 2, its lines read
        // "Q2 line1" to "Q2 line4".
        const int last = form->Bank.Order[3];
        QCOMPARE(form->Label3->caption(),
                 QStringLiteral("Q%1 line1\rQ%1 line2\rQ%1 line3\rQ%1 line4\r").arg(last));
        QVERIFY(form->Timer1->enabled()); // the clock runs on to 00:00
        // The last press ends the attempt without moving on to a fourth question.
        QCOMPARE(form->QuestionNumber, 3);
        QVERIFY(form->Button2->isVisible() && form->Button2->isEnabled());

        // The next student starts at once, from a reset attempt.
        QVERIFY(startAttempt(QStringLiteral("Сидоров"), false));
        QCOMPARE(form->QuestionNumber, 1);
        // The finished attempt had right answers, since Б was given throughout and the second
        // course's key begins БАБ, so zero here shows that the start reset the count.
        QCOMPARE(form->CorrectCount, 0);
    }

    // With no working copy open every press reports the same error and changes nothing.
    void pressWithoutWorkingCopyFails()
    {
        // The second press shows that the first error left nothing behind that changes the next
        // one.
        for (int n = 0; n < 2; ++n) {
            const auto box = pressAnswer();
            QVERIFY(box && box->isErrorBox);
            QCOMPARE(box->text, QStringLiteral("I/O error 104."));
        }
        QCOMPARE(form->Label3->caption(), QString());
        QVERIFY(form->Panel1->isVisible());

        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(1)));
        QVERIFY(startAttempt(QStringLiteral("N"), true));
        // The bank has one block, so this press ends the attempt. The presses below then fail just
        // as they did before any start.
        QVERIFY(pressAnswer().has_value()); // the result
        const QString band = form->Label3->caption();
        for (int n = 0; n < 2; ++n) {
            const auto box = pressAnswer();
            QVERIFY(box && box->isErrorBox);
            QCOMPARE(box->text, QStringLiteral("I/O error 104."));
        }
        QCOMPARE(form->Label3->caption(), band);
        QCOMPARE(form->QuestionNumber, 1);
    }
};

QTEST_MAIN(TestAnswer)
#include "tst_answer.moc"
