// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Ends attempts as fast as it can, as one of a class's programs would, each record kept in
// this program's own outbox and then delivered:
// results_writer OUTBOX FOLDER JOURNAL TAG COUNT. Attempt k of writer TAG is taken by
// `TAG "k", №k` (quotes and a comma, so that a torn record cannot pass for a whole one).

#include "results/Attempt.h"
#include "results/Delivery.h"
#include "results/Outbox.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool counted = false;
    const int count = args.value(5).toInt(&counted);
    if (args.size() != 6 || !counted) {
        std::fputs("Usage: results_writer OUTBOX FOLDER JOURNAL TAG COUNT\n", stderr);
        return 2;
    }
    const results::Outbox outbox(args[1]);
    const QString &tag = args[4];
    const QDateTime start(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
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
        if (const auto problem = outbox.keep(parcel)) {
            std::fprintf(stderr, "keeping %d: %s\n", k, qPrintable(*problem));
            return 1;
        }
        // The journal's lock may be held by the others for a while: what cannot go now goes
        // in a later round, as in the program.
        const results::Round round = results::deliverWaiting(outbox);
        if (round.skipped) {
            std::fprintf(stderr, "round %d skipped\n", k);
            return 1;
        }
    }
    for (int tries = 0; tries < 100; ++tries) {
        const results::Round round = results::deliverWaiting(outbox);
        if (round.left == 0 && round.problems.isEmpty())
            return 0;
    }
    std::fputs("records left in the outbox\n", stderr);
    return 1;
}
