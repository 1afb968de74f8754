// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Ends the program right after its first complete paint: a window and all its children
// are drawn and flushed in one pass, so quitting on the turn of the event loop after the
// first widget paints measures start-up to the first full picture on screen. (A window
// whose children cover it gets no paint event of its own, so every widget is watched.)

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class QuitAfterFirstPaint final : public QObject
{
public:
    QuitAfterFirstPaint() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_painted = false;
};
