// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Question.h"
#include "QuestionFile.h"

#include <QByteArray>
#include <QStringList>

namespace questions {

// The multiple-choice questions of Moodle's GIFT format: "::title:: question {=right
// ~wrong ~wrong}", questions apart by blank lines, comment lines starting with "//", the
// escapes \~ \= \# \{ \} \: \\ and \n. Feedback is dropped with a warning; the text of a
// [html] question loses its tags. Numeric, true/false, short-answer, essay and matching
// questions are left out, each named at its line; so are answer weights.
bool looksLikeGift(const QStringList &lines);
QuestionFile readGift(const QStringList &lines);

// The questions as GIFT for Moodle to import, escaped: UTF-8, each question's answers on
// lines of their own. Questions without a right option cannot be written and are left out.
QByteArray giftText(const QList<Question> &questions);

// A text with GIFT's special characters escaped.
QString giftEscaped(const QString &text);

} // namespace questions
