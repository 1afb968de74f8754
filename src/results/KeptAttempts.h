// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AttemptState.h"
#include "NewestOnly.h"
#include "Outbox.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class QLockFile;

namespace results {

struct Recovery;

// The attempts kept in the outbox's folder while they run, one file each ("<id>.state"),
// beside a lock that the program running the attempt holds ("<id>.state.lock"). A state
// whose lock no running program holds is an attempt cut short.
class KeptAttempts
{
public:
    explicit KeptAttempts(QString folder);
    ~KeptAttempts() = default; // writes what waits, then stops

    KeptAttempts(const KeptAttempts &) = delete;
    KeptAttempts &operator=(const KeptAttempts &) = delete;

    const QString &folder() const { return m_folder; }

    // Hands the state over to be written on a thread of its own: the caller never waits
    // for the disk nor spends the time of making its JSON, and of states handed over faster
    // than they are written, only the newest is. The first one of an attempt takes its lock.
    void keep(const AttemptState &state);

    // Takes up an interrupted attempt for this program: false when its state is gone or
    // another running program holds it.
    bool claim(const QString &id);

    // The attempt has ended and its record is kept: its state goes, with its lock, and
    // nothing more of it is written. Waits for a write of it that is under way.
    void finish(const QString &id);

    // Waits until every state handed over has been written, has failed to be, or went with
    // its attempt's finish(); false when that took longer than `wait`.
    bool flush(std::chrono::milliseconds wait);

    // Why the last write failed, if it did (cleared by the next that succeeds).
    std::optional<QString> lastFailure() const;

    QString pathOf(const QString &id) const;

private:
    friend Recovery recoverInterrupted(const KeptAttempts &kept, const Outbox &outbox, bool resume,
                                       const QDateTime &now);
    friend QList<AttemptState> interruptedAttempts(const KeptAttempts &kept, const QString &name,
                                                   int course);

    struct Waiting
    {
        QString id;
        AttemptState state; // turned into its bytes on the writer's thread, not the caller's
    };

    std::optional<QString> write(const Waiting &waiting);
    bool lock(const QString &id); // with m_fileMutex held

    QString m_folder;

    // The files and their locks, within this program: the courier's look through the kept
    // attempts and the window's claim on one wait for each other rather than take the
    // other's lock for another program's.
    mutable std::mutex m_fileMutex;
    QHash<QString, std::shared_ptr<QLockFile>> m_locks;
    QSet<QString> m_finished;

    // Last, so that it stops before the rest goes: its work is write().
    NewestOnly<Waiting> m_writer;
};

// What a look through the kept attempts found and did.
struct Recovery
{
    QStringList recorded; // ids of interrupted attempts made records of, now in the outbox
    QStringList problems; // why a state could not be read or recorded, one line each
};

// Makes a record of every attempt that a program killed left behind (end "interrupted",
// kept in the outbox as a parcel to the places its state names) and notes in its state
// that it has one. Tidies up as it goes: the state of an attempt that ended cleanly goes,
// and so does the state of one that was recorded, is no longer waiting in the outbox, and
// cannot be taken up again (`resume` false: none can); so does what a write killed half-way
// left, a lock without its state among it. A state that cannot be read is named and left as
// it is.
Recovery recoverInterrupted(const KeptAttempts &kept, const Outbox &outbox, bool resume,
                            const QDateTime &now);

// An interrupted attempt that a student may take up: recorded, held by no running program,
// readable, of this name and course.
QList<AttemptState> interruptedAttempts(const KeptAttempts &kept, const QString &name, int course);

} // namespace results
