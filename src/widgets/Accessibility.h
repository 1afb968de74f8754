// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace widgets {

// Lets assistive technology read our own drawn controls: labels speak the text they draw,
// panels are panes, and a window class that declares
// Q_CLASSINFO("accessibleRole", "alert") is an alert.
void installAccessibility();

inline constexpr char accessibleRoleInfo[] = "accessibleRole";
inline constexpr char alertRole[] = "alert";

// The program's main window: a window to assistive technology, whose changes of name (its
// caption) are not announced, since a countdown in the caption would otherwise be read out
// every second. The name itself stays readable on request.
void registerMainWindow(QWidget *window);

} // namespace widgets
