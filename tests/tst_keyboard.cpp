#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "widgets/Panel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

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

private Q_SLOTS:
    void init()
    {
        QVERIFY(openWindow());
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(2)));
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { QVERIFY(closeWindow()); }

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

        // Tab finds the answer button; the rules close with their own button.
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Button2"));
        press(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("Button3"));
        QVERIFY(!press(Qt::Key_Space));
        QVERIFY(!form->Panel2->isVisible());
        QCOMPARE(QApplication::focusWidget(), form.get());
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
