// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Delivery.h"

#include "io/Errors.h"
#include "io/FolderSync.h"
#include "io/TextFile.h"

#include <QDir>
#include <QLockFile>

namespace results {

io::JournalRecord journalRecordOf(const Record &record)
{
    io::AttemptEnd ended = io::AttemptEnd::Answers;
    if (record.end == End::Time)
        ended = io::AttemptEnd::Time;
    else if (record.end == End::Closed)
        ended = io::AttemptEnd::Closed;
    return {
        .time = record.ended,
        .name = record.name,
        .course = record.course,
        .points = record.points,
        .grade = record.grade,
        .answered = record.answered,
        .questions = record.questions,
        .ended = ended,
        .id = record.id,
    };
}

std::optional<QString> deliverToFolder(const Parcel &parcel)
{
    io::TextFile file;
    try {
        file.assign(QDir(parcel.folder).filePath(parcel.fileName));
        file.rewrite();
        file.write(toJson(parcel.record));
        file.close();
    } catch (const io::Exception &error) {
        file.abandon();
        return error.message();
    }
    io::syncFolder(parcel.folder);
    return std::nullopt;
}

Round deliverWaiting(const Outbox &outbox, std::chrono::milliseconds journalLockWait)
{
    Round round;
    if (!QDir(outbox.folder()).exists())
        return round;
    // Two windows of one user share the outbox: one delivers at a time, the other leaves
    // the round to it.
    QLockFile lock(QDir(outbox.folder()).filePath(QStringLiteral(".delivering")));
    // A lock file that a program killed while taking it left half-written is taken back at
    // once; one that a running program holds is not. Where no lock file can be made at all
    // (a full disk), the round goes on without one: a record delivered twice is still one.
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError &&
        (!lock.removeStaleLockFile() || !lock.tryLock(0))) {
        round.skipped = true;
        return round;
    }
    QStringList unreadable;
    const QList<Parcel> parcels = outbox.pending(&unreadable);
    for (const QString &file : unreadable)
        round.problems.append(QStringLiteral("%1 cannot be read").arg(file));
    for (Parcel parcel : parcels) {
        bool changed = false;
        if (!parcel.folder.isEmpty()) {
            if (const auto problem = deliverToFolder(parcel)) {
                round.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(parcel.folder), *problem));
            } else {
                parcel.folder.clear();
                changed = true;
            }
        }
        if (!parcel.journal.isEmpty()) {
            if (const auto problem = io::appendJournalRecord(
                    parcel.journal, journalRecordOf(parcel.record), journalLockWait)) {
                round.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(parcel.journal), *problem));
            } else {
                parcel.journal.clear();
                changed = true;
            }
        }
        if (parcel.isDelivered()) {
            outbox.remove(parcel);
            ++round.delivered;
            round.deliveredIds.append(parcel.record.id);
            continue;
        }
        ++round.left;
        round.leftIds.append(parcel.record.id);
        // What has arrived somewhere is not sent there again.
        if (changed) {
            if (const auto problem = outbox.keep(parcel))
                round.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(outbox.folder()), *problem));
        }
    }
    return round;
}

} // namespace results
