// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <functional>

namespace report {

// Exit statuses of kurstest-report.
enum Status { AllRead = 0, SomeSkipped = 1, BadCommandLine = 2, NotWritten = 3 };

// The command line: reads the inputs, writes the report, prints a summary on `out` and what
// was skipped on `err`. Needs no display.
int runCommandLine(const QStringList &arguments, std::FILE *out, std::FILE *err);

// Started with no command line, or with a folder dropped on it: asks for the results folder
// when `folder` is empty, writes the report into it (or near it, where it is read-only),
// says in a box what went wrong, and hands the HTML to `open` (the default browser).
int runWithWindows(const QString &folder, const std::function<bool(const QUrl &)> &open);

} // namespace report
