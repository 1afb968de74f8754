// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later
// (placeholder until the HTML writer lands)
#include "Html.h"
namespace report {
QByteArray htmlReport(const Report &, const QDateTime &) { return {}; }
} // namespace report
