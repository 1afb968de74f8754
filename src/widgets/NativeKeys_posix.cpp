// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Key events of an X server, as Qt's X11 connection passes them to native event filters.

#include "NativeKeys.h"

#include <xcb/xcb.h>

namespace widgets {

std::optional<NativeKey> readNativeKey(const QByteArray &eventType, const void *message)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return std::nullopt;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const int type = event->response_type & ~0x80; // the top bit marks a sent event
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return std::nullopt;
    // Press and release share one layout.
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    // X marks no repeat: a held key comes as presses with no release between them, or as a
    // release and a press at one time.
    return NativeKey{.scanCode = key->detail,
                     .time = key->time,
                     .press = type == XCB_KEY_PRESS,
                     .markedRepeat = false};
}

} // namespace widgets
