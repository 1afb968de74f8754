// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later
// (placeholder until the reader lands)
#include "Reading.h"
namespace report {
Report readReport(const QStringList &inputs, const QString &) { Report r; r.inputs = inputs; return r; }
} // namespace report
