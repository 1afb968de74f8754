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
    // The last two digits come first, because 11 to 14 take the many form whatever they end in:
    // 112 leaves 12, many, while 21 leaves 21 and ends in 1, one.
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
    // Minutes are not folded into hours, and seconds have two digits: 641 gives 10:41, 3725 gives
    // 62:05.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// True for what could split or reorder a line: control characters with tab and newline among them,
// marks of text direction, and the line and paragraph separators.
bool breaksLine(char16_t u)
{
    const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
    const bool bidi = u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                      (u >= 0x2066 && u <= 0x2069);
    const bool separator = u == 0x2028 || u == 0x2029;
    return control || bidi || separator;
}

// A machine's name as long as DNS allows a label; the window takes names of 100 characters.
constexpr qsizetype maxHostShown = 63;
constexpr qsizetype maxNameShown = 100;

} // namespace

// Keeps at most maxLength UTF-16 units and adds an ellipsis when something is cut, so the result
// may be one unit longer: with a limit of 3, "abcd" gives "abc…" and "abc" stays whole.
QString oneLine(const QString &text, qsizetype maxLength)
{
    QString shown;
    shown.reserve(std::min(text.size(), maxLength + 1));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (shown.size() >= maxLength) {
            shown += u'…';
            break;
        }
        const QChar c = text.at(i);
        // A character beyond 16 bits takes two units, which are copied together. Half of a pair on
        // its own falls through to the replacement character below.
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair) {
            // A pair that would not fit whole is left out with the rest.
            if (shown.size() + 2 > maxLength) {
                shown += u'…';
                break;
            }
            shown += c;
            shown += text.at(++i);
        } else if (c.isSurrogate() || breaksLine(c.unicode())) {
            // Replaced rather than dropped, so the reader can see that something stood there.
            shown += QChar(QChar::ReplacementCharacter);
        } else {
            shown += c;
        }
    }
    return shown;
}

// The noun agrees with the number: 1 балл, 3 балла, 12 баллов.
QString pointsWords(int points)
{
    return QStringLiteral("%1 %2").arg(points).arg(agreeing(
        points, QStringLiteral("балл"), QStringLiteral("балла"), QStringLiteral("баллов")));
}

SeatLine describe(const results::Seat &seat, const QDateTime &now)
{
    // A seat whose clock runs ahead counts as changed now, not in the future.
    return describe(seat, now, std::min(now, seat.written));
}

// Fills the separate fields first and builds the spoken line from them last, so a new field must
// be set before the parts are joined.
SeatLine describe(const results::Seat &seat, const QDateTime &now, const QDateTime &lastChange)
{
    using State = results::Seat::State;
    SeatLine line;
    line.seat = oneLine(seat.host, maxHostShown);
    line.name = oneLine(seat.name, maxNameShown);
    line.course = seat.course;
    line.answered = seat.answered;
    line.blocks = seat.blocks;
    // Without a leaving the text stays empty, and the spoken line leaves it out. Two leavings of
    // 95.4 seconds in all give "ушёл 2 раза, всего 1:35".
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
        // The question at hand is one past those answered: 11 of 20 gives question 12. At 20 of 20
        // the minimum holds it at 20.
        line.progress = QStringLiteral("вопрос %1 из %2")
                            .arg(std::min(seat.answered + 1, seat.blocks))
                            .arg(seat.blocks);
        // A view's clock set back makes no seat silent.
        const qint64 quiet = std::max<qint64>(0, lastChange.secsTo(now));
        // Only a seat in a test can turn silent. Its progress and time left, set above, stay as
        // last known.
        if (quiet > silentAfterSeconds) {
            line.standing = Standing::Silent;
            // Whole minutes, rounded down: 150 seconds give 2. Anything under a minute is shown as
            // 1, not 0.
            line.state = QStringLiteral("нет связи %1 мин").arg(std::max<qint64>(1, quiet / 60));
        } else {
            line.standing = Standing::Testing;
            line.state = QStringLiteral("идёт тест");
        }
        break;
    }
    case State::Finished:
        line.standing = Standing::Finished;
        // The grade is shown only together with points, which may be absent.
        line.state = seat.points ? QStringLiteral("закончил: %1, оценка %2")
                                       .arg(pointsWords(*seat.points), seat.grade)
                                 : QStringLiteral("закончил");
        break;
    case State::Closed:
        line.standing = Standing::Closed;
        line.state = QStringLiteral("закрыто");
        break;
    }
    // Empty parts are skipped, so the joined line has no stray commas; the course is spoken only
    // along with a name.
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

// Dates are compared in the viewer's local time, so yesterday's seats go at midnight whatever
// their state. A closed seat must also be recent; one written after now gives a negative
// difference and is still shown.
bool isShown(const results::Seat &seat, const QDateTime &now)
{
    if (seat.written.toLocalTime().date() != now.toLocalTime().date())
        return false;
    return seat.state != results::Seat::State::Closed ||
           seat.written.secsTo(now) <= closedShownMinutes * 60;
}

// Waiting and closed seats are in none of the three numbers, so these need not add up to the
// number of lines.
QString summaryLine(const QList<SeatLine> &lines)
{
    int testing = 0;
    int finished = 0;
    int silent = 0;
    for (const SeatLine &line : lines) {
        // Each comparison adds 0 or 1, and as a line has one standing, it is counted once at most.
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
