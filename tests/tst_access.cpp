// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "system/Clock.h"
#include "widgets/Announcer.h"
#include "widgets/Label.h"
#include "widgets/Panel.h"
#include "widgets/Picture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QList<std::pair<const QObject *, QAccessible::Event>> announced;

void recordAnnouncement(QAccessibleEvent *event)
{
    announced.append({event->object(), event->type()});
}

// Calls back each time a widget is shown.
class ShowWatch final : public QObject
{
public:
    ShowWatch(QWidget *widget, std::function<void()> onShow) : m_onShow(std::move(onShow))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_onShow();
        return false;
    }

private:
    std::function<void()> m_onShow;
};

QString nameOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

QAccessible::Role roleOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->role() : QAccessible::NoRole;
}

} // namespace

class TestAccess : public QObject, private WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the program's own handler, so it hears only what that lets through.
        QAccessible::installUpdateHandler(recordAnnouncement);
    }

    void init()
    {
        announced.clear();
        QVERIFY(openWindow());
        // "Что значит R&&D и &x?", "А) a<tab>b", "Б) b", "В) c" in Windows-1251.
        QVERIFY(folder->write(QStringLiteral("Quest.bse"),
                              "\xD7\xF2\xEE \xE7\xED\xE0\xF7\xE8\xF2 R&&D \xE8 &x?\r\n"
                              "\xC0) a\tb\r\n\xC1) b\r\n\xC2) c\r\n"));
    }

    void cleanup() { QVERIFY(closeWindow()); }

    // What a screen reader reads is what is drawn: bank text as written, "&" and all, each
    // line ending as a sentence so that speech pauses between lines. (The rules say their
    // bands of points in words: see rulesSayTheirRangesInWords.)
    void labelsReadAsDrawn()
    {
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        QCOMPARE(nameOf(form->Label3),
                 QStringLiteral("Что значит R&&D и &x?\nА) a\tb.\nБ) b.\nВ) c."));
        for (widgets::Label *label :
             {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5})
            QCOMPARE(roleOf(label), QAccessible::StaticText);
        QCOMPARE(nameOf(form->Label1), QStringLiteral("Пожалуйста, введите свое имя."));
        QCOMPARE(nameOf(form->RadioButton2), QStringLiteral("Второй курс"));
        QCOMPARE(roleOf(window.get()), QAccessible::Window);
        QCOMPARE(roleOf(form->Panel1), QAccessible::Pane);
    }

    // The rules draw each band of points as "34-40", which a screen reader would say as "34
    // дефис 40": it hears "От 34 до 40" instead, both when a start announces the rules and
    // when it reads the panel, while the panel draws exactly what it always did.
    void rulesSayTheirRangesInWords_data()
    {
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("spoken");
        const auto drawn = [](int minutes) {
            return QStringLiteral("Время: %1 минут\rКоличество вопросов: 20\r"
                                  "Количество баллов за правильный ответ: 2\r"
                                  "34-40 баллов : оценка 5\r28-32 баллов: оценка 4\r"
                                  "22-26 баллов: оценка 3\rМенее 22 баллов: оценка 2")
                .arg(minutes);
        };
        const auto spoken = [](int minutes) {
            return QStringLiteral("Время: %1 минут.\nКоличество вопросов: 20.\n"
                                  "Количество баллов за правильный ответ: 2.\n"
                                  "От 34 до 40 баллов: оценка 5.\nОт 28 до 32 баллов: оценка 4.\n"
                                  "От 22 до 26 баллов: оценка 3.\nМенее 22 баллов: оценка 2.")
                .arg(minutes);
        };
        QTest::newRow("first course") << true << drawn(30) << spoken(30);
        QTest::newRow("second course") << false << drawn(20) << spoken(20);
    }

    void rulesSayTheirRangesInWords()
    {
        QFETCH(bool, firstCourse);
        QFETCH(QString, drawn);
        QFETCH(QString, spoken);
        auto *notice = window->findChild<widgets::Announcer *>();
        QVERIFY(notice);
        QStringList announced;
        ShowWatch watch(notice, [&] { announced.append(nameOf(notice)); });
        QVERIFY(
            folder->write(QStringLiteral("Quest2.bse"), folder->read(QStringLiteral("Quest.bse"))));
        QVERIFY(startAttempt(QStringLiteral("Анна"), firstCourse));
        QCOMPARE(announced, QStringList{spoken});
        widgets::Label *rules = firstCourse ? form->Label4 : form->Label5;
        QVERIFY(rules->isVisible());
        QCOMPARE(rules->caption(), drawn);
        QCOMPARE(rules->displayText(), drawn);
        QCOMPARE(nameOf(rules), spoken);
        // The other course's panel, made hidden at the same start, speaks the same way.
        widgets::Label *other = firstCourse ? form->Label5 : form->Label4;
        QVERIFY(!nameOf(other).contains(u'-'));
        QVERIFY(nameOf(other).contains(QStringLiteral("От 34 до 40 баллов: оценка 5.")));
    }

    // A new question is announced; the countdown in the caption is not, though the
    // caption can still be read on request. (Headless, Qt sends no events of its own, so
    // the events go to the program's handler directly.)
    void countdownIsNotAnnounced()
    {
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        // A tick in a wall-clock second other than the one the clock last counted.
        sys::setSecondSource([] { return quint16(30); });
        form->Timer1Timer();
        sys::setSecondSource({});
        QCOMPARE(nameOf(window.get()), QStringLiteral("29:58"));

        const QAccessible::UpdateHandler programs = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(programs);
        QVERIFY(programs && programs != recordAnnouncement);
        announced.clear();
        QAccessibleEvent caption(window.get(), QAccessible::NameChanged);
        programs(&caption);
        QAccessibleEvent band(form->Label3, QAccessible::NameChanged);
        programs(&band);
        QAccessibleEvent focus(form->Button2, QAccessible::Focus);
        programs(&focus);
        const decltype(announced) expected = {{form->Label3, QAccessible::NameChanged},
                                              {form->Button2, QAccessible::Focus}};
        QCOMPARE(announced, expected);
    }

    // Each control says what it is for: the prompts label the name field and the course,
    // each look-alike "OK" says what it does after its visible caption, and each answer
    // option carries the text of its option in the block on screen.
    void controlsSayWhatTheyAreFor()
    {
        QCOMPARE(nameOf(form->Edit1), QStringLiteral("Пожалуйста, введите свое имя"));
        for (QRadioButton *course : {form->RadioButton1, form->RadioButton2}) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(course);
            QCOMPARE(iface->text(QAccessible::Description),
                     QStringLiteral("Пожалуйста, укажите курс на  котором вы учитесь"));
        }
        QCOMPARE(nameOf(form->Button1), QStringLiteral("OK, начать тест"));
        QCOMPARE(nameOf(form->Button2), QStringLiteral("OK, ответить"));
        QCOMPARE(
            QAccessible::queryAccessibleInterface(form->Button2)->text(QAccessible::Description),
            QStringLiteral("Стрелки выбирают ответ А, Б или В, эта кнопка отправляет его"));
        QCOMPARE(nameOf(form->RadioButton3), QStringLiteral("А"));

        // Read aloud, "А) yes" would say the parenthesis; a bank line without its letter still
        // reads with it.
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), "Q\r\n\xC0) yes\r\nno\r\n\xC2) \r\n"));
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        // The rules panels are made on the first start.
        QCOMPARE(nameOf(form->Button3), QStringLiteral("ОК, закрыть правила"));
        QCOMPARE(nameOf(form->Button4), QStringLiteral("OK, закрыть правила"));
        QCOMPARE(nameOf(form->RadioButton3), QStringLiteral("А, yes"));
        QCOMPARE(nameOf(form->RadioButton4), QStringLiteral("Б, no"));
        QCOMPARE(nameOf(form->RadioButton5), QStringLiteral("В"));
        QCOMPARE(roleOf(form->RadioButton3), QAccessible::RadioButton);
    }

    // Without moving the focus, a screen reader is told the rules when a start shows them,
    // and each block once when it appears: when the rules close and after each answer that
    // brings a new one. The last answer brings the result box, which speaks for itself.
    // (Headless, Qt has no accessibility bridge to send events to; what reaches a screen
    // reader is the notification object appearing, which is watched here.)
    void rulesAndBlocksAreAnnouncedOnce()
    {
        const QByteArray second = "\xC2\xF2\xEE\xF0\xEE\xE9\r\n\xC0) 1\r\n\xC1) 2\r\n\xC2) 3\r\n";
        QVERIFY(folder->write(QStringLiteral("Quest.bse"),
                              folder->read(QStringLiteral("Quest.bse")) + second));
        auto *notice = window->findChild<widgets::Announcer *>();
        QVERIFY(notice);
        QCOMPARE(roleOf(notice), QAccessible::Notification);
        QVERIFY(!notice->isVisible());
        QStringList shown;
        ShowWatch watch(notice, [&] { shown.append(nameOf(notice)); });

        QVERIFY(startAttempt(QStringLiteral("Анна")));
        QCOMPARE(shown, QStringList{nameOf(form->Label4)});
        QVERIFY(shown.first().startsWith(QStringLiteral("Время: 30 минут.\n")));

        shown.clear();
        QTest::mouseClick(form->Button3, Qt::LeftButton);
        QCOMPARE(shown, QStringList{nameOf(form->Label3)});
        const QString first = shown.first();

        shown.clear();
        QVERIFY(!pressAnswer().has_value());
        QCOMPARE(shown, QStringList{nameOf(form->Label3)});
        QVERIFY(shown.first() != first);

        shown.clear();
        QVERIFY(pressAnswer().has_value());
        QCOMPARE(shown, QStringList());
        // Nothing of it shows on the screen: it lies under the picture, at the bottom of
        // the window's stack.
        QVERIFY(window->children().indexOf(notice) < window->children().indexOf(form->Image1));
    }

    void boxesAreAlerts()
    {
        QAccessible::Role role = QAccessible::NoRole;
        QString spoken;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            role = roleOf(box);
            spoken = nameOf(box->findChild<widgets::Label *>());
        });
        // Nobody typed a name: the empty-name message.
        QVERIFY(pressStart());
        QCOMPARE(role, QAccessible::AlertMessage);
        QCOMPARE(spoken, QStringLiteral("Пожалуйста, введите свое имя."));

        // The result is spoken without the drawn arrow and dash, which a screen reader reads
        // as "дефис больше" ("more than") and "дефис".
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        spoken.clear();
        QTimer::singleShot(0, [&] {
            if (QWidget *box = QApplication::activeModalWidget())
                spoken = nameOf(box->findChild<widgets::Label *>());
        });
        QVERIFY(pressAnswer().has_value());
        QCOMPARE(spoken, QStringLiteral("Анна, Вы набрали 0 баллов.\nВаша оценка 2."));

        role = QAccessible::NoRole;
        QTimer::singleShot(0, [&] { role = roleOf(QApplication::activeModalWidget()); });
        QVERIFY(pressAnswer());
        QCOMPARE(role, QAccessible::AlertMessage);
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
