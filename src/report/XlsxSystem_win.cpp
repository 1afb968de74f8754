// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The C runtime's locale made this thread's own, and narrow names in the ANSI code page.

#include "XlsxSystem.h"

#include <QDir>

#include <clocale>
#include <string>
#include <windows.h>

namespace report {

struct CNumbers::Saved
{
    int perThread = 0;
    std::string numeric;
};

CNumbers::CNumbers() : m_saved(std::make_unique<Saved>())
{
    m_saved->perThread = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
        m_saved->numeric = current;
    m_active = std::setlocale(LC_NUMERIC, "C") != nullptr;
}

CNumbers::~CNumbers()
{
    if (!m_saved->numeric.empty())
        std::setlocale(LC_NUMERIC, m_saved->numeric.c_str());
    _configthreadlocale(m_saved->perThread);
}

std::optional<QByteArray> cName(const QString &folder)
{
    // Built with MinGW, libxlsxwriter opens the workbook (minizip's fopen) and its own
    // temporary files (_open) by narrow names, read in the ANSI code page, not in UTF-8; a
    // user name in %TEMP% may be outside that page. The short 8.3 form is plain ASCII on a
    // volume that keeps short names; elsewhere the ANSI form serves when it holds the name.
    QString name = QDir::toNativeSeparators(folder);
    const std::wstring wide = name.toStdWString();
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring shortName(size, L'\0');
        const DWORD length = GetShortPathNameW(wide.c_str(), shortName.data(), size);
        if (length > 0 && length < size) {
            shortName.resize(length);
            name = QString::fromStdWString(shortName);
        }
    }
    const QByteArray ansi = name.toLocal8Bit();
    if (QString::fromLocal8Bit(ansi) != name)
        return std::nullopt;
    return ansi;
}

} // namespace report
