// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FolderSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace io {

// Runs fsync on a descriptor of the folder itself, not of the renamed file; failures go
// unreported.
void syncFolder(const QString &folder)
{
    // O_DIRECTORY makes the open fail on anything but a folder.
    const int fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace io
