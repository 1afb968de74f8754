// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Report.h"

#include <QString>
#include <QStringList>

namespace report {

// Reads results folders, record files and journals, merged: an attempt seen twice (by its
// id) counts once. Banks are looked for in `banksFolder` when given, else beside the
// inputs, and used only where their SHA-256 is the one the records name.
Report readReport(const QStringList &inputs, const QString &banksFolder = {});

} // namespace report
