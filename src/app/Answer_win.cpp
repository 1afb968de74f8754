// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Answer.h"

#include <windows.h>

namespace app {

// The box is the system's own, so it shows before, and without, any of Qt.
void showAnswer(const QString &text, bool error)
{
    const std::wstring body = text.trimmed().toStdWString();
    MessageBoxW(nullptr, body.c_str(), L"kurstest",
                MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace app
