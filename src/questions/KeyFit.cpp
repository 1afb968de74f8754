// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "KeyFit.h"
#include "Messages.h"

#include <QStringList>

#include <algorithm>

namespace questions {

namespace {

// Bit L set: the question can have its right option at letter L.
using Letters = unsigned;

// The sets of letters in the order a conflict is looked for: one letter, two, all three.
constexpr std::array<Letters, 7> letterSets = {1, 2, 4, 3, 5, 6, 7};

// The right option can stay at its own letter whatever is pinned. To move, it must not be pinned
// itself and the letter it goes to must not hold a pinned option. With the right option at 0 and
// option 1 pinned, letters 0 and 2 are possible.
bool canTake(const Question &question, int letter)
{
    if (!question.right)
        return false;
    const int right = *question.right;
    const auto at = [&](int i) { return question.pinned[static_cast<std::size_t>(i)]; };
    return letter == right || (!at(right) && !at(letter));
}

// Collects canTake() into a mask: letters 0 and 2 give 1 | 4 = 5. A question without a right
// option gives 0, which meets no set and so is never counted as able.
Letters lettersOf(const Question &question)
{
    Letters letters = 0;
    for (int letter = 0; letter < OptionCount; ++letter)
        if (canTake(question, letter))
            letters |= 1u << letter;
    return letters;
}

// The position is 1-based, and the optional is dereferenced unchecked, so callers stay within 1 to
// KeyedPositions.
int keyLetter(scoring::Course course, int position)
{
    return static_cast<int>(*scoring::correctOption(course, position));
}

// Positions differ only by the letter their key wants, so Hall's condition needs checking
// for the seven sets of letters alone: each must have at least as many questions free to
// take one of its letters as there are positions wanting one. The first set that fails, or
// none (0).
Letters failingSet(const std::array<int, OptionCount> &wanted, const QList<Letters> &letters,
                   const QList<bool> &taken)
{
    for (const Letters set : letterSets) {
        int need = 0;
        for (int letter = 0; letter < OptionCount; ++letter)
            if (set & (1u << letter))
                need += wanted[static_cast<std::size_t>(letter)];
        if (need == 0)
            continue;
        int able = 0;
        // A question that can take several letters of the set still counts once, as it can fill
        // only one position.
        for (qsizetype q = 0; q < letters.size(); ++q)
            if (!taken[q] && (letters[q] & set))
                ++able;
        if (able < need)
            return set;
    }
    return 0;
}

// The right option goes to `letter`, pinned ones stay, and the other options fill the
// letters left in the teacher's order.
std::array<int, OptionCount> orderFor(const Question &question, int letter)
{
    // Here -1 marks a letter still free. With no pins, the right option at 0 and letter 2 wanted,
    // the order becomes {-1, -1, 0} and then {1, 2, 0}.
    std::array<int, OptionCount> order{-1, -1, -1};
    const int right = *question.right;
    for (int i = 0; i < OptionCount; ++i)
        if (question.pinned[static_cast<std::size_t>(i)])
            order[static_cast<std::size_t>(i)] = i;
    // Relies on canTake() holding for this letter; otherwise a pinned option would be overwritten.
    // If the right option is itself pinned, letter equals right and this writes the same value
    // again.
    order[static_cast<std::size_t>(letter)] = right;
    std::size_t free = 0;
    for (int i = 0; i < OptionCount; ++i) {
        if (i == right || question.pinned[static_cast<std::size_t>(i)])
            continue;
        // Stays inside the array because as many letters are free as there are options left to
        // place.
        while (order[free] >= 0)
            ++free;
        order[free] = i;
    }
    return order;
}

// Three items read "1, 2 and 3"; one item comes back alone, and an empty list gives an empty
// string.
QString joined(const QStringList &items, const QString &last)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + u' ' + last + u' ' +
           items.last();
}

QString lettersText(const QList<scoring::Option> &letters)
{
    QStringList names;
    for (const scoring::Option option : letters)
        names.append(QString(scoring::letter(option)));
    return joined(names, Messages::tr("or"));
}

QString courseName(scoring::Course course)
{
    //: in "the first course's key"
    return course == scoring::Course::First ? Messages::tr("first") : Messages::tr("second");
}

int lineOf(const QList<int> &lines, int question)
{
    // value() gives 0 for an index outside the list instead of failing as operator[] would.
    return lines.value(question);
}

QString placesText(const QList<int> &questions, const QList<int> &lines)
{
    QStringList places;
    // Without lines the question's number is shown, counted from 1.
    for (const int q : questions)
        places.append(QString::number(lines.isEmpty() ? q + 1 : lineOf(lines, q)));
    return (lines.isEmpty() ? Messages::tr("questions ") : Messages::tr("lines ")) +
           joined(places, Messages::tr("and"));
}

// Expects a question that can take none of the letters named. If its right option is not pinned,
// that option could stay where it is, so its own letter is not among them and each of them must
// hold a pinned wrong option. That is why the last case needs no test.
QString blockedReason(const Question &question, const QString &letters)
{
    if (!question.right)
        return Messages::tr("cannot take any position of the key: no right option is marked");
    const int right = *question.right;
    if (question.pinned[static_cast<std::size_t>(right)])
        return Messages::tr("cannot take %1: its right option is pinned at %2")
            .arg(letters, scoring::letter(scoring::Options[static_cast<std::size_t>(right)]));
    return Messages::tr("cannot take %1: a wrong option is pinned there").arg(letters);
}

} // namespace

// Counts how many positions want each letter, checks that a layout exists at all, then fills the
// positions greedily. The check runs again after each tentative choice, so a position once filled
// is never revisited.
std::variant<Layout, Conflict> fitKey(const QList<Question> &questions, scoring::Course course)
{
    const int count = static_cast<int>(questions.size());
    const int scored = std::min(count, scoring::KeyedPositions);
    QList<Letters> letters;
    for (const Question &question : questions)
        letters.append(lettersOf(question));
    std::array<int, OptionCount> wanted{};
    for (int position = 1; position <= scored; ++position)
        ++wanted[static_cast<std::size_t>(keyLetter(course, position))];
    QList<bool> taken(count, false);

    // Nothing is taken yet, so a failing set here concerns the whole list and becomes the conflict
    // itself.
    if (const Letters set = failingSet(wanted, letters, taken)) {
        Conflict conflict;
        for (int letter = 0; letter < OptionCount; ++letter)
            if (set & (1u << letter))
                conflict.letters.append(scoring::Options[static_cast<std::size_t>(letter)]);
        for (int position = 1; position <= scored; ++position)
            if (set & (1u << keyLetter(course, position)))
                conflict.positions.append(position);
        // The conditional picks the list to append to, so each question lands in exactly one of
        // the two, in the teacher's order.
        for (int q = 0; q < count; ++q)
            (letters[q] & set ? conflict.able : conflict.blocked).append(q);
        return conflict;
    }

    // Hall's condition holds before each position, so some question keeps it after.
    Layout layout;
    layout.scored = scored;
    for (int position = 1; position <= scored; ++position) {
        const int letter = keyLetter(course, position);
        // This position's demand is withdrawn before any question is tried, so that failingSet()
        // weighs only the positions still to come against the questions left.
        --wanted[static_cast<std::size_t>(letter)];
        for (int q = 0; q < count; ++q) {
            if (taken[q] || !(letters[q] & (1u << letter)))
                continue;
            // Taken on trial, and released below if a later position could then not be filled. Say
            // question 0 can take any letter, question 1 only letter 0, and the key wants 0 and
            // then 1. Giving question 0 the first position leaves nobody for letter 1, so it is
            // released; question 1 goes first and question 0 second.
            taken[q] = true;
            if (failingSet(wanted, letters, taken) == 0) {
                layout.placements.append(Placement{q, orderFor(questions[q], letter)});
                break;
            }
            taken[q] = false;
        }
    }
    // The leftovers follow the scored placements, in the teacher's order and with their options
    // unmoved. warnings() counts on this: everything from index `scored` on is unscored.
    for (int q = 0; q < count; ++q)
        if (!taken[q])
            layout.placements.append(Placement{q, {0, 1, 2}});
    return layout;
}

// Each entry of order names the old index of the option that goes to that letter, so order must
// hold 0, 1 and 2 once each or an option would be lost. With {1, 2, 0}, a right option at 0 ends
// up at 2.
Question placed(const Question &question, const std::array<int, OptionCount> &order)
{
    Question result = question;
    // The copy still carries the old index, which must not survive the move.
    result.right.reset();
    for (std::size_t letter = 0; letter < order.size(); ++letter) {
        const auto from = static_cast<std::size_t>(order[letter]);
        result.options[letter] = question.options[from];
        result.pinned[letter] = question.pinned[from];
        // An empty optional equals no number, so a question without a right option keeps none.
        if (question.right == order[letter])
            result.right = static_cast<int>(letter);
    }
    return result;
}

QList<Question> laidOut(const QList<Question> &questions, const Layout &layout)
{
    QList<Question> bank;
    // The indices point into the list that fitKey() was given, so the same list in the same order
    // must be passed here.
    for (const Placement &placement : layout.placements)
        bank.append(placed(questions[placement.question], placement.order));
    return bank;
}

QList<Finding> describe(const Conflict &conflict, const QList<Question> &questions,
                        scoring::Course course, const QList<int> &lines)
{
    const QString letters = lettersText(conflict.letters);
    QStringList positions;
    for (const int position : conflict.positions)
        positions.append(QString::number(position));
    QString message =
        Messages::tr("no layout fits the %1 course's key: %2 %3 %4 %5, and ")
            .arg(courseName(course),
                 positions.size() == 1 ? Messages::tr("position") : Messages::tr("positions"),
                 joined(positions, Messages::tr("and")),
                 positions.size() == 1 ? Messages::tr("wants") : Messages::tr("want"), letters);
    if (conflict.able.isEmpty())
        message += Messages::tr("no question can have its right option there");
    else
        message += Messages::tr("only %1 can have their right option there (%2)")
                       .arg(conflict.able.size() == 1
                                ? Messages::tr("one question")
                                : Messages::tr("%n questions", nullptr,
                                               static_cast<int>(conflict.able.size())),
                            placesText(conflict.able, lines));
    QList<Finding> findings{error(0, message)};
    for (const int q : conflict.blocked) {
        const QString reason = blockedReason(questions[q], letters);
        // With no line to attach the finding to, the question's number goes into the message
        // instead.
        findings.append(lines.isEmpty()
                            ? error(0, Messages::tr("question %1 %2").arg(q + 1).arg(reason))
                            : error(lineOf(lines, q), reason));
    }
    return findings;
}

// For a layout from fitKey() the two kinds of warning exclude each other: with too few questions
// all of them are scored, and the loop below has nothing to visit.
QList<Finding> warnings(const Layout &layout, const QList<int> &lines)
{
    QList<Finding> found;
    const auto count = static_cast<int>(layout.placements.size());
    // With 15 questions and 20 keyed positions, the message names positions 16 to 20.
    if (count < scoring::KeyedPositions) {
        const int best = scoring::points(static_cast<quint16>(count));
        found.append(warning(0, Messages::tr("too few questions (%1): the key's positions %2 "
                                             "to %3 are never asked, so the best result is %4 "
                                             "points (grade %5)")
                                    .arg(count)
                                    .arg(count + 1)
                                    .arg(scoring::KeyedPositions)
                                    .arg(best)
                                    .arg(scoring::grade(best))));
    }
    // Index k is position k + 1, so with 22 questions and 20 scored, positions 21 and 22 are
    // reported.
    for (int k = layout.scored; k < count; ++k) {
        const int q = layout.placements[k].question;
        const QString message =
            Messages::tr("goes to position %1, after the key's %2: no answer to it is ever "
                         "scored")
                .arg(k + 1)
                .arg(scoring::KeyedPositions);
        found.append(lines.isEmpty()
                         ? warning(0, Messages::tr("question %1 %2").arg(q + 1).arg(message))
                         : warning(lineOf(lines, q), message));
    }
    return found;
}

} // namespace questions
