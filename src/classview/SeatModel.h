// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The rows of the class as a table for the view, changed row by row as the seats change,
// and their orders: by seat, by state, by the time left.

#include "classview/Board.h"
#include "classview/Columns.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

namespace classview {

class SeatModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The progress cell's answered and blocks, for the bar that draws it.
    static constexpr int AnsweredRole = Qt::UserRole + 1;
    static constexpr int BlocksRole = Qt::UserRole + 2;
    // Whether the row is as the folder has it now.
    static constexpr int CurrentRole = Qt::UserRole + 3;

    using QAbstractTableModel::QAbstractTableModel;

    // Rows that are unchanged are left as they are: a view that looks every second
    // repaints only what changed.
    void setRows(const QList<SeatRow> &rows);
    // Whether the rows are as the folder has them now; old ones are greyed.
    void setCurrent(bool current);

    const SeatRow &row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<SeatRow> m_rows;
    bool m_current = true;
};

// The orders the teacher chooses from, each the sort of one column.
enum class Order { BySeat, ByState, ByTimeLeft };
Column columnOf(Order order);
std::optional<Order> orderOf(int column);

class SeatOrder final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// "pc2" before "pc10": the numbers in a machine's name compared as numbers.
int compareNatural(const QString &a, const QString &b);

} // namespace classview
