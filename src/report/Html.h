// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Report.h"

#include <QByteArray>
#include <QDateTime>

namespace report {

// The report as one self-contained UTF-8 HTML page in Russian, charts included, that
// prints on A4, every time on the teacher's clock. `made` is shown as the time the report was
// made. Of a class of more than 1,000 attempts it lists the 1,000 that ended last, and says
// that the workbook has them all.
QByteArray htmlReport(const Report &report, const QDateTime &made);

} // namespace report
