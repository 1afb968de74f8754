// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Finding.h"
#include "Question.h"
#include "io/TextEncoding.h"

#include <QList>

namespace questions {

// The kinds of file questions come from.
enum class Format { Bank, Aiken, Gift, MarkedText };

// "a kurstest bank", "Aiken", "GIFT", "marked text".
QString formatName(Format format);

// What a file gave: the questions taken, in the file's order, each with the line it starts
// at; and the findings: each question left out is an error at its line, and each thing read
// otherwise than it was written is a warning.
struct QuestionFile
{
    Format format = Format::Bank;
    io::TextEncoding encoding = io::TextEncoding::Windows1251;
    QList<Question> questions;
    QList<int> lines;
    QList<Finding> findings;
};

} // namespace questions
