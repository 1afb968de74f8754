// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Journal.h"
#include "Outbox.h"

#include "io/Result.h"

#include <QStringList>

#include <chrono>

namespace results {

// Writes the record into its results folder under the parcel's file name: the name appears
// only once the whole record is on the disk, and a second delivery of the same record
// replaces it with the same bytes. The reason when it could not.
[[nodiscard]] io::Status deliverToFolder(const Parcel &parcel);

// What one try at a parcel's places did: whether it reached one, and why not where not.
struct Attempted
{
    struct Failure
    {
        QString place; // the folder or the journal, as the parcel names it
        QString words;
    };
    bool arrived = false;
    QList<Failure> failures;
};

// Tries the parcel's folder and journal, each still to be reached; a place it reaches is
// cleared from the parcel, so that it is not sent there again.
Attempted deliverToPlaces(Parcel &parcel, std::chrono::milliseconds lockWait = journalLockWait);

// What one round of delivery did.
struct Round
{
    int delivered = 0;        // parcels that reached every place they were meant for
    int left = 0;             // parcels still waiting
    QStringList problems;     // why some could not go, one line each
    QStringList deliveredIds; // the records of the parcels delivered, and of those left
    QStringList leftIds;
    bool skipped = false; // another program of this user was delivering from the outbox
};

// Takes every parcel waiting in the outbox to its places; a parcel leaves the outbox only
// once it is everywhere, and what has reached one place is not sent there again.
Round deliverWaiting(const Outbox &outbox, std::chrono::milliseconds lockWait = journalLockWait);

} // namespace results
