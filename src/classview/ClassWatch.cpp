// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ClassWatch.h"

#include <QStringList>

namespace classview {

namespace {

// Of a folder that students fill, the window names a few files and counts the rest.
constexpr qsizetype namedPassedOver = 3;
constexpr qsizetype maxFileNameShown = 40;

QString clockTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// With five files passed over, the text gives the total 5, names the first three with their
// reasons and ends with the 2 remaining. An empty result means there is nothing to tell.
QString passedOverWords(const FolderScan &scan)
{
    QStringList parts;
    if (!scan.passedOver.isEmpty()) {
        QStringList named;
        for (const PassedOver &file : scan.passedOver.mid(0, namedPassedOver))
            named.append(QStringLiteral("%1 (%2)").arg(oneLine(file.file, maxFileNameShown),
                                                       oneLine(file.reason, 120)));
        QString text = QStringLiteral("Пропущено файлов .seat: %1 — %2")
                           .arg(scan.passedOver.size())
                           .arg(named.join(QStringLiteral("; ")));
        if (scan.passedOver.size() > namedPassedOver)
            text += QStringLiteral(" и ещё %1").arg(scan.passedOver.size() - namedPassedOver);
        parts.append(text + u'.');
    }
    if (scan.notRead > 0)
        parts.append(QStringLiteral("Файлов .seat больше %1: ещё %2 прочитаются позже, по очереди.")
                         .arg(maxSeatFiles)
                         .arg(scan.notRead));
    return parts.join(u' ');
}

// Judging at once gives the summary its text before the first look; the state is still Reading and
// there are no rows.
ClassWatch::ClassWatch(Scan scan, Clock clock, QObject *parent)
    : QObject(parent), m_scan(std::move(scan)), m_clock(std::move(clock))
{
    judge();
}

void ClassWatch::refresh()
{
    if (!m_background.busy()) {
        // Set only when a look starts, so the wait below is measured from the start of the look
        // still running, however many refreshes come meanwhile.
        m_lookStarted = m_clock();
        // The scan function is copied for the thread: it may outlive this object there.
        m_background.run([scan = m_scan, this] {
            // Only the scan runs on the other thread. The members are touched in the returned
            // function alone, which Background runs on its own object's thread and drops if it is
            // destroyed first, so they need no lock.
            FolderScan found = scan();
            return [this, found = std::move(found)] { take(found); };
        });
    } else if (m_lookStarted.secsTo(m_clock()) > notAnsweringSeconds) {
        // Five whole seconds are still allowed, six are not. The look is not abandoned: when it
        // ends, take() sets the state anew.
        m_state = State::NotAnswering;
    }
    judge();
}

void ClassWatch::take(const FolderScan &scan)
{
    const QDateTime now = m_clock();
    const QString passedOverBefore = m_passedOver;
    if (scan.error) {
        m_state = State::Unreadable;
        // The board, the last reading time and the passed-over text stay as they were, so the
        // seats remain on show beside the error.
        m_error = *scan.error;
    } else {
        m_state = State::Read;
        m_lastRead = now;
        m_board.take(scan.seats, now, scan.unread);
        m_passedOver = passedOverWords(scan);
    }
    // m_passedOver is already overwritten here, so judge() cannot see the difference itself and is
    // told of it.
    judge(m_passedOver != passedOverBefore);
}

// Runs on every refresh, even with no new data, because rows depend on the time too: a mark for a
// window left lately runs out by itself.
void ClassWatch::judge(bool passedOverChanged)
{
    const QList<SeatRow> rows = m_board.rows(m_clock());
    QList<SeatLine> lines;
    for (const SeatRow &row : rows)
        lines.append(row.line);
    QString summary = summaryLine(lines);
    // Empty until a look has succeeded, as there are no earlier seats to speak of.
    const QString asWere =
        m_lastRead.isValid()
            ? QStringLiteral(" Места показаны, как были в %1.").arg(clockTime(m_lastRead))
            : QString();
    switch (m_state) {
    case State::Reading:
        summary += QStringLiteral(". Папка с результатами читается…");
        break;
    case State::Read:
        break;
    case State::Unreadable:
        summary += QStringLiteral(". Папка с результатами недоступна: %1.").arg(m_error) + asWere;
        break;
    case State::NotAnswering:
        summary += QStringLiteral(". Папка с результатами не отвечает с %1.")
                       .arg(clockTime(m_lookStarted)) +
                   asWere;
        break;
    }
    // Compared before the members are overwritten. A change of current() needs no check of its
    // own, since every state but Read adds its own words to the summary.
    const bool same = rows == m_rows && summary == m_summary && !passedOverChanged;
    m_rows = rows;
    m_summary = summary;
    if (!same)
        Q_EMIT changed();
}

} // namespace classview
