// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

#include <cstdio>

namespace editor {

// Exit statuses, as kurstest-check's: 0 when all is clean, 1 when there are only warnings,
// 2 for an error (then nothing is written) or a wrong command line.
enum Status { Clean = 0, Warnings = 1, Errors = 2 };

// The command line: --fit lays a question file out for a course's key into a bank, --export
// writes a bank as Aiken or GIFT. Prints what it found, "FILE:LINE: error: …" as
// kurstest-check does, on `out`, and the usage on `err`. Needs no display.
int runCommandLine(const QStringList &arguments, std::FILE *out, std::FILE *err);

} // namespace editor
