// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace widgets {

// How the keyboard moves through a window's controls:
// - Tab and Shift+Tab visit the visible tab stops in tab order, depth first: entry fields
//   and push buttons always, an option button only while it is checked, panels never;
//   with no control focused, Tab goes to the first stop of the topmost visible panel that
//   has one, and Shift+Tab to the last stop of all;
// - the arrow keys move among the visible controls that share the focused control's
//   parent, in tab order, tab stop or not, wrapping at both ends (an entry field keeps them
//   for its caret); arriving on an unchecked option button checks it;
// - Enter without Shift, Ctrl or Alt presses the focused push button and nothing else;
// - a panel that is hidden while it holds the focus leaves no control focused.
class FocusRules final : public QObject
{
    Q_OBJECT
public:
    // `controls`: every control of the window in tab order, depth first (a panel, then
    // its children, then the panel's next sibling).
    FocusRules(QWidget *window, QList<QWidget *> controls);

    // Controls made later, which come after all the others in tab order.
    void append(const QList<QWidget *> &controls);

    // For the window's focusNextPrevChild: moves the focus to the next or previous tab stop.
    bool tab(bool forward);

    void hidePanel(QWidget *panel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isTabStop(const QWidget *control) const;
    void arrow(QWidget *from, bool forward);

    QWidget *m_window;
    QList<QWidget *> m_controls;
};

} // namespace widgets
