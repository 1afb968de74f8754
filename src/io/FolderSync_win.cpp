// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FolderSync.h"

namespace io {

// NTFS journals its folders' names; a rename done with MOVEFILE_WRITE_THROUGH is on the
// disk when it returns.
void syncFolder(const QString &) {}

} // namespace io
