#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "system/Clock.h"
#include "widgets/Label.h"
#include "widgets/Panel.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

QList<std::pair<const QObject *, QAccessible::Event>> announced;

void recordAnnouncement(QAccessibleEvent *event)
{
    announced.append({event->object(), event->type()});
}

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

    // What a screen reader reads is what is drawn: bank text as written, "&" and all.
    void labelsReadAsDrawn()
    {
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        QCOMPARE(nameOf(form->Label3),
                 QStringLiteral("Что значит R&&D и &x?\rА) a\tb\rБ) b\rВ) c\r"));
        for (platform::Label *label :
             {form->Label1, form->Label2, form->Label3, form->Label4, form->Label5}) {
            QCOMPARE(roleOf(label), QAccessible::StaticText);
            QCOMPARE(nameOf(label), label->displayText());
        }
        QVERIFY(nameOf(form->Label4).startsWith(QStringLiteral("Время: 30 минут")));
        QCOMPARE(nameOf(form->Button3), QStringLiteral("ОК"));
        QCOMPARE(nameOf(form->RadioButton3), QStringLiteral("А"));
        QCOMPARE(nameOf(form->RadioButton2), QStringLiteral("Второй курс"));
        QCOMPARE(roleOf(form.get()), QAccessible::Window);
        QCOMPARE(roleOf(form->Panel1), QAccessible::Pane);
    }

    // A new question is announced; the countdown in the caption is not, though the
    // caption can still be read on request. (Headless, Qt sends no events of its own, so
    // the events go to the program's handler directly.)
    void countdownIsNotAnnounced()
    {
        QVERIFY(startAttempt(QStringLiteral("Анна")));
        // A tick in a wall-clock second other than the one the clock last counted.
        platform::setSecondSource([] { return quint16(30); });
        form->Timer1Timer();
        platform::setSecondSource({});
        QCOMPARE(nameOf(form.get()), QStringLiteral("29:58"));

        const QAccessible::UpdateHandler programs = QAccessible::installUpdateHandler(nullptr);
        QAccessible::installUpdateHandler(programs);
        QVERIFY(programs && programs != recordAnnouncement);
        announced.clear();
        QAccessibleEvent caption(form.get(), QAccessible::NameChanged);
        programs(&caption);
        QAccessibleEvent band(form->Label3, QAccessible::NameChanged);
        programs(&band);
        QAccessibleEvent focus(form->Button2, QAccessible::Focus);
        programs(&focus);
        const decltype(announced) expected = {{form->Label3, QAccessible::NameChanged},
                                              {form->Button2, QAccessible::Focus}};
        QCOMPARE(announced, expected);
    }

    void boxesAreAlerts()
    {
        QAccessible::Role role = QAccessible::NoRole;
        QString spoken;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            role = roleOf(box);
            spoken = nameOf(box->findChild<platform::Label *>());
        });
        // Nobody typed a name: the empty-name message.
        QVERIFY(pressStart());
        QCOMPARE(role, QAccessible::AlertMessage);
        QCOMPARE(spoken, QStringLiteral("Пожалуйста, введите свое имя"));

        role = QAccessible::NoRole;
        QTimer::singleShot(0, [&] { role = roleOf(QApplication::activeModalWidget()); });
        QVERIFY(pressAnswer());
        QCOMPARE(role, QAccessible::AlertMessage);
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
