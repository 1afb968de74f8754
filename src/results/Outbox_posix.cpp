// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the outbox lives on Linux and other POSIX systems: with the user's other state, as
// the XDG base directories place it.

#include "Outbox.h"

#include <QDir>

namespace results {

QString Outbox::userFolder()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/kurstest/outbox");
}

} // namespace results
