// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Delivery.h"

#include "io/TextFile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSet>

namespace results {

namespace {

// Whether the folder's file for the parcel already holds more of its attempt than the
// interrupted record it carries: the record of the attempt taken up again, delivered first.
bool holdsMoreOf(const QString &path, const Record &interrupted)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxRecordBytes)
        return false;
    const io::Result<Record> held = parseRecord(file.readAll());
    return held.ok() && held.value().id == interrupted.id &&
           (held.value().end != End::Interrupted ||
            held.value().answers.size() >= interrupted.answers.size());
}

} // namespace

io::Status deliverToFolder(const Parcel &parcel)
{
    const QString path = QDir(parcel.folder).filePath(parcel.fileName);
    if (parcel.record.end == End::Interrupted && holdsMoreOf(path, parcel.record))
        return {};
    return io::writeWholeFile(path, toJson(parcel.record));
}

Attempted deliverToPlaces(Parcel &parcel, std::chrono::milliseconds lockWait)
{
    Attempted attempted;
    const auto tried = [&attempted](QString &place, const io::Status &sent) {
        if (sent.ok()) {
            place.clear();
            attempted.arrived = true;
        } else {
            attempted.failures.append({place, sent.failure().words});
        }
    };
    if (!parcel.folder.isEmpty())
        tried(parcel.folder, deliverToFolder(parcel));
    if (!parcel.journal.isEmpty())
        tried(parcel.journal, appendToJournal(parcel.journal, parcel.record, lockWait));
    return attempted;
}

Round deliverWaiting(const Outbox &outbox, std::chrono::milliseconds lockWait)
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
    QSet<QString> ended; // attempts whose own record waits, taken up again since a crash
    for (const Parcel &parcel : parcels)
        if (parcel.record.end != End::Interrupted)
            ended.insert(parcel.record.id);
    for (Parcel parcel : parcels) {
        if (parcel.record.end == End::Interrupted && ended.contains(parcel.record.id)) {
            outbox.remove(parcel); // the whole attempt's record says all it said
            continue;
        }
        const Attempted attempted = deliverToPlaces(parcel, lockWait);
        for (const Attempted::Failure &failure : attempted.failures)
            round.problems.append(QStringLiteral("%1: %2").arg(
                QDir::toNativeSeparators(failure.place), failure.words));
        const bool changed = attempted.arrived;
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
            if (const io::Status kept = outbox.keep(parcel); !kept.ok())
                round.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(outbox.folder()), kept.failure().words));
        }
    }
    return round;
}

} // namespace results
