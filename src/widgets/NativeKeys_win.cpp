// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Key messages of Windows, as Qt's Windows integration passes them to native event filters.

#include "NativeKeys.h"

#include <windows.h>

namespace widgets {

std::optional<NativeKey> readNativeKey(const QByteArray &eventType, const void *message)
{
    if (eventType != "windows_generic_MSG" || !message)
        return std::nullopt;
    const auto *msg = static_cast<const MSG *>(message);
    const bool press = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    if (!press && msg->message != WM_KEYUP && msg->message != WM_SYSKEYUP)
        return std::nullopt;
    const auto flags = static_cast<quint64>(msg->lParam);
    // Bits 16 to 24: the scan code with the extended-key bit, as Qt reads it; bit 30: the
    // key was down before this message, which Windows sets on every repeat.
    return NativeKey{.scanCode = static_cast<quint32>((flags >> 16) & 0x1ff),
                     .time = msg->time,
                     .press = press,
                     .markedRepeat = press && (flags & (quint64(1) << 30)) != 0};
}

} // namespace widgets
