// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "widgets/Panel.h"

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <memory>

#include <xcb/xcb.h>

class TestKeyboard : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    QWidget *control(const QString &name) const
    {
        return name == QStringLiteral("Form1") ? window.get() : window->findChild<QWidget *>(name);
    }

    QString focused() const
    {
        const QWidget *widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("none");
    }

    QString checkedOptions() const
    {
        QString checked;
        for (const QRadioButton *option : window->findChildren<QRadioButton *>())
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
            QTest::keyClick(target ? target : window.get(), key, modifiers);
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

    // A key as an X server reports it: first to the native event filters, which see every
    // event of the connection, then, unless Qt drops it, to the window that has the focus.
    void x11Key(QWidget *target, QEvent::Type type, Qt::Key key, bool reachesWindow = true)
    {
        xcb_key_press_event_t event{};
        event.response_type = type == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        event.detail = static_cast<xcb_keycode_t>((key & 0xff) + 8);
        event.time = static_cast<xcb_timestamp_t>(time);
        QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event,
                                                                nullptr);
        if (reachesWindow)
            sendToWindow(target, type, key, false, {});
    }

    // The left mouse button on a widget at a given time of the window system.
    static void mouseAt(QWidget *target, QEvent::Type type, quint64 at)
    {
        const QPointF pos = QRectF(target->rect()).center();
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, held,
                          Qt::NoModifier);
        event.setTimestamp(at);
        QApplication::sendEvent(target, &event);
    }

    // An attempt at the first of `blocks` questions, the rules closed, the answer button
    // focused.
    [[nodiscard]] bool atFirstQuestion(int blocks)
    {
        HELPER_VERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(blocks)));
        HELPER_VERIFY(startAttempt(QStringLiteral("Анна")));
        form->Button3Click();
        form->Button2->setFocus();
        HELPER_COMPARE(focused(), QStringLiteral("Button2"));
        return true;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(openWindow());
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(2)));
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // A test that failed while holding a key must not leave it held for the next.
        if (window)
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Right, Qt::Key_A})
                keyUp(window.get(), key);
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
        QCOMPARE(QApplication::focusWidget(), window.get());
        const QString band = form->Label3->caption();
        for (Qt::Key key :
             {Qt::Key_Return, Qt::Key_Space, Qt::Key_Right, Qt::Key_Down, Qt::Key_Escape})
            QVERIFY(!press(key));
        QCOMPARE(QApplication::focusWidget(), window.get());
        QCOMPARE(checkedOptions(), QStringLiteral("1"));
        QCOMPARE(form->Label3->caption(), band);

        // The first Tab goes to the rules' own button, which closes them; the answer
        // button, under the rules, is not pressed by a student who has not read them.
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Button3"));
        QVERIFY(!press(Qt::Key_Space));
        QVERIFY(!form->Panel2->isVisible());
        QCOMPARE(QApplication::focusWidget(), window.get());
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

    // A press answers the question the student sees: a second press hard on the one that
    // brought the question, or a click begun on the question before, answers nothing. Each
    // step is an input at a time in ms: c a click, d a double click, e an Enter, s a Space,
    // p and r the mouse button going down and up.
    void onePressAnswersOneQuestion_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("answered");
        QTest::newRow("double click") << "d0" << 1;
        QTest::newRow("second click after 200 ms") << "c0 c200" << 1;
        QTest::newRow("three clicks in a row") << "c0 c150 c300" << 1;
        QTest::newRow("second click after 500 ms") << "c0 c500" << 2;
        QTest::newRow("Enter twice in 150 ms") << "e0 e150" << 1;
        QTest::newRow("Enter twice in 500 ms") << "e0 e500" << 2;
        QTest::newRow("Space twice in 200 ms") << "s0 s200" << 1;
        QTest::newRow("click, then Enter at once") << "c0 e100" << 1;
        QTest::newRow("button held while Enter answers") << "p0 e100 r900" << 1;
        QTest::newRow("button held past the double click interval") << "p0 r900 c1400" << 2;
    }

    void onePressAnswersOneQuestion()
    {
        QFETCH(QString, steps);
        QFETCH(int, answered);
        QVERIFY(atFirstQuestion(20));
        QWidget *button = form->Button2;
        const quint64 base = 100000;
        for (const QString &step : steps.split(u' ')) {
            const quint64 at = base + step.mid(1).toULongLong();
            switch (step.at(0).unicode()) {
            case 'c':
                mouseAt(button, QEvent::MouseButtonPress, at);
                mouseAt(button, QEvent::MouseButtonRelease, at + 60);
                break;
            case 'd': // as the platform delivers it: the second press, then the double click
                mouseAt(button, QEvent::MouseButtonPress, at);
                mouseAt(button, QEvent::MouseButtonRelease, at + 60);
                mouseAt(button, QEvent::MouseButtonPress, at + 120);
                mouseAt(button, QEvent::MouseButtonDblClick, at + 120);
                mouseAt(button, QEvent::MouseButtonRelease, at + 180);
                break;
            case 'p':
                mouseAt(button, QEvent::MouseButtonPress, at);
                break;
            case 'r':
                mouseAt(button, QEvent::MouseButtonRelease, at);
                break;
            case 'e':
            case 's': {
                const Qt::Key key = step.at(0) == u'e' ? Qt::Key_Return : Qt::Key_Space;
                time = at;
                sendToWindow(button, QEvent::KeyPress, key, false, {});
                time = at + 50;
                sendToWindow(button, QEvent::KeyRelease, key, false, {});
                break;
            }
            }
        }
        QCOMPARE(form->QuestionNumber - 1, answered);
        QCOMPARE(form->AnsweredCount, answered);
    }

    // A busy program handles a click a second late and shows the next question only then:
    // a second click made before that, though well past the double-click interval, was
    // made on the old question. The times here are the program's own clock, which the
    // window system's follows.
    void pressMadeBeforeTheQuestionShowed_data()
    {
        QTest::addColumn<int>("secondClickAgo"); // ms before the events are handled
        QTest::addColumn<int>("answered");
        QTest::newRow("made before the question showed") << 500 << 1;
        QTest::newRow("made after it showed") << -50 << 2;
    }

    void pressMadeBeforeTheQuestionShowed()
    {
        QFETCH(int, secondClickAgo);
        QFETCH(int, answered);
        QVERIFY(atFirstQuestion(20));
        QWidget *button = form->Button2;
        using namespace std::chrono;
        const auto now = static_cast<quint64>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        // A right click handled at once shows how the two clocks stand.
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)),
                              Qt::RightButton, Qt::NoButton, Qt::NoModifier);
            event.setTimestamp(now);
            QApplication::sendEvent(button, &event);
        }
        mouseAt(button, QEvent::MouseButtonPress, now - 1000);
        mouseAt(button, QEvent::MouseButtonRelease, now - 940);
        const quint64 second = now - secondClickAgo;
        mouseAt(button, QEvent::MouseButtonPress, second);
        mouseAt(button, QEvent::MouseButtonRelease, second + 60);
        QCOMPARE(form->AnsweredCount, answered);
    }

    // A key tapped to give the last answer comes up while the result box blocks the window:
    // Qt drops that release, and the next press must still close the box. A key held down
    // keeps repeating into the box, which ignores it until the key comes up and goes down.
    void resultBoxTakesTheNextRealPress_data()
    {
        QTest::addColumn<int>("repeats"); // 0: a tap; else how the held key repeats
        QTest::newRow("tap, its release dropped") << 0;
        QTest::newRow("held, presses with no release between") << 1;
        QTest::newRow("held, release and press at one time") << 2;
    }

    void resultBoxTakesTheNextRealPress()
    {
        QFETCH(int, repeats);
        QVERIFY(atFirstQuestion(1));
        bool openThroughRepeats = true;
        bool closedByNextPress = false;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            QWidget *target = box->focusWidget() ? box->focusWidget() : box;
            if (repeats == 0) {
                time += 40;
                x11Key(window.get(), QEvent::KeyRelease, Qt::Key_Return, false);
            } else {
                for (int n = 0; n < 5; ++n) {
                    time += 33;
                    if (repeats == 2)
                        x11Key(target, QEvent::KeyRelease, Qt::Key_Return);
                    x11Key(target, QEvent::KeyPress, Qt::Key_Return);
                }
                openThroughRepeats = box->isVisible();
                time += 33;
                x11Key(target, QEvent::KeyRelease, Qt::Key_Return);
            }
            time += 120;
            x11Key(target, QEvent::KeyPress, Qt::Key_Return);
            closedByNextPress = !box->isVisible();
            time += 100;
            x11Key(window.get(), QEvent::KeyRelease, Qt::Key_Return, !closedByNextPress);
            if (!closedByNextPress)
                box->close();
        });
        time += 100;
        x11Key(form->Button2, QEvent::KeyPress, Qt::Key_Return);
        QVERIFY(openThroughRepeats);
        QVERIFY(closedByNextPress);
        QCOMPARE(form->AnsweredCount, 1);
    }

    // A key whose release went to another program's window, unseen, and that has not
    // repeated since, is up: its next press counts. One still repeating is held.
    void releaseSentElsewhere_data()
    {
        QTest::addColumn<int>("gap"); // ms from the press to the next
        QTest::addColumn<int>("answered");
        QTest::newRow("pressed again after 3 s") << 3000 << 2;
        QTest::newRow("a press 1 s later, as a slow repeat") << 1000 << 1;
    }

    void releaseSentElsewhere()
    {
        QFETCH(int, gap);
        QFETCH(int, answered);
        QVERIFY(atFirstQuestion(20));
        time += 100;
        x11Key(form->Button2, QEvent::KeyPress, Qt::Key_Return);
        time += gap;
        x11Key(form->Button2, QEvent::KeyPress, Qt::Key_Return);
        time += 100;
        x11Key(form->Button2, QEvent::KeyRelease, Qt::Key_Return);
        QCOMPARE(form->AnsweredCount, answered);
    }

    // After the result the name field has the focus, with the last name selected for the
    // next student to type over: a stray Enter presses nothing. The answer button itself
    // still answers "I/O error 104." when pressed.
    void resultLeavesTheFocusInTheName()
    {
        QVERIFY(atFirstQuestion(1));
        const auto result = runAndCloseBox([&] {
            keyDown(form->Button2, Qt::Key_Return);
            keyUp(form->Button2, Qt::Key_Return);
        });
        QVERIFY(result && !result->isErrorBox);
        // The window system gives the window the keyboard back.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(focused(), QStringLiteral("Edit1"));
        QCOMPARE(form->Edit1->selectedText(), QStringLiteral("Анна"));
        QVERIFY(!runAndCloseBox([&] {
            keyDown(form->Edit1, Qt::Key_Return);
            keyUp(form->Edit1, Qt::Key_Return);
        }));
        QCOMPARE(form->AnsweredCount, 1);
        form->Button2->setFocus();
        const auto press = runAndCloseBox([&] {
            keyDown(form->Button2, Qt::Key_Return);
            keyUp(form->Button2, Qt::Key_Return);
        });
        QVERIFY(press && press->isErrorBox);
        QCOMPARE(press->text, QStringLiteral("I/O error 104."));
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
        window->resize(900, 700);
        QCOMPARE(window->size(), QSize(689, 393));
        window->showMaximized();
        QCOMPARE(window->size(), QSize(689, 393));
        window->showNormal();
        QCOMPARE(window->size(), QSize(689, 393));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
