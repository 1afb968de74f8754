// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace widgets {

// A key going down or up as the window system reported it to the program, before Qt hands
// it to a window, or drops it because a box blocks that window.
struct NativeKey
{
    quint32 scanCode = 0; // what Qt gives as the key event's native scan code
    quint64 time = 0;     // the window system's time stamp, as Qt gives it
    bool press = false;
    bool markedRepeat = false; // the system itself says the key was already down
};

// The key event in a native event of the given type, or nothing when it is not one.
std::optional<NativeKey> readNativeKey(const QByteArray &eventType, const void *message);

} // namespace widgets
