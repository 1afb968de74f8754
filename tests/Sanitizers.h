// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// KURSTEST_ASAN is defined in a build under AddressSanitizer, which reserves address space a
// cap would break and holds back freed memory: tests of limits step aside there.
#if defined(__SANITIZE_ADDRESS__)
#define KURSTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KURSTEST_ASAN 1
#endif
#endif
