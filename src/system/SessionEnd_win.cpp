// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The end of a Windows session, as the system tells each top-level window of the program:
// WM_QUERYENDSESSION first, which Qt answers yes and which another program may still call
// off, then WM_ENDSESSION, after which Windows may end the process at any moment. So the
// request is told while WM_ENDSESSION is being handled, and what the program does about it
// is done before the message returns. There are no console events to handle: kurstest is
// windowed and has no console.

#include "SessionEnd.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

#include <cstdlib>
#include <utility>

#include <windows.h>

namespace sys {

struct SessionEnd::State final : QAbstractNativeEventFilter
{
    explicit State(SessionEnd *object) : owner(object) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE)
            return false;
        // Handled here: Qt's own answer is a quit that unwinds every box open, so that what
        // follows a box would run. Each window is told; the first one tells the program.
        *result = 0;
        if (!std::exchange(told, true))
            emit owner->requested();
        return true;
    }

    SessionEnd *owner;
    bool told = false;
};

SessionEnd::SessionEnd(QObject *parent) : QObject(parent), m_state(std::make_unique<State>(this))
{
    QCoreApplication::instance()->installNativeEventFilter(m_state.get());
}

SessionEnd::~SessionEnd()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(m_state.get());
}

void SessionEnd::endProcess()
{
    std::_Exit(0);
}

} // namespace sys
