// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

#include <cstdio>
#include <optional>

namespace editor {

// Exit statuses, as kurstest-check's: 0 when all is clean, 1 when there are only warnings,
// 2 for an error (then nothing is written) or a wrong command line.
enum Status { Clean = 0, Warnings = 1, Errors = 2 };

// The command line: --fit lays a question file out for a course's key into a bank, --export
// writes a bank as Aiken or GIFT. Prints what it found, "FILE:LINE: error: …" as
// kurstest-check does, on `out`, and the usage on `err`. Needs no display.
int runCommandLine(const QStringList &arguments, std::FILE *out, std::FILE *err);

// Whether the program opens its window: with no arguments, or with one that is no option,
// the bank to open (a file dropped on the program, or named in a terminal). Gives that
// bank, empty for none; nothing for a command line.
std::optional<QString> windowedStart(const QStringList &arguments);

} // namespace editor
