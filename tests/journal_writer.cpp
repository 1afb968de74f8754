// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Appends numbered records to a journal as fast as it can, as one of several programs that
// share a journal would: journal_writer FILE TAG COUNT. Record k of writer TAG has the name
// `TAG "k", №k` (quotes and a comma, so that a torn record cannot pass for a whole one),
// course 1 or 2, k answered and k % 41 points.

#include "io/Journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool counted = false;
    const int count = args.value(3).toInt(&counted);
    if (args.size() != 4 || !counted) {
        std::fputs("Usage: journal_writer FILE TAG COUNT\n", stderr);
        return 2;
    }
    const platform::JournalFile journal(args[1]);
    const QString &tag = args[2];
    for (int k = 1; k <= count; ++k) {
        const platform::JournalRecord record{
            .time = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600)),
            .name = QStringLiteral("%1 \"%2\", №%2").arg(tag).arg(k),
            .course = 1 + k % 2,
            .points = k % 41,
            .grade = QStringLiteral("2"),
            .answered = k,
            .questions = count,
            .ended = k % 3 == 0 ? platform::AttemptEnd::Time : platform::AttemptEnd::Answers,
        };
        if (const std::optional<QString> failure = journal.append(record)) {
            std::fprintf(stderr, "record %d: %s\n", k, qPrintable(*failure));
            return 1;
        }
    }
    return 0;
}
