// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// QVERIFY and QCOMPARE for helpers that return bool. A failed QVERIFY in a helper only
// returns from the helper and the test goes on; these record the failure where it happened
// and make the helper return false, so that the caller's QVERIFY(helper()) stops the test.

#include <QTest>

#define HELPER_VERIFY(condition)                                                                   \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, "", __FILE__, __LINE__))     \
            return false;                                                                          \
    } while (false)

#define HELPER_COMPARE(actual, expected)                                                           \
    do {                                                                                           \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))            \
            return false;                                                                          \
    } while (false)

#define HELPER_VERIFY2(condition, message)                                                         \
    do {                                                                                           \
        if (!QTest::qVerify(static_cast<bool>(condition), #condition, (message), __FILE__,         \
                            __LINE__))                                                             \
            return false;                                                                          \
    } while (false)
