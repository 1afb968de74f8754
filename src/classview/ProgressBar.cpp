// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgressBar.h"

#include "SeatModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionProgressBar>

namespace classview {

// Draws a cell as a progress bar in the widget's own style, or as a plain cell when its row has no
// blocks. The counts, the text and whether the row is current are read from the model's roles at
// each paint, so the delegate keeps no state.
void ProgressBar::paint(QPainter *painter, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const
{
    const int blocks = index.data(SeatModel::BlocksRole).toInt();
    // A missing value also reads as 0. A bar from 0 to 0 would be drawn as a busy indicator.
    if (blocks <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own background first, so that a selected row stays marked under the bar.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The bar draws the text itself; left here, it would be painted twice.
    cell.text.clear();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    QStyleOptionProgressBar bar;
    bar.initFrom(option.widget);
    bar.state = option.state | QStyle::State_Horizontal;
    // An old row's bar is greyed with its text.
    if (!index.data(SeatModel::CurrentRole).toBool()) {
        bar.state &= ~QStyle::State_Enabled;
        bar.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    bar.rect = option.rect.adjusted(3, 3, -3, -3);
    bar.minimum = 0;
    bar.maximum = blocks;
    // Held within the range: 25 answers of 20 blocks draw a full bar.
    bar.progress = std::clamp(index.data(SeatModel::AnsweredRole).toInt(), 0, blocks);
    bar.text = index.data(Qt::DisplayRole).toString();
    bar.textVisible = true;
    bar.textAlignment = Qt::AlignCenter;
    bar.fontMetrics = option.fontMetrics;
    painter->save();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    painter->restore();
}

QSize ProgressBar::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // The 6 pixels of height are the margins of 3 that paint takes off above and below.
    return {text.width() + 24, text.height() + 6};
}

} // namespace classview
