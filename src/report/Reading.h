// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Report.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace report {

// Reads results folders, record files and journals, merged: an attempt seen twice (by its
// id) counts once. Banks are looked for in `banksFolder` when given, else beside the
// inputs, and used only where their SHA-256 is the one the records name. Every file is
// taken for what a student may have made of it: only regular files are read, each number
// is bounded before it is believed, and the points and grades are worked out again from
// the answers; `now` (the current time when invalid) bounds when an attempt can have ended.
Report readReport(const QStringList &inputs, const QString &banksFolder = {},
                  const QDateTime &now = {});

} // namespace report
