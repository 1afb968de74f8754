// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Waits for the courier of a window: until every record waiting in the outbox has been
// delivered, or a round has reported each of them as left waiting. A round that started
// before the record was posted reports nothing about it, so counting rounds is not enough.

#include "results/Outbox.h"
#include "results/Post.h"

#include <QSignalSpy>
#include <QTest>

[[nodiscard]] inline bool deliverySettled(const QString &outbox, const QSignalSpy &rounds)
{
    const QList<results::Parcel> waiting = results::Outbox(outbox).pending();
    if (waiting.isEmpty())
        return true;
    for (const QList<QVariant> &signal : rounds) {
        const auto round = qvariant_cast<results::Round>(signal.at(0));
        const bool all = std::all_of(waiting.cbegin(), waiting.cend(), [&](const auto &parcel) {
            return round.leftIds.contains(parcel.record.id);
        });
        if (all)
            return true;
    }
    return false;
}

[[nodiscard]] inline bool waitForDelivery(const QString &outbox, const QSignalSpy &rounds,
                                          int ms = 10000)
{
    return QTest::qWaitFor([&] { return deliverySettled(outbox, rounds); }, ms);
}
