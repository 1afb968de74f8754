// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FocusRules.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace widgets {

// Steers the keyboard focus without keeping a position: the focused widget is asked of the window
// when needed and looked up in m_controls, whose order is the tab order. Arrow and Enter presses
// come in through eventFilter, which passes the arrows on to arrow(); Tab comes in through tab(),
// called from outside. The list holds bare pointers, so the controls must live as long as the
// rules are in use.
FocusRules::FocusRules(QWidget *window, QList<QWidget *> controls)
    : QObject(window), m_window(window), m_controls(std::move(controls))
{
    for (QWidget *control : m_controls)
        control->installEventFilter(this);
    // Key presses with no control focused reach the window itself.
    m_window->installEventFilter(this);
}

void FocusRules::append(const QList<QWidget *> &controls)
{
    for (QWidget *control : controls)
        control->installEventFilter(this);
    m_controls.append(controls);
}

bool FocusRules::isTabStop(const QWidget *control) const
{
    // isVisible is also false for a child of a hidden panel, so hiding a panel takes out its stops
    // with it.
    if (!control->isVisible() || !control->isEnabled())
        return false;
    if (auto *option = qobject_cast<const QRadioButton *>(control))
        return option->isChecked();
    return qobject_cast<const QPushButton *>(control) || qobject_cast<const QLineEdit *>(control);
}

bool FocusRules::tab(bool forward)
{
    QList<QWidget *> stops;
    for (QWidget *control : m_controls)
        if (isTabStop(control))
            stops.append(control);
    if (stops.isEmpty())
        return false;
    // Also -1 when the focused widget is not a tab stop itself; the move then starts as if nothing
    // had the focus.
    const qsizetype current = stops.indexOf(m_window->focusWidget());
    qsizetype next;
    if (current < 0 && forward) {
        // From nowhere, Tab starts in the panel on top, such as the rules over a question.
        next = 0;
        // Going backwards meets the last panel first, and an inner panel before the one around it.
        // With panel A, a1, panel B, b1 in the list, the stops are a1 and b1, B is met before A,
        // and next becomes 1.
        for (auto panel = m_controls.crbegin(); panel != m_controls.crend(); ++panel) {
            const auto inside = std::find_if(stops.cbegin(), stops.cend(), [&](QWidget *stop) {
                return (*panel)->isAncestorOf(stop);
            });
            if (inside != stops.cend()) {
                next = inside - stops.cbegin();
                break;
            }
        }
    } else if (current < 0)
        next = stops.size() - 1;
    else
        next = (current + (forward ? 1 : stops.size() - 1)) % stops.size();
    stops[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FocusRules::arrow(QWidget *from, bool forward)
{
    QList<QWidget *> siblings;
    for (QWidget *control : m_controls)
        if (control->parentWidget() == from->parentWidget() && control->isVisible())
            siblings.append(control);
    const qsizetype current = siblings.indexOf(from);
    if (current < 0 || siblings.size() < 2)
        return;
    // Going back adds size - 1, which keeps the remainder from going negative: of 3 siblings, back
    // from 0 gives (0 + 2) % 3 = 2.
    QWidget *next = siblings[(current + (forward ? 1 : siblings.size() - 1)) % siblings.size()];
    next->setFocus(Qt::OtherFocusReason);
    // An unchecked option is no tab stop, so without this tab() would not find the focused option
    // among its stops.
    if (auto *option = qobject_cast<QRadioButton *>(next))
        option->setChecked(true);
}

void FocusRules::hidePanel(QWidget *panel)
{
    // Qt would pass the focus on to the next control; here nothing keeps it.
    if (panel->isAncestorOf(m_window->focusWidget()))
        m_window->setFocus(Qt::OtherFocusReason);
    // Comes last: hiding first would move the focus before the test above could find it in the
    // panel.
    panel->hide();
}

bool FocusRules::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    auto *control = static_cast<QWidget *>(watched);
    // A key that the focused control passed on to its parents is not the parents' to use.
    if (control != m_window && control != m_window->focusWidget())
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (qobject_cast<QLineEdit *>(control))
            return false;
        if (control != m_window)
            arrow(control, key->key() == Qt::Key_Right || key->key() == Qt::Key_Down);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (auto *button = qobject_cast<QPushButton *>(control)) {
            // A repeat is swallowed without a click, so a held Enter presses the button once.
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace widgets
