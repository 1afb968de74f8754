// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Finding.h"
#include "Question.h"
#include "scoring/Scoring.h"

#include <QList>

#include <array>
#include <variant>

namespace questions {

// Where one question goes: its index in the teacher's order, and which of its options
// stands at each letter (order[0] is shown as "А").
struct Placement
{
    int question = 0;
    std::array<int, OptionCount> order{0, 1, 2};

    bool operator==(const Placement &) const = default;
};

// The questions in bank order: placements[k] is bank position k + 1. Positions 1 to
// `scored` are the key's; the questions after them keep their options as they are.
struct Layout
{
    QList<Placement> placements;
    int scored = 0;
};

// Why no layout fits: the positions whose key wants one of `letters` outnumber the
// questions that can have their right option at one of them (`able`). Every other question
// (`blocked`) cannot, for its pins or for having no right option marked.
struct Conflict
{
    QList<scoring::Option> letters;
    QList<int> positions; // 1-based, in order
    QList<int> able;      // indices in the teacher's order
    QList<int> blocked;
};

// Lays the questions out so that the course's key scores them: positions 1 to 20 (or 1 to
// n, for fewer questions) each take a question whose options are reordered so that its
// right one stands at the key's letter, and pinned options keep theirs. The positions are
// filled in order, each with the earliest question in the teacher's order that still lets
// every later position be filled, so that without pins the teacher's order is kept.
std::variant<Layout, Conflict> fitKey(const QList<Question> &questions, scoring::Course course);

// A question with its options at the letters `order` gives them, pins and right option
// following.
Question placed(const Question &question, const std::array<int, OptionCount> &order);

// The questions as the layout puts them, in bank order.
QList<Question> laidOut(const QList<Question> &questions, const Layout &layout);

// What a teacher reads of a conflict or a layout. `lines` holds each question's line in its
// file, or is empty where they come from no file.
QList<Finding> describe(const Conflict &conflict, const QList<Question> &questions,
                        scoring::Course course, const QList<int> &lines);
QList<Finding> warnings(const Layout &layout, const QList<int> &lines);

} // namespace questions
