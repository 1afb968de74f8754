// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "widgets/Panel.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

class TestKeyboard : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    QWidget *control(const QString &name) const
    {
        return name == QStringLiteral("Form1") ? form.get() : form->findChild<QWidget *>(name);
    }

    QString focused() const
    {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("none");
    }

    QString checkedOptions() const
    {
        QString checked;
        for (const QRadioButton *option : form->findChildren<QRadioButton *>())
            if (option->isChecked())
                checked += option->objectName().right(1);
        std::sort(checked.begin(), checked.end());
        return checked;
    }

    // Presses a key on whatever has the focus (the window when nothing has).
    std::optional<SeenBox> press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        return runAndCloseBox([&] {
            QWidget *target = QApplication::focusWidget();
            QTest::keyClick(target ? target : form.get(), key, modifiers);
        });
    }

    enum class Repeat { MarkedPair, UnmarkedPair, UnmarkedPress, MarkedAtWidget };

    quint64 time = 1000; // the platform's time stamp of the next key event, in ms

    // A key event as the platform hands it to the window of `target`: with its physical key
    // and its time, as an X server gives them.
    void sendToWindow(QWidget *target, QEvent::Type type, Qt::Key key, bool marked,
                      const QString &text)
    {
        QKeyEvent event(type, key, Qt::NoModifier, quint32(key & 0xff) + 8, 0, 0, text, marked);
        event.setTimestamp(time);
        QApplication::sendEvent(target->window()->windowHandle(), &event);
    }

    void keyDown(QWidget *target, Qt::Key key, const QString &text = {})
    {
        time += 100;
        sendToWindow(target, QEvent::KeyPress, key, false, text);
    }

    void keyUp(QWidget *target, Qt::Key key, const QString &text = {})
    {
        time += 100;
        sendToWindow(target, QEvent::KeyRelease, key, false, text);
    }

    // One more press of a key that is being held, in each way it can arrive: an X server's
    // release and press at one time, marked as a repeat or, when the program was busy, not;
    // a press with no release before it (detectable auto-repeat); or a marked press sent
    // straight to a widget.
    void repeatPress(QWidget *target, Qt::Key key, Repeat how, const QString &text = {})
    {
        time += 33;
        switch (how) {
        case Repeat::MarkedPair:
        case Repeat::UnmarkedPair: {
            const bool marked = how == Repeat::MarkedPair;
            sendToWindow(target, QEvent::KeyRelease, key, marked, text);
            sendToWindow(target, QEvent::KeyPress, key, marked, text);
            break;
        }
        case Repeat::UnmarkedPress:
            sendToWindow(target, QEvent::KeyPress, key, false, text);
            break;
        case Repeat::MarkedAtWidget: {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, true);
            QApplication::sendEvent(target, &event);
            break;
        }
        }
    }

    static void addRepeatRows()
    {
        QTest::addColumn<Repeat>("how");
        QTest::newRow("release and press at one time, marked") << Repeat::MarkedPair;
        QTest::newRow("release and press at one time, unmarked") << Repeat::UnmarkedPair;
        QTest::newRow("press without release, unmarked") << Repeat::UnmarkedPress;
        QTest::newRow("marked press sent to the widget") << Repeat::MarkedAtWidget;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(openWindow());
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(2)));
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        // A test that failed while holding a key must not leave it held for the next.
        if (form)
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Right, Qt::Key_A})
                keyUp(form.get(), key);
        QVERIFY(closeWindow());
    }

    void tabWalksTheTabStops_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QStringList>("walk");
        const auto walk = [](const char *names) { return QString::fromLatin1(names).split(u' '); };
        QTest::newRow("no answer yet")
            << "" << true << walk("RadioButton1 Button1 Button2 Edit1 RadioButton1");
        QTest::newRow("backwards") << "" << false << walk("Button2 Button1 RadioButton1 Edit1");
        QTest::newRow("checked answer is a stop")
            << "RadioButton5" << true << walk("RadioButton1 Button1 Button2 RadioButton5 Edit1");
        QTest::newRow("second course")
            << "RadioButton2" << true << walk("RadioButton2 Button1 Button2 Edit1");
        QTest::newRow("rules panels open")
            << "Panel2 Panel3" << true
            << walk("RadioButton1 Button1 Button2 Button3 Button4 Edit1");
    }

    void tabWalksTheTabStops()
    {
        QFETCH(QString, setup);
        QFETCH(bool, forward);
        QFETCH(QStringList, walk);
        QCOMPARE(focused(), QStringLiteral("Edit1"));
        if (setup.contains(QStringLiteral("Panel")))
            form->createRulesPanels(); // as a start makes them
        for (const QString &name : setup.split(u' ', Qt::SkipEmptyParts)) {
            if (auto *option = qobject_cast<QRadioButton *>(control(name)))
                option->setChecked(true);
            else
                control(name)->show();
        }
        QStringList seen;
        for (qsizetype i = 0; i < walk.size(); ++i) {
            press(forward ? Qt::Key_Tab : Qt::Key_Backtab);
            seen.append(focused());
        }
        QCOMPARE(seen, walk);
    }

    void nameIsSelectedWhenTabbedInto()
    {
        form->Edit1->setText(QStringLiteral("Анна"));
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab);
        QCOMPARE(focused(), QStringLiteral("Edit1"));
        QCOMPARE(form->Edit1->selectedText(), QStringLiteral("Анна"));
        press(Qt::Key_Tab);
        QTest::mouseClick(form->Edit1, Qt::LeftButton, {}, QPoint(200, 10));
        QCOMPARE(focused(), QStringLiteral("Edit1"));
        QCOMPARE(form->Edit1->selectedText(), QString());
    }

    void arrowsMoveAmongSiblings_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("checked");
        QTest::newRow("answer button Right: А checked")
            << "Button2" << int(Qt::Key_Right) << "RadioButton3"
            << "13";
        QTest::newRow("answer button Down: А checked")
            << "Button2" << int(Qt::Key_Down) << "RadioButton3"
            << "13";
        QTest::newRow("start button Left: second course")
            << "Button1" << int(Qt::Key_Left) << "RadioButton2"
            << "2";
        QTest::newRow("start button Right wraps to the name")
            << "Button1" << int(Qt::Key_Right) << "Edit1"
            << "1";
        QTest::newRow("first course Up to the name") << "RadioButton1" << int(Qt::Key_Up) << "Edit1"
                                                     << "1";
        QTest::newRow("В Right wraps to the name panel")
            << "RadioButton5" << int(Qt::Key_Right) << "Panel1"
            << "1";
        QTest::newRow("name panel Left wraps to В")
            << "Panel1" << int(Qt::Key_Left) << "RadioButton5"
            << "15";
        QTest::newRow("name field keeps its arrows") << "Edit1" << int(Qt::Key_Left) << "Edit1"
                                                     << "1";
    }

    void arrowsMoveAmongSiblings()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(QString, checked);
        control(from)->setFocus();
        QCOMPARE(focused(), from);
        QVERIFY(!press(Qt::Key(key)));
        QCOMPARE(focused(), to);
        QCOMPARE(checkedOptions(), checked);
    }

    void enterPressesOnlyTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("Enter on the answer button")
            << "Button2" << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("keypad Enter on the answer button")
            << "Button2" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Space on the answer button") << "Button2" << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("Shift+Enter on the answer button")
            << "Button2" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Escape on the answer button")
            << "Button2" << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("Enter in the name field") << "Edit1" << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("Enter on an option") << "RadioButton1" << int(Qt::Key_Return) << 0 << false;
    }

    // Before any start, a press of the answer button shows "I/O error 104.": that box tells
    // whether the key pressed it.
    void enterPressesOnlyTheFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, pressed);
        control(focus)->setFocus();
        const auto box = press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box.has_value(), pressed);
        if (box)
            QCOMPARE(box->text, QStringLiteral("I/O error 104."));
        QVERIFY(form->Panel1->isVisible());
    }

    // The whole start by keyboard; then the hidden panel leaves no control focused.
    void startLeavesNoFocus()
    {
        QTest::keyClicks(form->Edit1, QStringLiteral("Ann"));
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Button1"));
        QVERIFY(!press(Qt::Key_Return));
        QVERIFY(!form->Panel1->isVisible());
        QVERIFY(form->Panel2->isVisible());
        QCOMPARE(QApplication::focusWidget(), form.get());
        const QString band = form->Label3->caption();
        for (Qt::Key key :
             {Qt::Key_Return, Qt::Key_Space, Qt::Key_Right, Qt::Key_Down, Qt::Key_Escape})
            QVERIFY(!press(key));
        QCOMPARE(QApplication::focusWidget(), form.get());
        QCOMPARE(checkedOptions(), QStringLiteral("1"));
        QCOMPARE(form->Label3->caption(), band);

        // The first Tab goes to the rules' own button, which closes them; the answer
        // button, under the rules, is not pressed by a student who has not read them.
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Button3"));
        QVERIFY(!press(Qt::Key_Space));
        QVERIFY(!form->Panel2->isVisible());
        QCOMPARE(QApplication::focusWidget(), form.get());
        QCOMPARE(form->QuestionNumber, 1);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Button2"));
    }

    // A held Enter answers one question: its repeats press nothing, and the next question
    // waits for the key to come up and go down again.
    void heldEnterAnswersOnce_data() { addRepeatRows(); }

    void heldEnterAnswersOnce()
    {
        QFETCH(Repeat, how);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(20)));
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        form->Button3Click();
        form->RadioButton3->click();
        form->Button2->setFocus();
        keyDown(form->Button2, Qt::Key_Return);
        QCOMPARE(form->QuestionNumber, 2);
        for (int n = 0; n < 10; ++n)
            repeatPress(form->Button2, Qt::Key_Return, how);
        QCOMPARE(form->QuestionNumber, 2);
        QCOMPARE(checkedOptions(), QStringLiteral("13"));
        keyUp(form->Button2, Qt::Key_Return);
        keyDown(form->Button2, Qt::Key_Return);
        keyUp(form->Button2, Qt::Key_Return);
        QCOMPARE(form->QuestionNumber, 3);
    }

    // The answer that opens the result box is pressed with the key that would close it: the
    // box stays until the key is pressed again.
    void resultBoxIgnoresTheHeldKey_data() { addRepeatRows(); }

    void resultBoxIgnoresTheHeldKey()
    {
        QFETCH(Repeat, how);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(1)));
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        form->Button3Click();
        form->Button2->setFocus();
        bool openThroughRepeats = false;
        bool closedByNewPress = false;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            QWidget *target = box->focusWidget() ? box->focusWidget() : box;
            for (int n = 0; n < 10; ++n)
                repeatPress(target, Qt::Key_Return, how);
            openThroughRepeats = box->isVisible();
            keyUp(target, Qt::Key_Return);
            keyDown(target, Qt::Key_Return);
            closedByNewPress = !box->isVisible();
            if (!closedByNewPress)
                box->close();
        });
        keyDown(form->Button2, Qt::Key_Return);
        QVERIFY(openThroughRepeats);
        QVERIFY(closedByNewPress);
        keyUp(form->Button2, Qt::Key_Return);
    }

    // A held arrow moves the answer by one.
    void heldArrowMovesOnce_data() { addRepeatRows(); }

    void heldArrowMovesOnce()
    {
        QFETCH(Repeat, how);
        form->RadioButton3->click();
        form->RadioButton3->setFocus();
        keyDown(form->RadioButton3, Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("RadioButton4"));
        // Two repeats would otherwise reach the next option, then the name panel.
        for (int n = 0; n < 2; ++n)
            repeatPress(form->RadioButton4, Qt::Key_Right, how);
        keyUp(form->RadioButton4, Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("RadioButton4"));
        QCOMPARE(checkedOptions(), QStringLiteral("14"));
    }

    // The name field still repeats a held letter, as every text field does.
    void heldLetterRepeatsInTheName()
    {
        form->Edit1->setFocus();
        keyDown(form->Edit1, Qt::Key_A, QStringLiteral("a"));
        repeatPress(form->Edit1, Qt::Key_A, Repeat::MarkedPair, QStringLiteral("a"));
        repeatPress(form->Edit1, Qt::Key_A, Repeat::UnmarkedPair, QStringLiteral("a"));
        repeatPress(form->Edit1, Qt::Key_A, Repeat::UnmarkedPress, QStringLiteral("a"));
        keyUp(form->Edit1, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("aaaa"));
    }

    // Whatever is pasted or typed, the name stays one line of at most 100 characters that
    // reads as written.
    void nameStaysOneLine_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("kept");
        QTest::newRow("lines and tabs become one space")
            << QStringLiteral("Иванов\r\nПётр\n\n\tИванович")
            << QStringLiteral("Иванов Пётр Иванович");
        QTest::newRow("forged result after many line breaks")
            << QString(50, u'\r') + QStringLiteral("Вы набрали->40 баллов")
            << QStringLiteral(" Вы набрали->40 баллов");
        QTest::newRow("right-to-left override")
            << QStringLiteral("Anna\u202Eevil") << QStringLiteral("Annaevil");
        QTest::newRow("embeddings and isolates")
            << QStringLiteral("\u202Ax\u202C\u2066y\u2069\u2067z\u2068") << QStringLiteral("xyz");
        QTest::newRow("other control characters")
            << QStringLiteral("a\u0001b\u001Bc\u0085d\u009Fe\u007F") << QStringLiteral("abc de");
        QTest::newRow("10,000 characters") << QString(10000, u'я') << QString(100, u'я');
        QTest::newRow("Cyrillic, Latin and punctuation kept")
            << QStringLiteral("Ёлкин-Smith & O'Neil, 9А")
            << QStringLiteral("Ёлкин-Smith & O'Neil, 9А");
    }

    void nameStaysOneLine()
    {
        QFETCH(QString, entered);
        QFETCH(QString, kept);
        QGuiApplication::clipboard()->setText(entered);
        form->Edit1->setFocus();
        QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Edit1->text(), kept);

        // Typed through an input method, it is kept the same way.
        form->Edit1->clear();
        QInputMethodEvent typed;
        typed.setCommitString(entered);
        QApplication::sendEvent(form->Edit1, &typed);
        QCOMPARE(form->Edit1->text(), kept);

        // And the result box shows it as one line before the program's own text.
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(1)));
        QVERIFY(!pressStart().has_value());
        const auto result = pressAnswer();
        QVERIFY(result.has_value());
        QCOMPARE(result->text, kept + QStringLiteral(", Вы набрали->0 баллов\rВаша оценка - 2"));
    }

    void sizeStaysFixed()
    {
        form->resize(900, 700);
        QCOMPARE(form->size(), QSize(689, 393));
        form->showMaximized();
        QCOMPARE(form->size(), QSize(689, 393));
        form->showNormal();
        QCOMPARE(form->size(), QSize(689, 393));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
