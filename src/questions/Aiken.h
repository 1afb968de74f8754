// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Question.h"
#include "QuestionFile.h"

#include <QByteArray>
#include <QStringList>

namespace questions {

// Moodle's Aiken format: the question on one line, then its options, each a letter, ")" or
// ".", a space and the text, then "ANSWER: " and the right option's letter. Blank lines
// between questions are optional. Cyrillic letters label options as well as Latin ones, and
// an ANSWER letter of the other alphabet that looks the same counts.
bool looksLikeAiken(const QStringList &lines);
QuestionFile readAiken(const QStringList &lines);

// The questions as Aiken for Moodle to import: UTF-8, Latin letters, a blank line after each.
// Questions without a right option cannot be written and are left out.
QByteArray aikenText(const QList<Question> &questions);

} // namespace questions
