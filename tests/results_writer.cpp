// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Ends attempts as fast as it can, as one of a class's programs would, each record kept in
// this program's own outbox and then delivered:
// results_writer OUTBOX FOLDER JOURNAL TAG COUNT [SECONDS]. Attempt k of writer TAG is taken
// by `TAG "k", №k` (quotes and a comma, so that a torn record cannot pass for a whole one).
//
// Without SECONDS, what is left at the end gets a hundred more rounds at once. With it, the
// rounds go on for up to SECONDS, a tenth of a second apart, as for a share that is gone for
// a while, and a line on the standard output tells how long the records waited.

#include "results/Attempt.h"
#include "results/Delivery.h"
#include "results/Outbox.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How long the records of one writer waited in its outbox.
struct Waits
{
    QHash<QString, Clock::time_point> keptAt;
    int waited = 0; // records that the round of their own attempt could not deliver
    Clock::duration longest{};

    void delivered(const results::Round &round)
    {
        const Clock::time_point now = Clock::now();
        for (const QString &id : round.deliveredIds) {
            const auto kept = keptAt.constFind(id);
            if (kept != keptAt.constEnd())
                longest = std::max(longest, now - *kept);
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool counted = false;
    const int count = args.value(5).toInt(&counted);
    bool timed = args.size() == 7;
    const int seconds = timed ? args[6].toInt(&timed) : 0;
    if ((args.size() != 6 && !timed) || !counted || seconds < 0) {
        std::fputs("Usage: results_writer OUTBOX FOLDER JOURNAL TAG COUNT [SECONDS]\n", stderr);
        return 2;
    }
    const results::Outbox outbox(args[1]);
    const QString &tag = args[4];
    const QDateTime start(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
    Waits waits;
    for (int k = 1; k <= count; ++k) {
        results::Attempt attempt;
        attempt.begin(QStringLiteral("%1 \"%2\", №%2").arg(tag).arg(k), 1 + k % 2, start,
                      {QStringLiteral("Quest.bse"), QString(64, u'c'), 20}, 20);
        for (int n = 1; n <= k % 20; ++n)
            attempt.answer(n, u'А', start.addSecs(n));
        const results::Record record = attempt.end(results::End::Answers, start.addSecs(60), k % 41,
                                                   QStringLiteral("2"), k % 20);
        results::Parcel parcel;
        parcel.record = record;
        parcel.fileName = results::recordFileName(record, tag, QCoreApplication::applicationPid());
        parcel.folder = args[2];
        parcel.journal = args[3];
        if (const io::Status kept = outbox.keep(parcel); !kept.ok()) {
            std::fprintf(stderr, "keeping %d: %s\n", k, qPrintable(kept.failure().words));
            return 1;
        }
        waits.keptAt.insert(record.id, Clock::now());
        // The journal's lock may be held by the others for a while: what cannot go now goes
        // in a later round, as in the program.
        const results::Round round = results::deliverWaiting(outbox);
        if (round.skipped) {
            std::fprintf(stderr, "round %d skipped\n", k);
            return 1;
        }
        waits.delivered(round);
        if (round.leftIds.contains(record.id))
            ++waits.waited;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    results::Round round;
    for (int tries = 0; timed ? tries == 0 || Clock::now() < deadline : tries < 100; ++tries) {
        if (timed && tries > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        round = results::deliverWaiting(outbox);
        waits.delivered(round);
        if (!round.skipped && round.left == 0 && round.problems.isEmpty()) {
            if (timed)
                std::printf("%s: %d ended, %d waited in the outbox, longest wait %.1f s\n",
                            qPrintable(tag), count, waits.waited,
                            std::chrono::duration<double>(waits.longest).count());
            return 0;
        }
    }
    std::fprintf(stderr, "records left in the outbox: %d (%s)\n", round.left,
                 qPrintable(round.problems.value(0)));
    return 1;
}
