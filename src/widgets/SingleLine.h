// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QValidator>

namespace widgets {

// Text that must stay on one line and read as typed, such as a student's name that is later
// shown in a box: each run of line breaks and tabs becomes one space; other control
// characters and the bidirectional embedding, override and isolate characters, which could
// reverse or hide the program's own text around it, are dropped.
QString singleLineText(const QString &text);

// Applies singleLineText to whatever is typed or pasted into a line edit.
class SingleLineValidator final : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

} // namespace widgets
