// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuestionFile.h"
#include "io/Result.h"
#include "scoring/Scoring.h"

#include <optional>

namespace questions {

// Opens a bank as kurstest reads it, through the program's own reader: every block is a
// question whose right option the course's key gives for positions 1 to 20; blocks after 20
// have none. The letters "А) ", "Б) ", "В) " are taken off the options; a line without its
// letter is kept whole, with a warning, and is written back with the letter before it.
// Refuses what the program refuses, a file that is not text, and a bank of no blocks.
io::Result<QuestionFile> openBank(const QString &fileName, scoring::Course course);

// The course whose bank kurstest looks for under this file name (Quest.bse, Quest2.bse, in
// any case, as on Windows); none for another name.
std::optional<scoring::Course> courseOfBankName(const QString &fileName);

} // namespace questions
