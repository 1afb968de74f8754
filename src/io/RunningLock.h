// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace io {

// A lock that only a running program holds: no age makes it stale, as what it guards lasts
// many minutes, but one whose program is gone is taken over at once. Null when a running
// program, this one included, holds it.
std::shared_ptr<QLockFile> runningLock(const QString &path);

} // namespace io
