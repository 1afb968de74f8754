// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "questions/KeyFit.h"
#include "questions/Question.h"
#include "scoring/Scoring.h"

#include <QList>
#include <QStringList>

#include <array>
#include <optional>

namespace editor {

// What the teacher edits: the questions in the teacher's order, and the course whose key
// a save lays them out for. A plain value, so that the undo history keeps copies of it.
struct QuestionSet
{
    QList<questions::Question> questions;
    scoring::Course course = scoring::Course::First;

    bool operator==(const QuestionSet &) const = default;
};

// The set as a save would lay it out, worked out again after every change.
class Fitted
{
public:
    explicit Fitted(const QuestionSet &set);

    // None when no layout fits the key.
    const std::optional<questions::Layout> &layout() const { return m_layout; }
    const std::optional<questions::Conflict> &conflict() const { return m_conflict; }

    // Where question `index` (the teacher's order) goes in the bank, 1-based; with a
    // conflict, its place in the teacher's order.
    int position(int index) const;
    // Whether the key scores it where it goes; false for all when there is a conflict.
    bool scored(int index) const;
    // Which of the question's options stands at each letter (order[0] at "А").
    const std::array<int, questions::OptionCount> &order(int index) const
    {
        return m_orders.at(index);
    }
    // The question as the save writes it: its options at the letters the key fit gives.
    questions::Question placed(int index) const;
    // Its four lines as the bank will hold them and the student will see them.
    QStringList lines(int index) const;

private:
    QList<questions::Question> m_questions;
    std::optional<questions::Layout> m_layout;
    std::optional<questions::Conflict> m_conflict;
    QList<int> m_positions;                                  // per question, 1-based
    QList<std::array<int, questions::OptionCount>> m_orders; // per question
};

} // namespace editor
