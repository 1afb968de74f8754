// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Report.h"

#include <QByteArray>
#include <QDateTime>

namespace report {

// The report as one self-contained UTF-8 HTML page in Russian, charts included, that
// prints on A4. `made` is shown as the time the report was made.
QByteArray htmlReport(const Report &report, const QDateTime &made);

} // namespace report
