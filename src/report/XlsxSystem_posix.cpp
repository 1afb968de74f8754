// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The C locale for this thread alone through uselocale(), and names as the system encodes
// them.

#include "XlsxSystem.h"

#include <QFile>

#include <locale.h>

namespace report {

struct CNumbers::Saved
{
    locale_t c = locale_t(nullptr);
    locale_t previous = locale_t(nullptr);
};

CNumbers::CNumbers() : m_saved(std::make_unique<Saved>())
{
    m_saved->c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (m_saved->c) {
        m_saved->previous = uselocale(m_saved->c);
        m_active = true;
    }
}

CNumbers::~CNumbers()
{
    if (m_active) {
        uselocale(m_saved->previous);
        freelocale(m_saved->c);
    }
}

std::optional<QByteArray> cName(const QString &folder)
{
    return QFile::encodeName(folder);
}

} // namespace report
