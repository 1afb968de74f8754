// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuestionSet.h"

#include <QUndoCommand>

#include <functional>

namespace editor {

// What the window shows: the set, and the question chosen in it (-1 for none).
struct Snapshot
{
    QuestionSet set;
    int current = -1;
};

// One change of the set, undone and redone by putting back the snapshot from before or
// after it. Typing into one field of one question is one change until the teacher leaves
// the field; typing it back as it was leaves no change at all.
class Change final : public QUndoCommand
{
public:
    using Apply = std::function<void(const Snapshot &)>;

    // `field`: the field typed into (0 the question's text, 1 to 3 its options), or -1 for
    // a change that joins no other. `run` tells apart the times the teacher typed into it.
    Change(const QString &text, Snapshot before, Snapshot after, Apply apply, int field = -1,
           int run = 0);

    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;
    void undo() override;
    void redo() override;

private:
    Snapshot m_before;
    Snapshot m_after;
    Apply m_apply;
    int m_field;
    int m_run;
};

} // namespace editor
