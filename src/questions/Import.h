// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuestionFile.h"
#include "io/Result.h"
#include "scoring/Scoring.h"

#include <QStringList>

#include <optional>

namespace questions {

// Which kind of question file the lines are, told by their content: a bank's first block
// has its options' letters; Aiken has ANSWER lines; GIFT has ::titles:: or answers in
// braces; marked text has options marked with + or *. What matches none is a bank when
// its lines come in whole blocks of four with no blank line. None for anything else.
std::optional<Format> recognise(const QStringList &lines);

// Reads a file of any of the kinds: a bank through openBank(), with the course's key for
// its right options; the others through their readers. Refuses a file that is not text, is
// larger than a bank may be, or of no kind known.
io::Result<QuestionFile> readQuestionFile(const QString &fileName, scoring::Course course);

} // namespace questions
