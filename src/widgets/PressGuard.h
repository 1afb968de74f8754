// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <array>

class QAbstractButton;

namespace widgets {

// One press of a button acts on one thing its user has seen. Where each press of a button
// brings something new, a double click, or a second press hard on the first, would act on
// the new thing unseen: a press that comes within the desktop's double-click interval of
// the press that brought it is ignored, and so is a press made before it was shown, which a
// busy program handles late. Presses are judged by the window system's time of each, not
// by when the program gets to them.
class PressGuard final : public QObject
{
    Q_OBJECT
public:
    explicit PressGuard(QAbstractButton *button);

    // Something new is shown now. When the button's own click showed it, presses too close
    // to that click's press are ignored as well.
    void shown(bool byThisButton);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void observe(quint64 time);
    quint64 nowInEventTime() const;
    bool ignored(quint64 time) const;

    quint64 m_lastPress = 0; // time of the last press that reached the button
    quint64 m_broughtAt = 0; // time of the press that brought what is shown, or 0
    quint64 m_shownAt = 0;   // when it was shown, in the window system's time, or 0

    // The program's clock less each recent event's time: the smallest is the two clocks'
    // difference plus the least delay of delivery. Recent ones only, should the clocks drift.
    std::array<qint64, 16> m_offsets{};
    size_t m_observed = 0;
};

} // namespace widgets
