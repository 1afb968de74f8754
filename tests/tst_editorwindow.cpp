// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CheckRun.h"
#include "FileSizeLimit.h"
#include "Unprivileged.h"
#include "WindowFixture.h"
#include "editor/CommandLine.h"
#include "editor/EditorWindow.h"
#include "editor/Preview.h"
#include "editor/QuestionForm.h"
#include "io/Win1251.h"
#include "questions/BankReading.h"
#include "questions/Import.h"
#include "widgets/Label.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>

using questions::Question;
using scoring::Course;

Q_DECLARE_METATYPE(Course)

namespace {

QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

QChar letterAt(int n)
{
    return scoring::letter(scoring::Options[static_cast<std::size_t>(n)]);
}

// Runs `action` and answers each modal window it opens, in order: a file dialog with the
// next of `answers` (an empty one cancels it), a box of several buttons with the button
// of the next answer's text. A box with one button is read and closed without an answer.
QList<SeenBox> runAnswering(const std::function<void()> &action, QStringList answers = {})
{
    QList<SeenBox> seen;
    runHandlingModals(action, [&](QWidget *modal) {
        if (auto *files = qobject_cast<QFileDialog *>(modal)) {
            SeenBox box;
            box.title = files->windowTitle();
            box.text = QStringLiteral("<file dialog>");
            seen.append(box);
            const QString file = answers.isEmpty() ? QString() : answers.takeFirst();
            if (file.isEmpty()) {
                files->reject();
                return;
            }
            // The file the dialog proposed, if any, is no longer chosen once the teacher
            // types another name, as typing into the focused field deselects it.
            auto *name = files->findChild<QLineEdit *>(u"fileNameEdit"_qs);
            files->findChild<QAbstractItemView *>(u"listView"_qs)->clearSelection();
            name->setText(file);
            QTest::keyClick(name, Qt::Key_Return);
            return;
        }
        auto *message = qobject_cast<QMessageBox *>(modal);
        if (!message) {
            qobject_cast<QDialog *>(modal)->reject();
            return;
        }
        seen.append(seenBox(modal));
        QAbstractButton *button = message->buttons().value(0);
        if (message->buttons().size() > 1) {
            const QString wanted = answers.isEmpty() ? QString() : answers.takeFirst();
            for (QAbstractButton *candidate : message->buttons())
                if (candidate->text() == wanted)
                    button = candidate;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    });
    return seen;
}

QStringList textsOf(const QList<SeenBox> &boxes)
{
    QStringList texts;
    for (const SeenBox &box : boxes)
        texts.append(box.text);
    return texts;
}

// The four lines a question of the student's band shows, from its caption.
QStringList bandLines(const widgets::Label *band)
{
    QStringList lines = band->caption().split(u'\r');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// kurstest-editor's window driven as a teacher drives it: by its menus, keys and fields,
// with the boxes it opens read and answered, and the banks it saves taken by the student's
// window.
class TestEditorWindow : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    std::unique_ptr<editor::EditorWindow> editorWindow;

    [[nodiscard]] bool openEditor()
    {
        editorWindow = std::make_unique<editor::EditorWindow>();
        editorWindow->show();
        HELPER_VERIFY(QTest::qWaitForWindowExposed(editorWindow.get()));
        QApplication::setActiveWindow(editorWindow.get());
        return true;
    }

    QListWidget *list() const { return editorWindow->findChild<QListWidget *>(u"questions"_qs); }
    editor::QuestionForm *questionForm() const
    {
        return editorWindow->findChild<editor::QuestionForm *>();
    }
    QAction *action(const char *name) const
    {
        return editorWindow->findChild<QAction *>(QLatin1String(name));
    }
    QStringList notes(const char *list) const
    {
        QStringList texts;
        const auto *widget = editorWindow->findChild<QListWidget *>(QLatin1String(list));
        for (int n = 0; n < widget->count(); ++n)
            texts.append(widget->item(n)->text());
        return texts;
    }
    QStringList listTexts() const
    {
        QStringList texts;
        for (int n = 0; n < list()->count(); ++n)
            texts.append(list()->item(n)->text());
        return texts;
    }

    // A key pressed where the editor's focus is, as the teacher presses it. The offscreen
    // platform hands the activation to the first window when a box closes, where a window
    // manager gives it back to the box's owner: the editor takes it back first.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QApplication::activeWindow() != editorWindow.get()) {
            editorWindow->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(editorWindow.get()));
        }
        QWidget *focus = editorWindow->focusWidget();
        QTest::keyClick(focus ? focus : editorWindow.get(), key, modifiers);
    }

    // Opens a bank through Ctrl+O and the file dialog; the boxes that showed.
    QList<SeenBox> openByKeys(const QString &path, const QStringList &answers = {})
    {
        QStringList all{path};
        all.append(answers);
        return runAnswering([&] { press(Qt::Key_O, Qt::ControlModifier); }, all);
    }

    // A copy of a sample bank in the class folder, opened in the editor without a box.
    [[nodiscard]] bool openSample(const char *name)
    {
        HELPER_VERIFY(folder->write(QLatin1String(name), sampleBank(name)));
        const QList<SeenBox> boxes = openByKeys(folder->path(QLatin1String(name)));
        HELPER_COMPARE(textsOf(boxes), QStringList{u"<file dialog>"_qs});
        HELPER_COMPARE(list()->count(), 20);
        return true;
    }

    void choose(int row)
    {
        list()->setFocus();
        list()->setCurrentRow(row);
    }

    // Types into a field key by key; QTest::keyClicks knows Latin letters only.
    static void type(QWidget *field, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Replaces the text of a field by typing, as the teacher does.
    static void retype(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        type(field, text);
    }

    bool modifiedMark() const { return editorWindow->isWindowModified(); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(openWindow());
        QVERIFY(openEditor());
    }

    void cleanup()
    {
        editorWindow.reset();
        QVERIFY(closeWindow());
    }

    // The teacher's day: a sample bank opened, a question reworded, another's right answer
    // changed, an option pinned to its letter and a question added in the middle, then
    // saved. The saved bank reads back with every right answer where the teacher marked
    // it, passes kurstest-check, and the student who answers by the marks gets 40 of 40.
    void teacherEditsAndTheStudentScoresFull_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<Course>("course");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("first course") << u"Quest.bse"_qs << Course::First << false;
        QTest::newRow("second course") << u"Quest2.bse"_qs << Course::Second << false;
        QTest::newRow("first course, saved in UTF-8") << u"Quest.bse"_qs << Course::First << true;
    }

    void teacherEditsAndTheStudentScoresFull()
    {
        QFETCH(QString, bank);
        QFETCH(Course, course);
        QFETCH(bool, utf8);
        const QByteArray original = sampleBank(qPrintable(bank));
        QVERIFY(openSample(qPrintable(bank)));
        QVERIFY(!modifiedMark());
        QVERIFY(editorWindow->windowTitle().startsWith(bank + u"[*]"_qs));
        // Every right answer of the sample is marked, from the course's key.
        const io::Result<questions::QuestionFile> sample =
            questions::openBank(folder->path(bank), course);
        QVERIFY(sample.ok());
        QList<Question> expected = sample.value().questions;
        for (int q = 0; q < 20; ++q) {
            choose(q);
            QVERIFY(expected[q].right.has_value());
            QVERIFY(questionForm()->right(*expected[q].right)->isChecked());
            QCOMPARE(questionForm()->option(0)->text(), expected[q].options[0]);
        }
        QVERIFY(!listTexts().join(u'\n').contains(u"не оценивается"_qs));

        choose(0);
        retype(questionForm()->text(), u"Сколько бит в одном байте? (проверено)"_qs);
        expected[0].text = u"Сколько бит в одном байте? (проверено)"_qs;
        QVERIFY(modifiedMark());

        choose(1);
        const int newRight = (*expected[1].right + 1) % 3;
        QTest::mouseClick(questionForm()->right(newRight), Qt::LeftButton, {}, QPoint(5, 8));
        expected[1].right = newRight;

        choose(2);
        const int pinned = (*expected[2].right + 2) % 3; // a wrong option, kept at its letter
        QTest::mouseClick(questionForm()->pin(pinned), Qt::LeftButton, {}, QPoint(5, 8));
        expected[2].pinned[static_cast<std::size_t>(pinned)] = true;

        // Added after the third: the last of the sample's questions moves past the key.
        press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(list()->count(), 21);
        QCOMPARE(list()->currentRow(), 3);
        QCOMPARE(QApplication::focusWidget(), questionForm()->text());
        Question added;
        added.text = u"Что такое бит?"_qs;
        added.options = {u"единица информации"_qs, u"единица длины"_qs, u"единица массы"_qs};
        added.right = 0;
        type(questionForm()->text(), added.text);
        for (int n = 0; n < 3; ++n)
            retype(questionForm()->option(n), added.options[static_cast<std::size_t>(n)]);
        press(Qt::Key_1, Qt::ControlModifier);
        expected.insert(3, added);
        QVERIFY(questionForm()->right(0)->isChecked());
        QVERIFY(listTexts().last().endsWith(u" — не оценивается"_qs));

        if (utf8)
            action("utf8")->trigger();
        QCOMPARE(textsOf(runAnswering([&] { press(Qt::Key_S, Qt::ControlModifier); })),
                 QStringList());
        QVERIFY(!modifiedMark());
        QCOMPARE(folder->read(bank + u".bak"_qs), original);
        // Russian text in Windows-1251 is never valid UTF-8.
        const QByteArray saved = folder->read(bank);
        QCOMPARE(QByteArrayView(saved).isValidUtf8(), utf8);
        QCOMPARE(saved.count("\r\n"), 21 * 4);

        const CheckRun checked = runCheck(folder->path(bank));
        QCOMPARE(checked.status, 0);
        QVERIFY2(!checked.out.contains(u"error"_qs), qPrintable(checked.out));

        // Read back: each question with its right option and its pinned one where the
        // teacher left them.
        editorWindow.reset();
        QVERIFY(openEditor());
        QCOMPARE(textsOf(openByKeys(folder->path(bank))), QStringList{u"<file dialog>"_qs});
        QCOMPARE(list()->count(), 21);
        QHash<QString, QString> marks; // question → the right option's text
        for (const Question &q : std::as_const(expected))
            marks.insert(q.text, q.options[static_cast<std::size_t>(*q.right)]);
        int unscored = 0;
        for (int row = 0; row < 21; ++row) {
            choose(row);
            const QString text = questionForm()->text()->toPlainText();
            const auto teacher = std::find_if(expected.cbegin(), expected.cend(),
                                              [&](const Question &q) { return q.text == text; });
            QVERIFY2(teacher != expected.cend(), qPrintable(text));
            int right = -1;
            for (int n = 0; n < 3; ++n)
                if (questionForm()->right(n)->isChecked())
                    right = n;
            if (row >= 20) {
                // Past the key: the bank does not tell its right answer.
                QCOMPARE(right, -1);
                ++unscored;
                continue;
            }
            QVERIFY(right >= 0);
            QCOMPARE(questionForm()->option(right)->text(), marks.value(text));
            for (int n = 0; n < 3; ++n)
                if (teacher->pinned[static_cast<std::size_t>(n)])
                    QCOMPARE(questionForm()->option(n)->text(),
                             teacher->options[static_cast<std::size_t>(n)]);
        }
        QCOMPARE(unscored, 1);

        // The student's window, answered by the teacher's marks.
        QVERIFY(startAttempt(u"Иванова"_qs, course == Course::First));
        std::optional<SeenBox> result;
        int presses = 0;
        while (!result && presses <= 30) {
            const QStringList lines = bandLines(form->Label3);
            QCOMPARE(lines.size(), 4);
            const QString right = marks.value(lines[0]);
            QVERIFY2(!right.isEmpty(), qPrintable(lines[0]));
            for (int n = 0; n < 3; ++n)
                if (lines[n + 1] == QString(letterAt(n)) + u") "_qs + right)
                    QTest::mouseClick(optionFor(letterAt(n)), Qt::LeftButton, {}, QPoint(5, 8));
            result = pressAnswer();
            ++presses;
        }
        QCOMPARE(presses, 21);
        QVERIFY(result.has_value());
        QCOMPARE(result->text, u"Иванова, Вы набрали->40 баллов\rВаша оценка - 5"_qs);
    }

    // The preview is the student's band: the same block draws the same pixels.
    void previewDrawsAsTheStudentsBand_data()
    {
        QTest::addColumn<QStringList>("block");
        QTest::newRow("a line for each line")
            << QStringList{u"Сколько будет 2 + 2?"_qs, u"А) 3"_qs, u"Б) 5"_qs, u"В) 4"_qs};
        QTest::newRow("a question that wraps")
            << QStringList{u"Какое из утверждений о ссылках и указателях в C++ верно, если "
                           u"ссылка объявлена как int &r = x, а указатель как int *p = &x, и обе "
                           u"переменные видны в одной области?"_qs,
                           u"А) никакое"_qs, u"Б) первое"_qs, u"В) оба"_qs};
        QTest::newRow("ampersands and tabs as written")
            << QStringList{u"a && b,\tint &r"_qs, u"А) &x"_qs, u"Б) 1"_qs, u"В) 2"_qs};
        QTest::newRow("a block too tall for the band") << QStringList{
            u"слово "_qs.repeated(300).trimmed(), u"А) 1"_qs, u"Б) 2"_qs, u"В) 3"_qs};
    }

    void previewDrawsAsTheStudentsBand()
    {
        QFETCH(QStringList, block);
        // One block, whose right answer, В at the first course's position 1, stays there.
        QVERIFY(folder->write(u"Quest.bse"_qs,
                              "\xEF\xBB\xBF" + (block.join(u"\r\n"_qs) + u"\r\n"_qs).toUtf8()));
        QCOMPARE(textsOf(openByKeys(folder->path(u"Quest.bse"_qs))),
                 QStringList{u"<file dialog>"_qs});
        QVERIFY(startAttempt(u"Иванова"_qs));
        const auto *preview = editorWindow->findChild<editor::Preview *>();
        QCOMPARE(preview->size(), form->Label3->size());
        QCOMPARE(preview->band()->caption(), form->Label3->caption());
        QCOMPARE(preview->band()->grab().toImage(), form->Label3->grab().toImage());
    }

    // The preview shows the options at the letters the save gives them, "А) " and all.
    void previewShowsTheLayout()
    {
        QVERIFY(openSample("Quest.bse"));
        choose(0); // right: В, where the first course's key wants it
        const auto *preview = editorWindow->findChild<editor::Preview *>();
        const QStringList before = bandLines(preview->band());
        QCOMPARE(before.mid(1), (QStringList{u"А) 4"_qs, u"Б) 16"_qs, u"В) 8"_qs}));
        press(Qt::Key_1, Qt::ControlModifier); // now "4" is right, and must stand at В
        QCOMPARE(bandLines(preview->band()).mid(1),
                 (QStringList{u"А) 16"_qs, u"Б) 8"_qs, u"В) 4"_qs}));
    }

    // What stops a save says why in a box, and leaves the bank and the folder as they were.
    void saveFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("box");
        QTest::newRow("read-only folder")
            << u"read-only"_qs
            << u"Банк «Quest.bse» не сохранён: не удалось сохранить прежний банк как "
               u"Quest.bse.bak, поэтому Quest.bse не заменён: не удалось записать Quest.bse.bak: "
               u"File access denied.\n"
               u"Прежний банк, если он был, остался как был."_qs;
        QTest::newRow("full disk")
            << u"full disk"_qs
            << u"Банк «Quest.bse» не сохранён: не удалось записать Quest.bse: Disk full.\n"
               u"Прежний банк, если он был, остался как был."_qs;
        QTest::newRow("pins no layout can keep")
            << u"conflict"_qs
            << u"Банк «Quest.bse» не сохранён: ключ первого курса не подходит: позиции 2, 3, 8, "
               u"11 и 15 ждут верный ответ под буквой Б, а так не может встать ни один "
               u"вопрос;\nвопрос 1: верный ответ закреплён за буквой А, а нужна Б;\n"_qs;
        QTest::newRow("a letter Windows-1251 lacks")
            << u"encoding"_qs
            << u"Банк «Quest.bse» не сохранён: \nвопрос 5: вариант 1, ошибка: для «π» нет "
               u"кода в Windows-1251"_qs;
        QTest::newRow("the other course's name")
            << u"name"_qs
            << u"Банк «Quest2.bse» не сохранён: программа задаёт его курсу «второй курс», а "
               u"вопросы разложены по ключу курса «первый курс». Выберите курс «второй курс» "
               u"или сохраните банк под именем Quest.bse."_qs;
    }

    void saveFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, box);
        if (fault == u"read-only" && ranUnprivileged())
            return;
        QVERIFY(openSample("Quest.bse"));
        QVERIFY(folder->write(u"Quest2.bse"_qs, "untouched\r\n"));
        const QStringList entries = folder->entries();
        const QByteArray old = folder->read(u"Quest.bse"_qs);
        // A change that makes the bank larger than it was.
        choose(4);
        retype(questionForm()->option(0),
               fault == u"encoding" ? u"π ≈ 3,14"_qs : u"длинный ответ "_qs.repeated(20));
        if (fault == u"conflict") {
            for (int q = 0; q < 20; ++q) {
                choose(q);
                press(Qt::Key_1, Qt::ControlModifier);
                QTest::mouseClick(questionForm()->pin(0), Qt::LeftButton, {}, QPoint(5, 8));
            }
            QVERIFY(notes("setNotes").join(u'\n').contains(u"ключ первого курса не подходит"_qs));
        }
        QList<SeenBox> boxes;
        const QString dir = folder->path(QString());
        if (fault == u"read-only") {
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
            boxes = runAnswering([&] { press(Qt::Key_S, Qt::ControlModifier); });
            QVERIFY(
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else if (fault == u"full disk") {
            const FileSizeLimit full(static_cast<rlim_t>(old.size() + 10));
            QVERIFY(full.isSet());
            boxes = runAnswering([&] { press(Qt::Key_S, Qt::ControlModifier); });
        } else if (fault == u"name") {
            boxes = runAnswering([&] { press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); },
                                 {folder->path(u"Quest2.bse"_qs)});
            QCOMPARE(boxes.value(0).text, u"<file dialog>"_qs);
            boxes.removeFirst();
        } else {
            boxes = runAnswering([&] { press(Qt::Key_S, Qt::ControlModifier); });
        }
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.startsWith(box), qPrintable(boxes[0].text));
        QCOMPARE(boxes[0].owner, editorWindow.get());
        QCOMPARE(boxes[0].title, u"Редактор вопросов kurstest"_qs);
        QCOMPARE(folder->read(u"Quest.bse"_qs), old);
        QCOMPARE(folder->read(u"Quest2.bse"_qs), QByteArray("untouched\r\n"));
        QCOMPARE(folder->entries(), entries);
        QVERIFY(modifiedMark());
        QVERIFY(editorWindow->windowTitle().startsWith(u"Quest.bse[*]"_qs));
    }

    // A file the program would refuse or misread is not opened: a box says why, and the
    // set shown stays as it was.
    void openingRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("box");
        const QString bank = QString::fromUtf8(io::fromWin1251(sampleBank("Quest.bse")).toUtf8());
        QTest::newRow("larger than 16 MiB")
            << QByteArray(16 * 1024 * 1024 + 1, 'x')
            << u"Банк «Quest.bse» не открыт: больше 16 МБ: программа его не примет."_qs;
        QFile picture(QStringLiteral(KURSTEST_TEST_DATA "/not_text.png"));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QTest::newRow("a picture")
            << picture.readAll()
            << u"Банк «Quest.bse» не открыт: не текстовый файл: байт NUL в строке 3."_qs;
        QTest::newRow("KOI8-R") << encoded("KOI8-R", bank)
                                << u"Банк «Quest.bse» не открыт: похоже на KOI8-R, а не на "
                                   u"Windows-1251 или UTF-8: пересохраните файл в UTF-8."_qs;
        QTest::newRow("CP866") << encoded("IBM866", bank)
                               << u"Банк «Quest.bse» не открыт: похоже на CP866 (DOS), а не на "
                                  u"Windows-1251 или UTF-8: пересохраните файл в UTF-8."_qs;
        QTest::newRow("more than 50 blocks")
            << makeBank(51)
            << u"Банк «Quest.bse» не открыт: больше 50 блоков: программа не примет этот банк."_qs;
    }

    void openingRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, box);
        QVERIFY(openSample("Quest.bse"));
        choose(0);
        retype(questionForm()->text(), u"изменено"_qs);
        QVERIFY(QDir(folder->path(QString())).mkdir(u"other"_qs));
        QVERIFY(folder->write(u"other/Quest.bse"_qs, bytes));
        const QList<SeenBox> boxes = openByKeys(folder->path(u"other/Quest.bse"_qs));
        QCOMPARE(textsOf(boxes), (QStringList{u"<file dialog>"_qs, box}));
        QCOMPARE(boxes[1].icon, QMessageBox::Warning);
        // Nothing asked to be saved, and nothing lost: the change is there, unsaved.
        QCOMPARE(list()->count(), 20);
        QCOMPARE(list()->currentRow(), 0);
        QCOMPARE(questionForm()->text()->toPlainText(), u"изменено"_qs);
        QVERIFY(modifiedMark());
        QVERIFY(editorWindow->windowTitle().startsWith(u"Quest.bse[*]"_qs));
        QCOMPARE(folder->read(u"Quest.bse"_qs), sampleBank("Quest.bse"));
    }

    // Each change is undone by Ctrl+Z and done again by Ctrl+Shift+Z and Ctrl+Y; undone to
    // where it was saved, the window has nothing unsaved.
    void undoRedo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("typing into the question") << u"text"_qs;
        QTest::newRow("typing into an option") << u"option"_qs;
        QTest::newRow("another right answer") << u"mark"_qs;
        QTest::newRow("a pin") << u"pin"_qs;
        QTest::newRow("a question moved down") << u"reorder"_qs;
        QTest::newRow("a question added") << u"add"_qs;
        QTest::newRow("a question deleted") << u"delete"_qs;
        QTest::newRow("the other course") << u"course"_qs;
    }

    void undoRedo()
    {
        QFETCH(QString, change);
        QVERIFY(openSample("Quest.bse"));
        choose(1);
        const auto state = [this] {
            QStringList shown = listTexts();
            shown << questionForm()->text()->toPlainText();
            for (int n = 0; n < 3; ++n)
                shown << questionForm()->option(n)->text()
                      << QString::number(questionForm()->right(n)->isChecked())
                      << QString::number(questionForm()->pin(n)->isChecked());
            shown << QString::number(list()->currentRow()) << notes("setNotes");
            shown << QString::number(
                editorWindow->findChild<QRadioButton *>(u"secondCourse"_qs)->isChecked());
            return shown;
        };
        const QStringList before = state();
        if (change == u"text") {
            retype(questionForm()->text(), u"Новый текст"_qs);
        } else if (change == u"option") {
            retype(questionForm()->option(2), u"другой"_qs);
        } else if (change == u"mark") {
            QTest::mouseClick(questionForm()->right(0), Qt::LeftButton, {}, QPoint(5, 8));
        } else if (change == u"pin") {
            QTest::mouseClick(questionForm()->pin(2), Qt::LeftButton, {}, QPoint(5, 8));
        } else if (change == u"reorder") {
            press(Qt::Key_Down, Qt::AltModifier);
        } else if (change == u"add") {
            press(Qt::Key_Return, Qt::ControlModifier);
        } else if (change == u"delete") {
            press(Qt::Key_Delete); // in the list
        } else {
            QTest::mouseClick(editorWindow->findChild<QRadioButton *>(u"secondCourse"_qs),
                              Qt::LeftButton, {}, QPoint(5, 8));
        }
        const QStringList after = state();
        QVERIFY(after != before);
        QVERIFY(modifiedMark());
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(state(), before);
        QVERIFY(!modifiedMark());
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(state(), after);
        QVERIFY(modifiedMark());
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(state(), after);
    }

    // Typing is one change until the teacher leaves the field; typed back as it was, it is
    // no change at all.
    void typingIsCoalesced()
    {
        QVERIFY(openSample("Quest.bse"));
        choose(0);
        QPlainTextEdit *text = questionForm()->text();
        const QString original = text->toPlainText();
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        type(text, u" Точно?"_qs);
        questionForm()->option(0)->setFocus();
        type(questionForm()->option(0), u"0"_qs);
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        type(text, u"!"_qs);
        QCOMPARE(text->toPlainText(), original + u" Точно?!"_qs);
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text->toPlainText(), original + u" Точно?"_qs);
        QCOMPARE(questionForm()->option(0)->text(), u"40"_qs);
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(questionForm()->option(0)->text(), u"4"_qs);
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text->toPlainText(), original);
        QVERIFY(!modifiedMark());
        QVERIFY(!action("undo")->isEnabled());

        type(text, u"x"_qs);
        QVERIFY(modifiedMark());
        press(Qt::Key_Backspace);
        QCOMPARE(text->toPlainText(), original);
        QVERIFY(!modifiedMark());
        QVERIFY(!action("undo")->isEnabled());
        // Enter adds no line break: a bank line holds none.
        press(Qt::Key_Return);
        QCOMPARE(text->toPlainText(), original);
    }

    // Every action has its keys, and each does what the menu says.
    void shortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inList"); // pressed in the list, else in the question's text
        QTest::addColumn<int>("count");   // questions after it
        QTest::addColumn<int>("current"); // the number of the question chosen after it
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+Return adds after") << int(Qt::Key_Return) << ctrl << false << 21 << 4;
        QTest::newRow("Ctrl+D duplicates") << int(Qt::Key_D) << ctrl << false << 21 << 4;
        QTest::newRow("Ctrl+Shift+Delete deletes")
            << int(Qt::Key_Delete) << (ctrl | int(Qt::ShiftModifier)) << false << 19 << 3;
        QTest::newRow("Delete in the list deletes") << int(Qt::Key_Delete) << 0 << true << 19 << 3;
        QTest::newRow("Delete in a field deletes a letter")
            << int(Qt::Key_Delete) << 0 << false << 20 << 3;
        QTest::newRow("Alt+Up moves up")
            << int(Qt::Key_Up) << int(Qt::AltModifier) << true << 20 << 2;
        QTest::newRow("Alt+Down moves down")
            << int(Qt::Key_Down) << int(Qt::AltModifier) << false << 20 << 4;
        QTest::newRow("Ctrl+PgUp goes back") << int(Qt::Key_PageUp) << ctrl << false << 20 << 2;
        QTest::newRow("Ctrl+PgDown goes on") << int(Qt::Key_PageDown) << ctrl << false << 20 << 4;
        QTest::newRow("Ctrl+Z undoes the move before")
            << int(Qt::Key_Z) << ctrl << false << 20 << 2;
    }

    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inList);
        QFETCH(int, count);
        QFETCH(int, current);
        QVERIFY(openSample("Quest.bse"));
        // The second question moved below the third, by its keys.
        choose(1);
        const QString moved = list()->item(1)->text().section(u'.', 1);
        press(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(list()->currentRow(), 2);
        QCOMPARE(list()->item(2)->text().section(u'.', 1), moved);
        if (inList)
            list()->setFocus();
        else
            questionForm()->text()->setFocus();
        const QString text = questionForm()->text()->toPlainText();
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(list()->count(), count);
        QCOMPARE(list()->currentRow() + 1, current);
        // In the question's text, Delete took its first letter.
        if (count == 20 && current == 3)
            QCOMPARE(questionForm()->text()->toPlainText(), text.mid(1));
    }

    // The file actions by their keys: Ctrl+N, Ctrl+O, Ctrl+I, Ctrl+S, Ctrl+Shift+S, Ctrl+Q.
    void fileShortcuts()
    {
        QVERIFY(openSample("Quest.bse"));
        QCOMPARE(textsOf(runAnswering([&] { press(Qt::Key_I, Qt::ControlModifier); })),
                 QStringList{u"<file dialog>"_qs});
        QCOMPARE(textsOf(runAnswering(
                     [&] { press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); })),
                 QStringList{u"<file dialog>"_qs});
        press(Qt::Key_Delete);
        QCOMPARE(
            textsOf(runAnswering([&] { press(Qt::Key_N, Qt::ControlModifier); }, {u"Отмена"_qs})),
            QStringList{u"Сохранить изменения в банке «Quest.bse»?"_qs});
        QCOMPARE(list()->count(), 19);
        QCOMPARE(textsOf(runAnswering([&] { press(Qt::Key_N, Qt::ControlModifier); },
                                      {u"Не сохранять"_qs})),
                 QStringList{u"Сохранить изменения в банке «Quest.bse»?"_qs});
        QCOMPARE(list()->count(), 0);
        QVERIFY(editorWindow->windowTitle().startsWith(u"Новый банк[*]"_qs));
        QVERIFY(!questionForm()->isEnabled());
        QCOMPARE(notes("setNotes"), QStringList{u"Банк, ошибка: нет ни одного блока вопросов"_qs});
        // A new bank is saved under the name its course reads.
        press(Qt::Key_Return, Qt::ControlModifier);
        type(questionForm()->text(), u"Вопрос?"_qs);
        for (int n = 0; n < 3; ++n)
            retype(questionForm()->option(n), QString::number(n));
        press(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(textsOf(runAnswering([&] { press(Qt::Key_S, Qt::ControlModifier); },
                                      {folder->path(u"Quest.bse"_qs)})),
                 QStringList{u"<file dialog>"_qs});
        QCOMPARE(folder->read(u"Quest.bse"_qs),
                 io::toWin1251(u"Вопрос?\r\nА) 0\r\nБ) 1\r\nВ) 2\r\n"_qs));
        QVERIFY(!modifiedMark());
        press(Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!editorWindow->isVisible());
    }

    // Closing with changes unsaved asks; each answer does what it says.
    void closingAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel") << u"Отмена"_qs << false << false;
        QTest::newRow("give up the changes") << u"Не сохранять"_qs << true << false;
        QTest::newRow("save them") << u"Сохранить"_qs << true << true;
    }

    void closingAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        QVERIFY(openSample("Quest.bse"));
        choose(19);
        press(Qt::Key_Delete);
        const QList<SeenBox> boxes = runAnswering([&] { editorWindow->close(); }, {answer});
        QCOMPARE(textsOf(boxes), QStringList{u"Сохранить изменения в банке «Quest.bse»?"_qs});
        QCOMPARE(boxes[0].icon, QMessageBox::Question);
        QCOMPARE(!editorWindow->isVisible(), closed);
        QCOMPARE(folder->read(u"Quest.bse"_qs) != sampleBank("Quest.bse"), saved);
        QCOMPARE(folder->entries().contains(u"Quest.bse.bak"_qs), saved);
    }

    // A bank whose name tells no course: the teacher says whose key holds its answers.
    void courseIsAskedWhenTheNameTellsNone()
    {
        QVERIFY(folder->write(u"physics.bse"_qs, sampleBank("Quest2.bse")));
        const QList<SeenBox> boxes =
            openByKeys(folder->path(u"physics.bse"_qs), {u"Второй курс"_qs});
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].text.startsWith(u"По имени «physics.bse» не видно, для какого курса"_qs),
                 qPrintable(boxes[1].text));
        QCOMPARE(list()->count(), 20);
        QVERIFY(editorWindow->findChild<QRadioButton *>(u"secondCourse"_qs)->isChecked());
        QCOMPARE(notes("setNotes"), QStringList{u"Замечаний нет"_qs});
        // Its right answers are the second course's: position 1 is Б.
        choose(0);
        QVERIFY(questionForm()->right(1)->isChecked());
        // Cancelled, nothing opens.
        QCOMPARE(textsOf(openByKeys(folder->path(u"physics.bse"_qs), {u"Отмена"_qs})).size(), 2);
        QCOMPARE(list()->count(), 20);
    }

    // Imported questions come after the set, one change; what was left out is listed with
    // its line.
    void importAppends()
    {
        QVERIFY(openSample("Quest.bse"));
        const QString file = QStringLiteral(KURSTEST_TEST_DATA "/marked_mixed.txt");
        const QList<SeenBox> boxes = runAnswering([&] { action("import")->trigger(); }, {file});
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].text,
                 u"Из файла «marked_mixed.txt» (размеченный текст) добавлено: 3 вопроса.\n\n"
                 u"строка 16: вопрос пропущен: вариантов отмечено верными: 2 (строки 17, 18), "
                 u"а у вопроса kurstest один верный ответ\n"
                 u"строка 21: вопрос пропущен: вариантов: 4, а у вопроса kurstest их 3\n"
                 u"строка 27: вопрос пропущен: ни один вариант не отмечен как верный знаком + "
                 u"или *"_qs);
        QCOMPARE(list()->count(), 23);
        QCOMPARE(list()->currentRow(), 20);
        QVERIFY(listTexts().mid(20).join(u'\n').count(u"не оценивается"_qs) == 3);
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list()->count(), 20);
        QVERIFY(!modifiedMark());
    }

    // The exports read back as the questions they were made of.
    void exportsReadBack_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::newRow("Aiken") << QByteArray("exportAiken") << u"out.txt"_qs
                               << int(questions::Format::Aiken);
        QTest::newRow("GIFT") << QByteArray("exportGift") << u"out.gift"_qs
                              << int(questions::Format::Gift);
    }

    void exportsReadBack()
    {
        QFETCH(QByteArray, action);
        QFETCH(QString, file);
        QFETCH(int, format);
        QVERIFY(openSample("Quest.bse"));
        const QList<SeenBox> boxes =
            runAnswering([&] { this->action(action)->trigger(); }, {folder->path(file)});
        QCOMPARE(textsOf(boxes), QStringList{u"<file dialog>"_qs});
        const io::Result<questions::QuestionFile> read =
            questions::readQuestionFile(folder->path(file), Course::First);
        QVERIFY(read.ok());
        QCOMPARE(int(read.value().format), format);
        const io::Result<questions::QuestionFile> sample =
            questions::openBank(folder->path(u"Quest.bse"_qs), Course::First);
        QCOMPARE(read.value().questions, sample.value().questions);
        QVERIFY(!modifiedMark());
    }

    // Every control a teacher can reach by Tab has a name a screen reader says, and Tab
    // goes from the list to the question, its options, the marks and the pins.
    // A class's teacher may have a 1024×768 screen: the window, with a bank's longest
    // lines open, must fit it with room for a window manager's frame.
    void fitsASmallScreen()
    {
        QVERIFY(openSample("Quest.bse"));
        const QSize least = editorWindow->minimumSizeHint();
        QVERIFY2(least.width() <= 1016 && least.height() <= 736,
                 qPrintable(u"%1×%2"_qs.arg(least.width()).arg(least.height())));
    }

    void controlsAreNamedAndInTabOrder()
    {
        QVERIFY(openSample("Quest.bse"));
        choose(0);
        for (QWidget *widget : editorWindow->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(editorWindow.get()) || !(widget->focusPolicy() & Qt::TabFocus))
                continue;
            QVERIFY2(!widget->accessibleName().isEmpty(), widget->metaObject()->className());
        }
        for (QAction *menu : editorWindow->menuBar()->actions()) {
            QVERIFY2(menu->text().contains(u'&'), qPrintable(menu->text()));
            for (QAction *item : menu->menu()->actions())
                QVERIFY2(item->isSeparator() || item->text().contains(u'&'),
                         qPrintable(item->text()));
        }
        list()->setFocus();
        QStringList order;
        for (int n = 0; n < 16; ++n) {
            order.append(editorWindow->focusWidget()->accessibleName());
            press(Qt::Key_Tab);
        }
        // The marks at the one checked; "Выше" is off for the first question.
        QCOMPARE(order,
                 (QStringList{u"Список вопросов"_qs, u"Текст вопроса"_qs, u"Вариант 1"_qs,
                              u"Вариант 2"_qs, u"Вариант 3"_qs, u"Вариант 3 — верный ответ"_qs,
                              u"Закрепить вариант 1 за буквой А"_qs,
                              u"Закрепить вариант 2 за буквой Б"_qs,
                              u"Закрепить вариант 3 за буквой В"_qs, u"Замечания к вопросу"_qs,
                              u"Замечания к банку"_qs, u"Первый курс"_qs, u"Добавить"_qs,
                              u"Дублировать"_qs, u"Удалить"_qs, u"Ниже"_qs}));
        // Shift+Tab goes back the same way, to the mark checked.
        for (int n = 0; n < 11; ++n)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(editorWindow->focusWidget()->accessibleName(), u"Вариант 3 — верный ответ"_qs);
    }

    // The window opens with no arguments or a bank to open; anything else is a command line.
    void windowedStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("bank");
        QTest::newRow("no arguments") << QStringList() << true << QString();
        QTest::newRow("a bank") << QStringList{u"Quest.bse"_qs} << true << u"Quest.bse"_qs;
        QTest::newRow("--help") << QStringList{u"--help"_qs} << false << QString();
        QTest::newRow("two files") << QStringList{u"a.bse"_qs, u"b.bse"_qs} << false << QString();
        QTest::newRow("a fit") << QStringList{u"--fit"_qs, u"first"_qs, u"a"_qs, u"b"_qs} << false
                               << QString();
    }

    void windowedStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, opens);
        QFETCH(QString, bank);
        const std::optional<QString> start = editor::windowedStart(arguments);
        QCOMPARE(start.has_value(), opens);
        QCOMPARE(start.value_or(QString()), bank);
    }
};

QTEST_MAIN(TestEditorWindow)
#include "tst_editorwindow.moc"
