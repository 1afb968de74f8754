// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "questions/Question.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace editor {

// Where the teacher writes one question: its text, its three options in the teacher's
// order, which one is right, and which keep their letter. It shows a question and says
// what the teacher does to it; the window makes each of those a change of the set.
class QuestionForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuestionForm)

public:
    explicit QuestionForm(QWidget *parent = nullptr);

    // Shows the question, leaving each field that already holds its text as it is, with
    // its caret; none empties and disables the form.
    void showQuestion(const questions::Question *question);

    QPlainTextEdit *text() const { return m_text; }
    QLineEdit *option(int n) const { return m_options[static_cast<std::size_t>(n)]; }
    QRadioButton *right(int n) const { return m_right[static_cast<std::size_t>(n)]; }
    QCheckBox *pin(int n) const { return m_pins[static_cast<std::size_t>(n)]; }

Q_SIGNALS:
    void textEdited(const QString &text);
    void optionEdited(int option, const QString &text);
    void rightChosen(int option);
    void pinToggled(int option, bool pinned);
    // The teacher left a field: what is typed next is another change.
    void fieldLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_text = nullptr;
    std::array<QLineEdit *, questions::OptionCount> m_options{};
    std::array<QRadioButton *, questions::OptionCount> m_right{};
    std::array<QCheckBox *, questions::OptionCount> m_pins{};
    QButtonGroup *m_rightGroup = nullptr;
    bool m_showing = false;
};

} // namespace editor
