// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SeatModel.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace classview {

namespace {

// What needs the teacher first: a seat that went silent, then those in a test.
int standingRank(Standing standing)
{
    // Only the sign of the difference between two ranks matters to lessThan. The ranks differ from
    // the enum's own order, where Waiting comes first; here it gets 2, behind Silent and Testing.
    switch (standing) {
    case Standing::Silent:
        return 0;
    case Standing::Testing:
        return 1;
    case Standing::Waiting:
        return 2;
    case Standing::Finished:
        return 3;
    case Standing::Closed:
        return 4;
    }
    // Reached only by a value outside the enum, which then sorts after Closed.
    return 5;
}

// Rows whose seat names compare equal are told apart by file, the key setRows matches rows on, so
// different files keep a fixed order.
int compareSeats(const SeatRow &a, const SeatRow &b)
{
    if (const int bySeat = compareNatural(a.line.seat, b.line.seat))
        return bySeat;
    return QString::compare(a.file, b.file);
}

} // namespace

// Walks both strings in step, taking two digit runs as whole numbers and anything else one
// character at a time. "pc2" and "pc10" agree on "pc", then the runs "2" and "10" differ in
// length, 1 against 2, and the result is -1.
int compareNatural(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Both sides must be at a digit; a digit facing a letter goes to the character comparison
        // below.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            // Leading zeros aside, the longer number is the larger.
            QStringView numberA = QStringView(a).sliced(i, endA - i);
            QStringView numberB = QStringView(b).sliced(j, endB - j);
            // The last digit stays, so "000" becomes "0" and not an empty run.
            while (numberA.size() > 1 && numberA.front() == u'0')
                numberA = numberA.sliced(1);
            while (numberB.size() > 1 && numberB.front() == u'0')
                numberB = numberB.sliced(1);
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size() ? -1 : 1;
            // With equal lengths, the order of the digits as text is their order as numbers.
            // Nothing is converted to an integer, so a long run cannot overflow.
            if (const int digits = numberA.compare(numberB))
                return digits;
            // Skips the full runs, leading zeros included, so the two positions may part: after
            // "pc02" and "pc2" they are 4 and 3.
            i = endA;
            j = endB;
            continue;
        }
        if (const int letter = QStringView(a).sliced(i, 1).compare(QStringView(b).sliced(j, 1),
                                                                   Qt::CaseInsensitive))
            return letter;
        ++i;
        ++j;
    }
    // One string ran out first and sorts first: "pc" before "pc1".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names equal so far may still differ in case or leading zeros. The plain comparison settles
    // it, "pc02" before "pc2", and gives 0 only for identical strings.
    return QString::compare(a, b);
}

void SeatModel::setRows(const QList<SeatRow> &rows)
{
    // Gone rows first, from the last, then changed ones, then new ones at the end: the order
    // on screen is the proxy's.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        const QString &file = m_rows.at(i).file;
        // A row is known by its file alone, so a seat whose name or state changed is updated in
        // place and not removed and added again.
        const bool kept = std::any_of(rows.cbegin(), rows.cend(),
                                      [&](const SeatRow &row) { return row.file == file; });
        if (!kept) {
            // Views and the proxy follow the rows through these paired calls, so the list may
            // change only between them. Going down from the last row, a removal shifts only rows
            // already checked.
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (const SeatRow &row : rows) {
        const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                        [&](const SeatRow &had) { return had.file == row.file; });
        // The search also sees rows appended earlier in this loop, so if a file comes twice in
        // `rows`, the later entry replaces the earlier one.
        if (found == m_rows.end()) {
            beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
            m_rows.append(row);
            endInsertRows();
        } else if (!(*found == row)) {
            *found = row;
            const int at = int(found - m_rows.begin());
            // The row was replaced whole, so the signal spans all its columns.
            Q_EMIT dataChanged(index(at, 0), index(at, columnCount() - 1));
        }
    }
}

void SeatModel::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    // With no rows the last index would be row -1, which is not a valid range to signal.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
}

int SeatModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SeatModel::columnCount(const QModelIndex &parent) const
{
    // The qualifier picks the namespace's constant; the bare name would find this method.
    return parent.isValid() ? 0 : classview::columnCount;
}

QVariant SeatModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SeatRow &row = m_rows.at(index.row());
    const auto column = Column(index.column());
    // Each mark belongs to one cell: a recent leaving to LeftWindow, silence to State. The rest of
    // the row stays plain.
    const bool lately = column == Column::LeftWindow && row.leftLately;
    const bool silent = column == Column::State && row.line.standing == Standing::Silent;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::AccessibleTextRole:
        // The whole seat in one sentence, where a screen reader starts on the row.
        if (column == Column::Seat)
            return m_current
                       ? row.line.spoken
                       : row.line.spoken + QStringLiteral("; папка недоступна, сведения устарели");
        return {};
    case Qt::FontRole:
        if (lately || silent) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // Grey is tested before red, so an outdated row loses its warning colour, though FontRole
        // still makes the marked cell bold.
        if (!m_current)
            return QPalette().color(QPalette::Disabled, QPalette::Text);
        if (lately || silent)
            return QColor(0xB0, 0x00, 0x20);
        return {};
    case Qt::TextAlignmentRole:
        if (column == Column::Course || column == Column::TimeLeft)
            return int(Qt::AlignCenter);
        return {};
    case AnsweredRole:
        return row.line.answered;
    case BlocksRole:
        // Gives 0 blocks when there is no progress text, whatever count the line holds.
        return row.line.progress.isEmpty() ? 0 : row.line.blocks;
    case CurrentRole:
        return m_current;
    default:
        return {};
    }
}

QVariant SeatModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is checked before it is cast to Column, so columnTitle gets no number outside
    // the table.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= classview::columnCount)
        return {};
    return columnTitle(Column(section));
}

Column columnOf(Order order)
{
    switch (order) {
    case Order::BySeat:
        break;
    case Order::ByState:
        return Column::State;
    case Order::ByTimeLeft:
        return Column::TimeLeft;
    }
    return Column::Seat;
}

std::optional<Order> orderOf(int column)
{
    // Inverts columnOf by trying each order, so the two mappings cannot disagree. A column without
    // an order, such as Name, gives nullopt.
    for (const Order order : {Order::BySeat, Order::ByState, Order::ByTimeLeft})
        if (int(columnOf(order)) == column)
            return order;
    return std::nullopt;
}

bool SeatOrder::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The cast is unchecked: the source model must be a SeatModel. Whole rows are read from it,
    // since secondsLeft and leftSeconds are compared as numbers and not as cell text.
    const auto *model = static_cast<const SeatModel *>(sourceModel());
    const SeatRow &a = model->row(left.row());
    const SeatRow &b = model->row(right.row());
    // Each order ends in the seats', so that rows that tie keep their places between looks.
    int by = 0;
    switch (Column(left.column())) {
    case Column::Seat:
        break;
    case Column::State:
        by = standingRank(a.line.standing) - standingRank(b.line.standing);
        break;
    case Column::TimeLeft:
        // Seats with no time left to count (waiting, finished) after those in a test.
        if (a.secondsLeft.has_value() != b.secondsLeft.has_value())
            by = a.secondsLeft ? -1 : 1;
        else if (a.secondsLeft)
            by = *a.secondsLeft - *b.secondsLeft;
        break;
    case Column::Progress:
        by = a.line.answered - b.line.answered;
        break;
    case Column::Course:
        by = a.line.course - b.line.course;
        break;
    case Column::LeftWindow:
        by = a.leftSeconds < b.leftSeconds ? -1 : a.leftSeconds > b.leftSeconds ? 1 : 0;
        break;
    case Column::Name:
        by = a.line.name.localeAwareCompare(b.line.name);
        break;
    }
    // With 40 and 90 seconds left, `by` is -50 and the first row goes ahead; with equal times it
    // is 0 and compareSeats decides.
    return by != 0 ? by < 0 : compareSeats(a, b) < 0;
}

} // namespace classview
