// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuestionSet.h"

#include "questions/BankWriting.h"

#include <variant>

namespace editor {

// Copies the questions and runs the key fit once; the other methods only look up what is stored
// here, so a changed set needs a new Fitted. Exactly one of m_layout and m_conflict is filled.
Fitted::Fitted(const QuestionSet &set) : m_questions(set.questions)
{
    const qsizetype count = m_questions.size();
    m_positions.resize(count);
    // The teacher's own order of options, which stays in force when there is a conflict.
    m_orders.fill({0, 1, 2}, count);
    std::variant<questions::Layout, questions::Conflict> fitted =
        questions::fitKey(m_questions, set.course);
    if (auto *conflict = std::get_if<questions::Conflict>(&fitted)) {
        m_conflict = std::move(*conflict);
        for (qsizetype i = 0; i < count; ++i)
            m_positions[i] = static_cast<int>(i) + 1;
        return;
    }
    m_layout = std::get<questions::Layout>(std::move(fitted));
    // Placements run in bank order, so this turns them round: if placements[0].question is 2, then
    // m_positions[2] becomes 1.
    for (qsizetype k = 0; k < m_layout->placements.size(); ++k) {
        const questions::Placement &placement = m_layout->placements[k];
        m_positions[placement.question] = static_cast<int>(k) + 1;
        m_orders[placement.question] = placement.order;
    }
}

int Fitted::position(int index) const
{
    return m_positions.value(index);
}

bool Fitted::scored(int index) const
{
    // Positions count from 1, so with 10 scored places position 10 is scored and 11 is not.
    return m_layout && position(index) <= m_layout->scored;
}

questions::Question Fitted::placed(int index) const
{
    return questions::placed(m_questions.at(index), m_orders.at(index));
}

QStringList Fitted::lines(int index) const
{
    return questions::blockLines(placed(index));
}

} // namespace editor
