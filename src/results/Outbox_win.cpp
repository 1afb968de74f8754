// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the outbox lives on Windows: in %LOCALAPPDATA%, which stays on this machine when a
// roaming profile moves the rest.

#include "Outbox.h"

#include <QStandardPaths>

namespace results {

QString Outbox::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kurstest/outbox");
}

} // namespace results
