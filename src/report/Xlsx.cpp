// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later
// (placeholder until the workbook writer lands)
#include "Xlsx.h"
#include <xlsxwriter.h>
namespace report {
QByteArray xlsxReport(const Report &, QString *error) { *error = QStringLiteral("not yet"); return {}; }
} // namespace report
