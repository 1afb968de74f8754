// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuestionSet.h"
#include "io/TextEncoding.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the window says of the questions while the teacher writes them, in Russian: the
// checker's rules on each block as it will be saved, and the key fit of the whole set.
namespace editor {

struct Note
{
    bool error = false;
    QString text;
    int question = -1; // in the teacher's order; -1 for the set as a whole

    bool operator==(const Note &) const = default;
};

// The checker's findings on question `index` of the set as the save will write it, each
// named by the part it is on: «Текст вопроса», or the option by its number in the teacher's order.
QList<Note> questionNotes(const Fitted &fitted, int index, io::TextEncoding encoding);

// The set as a whole: its number of blocks, why the key does not fit it, which questions
// the key never scores, and then every question's own findings.
QList<Note> setNotes(const QuestionSet &set, const Fitted &fitted, io::TextEncoding encoding);

// Why no layout fits the key, naming the questions by their number in the teacher's list.
QStringList conflictWords(const questions::Conflict &conflict, const QuestionSet &set);

// «1 вопрос», «3 вопроса», «20 вопросов».
QString questionCount(qsizetype n);

// "Первый курс" and "Второй курс", as the student's window names them.
QString courseName(scoring::Course course);

} // namespace editor
