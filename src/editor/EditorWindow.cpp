// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EditorWindow.h"

#include "Findings.h"
#include "Preview.h"
#include "QuestionForm.h"
#include "check/BankCheck.h"
#include "dialogs/Dialogs.h"
#include "questions/Aiken.h"
#include "questions/BankReading.h"
#include "questions/BankWriting.h"
#include "questions/Gift.h"
#include "questions/Import.h"
#include "questions/Messages.h"
#include "widgets/Accessibility.h"
#include "widgets/Icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

namespace editor {

namespace {

using questions::Question;

// Runs the editor's main window around one question set, m_set, and the index of the chosen
// question, m_current. An edit builds a Snapshot of the whole set as it should become and hands it
// to push(); the undo history then calls apply(), and refresh() redraws every part from the set.
// m_refreshing keeps the redraw's own signals from being taken for the user's, and m_run numbers
// the stretches of editing. Opening or starting a bank asks maySetAside() first, then clears the
// history and applies the new set directly. Saving fits the set to the course's key, writes it and
// marks the history clean.
const QString programTitle = QStringLiteral("Редактор вопросов kurstest");

// The checker's findings and the reasons of reading and writing questions in Russian, for
// every window of the program.
void installMessages()
{
    // A static local is initialised once in the process, so a second window does not install the
    // translators again.
    static const bool installed = [] {
        const QLocale russian(QLocale::Russian);
        // The application owns the translator, which therefore outlives any window; the
        // application object must exist by now. A translator whose messages did not load is not
        // installed.
        auto *findings = new QTranslator(QCoreApplication::instance());
        if (check::loadMessages(*findings, russian))
            QCoreApplication::installTranslator(findings);
        auto *reasons = new QTranslator(QCoreApplication::instance());
        if (questions::loadMessages(*reasons, russian))
            QCoreApplication::installTranslator(reasons);
        return true;
    }();
    (void)installed;
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// A question as the list names it: on one line, whatever it holds.
QString listText(int index, const Question &question, const Fitted &fitted)
{
    // simplified() trims the text and makes each run of spaces and line breaks one space: "a\n  b"
    // becomes "a b". A text of spaces alone therefore counts as empty below.
    QString text = question.text.simplified();
    if (text.isEmpty())
        text = QStringLiteral("(без текста)");
    // The number goes in first and the question last: a question that itself holds "%1" is then
    // left as written, since its text is not searched again.
    text = QStringLiteral("%1. %2").arg(index + 1).arg(text);
    // A missing right answer is told before anything else. "Not scored" is said only when there is
    // a layout, for without one no question has a position.
    if (!question.right)
        text += QStringLiteral(" — нет верного ответа");
    else if (fitted.layout() && !fitted.scored(index))
        text += QStringLiteral(" — не оценивается");
    return text;
}

// The cases build on each other: no question, no layout, not scored, scored. A position is asked
// for only once a layout is known to exist.
QString previewCaption(int index, const Fitted &fitted)
{
    if (index < 0)
        return QStringLiteral("Как увидит студент:");
    if (!fitted.layout())
        return QStringLiteral("Как увидит студент (ключ не подходит: варианты в вашем порядке):");
    if (!fitted.scored(index))
        return QStringLiteral("Как увидит студент (позиция %1, не оценивается):")
            .arg(fitted.position(index));
    // The letter is taken from the question as placed, not as the teacher ordered it: if the right
    // option has been moved to second place, Options[1] gives the letter. The dereference needs a
    // scored question to have a right answer.
    const Question placed = fitted.placed(index);
    return QStringLiteral("Как увидит студент (позиция %1, верный ответ — %2):")
        .arg(fitted.position(index))
        .arg(scoring::letter(scoring::Options[static_cast<std::size_t>(*placed.right)]));
}

// The lines of a list of findings, at most `shown` of them.
QString listed(const QList<questions::Finding> &findings, qsizetype shown = 15)
{
    QStringList lines;
    for (const questions::Finding &finding : findings.first(std::min(findings.size(), shown)))
        lines.append(finding.line > 0
                         ? QStringLiteral("строка %1: %2").arg(finding.line).arg(finding.message)
                         : finding.message);
    if (findings.size() > shown)
        lines.append(QStringLiteral("… и ещё %1").arg(findings.size() - shown));
    return lines.join(u'\n');
}

QLabel *labelFor(QWidget *buddy, const QString &text, QWidget *parent)
{
    // The letter after & in `text` becomes an Alt shortcut, which a label passes on to its buddy
    // by moving the focus there.
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A list of findings, each read out whole.
QListWidget *notesList(const QString &name, const QString &spoken, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setAccessibleName(spoken);
    // Without wrapping, a long remark would be cut at the list's narrow width or need scrolling
    // sideways.
    list->setWordWrap(true);
    return list;
}

} // namespace

// The order matters: createActions() uses the list and buttons made by createWidgets(), the
// connections need m_undo and m_redo, and refresh() touches widgets and actions alike. The
// history's signals tell only of changes, so the state of the empty history, nothing to undo or
// redo, is set by hand.
EditorWindow::EditorWindow(QWidget *parent) : QMainWindow(parent)
{
    installMessages();
    widgets::installAccessibility();
    setWindowIcon(widgets::applicationIcon());
    createWidgets();
    createActions();
    connect(&m_history, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    connect(&m_history, &QUndoStack::canUndoChanged, m_undo, &QAction::setEnabled);
    connect(&m_history, &QUndoStack::canRedoChanged, m_redo, &QAction::setEnabled);
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    refresh();
    updateTitle();
    m_list->setFocus();
}

EditorWindow::~EditorWindow()
{
    // The history's changes call back into the window: they go first. So does the form:
    // the window's closing as a QWidget moves the focus out of its fields, which it tells a
    // window that is by then no longer an EditorWindow.
    m_history.clear();
    m_form->disconnect(this);
}

// Builds and connects only; texts, marks and enabled states come from refresh(), which must not
// run before createActions() has made the actions it sets.
void EditorWindow::createWidgets()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);

    // The course decides the key, and so under which letter each right answer goes.
    auto *courseRow = new QHBoxLayout;
    auto *course = new QLabel(QStringLiteral("Курс (его ключ решает, под какой буквой "
                                             "встанет верный ответ):"),
                              central);
    courseRow->addWidget(course);
    m_first = new QRadioButton(QStringLiteral("П&ервый курс"), central);
    m_second = new QRadioButton(QStringLiteral("Вт&орой курс"), central);
    m_first->setObjectName(QStringLiteral("firstCourse"));
    m_second->setObjectName(QStringLiteral("secondCourse"));
    m_first->setAccessibleName(QStringLiteral("Первый курс"));
    m_second->setAccessibleName(QStringLiteral("Второй курс"));
    courseRow->addWidget(m_first);
    courseRow->addWidget(m_second);
    courseRow->addStretch();
    column->addLayout(courseRow);
    // Switching courses toggles both buttons, one off and one on; `on` lets only the newly chosen
    // one act. m_refreshing holds back the toggle that refresh() itself causes, which would
    // otherwise push a course change during an undo.
    connect(m_first, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            setCourse(scoring::Course::First);
    });
    connect(m_second, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            setCourse(scoring::Course::Second);
    });

    auto *sides = new QHBoxLayout;
    column->addLayout(sides, 1);

    auto *left = new QVBoxLayout;
    m_list = new QListWidget(central);
    m_list->setObjectName(QStringLiteral("questions"));
    m_list->setAccessibleName(QStringLiteral("Список вопросов"));
    m_list->setTextElideMode(Qt::ElideRight);
    // Holds because listText() keeps each row to one line; the view can then measure one row for
    // all of them.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Narrow enough that the list and the band, which keeps the student's width, fit a
    // 1024-pixel screen side by side.
    m_list->setMinimumWidth(220);
    left->addWidget(labelFor(m_list, QStringLiteral("Сп&исок вопросов:"), central));
    left->addWidget(m_list, 3);
    // Two rows, so that the list stays narrow: adding, duplicating and deleting, then
    // moving.
    auto *buttons = new QGridLayout;
    // Three buttons fill the first row and two the second: n = 3 gives row 1, column 0. They stay
    // blank until createActions() gives them their actions, in this same order.
    for (int n = 0; n < 5; ++n) {
        auto *button = new QToolButton(central);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, n / 3, n % 3);
        m_listButtons.append(button);
    }
    left->addLayout(buttons);
    // refresh() also changes the current row while it adds, removes and selects rows, and none of
    // that is a choice by the user.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing)
            choose(row);
    });
    m_setNotes =
        notesList(QStringLiteral("setNotes"), QStringLiteral("Замечания к банку"), central);
    left->addWidget(labelFor(m_setNotes, QStringLiteral("Замечания к &банку:"), central));
    left->addWidget(m_setNotes, 2);
    // Only this side has a stretch factor, so spare width goes to the list and the remarks while
    // the right side keeps the width it asks for.
    sides->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    m_form = new QuestionForm(central);
    right->addWidget(m_form);
    m_preview = new Preview(central);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_previewCaption = new QLabel(central);
    right->addWidget(m_previewCaption);
    right->addWidget(m_preview);
    m_questionNotes =
        notesList(QStringLiteral("questionNotes"), QStringLiteral("Замечания к вопросу"), central);
    right->addWidget(labelFor(m_questionNotes, QStringLiteral("За&мечания к вопросу:"), central));
    right->addWidget(m_questionNotes, 1);
    sides->addLayout(right);
    setCentralWidget(central);

    // The last argument numbers the field: 0 for the text, n + 1 for option n. It travels with
    // m_run into the Change, so typing in one field can be told from typing in another. The inner
    // lambda may capture by reference because editCurrent() calls it before returning.
    connect(m_form, &QuestionForm::textEdited, this, [this](const QString &text) {
        editCurrent(
            QStringLiteral("Текст вопроса"), [&](Question &q) { q.text = text; }, 0);
    });
    connect(m_form, &QuestionForm::optionEdited, this, [this](int n, const QString &text) {
        editCurrent(
            QStringLiteral("Вариант %1").arg(n + 1),
            [&](Question &q) { q.options[static_cast<std::size_t>(n)] = text; }, n + 1);
    });
    connect(m_form, &QuestionForm::rightChosen, this, [this](int n) {
        editCurrent(QStringLiteral("Верный ответ"), [&](Question &q) { q.right = n; });
    });
    connect(m_form, &QuestionForm::pinToggled, this, [this](int n, bool on) {
        editCurrent(QStringLiteral("Закрепление"),
                    [&](Question &q) { q.pinned[static_cast<std::size_t>(n)] = on; });
    });
    // Leaving a field ends a stretch of editing: what is typed there later carries another number
    // than what was typed before.
    connect(m_form, &QuestionForm::fieldLeft, this, [this] { ++m_run; });

    // The list, the question and its parts, then what is said of them, then the course and
    // the list's buttons.
    QList<QWidget *> order{m_list, m_form->text()};
    for (int n = 0; n < questions::OptionCount; ++n)
        order.append(m_form->option(n));
    for (int n = 0; n < questions::OptionCount; ++n)
        order.append(m_form->right(n));
    for (int n = 0; n < questions::OptionCount; ++n)
        order.append(m_form->pin(n));
    order << m_questionNotes << m_setNotes << m_first << m_second;
    for (QToolButton *button : std::as_const(m_listButtons))
        order.append(button);
    // Each call links just two neighbours, so the pairs must be set from front to back: first with
    // second, second with third, and so on.
    for (qsizetype n = 1; n < order.size(); ++n)
        setTabOrder(order[n - 1], order[n]);
    // The first call creates the status bar, so it already exists when the window gets its size.
    statusBar();
    // Roomy where the screen allows, and within its work area where it does not, frame
    // included: a class's 1024×768 screen would cut off the status bar.
    QSize size(1100, 760);
    // boundedTo() takes the smaller of each side. With 1024×768 available, less 8×32 for the
    // frame, the window becomes 1016×736 instead of 1100×760.
    if (const QScreen *shown = screen())
        size = size.boundedTo(shown->availableGeometry().size() - QSize(8, 32));
    resize(size);
}

// The object name is how createActions() later finds the action for a list button. The connection
// keeps its own copy of `handler`, so a caller may pass a temporary lambda.
QAction *EditorWindow::addAction(QMenu *menu, const QString &name, const QString &text,
                                 const QList<QKeySequence> &keys,
                                 const std::function<void()> &handler)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    menu->addAction(action);
    connect(action, &QAction::triggered, this,
            [this, handler] { dialogs::runHandler(handler, this); });
    return action;
}

void EditorWindow::createActions()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    addAction(file, QStringLiteral("new"), QStringLiteral("&Новый банк"), {QKeySequence::New},
              [this] { newBank(); });
    addAction(file, QStringLiteral("open"), QStringLiteral("&Открыть…"), {QKeySequence::Open},
              [this] { open(); });
    addAction(file, QStringLiteral("save"), QStringLiteral("&Сохранить"), {QKeySequence::Save},
              [this] { save(); });
    addAction(file, QStringLiteral("saveAs"), QStringLiteral("Сохранить &как…"),
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { saveAs(); });
    file->addSeparator();
    addAction(file, QStringLiteral("import"), QStringLiteral("&Импорт…"),
              {QKeySequence(Qt::CTRL | Qt::Key_I)}, [this] { importQuestions(); });
    addAction(file, QStringLiteral("exportAiken"), QStringLiteral("Экспорт в &Aiken…"), {},
              [this] { exportAiken(); });
    addAction(file, QStringLiteral("exportGift"), QStringLiteral("Экспорт в &GIFT…"), {},
              [this] { exportGift(); });
    file->addSeparator();
    // Made by hand because it is a check mark and not a command. The encoding decides which
    // remarks apply, so each toggle redraws them. It is no part of the Snapshot: undo leaves it
    // alone.
    m_utf8 = new QAction(QStringLiteral("Сохранять в &UTF-8"), this);
    m_utf8->setObjectName(QStringLiteral("utf8"));
    m_utf8->setCheckable(true);
    file->addAction(m_utf8);
    connect(m_utf8, &QAction::toggled, this, [this] { refresh(); });
    file->addSeparator();
    auto *quit = new QAction(QStringLiteral("В&ыход"), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    file->addAction(quit);
    // Goes through close(), and so through closeEvent(), which asks about unsaved changes as the
    // window's own close button does.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    m_undo = addAction(edit, QStringLiteral("undo"), QStringLiteral("&Отменить"),
                       {QKeySequence::Undo}, [this] { undo(); });
    m_redo = addAction(
        edit, QStringLiteral("redo"), QStringLiteral("&Повторить"),
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        [this] { redo(); });

    QMenu *question = menuBar()->addMenu(QStringLiteral("&Вопрос"));
    addAction(question, QStringLiteral("add"), QStringLiteral("&Добавить"),
              {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
              [this] { addQuestion(); });
    // refresh() enables the actions in m_forCurrent together, whenever a question is chosen.
    // Moving up and down is kept out of the list, because it depends on the question's place as
    // well.
    m_forCurrent.append(
        addAction(question, QStringLiteral("duplicate"), QStringLiteral("Д&ублировать"),
                  {QKeySequence(Qt::CTRL | Qt::Key_D)}, [this] { duplicateQuestion(); }));
    QAction *remove = addAction(question, QStringLiteral("delete"), QStringLiteral("Уда&лить"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)},
                                [this] { deleteQuestion(); });
    m_forCurrent.append(remove);
    // Delete alone deletes a question only from the list: in a field it deletes a letter.
    auto *removeInList = new QAction(m_list);
    removeInList->setShortcut(QKeySequence::Delete);
    // With this context the shortcut works only while the list itself has the focus, which leaves
    // the key to the text fields.
    removeInList->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(removeInList);
    // Triggers the menu's action instead of deleting by itself, so both keys take the same path to
    // deleteQuestion().
    connect(removeInList, &QAction::triggered, remove, &QAction::trigger);
    question->addSeparator();
    m_up = addAction(question, QStringLiteral("up"), QStringLiteral("Вы&ше"),
                     {QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { moveUp(); });
    m_down = addAction(question, QStringLiteral("down"), QStringLiteral("Ни&же"),
                       {QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { moveDown(); });
    question->addSeparator();
    m_forCurrent.append(
        addAction(question, QStringLiteral("previous"), QStringLiteral("&Предыдущий"),
                  {QKeySequence(Qt::CTRL | Qt::Key_PageUp)}, [this] { previousQuestion(); }));
    m_forCurrent.append(addAction(question, QStringLiteral("next"), QStringLiteral("&Следующий"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
                                  [this] { nextQuestion(); }));
    question->addSeparator();
    for (int n = 0; n < questions::OptionCount; ++n) {
        auto *right = new QAction(QStringLiteral("Верный ответ — вариант &%1").arg(n + 1), this);
        right->setObjectName(QStringLiteral("right%1").arg(n + 1));
        // Ctrl+1 for n = 0, Ctrl+2 for n = 1 and so on, in step with the number in the text.
        right->setShortcut(QKeySequence(Qt::CTRL | (Qt::Key_1 + n)));
        right->setCheckable(true);
        question->addAction(right);
        // Listens to triggered, not toggled: setChecked() in refresh() emits only the latter, so a
        // redraw cannot come back as an edit. Choosing the option that is already right unchecks
        // the action for a moment; editCurrent() finds no change and has refresh() check it again.
        connect(right, &QAction::triggered, this, [this, n] {
            editCurrent(QStringLiteral("Верный ответ"), [&](Question &q) { q.right = n; });
        });
        m_right.append(right);
    }
    question->addSeparator();
    for (int n = 0; n < questions::OptionCount; ++n) {
        // Option n is pinned to the letter of its own place: the first option can be held only at
        // the first letter.
        const QChar letter = scoring::letter(scoring::Options[static_cast<std::size_t>(n)]);
        auto *pin = new QAction(
            QStringLiteral("Закрепить вариант %1 за буквой &%2").arg(n + 1).arg(letter), this);
        pin->setObjectName(QStringLiteral("pin%1").arg(n + 1));
        pin->setCheckable(true);
        question->addAction(pin);
        connect(pin, &QAction::triggered, this, [this, n](bool on) {
            editCurrent(QStringLiteral("Закрепление"),
                        [&](Question &q) { q.pinned[static_cast<std::size_t>(n)] = on; });
        });
        m_pins.append(pin);
    }

    // The list's own buttons do what the menu does.
    const char *const names[] = {"add", "duplicate", "delete", "up", "down"};
    // The names stand in the order of the buttons made in createWidgets(), and each must match an
    // object name given to addAction() above, since the action found is used at once.
    for (qsizetype n = 0; n < m_listButtons.size(); ++n) {
        QAction *action = findChild<QAction *>(QLatin1String(names[n]));
        m_listButtons[n]->setDefaultAction(action);
        // The action's text carries the & of its menu shortcut, which does not belong in the name
        // that a screen reader speaks.
        m_listButtons[n]->setAccessibleName(action->text().remove(u'&'));
    }
}

// Makes a snapshot the shown state without recording it. The history calls it for a new, an undone
// and a redone change; newBank() and openBank() call it themselves, so that their set becomes the
// starting point and not a step.
void EditorWindow::apply(const Snapshot &snapshot)
{
    m_set = snapshot.set;
    m_current = snapshot.current;
    refresh();
}

// Draws everything from m_set and m_current and changes neither. The fit to the key is worked out
// anew each time, since one edit can move the options or the scoring of other questions too.
void EditorWindow::refresh()
{
    const Fitted fitted(m_set);
    const int count = static_cast<int>(m_set.questions.size());
    // m_current is -1 when no question is chosen. An index beyond the list counts as none as well,
    // so the indexing below stays in range.
    const bool chosen = m_current >= 0 && m_current < count;
    // From here until the flag is cleared, signals of the list and the course buttons are ignored.
    // Otherwise removing a row would call choose(), which would start a second refresh() inside
    // this one.
    m_refreshing = true;
    // Rows are added or dropped only at the end, then given new texts where these differ. Deleting
    // the second of five questions drops the fifth row and rewrites the second to the fourth.
    // takeItem() hands the item over, so it has to be deleted here.
    while (m_list->count() > count)
        delete m_list->takeItem(m_list->count() - 1);
    while (m_list->count() < count)
        m_list->addItem(QString());
    for (int q = 0; q < count; ++q) {
        const QString text = listText(q, m_set.questions[q], fitted);
        if (m_list->item(q)->text() != text)
            m_list->item(q)->setText(text);
    }
    m_list->setCurrentRow(chosen ? m_current : -1);
    (m_set.course == scoring::Course::First ? m_first : m_second)->setChecked(true);
    m_refreshing = false;

    m_form->showQuestion(chosen ? &m_set.questions[m_current] : nullptr);
    m_previewCaption->setText(previewCaption(chosen ? m_current : -1, fitted));
    m_preview->showLines(chosen ? fitted.lines(m_current) : QStringList());
    const io::TextEncoding encoding = saveEncoding();
    showNotes(m_questionNotes, chosen ? questionNotes(fitted, m_current, encoding) : QList<Note>());
    showNotes(m_setNotes, setNotes(m_set, fitted, encoding));

    for (QAction *action : std::as_const(m_forCurrent))
        action->setEnabled(chosen);
    // With five questions the last has index 4: 4 + 1 < 5 fails, and it cannot move down.
    m_up->setEnabled(chosen && m_current > 0);
    m_down->setEnabled(chosen && m_current + 1 < count);
    for (int n = 0; n < questions::OptionCount; ++n) {
        m_right[n]->setEnabled(chosen);
        // `right` is an optional: when it is empty it equals no n, and so no option is shown as
        // right.
        m_right[n]->setChecked(chosen && m_set.questions[m_current].right == n);
        m_pins[n]->setEnabled(chosen);
        m_pins[n]->setChecked(chosen &&
                              m_set.questions[m_current].pinned[static_cast<std::size_t>(n)]);
    }
    // Written at each redraw with a question chosen, so a caller with a message of its own, as
    // openBank() has, must show it after apply().
    if (chosen)
        statusBar()->showMessage(QStringLiteral("Вопрос %1 из %2").arg(m_current + 1).arg(count));
}

// An empty list of notes still gives one row, which says that there are none.
void EditorWindow::showNotes(QListWidget *list, const QList<Note> &notes)
{
    list->clear();
    if (notes.isEmpty()) {
        list->addItem(QStringLiteral("Замечаний нет"));
        return;
    }
    for (const Note &note : notes) {
        // Given the list as its parent, the item adds itself at the end and belongs to the list,
        // which clear() then empties at the next redraw.
        auto *item =
            new QListWidgetItem(style()->standardIcon(note.error ? QStyle::SP_MessageBoxCritical
                                                                 : QStyle::SP_MessageBoxWarning),
                                note.text, list);
        item->setData(Qt::UserRole, note.error);
    }
}

// The history owns the Change and carries it out as soon as it is pushed, which is what alters
// m_set. Callers therefore must not alter m_set themselves: the state to return to is read from it
// here. A push also discards the changes that were undone and not redone.
void EditorWindow::push(const QString &what, Snapshot after, int field)
{
    m_history.push(new Change(
        what, Snapshot{m_set, m_current}, std::move(after),
        [this](const Snapshot &snapshot) { apply(snapshot); }, field, m_run));
}

// Runs `edit` on a copy of the set, so the old state is still whole when push() records it.
void EditorWindow::editCurrent(const QString &what,
                               const std::function<void(questions::Question &)> &edit, int field)
{
    if (m_current < 0 || m_current >= m_set.questions.size())
        return;
    Snapshot after{m_set, m_current};
    edit(after.set.questions[m_current]);
    // An edit that changes nothing stays out of the history; it would add an empty undo step and
    // mark the bank as modified.
    if (after.set == m_set) {
        refresh(); // a mark set again shows as it was
        return;
    }
    push(what, std::move(after), field);
}

// Choosing a question is no undo step. The chosen index still enters the next Snapshot, so undoing
// an edit returns to the question it was made in. `index` is -1 when the list has no current row.
void EditorWindow::choose(int index)
{
    ++m_run;
    m_current = index;
    refresh();
}

// The course is part of the set, so changing it can be undone like any edit, and refresh() then
// moves the radio button back.
void EditorWindow::setCourse(scoring::Course course)
{
    if (course == m_set.course)
        return;
    Snapshot after{m_set, m_current};
    after.set.course = course;
    push(QStringLiteral("Курс"), std::move(after));
}

void EditorWindow::addQuestion()
{
    Snapshot after{m_set, m_current};
    // Behind the chosen question, or at the end when none is chosen: with the third chosen, index
    // 2, the new one gets index 3.
    const int at = m_current < 0 ? static_cast<int>(m_set.questions.size()) : m_current + 1;
    after.set.questions.insert(at, Question{});
    after.current = at;
    push(QStringLiteral("Новый вопрос"), std::move(after));
    // Only after push(): by then refresh() has put the new question into the form.
    m_form->text()->setFocus();
}

void EditorWindow::duplicateQuestion()
{
    if (m_current < 0)
        return;
    // The copy takes the right answer and the pins along, goes right behind its original and
    // becomes the chosen question.
    Snapshot after{m_set, m_current + 1};
    after.set.questions.insert(m_current + 1, m_set.questions[m_current]);
    push(QStringLiteral("Копия вопроса"), std::move(after));
}

void EditorWindow::deleteQuestion()
{
    if (m_current < 0)
        return;
    Snapshot after{m_set, m_current};
    after.set.questions.removeAt(m_current);
    // The question that moves up into the gap is chosen. Deleting the last of five gives min(4, 3)
    // = 3, the new last one; deleting the only one gives min(0, -1) = -1, no question.
    after.current = std::min(m_current, static_cast<int>(after.set.questions.size()) - 1);
    push(QStringLiteral("Удаление вопроса"), std::move(after));
}

void EditorWindow::moveUp()
{
    move(-1);
}

void EditorWindow::moveDown()
{
    move(1);
}

// `by` is -1 or 1. At either end nothing happens and no undo step is made. The Snapshot's index is
// the new place, so the moved question stays chosen and can be moved on by the same key.
void EditorWindow::move(int by)
{
    const int to = m_current + by;
    if (m_current < 0 || to < 0 || to >= m_set.questions.size())
        return;
    Snapshot after{m_set, to};
    after.set.questions.move(m_current, to);
    push(QStringLiteral("Перемещение вопроса"), std::move(after));
}

// Stops at the first question instead of going round to the last; nextQuestion() likewise stops at
// the end.
void EditorWindow::previousQuestion()
{
    if (m_current > 0)
        choose(m_current - 1);
}

void EditorWindow::nextQuestion()
{
    if (m_current + 1 < m_set.questions.size())
        choose(m_current + 1);
}

// Starts a new stretch of editing, so that what is typed next does not carry the number of the
// change just undone. redo() does the same.
void EditorWindow::undo()
{
    ++m_run;
    m_history.undo();
}

void EditorWindow::redo()
{
    ++m_run;
    m_history.redo();
}

void EditorWindow::newBank()
{
    if (!maySetAside())
        return;
    // The recorded changes hold snapshots of the old bank, so undoing one would bring it back
    // under the new title.
    m_history.clear();
    m_fileName.clear();
    // The new bank keeps the course last chosen, and the UTF-8 mark is not touched either.
    apply(Snapshot{QuestionSet{{}, m_set.course}, -1});
    // Called by hand because cleanChanged comes only when the clean state changes: with nothing
    // unsaved before, the name alone is new.
    updateTitle();
}

void EditorWindow::open()
{
    const QString fileName =
        chooseFile(false, QStringLiteral("Открыть банк"),
                   QStringLiteral("Банки kurstest (*.bse);;Все файлы (*)"), QString());
    if (!fileName.isEmpty())
        openBank(fileName);
}

// Gives true only when the bank is now in the window. Until maySetAside() has agreed, nothing of
// the present set is touched, so each return before that leaves the window as it was.
bool EditorWindow::openBank(const QString &fileName)
{
    const QString name = fileNameOf(fileName);
    std::optional<scoring::Course> course = questions::courseOfBankName(fileName);
    if (!course) {
        QMessageBox box(QMessageBox::Question, programTitle,
                        QStringLiteral("По имени «%1» не видно, для какого курса этот банк: "
                                       "программа читает банк первого курса из Quest.bse, "
                                       "второго — из Quest2.bse.\nКлюч какого курса говорит, "
                                       "какие ответы в нём верные?")
                            .arg(name),
                        QMessageBox::NoButton, this);
        box.setTextFormat(Qt::PlainText);
        QPushButton *first = box.addButton(QStringLiteral("Первый курс"), QMessageBox::AcceptRole);
        QPushButton *second = box.addButton(QStringLiteral("Второй курс"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        // Enter takes the course the window is set to now.
        box.setDefaultButton(m_set.course == scoring::Course::First ? first : second);
        box.exec();
        // Cancelling, or closing the box with Escape, matches neither button and ends the opening.
        // Past this point `course` is filled, which the dereferences below need.
        if (box.clickedButton() == first)
            course = scoring::Course::First;
        else if (box.clickedButton() == second)
            course = scoring::Course::Second;
        else
            return false;
    }
    const io::Result<questions::QuestionFile> opened = questions::openBank(fileName, *course);
    if (!opened.ok()) {
        tell(QMessageBox::Warning,
             QStringLiteral("Банк «%1» не открыт: %2.").arg(name, opened.failure().words));
        return false;
    }
    // Text in another encoding reads without a fault, and would show garbled.
    if (const check::Report report = check::checkBank(fileName); report.wrongEncoding) {
        tell(QMessageBox::Warning,
             QStringLiteral("Банк «%1» не открыт: %2.").arg(name, report.wrongEncoding->message));
        return false;
    }
    // Asked only now, so that a bank that cannot be opened costs the set nothing.
    if (!maySetAside())
        return false;
    const questions::QuestionFile &file = opened.value();
    m_history.clear();
    m_fileName = fileName;
    // If this changes the mark, refresh() runs once with the old set still in place; apply() right
    // after it draws the new one.
    m_utf8->setChecked(file.encoding == io::TextEncoding::Utf8);
    apply(Snapshot{QuestionSet{file.questions, *course}, 0});
    updateTitle();
    m_list->setFocus();
    statusBar()->showMessage(
        QStringLiteral("Открыт банк %1: %2, %3")
            .arg(name, questionCount(file.questions.size()), courseName(*course).toLower()));
    // These findings do not prevent opening: the box comes last, when the bank can already be seen
    // behind it.
    if (!file.findings.isEmpty())
        tell(QMessageBox::Information,
             QStringLiteral("Банк «%1» открыт, но прочитан не совсем так, как записан:\n%2")
                 .arg(name, listed(file.findings)));
    return true;
}

// The result is true only when the bank was written; maySetAside() relies on that before it lets
// the set go.
bool EditorWindow::save()
{
    return m_fileName.isEmpty() ? saveAs() : saveTo(m_fileName);
}

// A bank without a file is offered the name its course's bank is read under. Cancelling the dialog
// gives an empty name, which counts as not saved.
bool EditorWindow::saveAs()
{
    const QString suggested =
        m_fileName.isEmpty() ? scoring::courseFacts(m_set.course).bankFile : m_fileName;
    const QString fileName =
        chooseFile(true, QStringLiteral("Сохранить банк"),
                   QStringLiteral("Банки kurstest (*.bse);;Все файлы (*)"), suggested);
    return !fileName.isEmpty() && saveTo(fileName);
}

// The checks come before the writing, and each failure returns with m_fileName and the history
// unchanged, so the bank still counts as modified. Only a bank that was written gives true.
bool EditorWindow::saveTo(const QString &fileName)
{
    const QString name = fileNameOf(fileName);
    const QString notSaved = QStringLiteral("Банк «%1» не сохранён: ").arg(name);
    if (m_set.questions.isEmpty()) {
        tell(QMessageBox::Warning, notSaved + QStringLiteral("в нём нет ни одного вопроса."));
        return false;
    }
    // The student's program takes the course from the bank's name.
    if (const std::optional<scoring::Course> named = questions::courseOfBankName(fileName);
        named && *named != m_set.course) {
        // Only a contradiction stops the saving: a second-course set is refused as Quest.bse, but
        // a name that tells no course is accepted.
        tell(QMessageBox::Warning,
             notSaved + QStringLiteral("программа задаёт его курсу «%1», а вопросы разложены по "
                                       "ключу курса «%2». Выберите курс «%1» или сохраните банк "
                                       "под именем %3.")
                            .arg(courseName(*named).toLower(), courseName(m_set.course).toLower(),
                                 scoring::courseFacts(m_set.course).bankFile));
        return false;
    }
    const Fitted fitted(m_set);
    // Without a layout there is a conflict to describe, which is why it can be dereferenced here.
    if (!fitted.layout()) {
        tell(QMessageBox::Warning,
             notSaved + conflictWords(*fitted.conflict(), m_set).join(QStringLiteral(";\n")) +
                 u'.');
        return false;
    }
    // From here on an index into `bank` is a place in the laid-out bank, no longer the question's
    // number in the list.
    const QList<Question> bank = questions::laidOut(m_set.questions, *fitted.layout());
    const io::TextEncoding encoding = saveEncoding();
    if (const QList<questions::Unwritable> problems = questions::unwritable(bank, encoding);
        !problems.isEmpty()) {
        // Said as the findings say it where the checker has words for it.
        QStringList lines;
        for (const questions::Unwritable &problem : problems) {
            // Leads back from the place in the bank to the question in the list: if
            // placements[0].question is 4, a problem at place 0 is told as question 5, the number
            // the teacher sees.
            const int q = fitted.layout()->placements[problem.question].question;
            // The remarks stand after "question N:" in the middle of a line, so their first letter
            // is made small. When no remark is an error, the writer's own reason is given instead.
            QStringList errors;
            for (const Note &note : questionNotes(fitted, q, encoding))
                if (note.error)
                    errors.append(note.text.front().toLower() + note.text.mid(1));
            lines.append(
                QStringLiteral("вопрос %1: %2")
                    .arg(q + 1)
                    .arg(errors.isEmpty() ? problem.reason : errors.join(QStringLiteral("; "))));
        }
        tell(QMessageBox::Warning, notSaved + u'\n' + lines.join(u'\n'));
        return false;
    }
    const io::Result<QByteArray> bytes = questions::bankBytes(bank, encoding);
    if (!bytes.ok()) {
        tell(QMessageBox::Warning, notSaved + bytes.failure().words + u'.');
        return false;
    }
    if (const io::Status written = questions::writeBank(fileName, bytes.value()); !written.ok()) {
        tell(QMessageBox::Critical,
             notSaved + written.failure().words +
                 QStringLiteral(".\nПрежний банк, если он был, остался как был."));
        return false;
    }
    // Also after "save as": later saves go to the new file. updateTitle() is needed besides
    // setClean(), since saving an unmodified bank under another name changes the title without a
    // cleanChanged signal.
    m_fileName = fileName;
    m_history.setClean();
    updateTitle();
    // With 23 questions of which 20 are scored, 3 are reported as not scored.
    const int unscored = static_cast<int>(bank.size()) - fitted.layout()->scored;
    QString said = QStringLiteral("Сохранено: %1, %2, %3")
                       .arg(name,
                            encoding == io::TextEncoding::Utf8 ? QStringLiteral("UTF-8")
                                                               : QStringLiteral("Windows-1251"),
                            questionCount(bank.size()));
    if (unscored > 0)
        said += QStringLiteral("; не оцениваются: %1").arg(unscored);
    // With fewer questions than keyed positions full marks are out of reach, so the best result is
    // worked out as the points for answering every question of this bank right.
    if (bank.size() < scoring::KeyedPositions)
        said += QStringLiteral("; можно набрать не больше %1 баллов")
                    .arg(scoring::points(static_cast<quint16>(bank.size())));
    statusBar()->showMessage(said);
    return true;
}

void EditorWindow::importQuestions()
{
    const QString fileName = chooseFile(
        false, QStringLiteral("Импорт вопросов"),
        QStringLiteral("Вопросы (*.txt *.gift *.aiken *.bse);;Все файлы (*)"), QString());
    if (fileName.isEmpty())
        return;
    const QString name = fileNameOf(fileName);
    // The file's name decides whose key it is read by, and the window's course fills in when the
    // name tells none. The set's own course does not change.
    const io::Result<questions::QuestionFile> read = questions::readQuestionFile(
        fileName, questions::courseOfBankName(fileName).value_or(m_set.course));
    if (!read.ok()) {
        tell(QMessageBox::Warning,
             QStringLiteral("Файл «%1» не импортирован: %2.").arg(name, read.failure().words));
        return;
    }
    const questions::QuestionFile &file = read.value();
    // A file without questions makes no undo step, but is still reported below.
    if (!file.questions.isEmpty()) {
        // The index chosen is the old size, which is where the first imported question lands:
        // after five questions it is index 5, the sixth.
        Snapshot after{m_set, static_cast<int>(m_set.questions.size())};
        after.set.questions.append(file.questions);
        push(QStringLiteral("Импорт"), std::move(after));
    }
    QString text =
        QStringLiteral("Из файла «%1» (%2) добавлено: %3.")
            .arg(name, questions::formatName(file.format), questionCount(file.questions.size()));
    if (!file.findings.isEmpty())
        text += QStringLiteral("\n\n") + listed(file.findings);
    tell(file.findings.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, text);
}

void EditorWindow::exportAiken()
{
    exportTo(true);
}

void EditorWindow::exportGift()
{
    exportTo(false);
}

// Exports the questions in the teacher's own order and does not need a layout, so a set that
// conflicts with the key can be exported too. It is not a save: the bank's file name and the
// modified mark stay as they are.
void EditorWindow::exportTo(bool aiken)
{
    // completeBaseName() drops only the last suffix, so Quest2.bse is offered as Quest2.txt or
    // Quest2.gift.
    const QString base =
        m_fileName.isEmpty() ? QStringLiteral("вопросы") : QFileInfo(m_fileName).completeBaseName();
    const QString fileName = chooseFile(
        true, aiken ? QStringLiteral("Экспорт в Aiken") : QStringLiteral("Экспорт в GIFT"),
        aiken ? QStringLiteral("Aiken (*.txt);;Все файлы (*)")
              : QStringLiteral("GIFT (*.gift *.txt);;Все файлы (*)"),
        base + (aiken ? QStringLiteral(".txt") : QStringLiteral(".gift")));
    if (fileName.isEmpty())
        return;
    const QByteArray bytes =
        aiken ? questions::aikenText(m_set.questions) : questions::giftText(m_set.questions);
    if (const io::Status written = questions::writeWhole(fileName, bytes); !written.ok()) {
        tell(QMessageBox::Critical, QStringLiteral("Файл «%1» не записан: %2.")
                                        .arg(fileNameOf(fileName), written.failure().words));
        return;
    }
    // Collects the numbers of the questions without a right answer: with ten questions and none
    // marked in the third and seventh, the message counts 8 and names 3 and 7.
    QStringList left;
    for (int q = 0; q < m_set.questions.size(); ++q)
        if (!m_set.questions[q].right)
            left.append(QString::number(q + 1));
    const QString said =
        QStringLiteral("Записано в «%1»: %2")
            .arg(fileNameOf(fileName), questionCount(m_set.questions.size() - left.size()));
    // A full export needs only the status bar; questions left out are told in a box, which has to
    // be dismissed.
    if (left.isEmpty())
        statusBar()->showMessage(said);
    else
        tell(QMessageBox::Information,
             said + QStringLiteral(".\nБез отмеченного верного ответа не вошли вопросы %1.")
                        .arg(left.join(QStringLiteral(", "))));
}

// True means that the caller may replace or drop the set: nothing is unsaved, it has just been
// saved, or the user gave it up.
bool EditorWindow::maySetAside()
{
    if (m_history.isClean())
        return true;
    QMessageBox box(QMessageBox::Question, programTitle,
                    QStringLiteral("Сохранить изменения в банке «%1»?").arg(shownName()),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton *save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton *discard =
        box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.exec();
    // A save that fails, or whose file dialog is cancelled, gives false and so keeps the set. The
    // local button `save` hides the method, hence this->.
    if (box.clickedButton() == save)
        return this->save();
    // Cancel and Escape are neither button, so they give false and the caller stops.
    return box.clickedButton() == discard;
}

// Gives an empty string when the dialog is cancelled, which callers take as "do nothing". It
// starts in the folder of the open bank, or in the current one for a bank without a file.
QString EditorWindow::chooseFile(bool saving, const QString &title, const QString &filter,
                                 const QString &suggested)
{
    const QString folder =
        m_fileName.isEmpty() ? QDir::currentPath() : QFileInfo(m_fileName).absolutePath();
    QFileDialog dialog(this, title, folder, filter);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The bank replaced keeps a copy beside it, as .bak.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
    dialog.setLabelText(QFileDialog::Accept,
                        saving ? QStringLiteral("Сохранить") : QStringLiteral("Открыть"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty list, the same answer as cancelling.
    return dialog.selectedFiles().value(0);
}

void EditorWindow::tell(QMessageBox::Icon icon, const QString &text)
{
    // File names and questions are shown as written, never as markup.
    QMessageBox box(icon, programTitle, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// For display only: m_fileName stays empty for a new bank, which is how save() knows to ask for a
// name.
QString EditorWindow::shownName() const
{
    return m_fileName.isEmpty() ? QStringLiteral("Новый банк") : fileNameOf(m_fileName);
}

void EditorWindow::updateTitle()
{
    // Qt shows a star at [*] while the window counts as modified, so the title must keep that mark
    // for the next line to be seen.
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(shownName(), programTitle));
    setWindowModified(!m_history.isClean());
}

// The menu's check mark is the only place the choice is kept. refresh() and saveTo() both read it
// here, so the remarks speak of the encoding that will be written.
io::TextEncoding EditorWindow::saveEncoding() const
{
    return m_utf8->isChecked() ? io::TextEncoding::Utf8 : io::TextEncoding::Windows1251;
}

// Ignoring the event keeps the window open, for a cancelled question as well as for a save that
// did not succeed.
void EditorWindow::closeEvent(QCloseEvent *event)
{
    if (maySetAside())
        event->accept();
    else
        event->ignore();
}

// Needs the QApplication to exist already. The window lives on the stack until exec() returns. It
// is shown before the bank is opened, so questions and warnings about the bank appear over it; if
// the opening fails, the editor goes on without that bank.
int runWindow(const QString &bank)
{
    EditorWindow window;
    window.show();
    if (!bank.isEmpty())
        window.openBank(bank);
    return QApplication::exec();
}

} // namespace editor
