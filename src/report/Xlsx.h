// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Report.h"

#include <QByteArray>
#include <QString>

namespace report {

// The workbook's bytes, sheets «Класс» and «Вопросы», or empty with `error` set.
QByteArray xlsxReport(const Report &report, QString *error);

} // namespace report
