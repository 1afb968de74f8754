// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Report.h"

#include <QByteArray>
#include <QString>

namespace report {

// The workbook's bytes, sheets «Класс», «Вопросы», «Тест» and «Не вошли», or empty with
// `error` set when it cannot be made (no room for its files, say). Every attempt is in it; a
// text longer than a cell holds is cut, and says so.
QByteArray xlsxReport(const Report &report, QString *error);

} // namespace report
