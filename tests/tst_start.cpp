// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBox.h"
#include "TForm1Probe.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "io/Win1251.h"
#include "system/Timer.h"
#include "widgets/Icon.h"
#include "widgets/Jpeg.h"
#include "widgets/Label.h"
#include "widgets/Panel.h"
#include "widgets/Picture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The band's text for the first block of a working copy: each line followed by a CR.
QString firstBlockAsShown(const QByteArray &workingCopy)
{
    const QList<QByteArray> lines = workingCopy.split('\n');
    QString shown;
    for (int n = 0; n < 4; ++n)
        shown += io::fromWin1251(lines.value(n).chopped(1)) + u'\r';
    return shown;
}

} // namespace

class TestStart : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QFont desktop = QGuiApplication::font();
        // Before any start in this process: the window on screen has not registered the
        // rules' typeface, which only the rules panels use.
        TForm1 first;
        // Lent the window's font while the name field is made, the application has the
        // desktop's back for the boxes.
        QCOMPARE(QGuiApplication::font(), desktop);
        QVERIFY(first.font() != desktop);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.grab();
        QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Comic Relief")));
        TForm1Probe(first).createRulesPanels();
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Comic Relief")));
    }

    void init() { QVERIFY(openWindow()); }

    void cleanup() { QVERIFY(closeWindow()); }

    void windowAtStart()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("ТЕСТ"));
        QCOMPARE(window->size(), QSize(689, 393));
        QVERIFY(form->Panel1->isVisible());
        // The rules panels are hidden until a start, and made then.
        for (QObject *rules :
             std::initializer_list<QObject *>{form->Panel2, form->Button3, form->Label4,
                                              form->Panel3, form->Button4, form->Label5})
            QCOMPARE(rules, nullptr);
        QVERIFY(!window->findChild<widgets::Panel *>(QStringLiteral("Panel2")));
        QVERIFY(!window->findChild<widgets::Panel *>(QStringLiteral("Panel3")));
        QVERIFY(form->RadioButton1->isChecked());
        for (QRadioButton *option :
             {form->RadioButton2, form->RadioButton3, form->RadioButton4, form->RadioButton5})
            QVERIFY(!option->isChecked());
        QCOMPARE(form->Label1->caption(), QStringLiteral("Пожалуйста, введите свое имя"));
        QCOMPARE(form->Label2->caption(),
                 QStringLiteral("Пожалуйста, укажите курс на  котором вы учитесь"));
        QCOMPARE(form->RadioButton1->text(), QStringLiteral("Первый курс"));
        QCOMPARE(form->RadioButton2->text(), QStringLiteral("Второй курс"));
        QCOMPARE(form->RadioButton3->text(), QStringLiteral("\u0410"));
        QCOMPARE(form->RadioButton4->text(), QStringLiteral("\u0411"));
        QCOMPARE(form->RadioButton5->text(), QStringLiteral("\u0412"));
        QCOMPARE(form->Button1->text(), QStringLiteral("OK"));
        QCOMPARE(form->Button2->text(), QStringLiteral("OK"));
        QCOMPARE(form->Label3->caption(), QString());
        QCOMPARE(form->Edit1->text(), QString());
        QVERIFY(!form->Timer1->enabled());
        QCOMPARE(form->Timer1->interval(), 1000);
        QCOMPARE(form->QuestionNumber, 0);
        QCOMPARE(form->CorrectCount, 0);
        QCOMPARE(form->Clock.SecondsLeft, 59);
        QCOMPARE(form->Label3->font().pixelSize(), 16);
        QCOMPARE(form->Label1->font().pixelSize(), 19);
        QCOMPARE(form->Button1->font().pixelSize(), 11);
    }

    // A start makes both rules panels, hidden, as the window defines them, and shows the
    // chosen course's; the next start makes none again.
    void firstStartMakesTheRulesPanels_data()
    {
        QTest::addColumn<bool>("firstCourse");
        QTest::newRow("first course") << true;
        QTest::newRow("second course") << false;
    }

    void firstStartMakesTheRulesPanels()
    {
        QFETCH(bool, firstCourse);
        QVERIFY(folder->write(
            firstCourse ? QStringLiteral("Quest.bse") : QStringLiteral("Quest2.bse"), makeBank(2)));
        QVERIFY(startAttempt(QStringLiteral("Анна"), firstCourse));
        QCOMPARE(form->Panel2->isVisible(), firstCourse);
        QCOMPARE(form->Panel3->isVisible(), !firstCourse);

        struct Expected
        {
            QWidget *control;
            const char *name;
            QWidget *parent;
            QRect geometry;
        };
        const Expected controls[] = {
            {form->Panel2, "Panel2", window.get(), {184, 64, 321, 185}},
            {form->Label4, "Label4", form->Panel2, {16, 16, 289, 129}},
            {form->Button3, "Button3", form->Panel2, {120, 144, 75, 25}},
            {form->Panel3, "Panel3", window.get(), {184, 64, 321, 185}},
            {form->Label5, "Label5", form->Panel3, {16, 16, 289, 121}},
            {form->Button4, "Button4", form->Panel3, {120, 144, 75, 25}},
        };
        for (const Expected &c : controls) {
            QVERIFY2(c.control, c.name);
            QCOMPARE(c.control->objectName(), QLatin1String(c.name));
            QCOMPARE(c.control->parentWidget(), c.parent);
            QCOMPARE(c.control->geometry(), c.geometry);
        }
        QCOMPARE(form->Button3->text(), QStringLiteral("\u041E\u041A"));
        QCOMPARE(form->Button4->text(), QStringLiteral("OK"));
        QCOMPARE(form->Label4->caption(), TForm1Probe::rulesText(scoring::Course::First));
        QCOMPARE(form->Label5->caption(), TForm1Probe::rulesText(scoring::Course::Second));
        for (widgets::Label *rules : {form->Label4, form->Label5}) {
            QCOMPARE(rules->font().pixelSize(), 12);
            // Drawn in the bundled typeface, registered by now, not in a stand-in.
            QCOMPARE(QFontInfo(rules->font()).family(), QStringLiteral("Comic Relief"));
        }

        // Closing the rules and starting again reuses the panels.
        QTest::mouseClick(firstCourse ? form->Button3 : form->Button4, Qt::LeftButton);
        const QList<widgets::Panel *> panels = window->findChildren<widgets::Panel *>();
        form->Panel1->show();
        QVERIFY(startAttempt(QStringLiteral("Анна"), firstCourse));
        QCOMPARE(window->findChildren<widgets::Panel *>(), panels);
    }

    // Which control a click at a point of the window lands on, with both rules panels up.
    void controlsStackAsDefined_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("control");
        QTest::newRow("picture above the band") << QPoint(10, 10) << "Image1";
        QTest::newRow("picture below the band") << QPoint(10, 380) << "Image1";
        QTest::newRow("band left of the name panel") << QPoint(100, 150) << "Label3";
        QTest::newRow("band above the name panel") << QPoint(300, 45) << "Label3";
        QTest::newRow("band below the name panel") << QPoint(300, 268) << "Label3";
        QTest::newRow("name panel margin") << QPoint(160, 150) << "Panel1";
        QTest::newRow("rules panel over the name panel") << QPoint(190, 70) << "Panel3";
        QTest::newRow("answer option") << QPoint(260, 300) << "RadioButton3";
        QTest::newRow("answer button") << QPoint(320, 340) << "Button2";
    }

    void controlsStackAsDefined()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, control);
        // The rules panels come with the first start; the name panel then returns, as when
        // the time is up.
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(2)));
        QVERIFY(startAttempt(QStringLiteral("x")));
        form->Panel1->show();
        form->Panel2->show();
        form->Panel3->show();
        const QMap<QString, QWidget *> controls = {
            {QStringLiteral("Image1"), form->Image1},
            {QStringLiteral("Label3"), form->Label3},
            {QStringLiteral("Panel1"), form->Panel1},
            {QStringLiteral("Panel3"), form->Panel3},
            {QStringLiteral("RadioButton3"), form->RadioButton3},
            {QStringLiteral("Button2"), form->Button2},
        };
        QCOMPARE(window->childAt(point), controls.value(control));
    }

    // The course pair and the answer triple are separate groups.
    void optionGroupsAreSeparate_data()
    {
        QTest::addColumn<QString>("clicks");  // options clicked in turn, 1..5
        QTest::addColumn<QString>("checked"); // the options checked afterwards
        QTest::newRow("second course") << "2"
                                       << "2";
        QTest::newRow("answer leaves the course") << "4"
                                                  << "14";
        QTest::newRow("Б unchecks А") << "34"
                                      << "14";
        QTest::newRow("course leaves the answer") << "52"
                                                  << "25";
        QTest::newRow("clicking a checked option keeps it") << "551"
                                                            << "15";
    }

    void optionGroupsAreSeparate()
    {
        QFETCH(QString, clicks);
        QFETCH(QString, checked);
        const QList<QRadioButton *> options = {form->RadioButton1, form->RadioButton2,
                                               form->RadioButton3, form->RadioButton4,
                                               form->RadioButton5};
        for (QChar c : clicks)
            QTest::mouseClick(options[c.digitValue() - 1], Qt::LeftButton, {}, QPoint(5, 8));
        QString now;
        for (int i = 0; i < options.size(); ++i)
            if (options[i]->isChecked())
                now += QString::number(i + 1);
        QCOMPARE(now, checked);
    }

    void backgroundIsTheDecodedPictureAtNaturalSize()
    {
        QFile file(QStringLiteral(":/assets/background.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage picture = widgets::decodeJpeg(file.readAll());
        QCOMPARE(picture.size(), QSize(689, 449));
        const QImage shown = window->grab().toImage();
        for (const QPoint &p : {QPoint(0, 0), QPoint(5, 30), QPoint(688, 392), QPoint(30, 290)})
            QCOMPARE(shown.pixelColor(p), picture.pixelColor(p));
        // Every pixel no control covers: above the band, and left of the answers below it.
        for (const QRect &free : {QRect(0, 0, 689, 40), QRect(0, 273, 250, 120)})
            for (int y = free.top(); y <= free.bottom(); ++y)
                for (int x = free.left(); x <= free.right(); ++x)
                    QCOMPARE(shown.pixel(x, y), picture.pixel(x, y));
        // The band is white and opaque over it.
        QCOMPARE(shown.pixelColor(5, 45), window->palette().color(QPalette::Light));
    }

    void emptyNameIsRefused()
    {
        form->QuestionNumber = 7;
        form->CorrectCount = 3;
        form->Clock.SecondsLeft = 12;
        const auto box = pressStart();
        QVERIFY(box.has_value());
        QVERIFY(!box->isErrorBox);
        QCOMPARE(box->text, QStringLiteral("Пожалуйста, введите свое имя"));
        QVERIFY(form->Panel1->isVisible());
        // Neither rules panel shows (made or not).
        QVERIFY(!form->Panel2 || !form->Panel2->isVisible());
        QVERIFY(!form->Panel3 || !form->Panel3->isVisible());
        QCOMPARE(form->QuestionNumber, 0);
        QCOMPARE(form->CorrectCount, 0);
        QCOMPARE(form->Clock.SecondsLeft, 59);
        QVERIFY(!form->Timer1->enabled());
        QVERIFY(!QFile::exists(QStringLiteral("Quest.tmp")));
    }

    // Boxes belong to the window: no task-bar entry of their own, its icon, and still in
    // the middle of the screen.
    void boxesBelongToTheWindow()
    {
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(1)));
        std::optional<SeenBox> message = pressStart(); // nobody typed a name
        std::optional<SeenBox> error = pressAnswer();  // no attempt yet: I/O error 104
        for (const std::optional<SeenBox> &box : {message, error}) {
            QVERIFY(box.has_value());
            QCOMPARE(box->owner, window.get());
            QVERIFY(box->transient);
            QCOMPARE(box->windowIcon, window->windowIcon().cacheKey());
            QVERIFY2(qAbs(box->offCentre.x()) <= 1 && qAbs(box->offCentre.y()) <= 1,
                     qPrintable(
                         QStringLiteral("%1,%2").arg(box->offCentre.x()).arg(box->offCentre.y())));
        }
        QVERIFY(error->isErrorBox);
        QVERIFY(!message->isErrorBox);
        QCOMPARE(window->windowIcon().availableSizes().size(), 6);
    }

    // The window's icon is the program's, whose pictures tst_picture checks size by size.
    void windowShowsTheProgramsIcon()
    {
        const QIcon program = widgets::applicationIcon();
        QCOMPARE(window->windowIcon().availableSizes(), program.availableSizes());
        for (const QSize &size : program.availableSizes())
            QCOMPARE(window->windowIcon().pixmap(size).toImage(), program.pixmap(size).toImage());
    }

    void startsTheChosenCourse_data()
    {
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<QString>("bankFile");
        QTest::addColumn<int>("minutes");
        QTest::newRow("first course") << true << "Quest.bse" << 29;
        QTest::newRow("second course") << false << "Quest2.bse" << 19;
    }

    void startsTheChosenCourse()
    {
        QFETCH(bool, firstCourse);
        QFETCH(QString, bankFile);
        QFETCH(int, minutes);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), sampleBank("Quest.bse")));
        QVERIFY(folder->write(QStringLiteral("Quest2.bse"), sampleBank("Quest2.bse")));
        const QByteArray bankBytes = folder->read(bankFile);
        QCOMPARE(bankBytes.count("\r\n"), 80);

        QVERIFY(startAttempt(QStringLiteral("Иванов Пётр"), firstCourse));

        widgets::Panel *rules = firstCourse ? form->Panel2 : form->Panel3;
        widgets::Panel *otherRules = firstCourse ? form->Panel3 : form->Panel2;
        QVERIFY(rules->isVisible());
        QVERIFY(!otherRules->isVisible());
        QVERIFY(!form->Panel1->isVisible());
        QVERIFY(form->Timer1->enabled());
        QCOMPARE(form->Clock.MinutesLeft, minutes);
        QCOMPARE(form->Clock.SecondsLeft, 59);
        QCOMPARE(form->QuestionNumber, 1);
        QCOMPARE(form->Bank.QuestionCount, 20);

        // The working copy holds the course's blocks, shuffled; the band shows its first.
        const QByteArray copy = folder->read(QStringLiteral("Quest.tmp"));
        QCOMPARE(copy.size(), bankBytes.size());
        QList<QByteArray> copyLines = copy.split('\n');
        QList<QByteArray> bankLines = bankBytes.split('\n');
        std::sort(copyLines.begin(), copyLines.end());
        std::sort(bankLines.begin(), bankLines.end());
        QCOMPARE(copyLines, bankLines);
        QCOMPARE(form->Label3->caption(), firstBlockAsShown(copy));
        QVERIFY(form->Label3->caption().contains(QStringLiteral("А) ")));
        QCOMPARE(folder->read(bankFile), bankBytes); // the bank is only read

        // The rules close with their own button and nothing else changes.
        const QString band = form->Label3->caption();
        QTest::mouseClick(firstCourse ? form->Button3 : form->Button4, Qt::LeftButton);
        QVERIFY(!rules->isVisible());
        QVERIFY(!form->Panel1->isVisible());
        QCOMPARE(form->Label3->caption(), band);
        QCOMPARE(form->QuestionNumber, 1);
    }

    // Like a native label, the band keeps each line only up to a NUL, and loses that
    // line's break with it.
    void bandCutsALineAtNul()
    {
        QVERIFY(folder->write(QStringLiteral("Quest.bse"),
                              QByteArray("Q\r\nab\0cd\r\nL3\r\nL4\r\n", 18)));
        QVERIFY(startAttempt(QStringLiteral("x")));
        QCOMPARE(form->Label3->caption(), QStringLiteral("Q\rabL3\rL4\r"));
    }

    // A bank is read as UTF-8 when it starts with the byte-order mark or is valid UTF-8 with
    // letters beyond ASCII; anything else is Windows-1251, as it always was. The working
    // copy keeps the bank's bytes, without the mark.
    void bankEncodingIsToldFromItsBytes_data()
    {
        QTest::addColumn<QByteArray>("bank");
        QTest::addColumn<QString>("band");
        QTest::addColumn<bool>("utf8");
        const QString block = QStringLiteral("Вопрос?\rА) да\rБ) нет\rВ) всё & ничего\r");
        const QByteArray utf8 =
            QStringLiteral("Вопрос?\nА) да\nБ) нет\nВ) всё & ничего\n").toUtf8();
        const QByteArray cp1251(
            "\xC2\xEE\xEF\xF0\xEE\xF1?\r\n\xC0) \xE4\xE0\r\n"
            "\xC1) \xED\xE5\xF2\r\n\xC2) \xE2\xF1\xB8 & \xED\xE8\xF7\xE5\xE3\xEE\r\n");
        QByteArray utf8CrLf = utf8;
        utf8CrLf.replace("\n", "\r\n");
        QTest::newRow("UTF-8, LF") << utf8 << block << true;
        QTest::newRow("UTF-8, CR LF") << utf8CrLf << block << true;
        QTest::newRow("UTF-8 with its mark, LF")
            << QByteArray("\xEF\xBB\xBF") + utf8 << block << true;
        QTest::newRow("UTF-8 with its mark, ASCII only")
            << QByteArray("\xEF\xBB\xBFQ\r\nA\r\nB\r\nC\r\n") << QStringLiteral("Q\rA\rB\rC\r")
            << true;
        QTest::newRow("Windows-1251 Cyrillic") << cp1251 << block << false;
        QTest::newRow("ASCII only") << QByteArray("Q\nA) 1\nB) 2\nC) 3\n")
                                    << QStringLiteral("Q\rA) 1\rB) 2\rC) 3\r") << false;
        QTest::newRow("Windows-1251 byte 0x98 is no UTF-8")
            << QByteArray("\x98 \xC0\r\nA\r\nB\r\nC\r\n") << QStringLiteral("\u0098 А\rA\rB\rC\r")
            << false;
    }

    void bankEncodingIsToldFromItsBytes()
    {
        QFETCH(QByteArray, bank);
        QFETCH(QString, band);
        QFETCH(bool, utf8);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), bank));
        QVERIFY(startAttempt(QStringLiteral("x")));
        QCOMPARE(form->Label3->caption(), band);
        QCOMPARE(form->Bank.Encoding,
                 utf8 ? io::TextEncoding::Utf8 : io::TextEncoding::Windows1251);
        QByteArray copy = bank;
        if (copy.startsWith("\xEF\xBB\xBF"))
            copy.remove(0, 3);
        copy.replace("\r\n", "\n").replace("\n", "\r\n");
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), copy);
    }

    // A link planted under the working copy's name is replaced, and what it pointed at
    // is left as it was.
    void plantedWorkingCopyLinkIsNotFollowed()
    {
        QVERIFY(folder->write(QStringLiteral("Quest2.bse"), makeBank(3)));
        QVERIFY(folder->write(QStringLiteral("marks.txt"), "grades of the class\r\n"));
        QVERIFY(QFile::link(folder->path(QStringLiteral("marks.txt")),
                            folder->path(QStringLiteral("Quest.tmp"))));
        QVERIFY(startAttempt(QStringLiteral("x"), false));
        QCOMPARE(folder->read(QStringLiteral("marks.txt")), QByteArray("grades of the class\r\n"));
        QVERIFY(!QFileInfo(folder->path(QStringLiteral("Quest.tmp"))).isSymLink());
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")).size(), makeBank(3).size());
    }

    // A failed start stops where it failed: the rules are up, the name panel stays, the
    // clock does not start and the old working copy is kept.
    void bankErrorsStopTheStart_data()
    {
        QTest::addColumn<QByteArray>("bank");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("questionNumber");
        QTest::newRow("missing bank") << QByteArray() << false << "File not found." << 0;
        QTest::newRow("51 blocks")
            << makeBank(51) << true << "Too many questions in Quest.bse (at most 50)" << 1;
    }

    void bankErrorsStopTheStart()
    {
        QFETCH(QByteArray, bank);
        QFETCH(bool, present);
        QFETCH(QString, shown);
        QFETCH(int, questionNumber);
        if (present)
            QVERIFY(folder->write(QStringLiteral("Quest.bse"), bank));
        QVERIFY(folder->write(QStringLiteral("Quest.tmp"), "old copy\r\n"));
        form->Edit1->setText(QStringLiteral("Student"));
        const auto box = pressStart();
        QVERIFY(box.has_value());
        QVERIFY(box->isErrorBox);
        QCOMPARE(box->title, QStringLiteral("tst_start"));
        QCOMPARE(box->text, shown);
        QVERIFY(form->Panel2->isVisible());
        QVERIFY(form->Panel1->isVisible());
        QVERIFY(!form->Timer1->enabled());
        QCOMPARE(form->Clock.MinutesLeft, 29);
        QCOMPARE(form->QuestionNumber, questionNumber);
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));

        // The student closes the rules and can try again once the bank is right.
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QVERIFY(!form->Panel2->isVisible());
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(2)));
        QVERIFY(!pressStart().has_value());
        QVERIFY(!form->Panel1->isVisible());
        QVERIFY(form->Timer1->enabled());
        QVERIFY(form->Label3->caption().endsWith(QStringLiteral(" line4\r")));
    }
};

QTEST_MAIN(TestStart)
#include "tst_start.moc"
