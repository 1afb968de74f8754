// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace io {

// Puts the folder's list of names on the disk, so that a file just renamed into it is
// still there after a power cut. Best effort: where the system cannot, nothing happens.
void syncFolder(const QString &folder);

} // namespace io
