// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Appends numbered records to a journal as fast as it can, as one of several programs that
// share a journal would: journal_writer FILE TAG COUNT [--twice] [--resume]. Record k of
// writer TAG has the name `TAG "k", №k` (quotes and a comma, so that a torn record cannot
// pass for a whole one), course 1 or 2, k answered, k % 41 points, and the id
// recordId(TAG, k). With --twice every record is sent a second time right after, as a
// delivery is retried when its answer was lost. With --resume each attempt is first sent
// interrupted after one answer, then interrupted again after k, then ended: the journal
// writes the second over the first where it fits (k below 10) and appends it otherwise, and
// writes the last over the second.

#include "results/Journal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>

#include <cstdio>

namespace {

// 32 hex digits of its own for every record of every writer.
QString recordId(const QString &tag, int k)
{
    return QString::fromLatin1(QCryptographicHash::hash((tag + u'/' + QString::number(k)).toUtf8(),
                                                        QCryptographicHash::Md5)
                                   .toHex());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool counted = false;
    const int count = args.value(3).toInt(&counted);
    const QStringList options = args.mid(4);
    const bool twice = options.contains(QLatin1String("--twice"));
    const bool resume = options.contains(QLatin1String("--resume"));
    if (args.size() < 4 || !counted || options.size() != int(twice) + int(resume)) {
        std::fputs("Usage: journal_writer FILE TAG COUNT [--twice] [--resume]\n", stderr);
        return 2;
    }
    const results::JournalFile journal(args[1]);
    const QString &tag = args[2];
    // Writers that append back to back leave a waiting one few moments with the lock free;
    // the test is of what goes in, so none of them gives up as soon as a student's would.
    constexpr std::chrono::seconds lockWait(60);
    for (int k = 1; k <= count; ++k) {
        results::Record record;
        record.id = recordId(tag, k);
        record.name = QStringLiteral("%1 \"%2\", №%2").arg(tag).arg(k);
        record.course = 1 + k % 2;
        record.ended = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
        record.end = k % 3 == 0 ? results::End::Time : results::End::Answers;
        record.points = k % 41;
        record.grade = QStringLiteral("2");
        record.answered = k;
        record.questions = count;
        QList<results::Record> sending;
        if (resume) {
            results::Record interrupted = record;
            interrupted.end = results::End::Interrupted;
            interrupted.answered = 1;
            interrupted.points = 0;
            sending.append(interrupted);
            interrupted.answered = k;
            interrupted.points = record.points;
            sending.append(interrupted);
        }
        sending.append(record);
        for (const results::Record &sent : std::as_const(sending)) {
            for (int time = 0; time < (twice ? 2 : 1); ++time) {
                if (const io::Status status = journal.append(sent, lockWait); !status.ok()) {
                    std::fprintf(stderr, "record %d: %s\n", k, qPrintable(status.failure().words));
                    return 1;
                }
            }
        }
    }
    return 0;
}
