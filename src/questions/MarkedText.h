// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuestionFile.h"

#include <QStringList>

namespace questions {

// Marked text, as desktop test makers import it: each question is a line of its own, then
// its three options on a line each, the right one starting with "+" or "*"; a blank line
// after each question. Options may carry labels ("А) ", "b. ", "3) "), which are dropped
// when the three run in order in one alphabet.
//
//   Сколько бит в байте?
//   А) 4
//   +Б) 8
//   В) 16
bool looksLikeMarkedText(const QStringList &lines);
QuestionFile readMarkedText(const QStringList &lines);

} // namespace questions
