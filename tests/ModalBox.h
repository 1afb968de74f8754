// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Drives the program's modal boxes for real: runs an action that opens one, reads the box
// that becomes the active modal widget, and presses its button.

#include "widgets/Label.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>

struct SeenBox
{
    QString title;
    QString text; // the message box: its caption as given; the error box: its text
    bool isErrorBox = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *owner = nullptr; // the window it belongs to
    bool transient = false;   // the window system knows it as that window's box
    qint64 windowIcon = 0;    // cache key of its icon
    QPoint offCentre;         // from the middle of its screen's free area
};

// Runs `action`, handing each modal widget that becomes active while it runs to `handle`,
// which closes it.
inline void runHandlingModals(const std::function<void()> &action,
                              const std::function<void(QWidget *)> &handle)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget())
            handle(modal);
    });
    poll.start();
    action();
    poll.stop();
}

// A modal widget as a box is seen: its title, text, icon and owner.
inline SeenBox seenBox(QWidget *modal)
{
    SeenBox box;
    box.title = modal->windowTitle();
    box.owner = modal->parentWidget();
    box.transient = modal->windowHandle() && box.owner &&
                    modal->windowHandle()->transientParent() == box.owner->windowHandle();
    box.windowIcon = modal->windowIcon().cacheKey();
    box.offCentre = modal->frameGeometry().center() - modal->screen()->availableGeometry().center();
    if (auto *messageBox = qobject_cast<QMessageBox *>(modal)) {
        box.isErrorBox = true;
        box.text = messageBox->text();
        box.icon = messageBox->icon();
    } else if (auto *label = modal->findChild<widgets::Label *>()) {
        box.text = label->caption();
    }
    return box;
}

// Runs `action` and closes every box it opens with a click on the box's button. Returns
// the boxes in the order they showed.
inline QList<SeenBox> runAndCloseBoxes(const std::function<void()> &action)
{
    QList<SeenBox> seen;
    runHandlingModals(action, [&](QWidget *modal) {
        seen.append(seenBox(modal));
        const auto buttons = modal->findChildren<QPushButton *>();
        if (!buttons.isEmpty())
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        else
            qobject_cast<QDialog *>(modal)->reject();
    });
    return seen;
}

// Runs `action`, answering every box it opens with its button `button`, or its first where
// it has none of that caption. Returns the boxes in the order they showed.
inline QList<SeenBox> runAnsweringBoxes(const std::function<void()> &action, const QString &button)
{
    QList<SeenBox> seen;
    runHandlingModals(action, [&](QWidget *modal) {
        seen.append(seenBox(modal));
        const auto buttons = modal->findChildren<QPushButton *>();
        QPushButton *press = buttons.isEmpty() ? nullptr : buttons.first();
        for (QPushButton *candidate : buttons)
            if (candidate->text() == button)
                press = candidate;
        if (press)
            QTest::mouseClick(press, Qt::LeftButton);
        else
            qobject_cast<QDialog *>(modal)->reject();
    });
    return seen;
}

// The same, giving the first box seen, or nothing when no box opened.
inline std::optional<SeenBox> runAndCloseBox(const std::function<void()> &action)
{
    const QList<SeenBox> seen = runAndCloseBoxes(action);
    if (seen.isEmpty())
        return std::nullopt;
    return seen.first();
}
