// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuestionForm.h"

#include "scoring/Scoring.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>

namespace editor {

namespace {

using questions::OptionCount;

// A bank line holds no line break: Enter adds none, and pasted lines are joined by spaces.
// The text still wraps, as long questions do in the student's band.
class QuestionText final : public QPlainTextEdit
{
public:
    // An edit field for text that must stay one line. Typed breaks are stopped in keyPressEvent()
    // and pasted ones in insertFromMimeData(); setPlainText() goes through neither, so text set by
    // code is not cleaned here.
    explicit QuestionText(QWidget *parent) : QPlainTextEdit(parent)
    {
        setTabChangesFocus(true);
        setUndoRedoEnabled(false); // the window's history holds every change
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Ignored rather than swallowed, so the key goes on to the parent widget as one this
            // field has no use for.
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        // Paste and drop both arrive here. Content without text inserts nothing.
        if (source->hasText())
            insertPlainText(oneLine(source->text()));
    }

private:
    static QString oneLine(QString text)
    {
        // A whole run of breaks becomes one space, so "a\r\n\r\nb" gives "a b" and not three or
        // four spaces. Static, so that the pattern is compiled once.
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
        return text.replace(breaks, QStringLiteral(" "));
    }
};

QString letterOf(int n)
{
    // There is no range check: n must be a valid index into scoring::Options, counted from 0.
    return QString(scoring::letter(scoring::Options[static_cast<std::size_t>(n)]));
}

// Undo and redo belong to the window's history, not to the field's own: the field lets
// those keys through to the window's actions.
bool isHistoryKey(QKeyEvent *event)
{
    // What Qt matches as Redo differs between platforms, and Ctrl+Y is not among its keys on all
    // of them, so it is compared by itself.
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
           QKeySequence(event->keyCombination()) == QKeySequence(Qt::CTRL | Qt::Key_Y);
}

} // namespace

// Builds a grid with the question's text in row 0 and option n in row n + 1. Widgets belong to the
// form as their parent; each handler captures its option's index and hands it on in the signal.
QuestionForm::QuestionForm(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *textLabel = new QLabel(QStringLiteral("&Текст вопроса:"), this);
    m_text = new QuestionText(this);
    m_text->setAccessibleName(QStringLiteral("Текст вопроса"));
    m_text->setAccessibleDescription(
        QStringLiteral("Одна строка банка: Enter не переносит строку"));
    // Three rows of the field's type: a long question stays readable while it is written.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 3 + 2 * m_text->frameWidth() + 8);
    textLabel->setBuddy(m_text);
    grid->addWidget(textLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_text, 0, 1, 1, 3);
    // textChanged also fires when showQuestion() sets the text. Without the check, merely showing
    // a question would be reported as an edit by the teacher.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            Q_EMIT textEdited(m_text->toPlainText());
    });
    m_text->installEventFilter(this);

    m_rightGroup = new QButtonGroup(this);
    for (int n = 0; n < OptionCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        auto *label = new QLabel(QStringLiteral("Вариант &%1:").arg(n + 1), this);
        m_options[i] = new QLineEdit(this);
        m_options[i]->setAccessibleName(QStringLiteral("Вариант %1").arg(n + 1));
        label->setBuddy(m_options[i]);
        m_right[i] = new QRadioButton(QStringLiteral("верный ответ"), this);
        m_right[i]->setAccessibleName(QStringLiteral("Вариант %1 — верный ответ").arg(n + 1));
        // The option's index is the button's id in the group, which is how idToggled below can
        // report the option directly.
        m_rightGroup->addButton(m_right[i], n);
        m_right[i]->installEventFilter(this);
        m_pins[i] = new QCheckBox(QStringLiteral("закрепить за буквой %1").arg(letterOf(n)), this);
        m_pins[i]->setAccessibleName(
            QStringLiteral("Закрепить вариант %1 за буквой %2").arg(n + 1).arg(letterOf(n)));
        m_pins[i]->setToolTip(QStringLiteral("Вариант остаётся под буквой %1, куда бы ни встал "
                                             "вопрос: например, «все ответы верны»")
                                  .arg(letterOf(n)));
        grid->addWidget(label, n + 1, 0);
        grid->addWidget(m_options[i], n + 1, 1);
        grid->addWidget(m_right[i], n + 1, 2);
        grid->addWidget(m_pins[i], n + 1, 3);
        // textEdited, unlike textChanged, stays silent on setText(), so this handler needs no
        // m_showing check.
        connect(m_options[i], &QLineEdit::textEdited, this,
                [this, n](const QString &text) { Q_EMIT optionEdited(n, text); });
        // toggled fires on setChecked() as well as on a click, hence the check.
        connect(m_pins[i], &QCheckBox::toggled, this, [this, n](bool on) {
            if (!m_showing)
                Q_EMIT pinToggled(n, on);
        });
        m_options[i]->installEventFilter(this);
    }
    grid->setColumnStretch(1, 1);
    // Moving the mark from option 0 to option 2 toggles two buttons, one off and one on. Only the
    // one going on is passed on, so the teacher's single choice gives a single rightChosen(2).
    connect(m_rightGroup, &QButtonGroup::idToggled, this, [this](int n, bool on) {
        if (on && !m_showing)
            Q_EMIT rightChosen(n);
    });

    // Starts empty and disabled. This has to come last, as it touches every widget made above.
    showQuestion(nullptr);
}

void QuestionForm::showQuestion(const questions::Question *question)
{
    // Silences the text, pin and right-answer handlers until the end of this function. It does not
    // hold back fieldLeft(), which eventFilter() sends whatever the flag says.
    m_showing = true;
    setEnabled(question != nullptr);
    // Stands in for a missing question so that the code below has one path. It is a named local
    // because q may refer to it until the function ends.
    const questions::Question empty;
    const questions::Question &q = question ? *question : empty;
    // Setting even the same text again would put the caret back at the start, which would disturb
    // someone typing when their own edit is shown back to them.
    if (m_text->toPlainText() != q.text)
        m_text->setPlainText(q.text);
    // An exclusive group refuses to uncheck its checked button. With that rule lifted, going from
    // a question whose right answer is 0 to one where no option matches leaves every mark clear,
    // instead of keeping the old one.
    m_rightGroup->setExclusive(false);
    for (int n = 0; n < OptionCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (m_options[i]->text() != q.options[i])
            m_options[i]->setText(q.options[i]);
        m_right[i]->setChecked(q.right == n);
        m_pins[i]->setChecked(q.pinned[i]);
    }
    // The loop has checked at most one button, the one whose index equals q.right, so the group
    // can be exclusive again.
    m_rightGroup->setExclusive(true);
    m_showing = false;
}

// Watches the text field, the option fields and the right-answer marks; the pins have no filter
// installed.
bool QuestionForm::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because the cast to QKeyEvent holds only for key events, and a
    // ShortcutOverride is one.
    if (event->type() == QEvent::ShortcutOverride && isHistoryKey(static_cast<QKeyEvent *>(event)))
        return true; // left unaccepted: the window's shortcut takes it
    // Sent for any loss of focus, also when another window becomes active. The event itself still
    // reaches the field.
    if (event->type() == QEvent::FocusOut)
        Q_EMIT fieldLeft();
    // Tab comes to the marks at the one checked, as a screen reader then says which it is.
    if (event->type() == QEvent::FocusIn) {
        // Only Tab and Shift+Tab are redirected; a click or an arrow key must be able to land on
        // an unchecked mark.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *checked = m_rightGroup->checkedButton();
        // With option 2 checked, tabbing onto the mark of option 0 moves the focus to that of
        // option 2. The new FocusIn comes through this filter too, and the comparison with checked
        // ends it there. The group test leaves the text fields alone.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && checked &&
            watched != checked && m_rightGroup->buttons().contains(watched))
            checked->setFocus(reason);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace editor
