// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace cli {

// Writes text to standard output or standard error as the reader will see it, at once:
// UTF-8 to a file, a pipe or a Linux terminal; to a Windows console as Unicode text, which
// its code page (866 on a Russian Windows) would otherwise garble.
void write(std::FILE *stream, const QString &text);

// Whether the program has a console to write to. A windowed Windows program has none of
// its own: this attaches it to the console of the command prompt that started it, if any,
// and one started from Explorer, by a double-click or with a folder dropped on it, has none.
bool hasConsole();

// The arguments after the program's name, before Qt is started. Windows gives them whole
// in UTF-16, where the ANSI code page could lose letters of a folder's name.
QStringList arguments(int argc, char *argv[]);

} // namespace cli
