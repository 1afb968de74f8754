// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What libxlsxwriter, a C library, needs of the operating system to write the workbook.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace report {

// libxlsxwriter prints every number of the workbook with snprintf("%.16G"), and Debian
// builds it without its own locale-free formatter; on Unix Qt puts the program in the
// user's locale, so under ru_RU a cell would read "1,5" and no spreadsheet could open the
// file. This thread writes its numbers in the C locale until the workbook is closed.
class CNumbers
{
public:
    CNumbers();
    ~CNumbers();
    Q_DISABLE_COPY_MOVE(CNumbers)

    bool active() const { return m_active; }

private:
    struct Saved; // what puts the thread's own locale back
    std::unique_ptr<Saved> m_saved;
    bool m_active = false;
};

// A folder's name as libxlsxwriter's C library calls take it, or none.
std::optional<QByteArray> cName(const QString &folder);

} // namespace report
