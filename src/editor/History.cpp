// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "History.h"

namespace editor {

namespace {

constexpr int typingId = 1;

} // namespace

Change::Change(const QString &text, Snapshot before, Snapshot after, Apply apply, int field,
               int run)
    : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)),
      m_apply(std::move(apply)), m_field(field), m_run(run)
{
}

// QUndoStack never tries to merge a command whose id is -1, so a change without a field stays a
// step of its own.
int Change::id() const
{
    return m_field < 0 ? -1 : typingId;
}

bool Change::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const Change *>(other);
    if (next->m_field != m_field || next->m_run != m_run ||
        next->m_after.current != m_after.current)
        return false;
    // m_before stays, so one undo takes back the whole run of typing.
    m_after = next->m_after;
    setObsolete(m_after.set == m_before.set);
    return true;
}

void Change::undo()
{
    m_apply(m_before);
}

// QUndoStack::push() calls this at once, so pushing a change also applies it.
void Change::redo()
{
    m_apply(m_after);
}

} // namespace editor
