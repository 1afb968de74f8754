// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SeatLine.h"

#include <QStringList>

#include <cmath>

namespace classview {

namespace {

// The form of a Russian noun that agrees with `count`: one (1, 21, …), few (2–4, 22–24, …)
// or many (0, 5–20, 25–30, …).
QString agreeing(int count, const QString &one, const QString &few, const QString &many)
{
    const int lastTwo = std::abs(count) % 100;
    const int last = lastTwo % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

QString minutesAndSeconds(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString pointsWords(int points)
{
    return QStringLiteral("%1 %2").arg(points).arg(agreeing(
        points, QStringLiteral("балл"), QStringLiteral("балла"), QStringLiteral("баллов")));
}

SeatLine describe(const results::Seat &seat, const QDateTime &now)
{
    using State = results::Seat::State;
    SeatLine line;
    line.seat = seat.host;
    line.name = seat.name;
    line.course = seat.course;
    line.answered = seat.answered;
    line.blocks = seat.blocks;
    if (seat.leftCount > 0)
        line.leftWindow = QStringLiteral("ушёл %1 %2, всего %3")
                              .arg(seat.leftCount)
                              .arg(agreeing(seat.leftCount, QStringLiteral("раз"),
                                            QStringLiteral("раза"), QStringLiteral("раз")))
                              .arg(minutesAndSeconds(std::llround(seat.leftSeconds)));
    switch (seat.state) {
    case State::Waiting:
        line.standing = Standing::Waiting;
        line.state = QStringLiteral("ждёт студента");
        break;
    case State::Testing: {
        line.timeLeft = seat.timeLeft;
        line.progress = QStringLiteral("вопрос %1 из %2")
                            .arg(std::min(seat.answered + 1, seat.blocks))
                            .arg(seat.blocks);
        // A clock behind the seat's own makes no seat silent.
        const qint64 quiet = std::max<qint64>(0, seat.written.secsTo(now));
        if (quiet > silentAfterSeconds) {
            line.standing = Standing::Silent;
            line.state = QStringLiteral("нет связи %1 мин").arg(std::max<qint64>(1, quiet / 60));
        } else {
            line.standing = Standing::Testing;
            line.state = QStringLiteral("идёт тест");
        }
        break;
    }
    case State::Finished:
        line.standing = Standing::Finished;
        line.state = seat.points ? QStringLiteral("закончил: %1, оценка %2")
                                       .arg(pointsWords(*seat.points), seat.grade)
                                 : QStringLiteral("закончил");
        break;
    case State::Closed:
        line.standing = Standing::Closed;
        line.state = QStringLiteral("закрыто");
        break;
    }
    QStringList parts{line.seat};
    if (!line.name.isEmpty())
        parts.append(QStringLiteral("%1, %2 курс").arg(line.name).arg(line.course));
    if (!line.progress.isEmpty())
        parts.append(line.progress);
    if (!line.timeLeft.isEmpty())
        parts.append(QStringLiteral("осталось %1").arg(line.timeLeft));
    if (!line.leftWindow.isEmpty())
        parts.append(line.leftWindow);
    parts.append(line.state);
    line.spoken = parts.join(QStringLiteral(", "));
    return line;
}

bool isShown(const results::Seat &seat, const QDateTime &now)
{
    if (seat.written.toLocalTime().date() != now.toLocalTime().date())
        return false;
    return seat.state != results::Seat::State::Closed ||
           seat.written.secsTo(now) <= closedShownMinutes * 60;
}

QString summaryLine(const QList<SeatLine> &lines)
{
    int testing = 0;
    int finished = 0;
    int silent = 0;
    for (const SeatLine &line : lines) {
        testing += line.standing == Standing::Testing;
        finished += line.standing == Standing::Finished;
        silent += line.standing == Standing::Silent;
    }
    return QStringLiteral("В тесте: %1, закончили: %2, нет связи: %3")
        .arg(testing)
        .arg(finished)
        .arg(silent);
}

} // namespace classview
