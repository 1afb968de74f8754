// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The file as the operating system gives it, for one locked append: what LockedAppend.cpp
// needs of it and nothing more, so that what is written where, and what is tried when the
// system refuses, stays in one place. Each call gives the system's reason, in English and
// worded by systemReason(), when it fails.

#include "Result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace io {

// The reasons a handle gives, worded alike on every system (in LockedAppend.cpp): the
// system's words for its error number, or the number where it has none; and a file that
// is a device, a FIFO or anything else but a regular file.
Failure systemReason(const QString &words, long long err);
Failure notARegularFile();

class AppendHandle
{
public:
    enum class Access { ReadWrite, WriteOnly };

    AppendHandle() = default;
    ~AppendHandle(); // unlocks and closes whatever is open, without a word
    AppendHandle(const AppendHandle &) = delete;
    AppendHandle &operator=(const AppendHandle &) = delete;

    // Opens the file at `path`, creating it if it is missing, with `access`. `denied` says
    // whether the system refused this user that access, where less might still be granted.
    // A FIFO or a device is refused as notARegularFile() without waiting for it.
    Status open(const QString &path, Access access, bool &denied);
    bool canRead() const { return m_readable; }

    // Takes the exclusive lock on the whole file if no one holds it: whether it was taken.
    // Never waits.
    Result<bool> tryLock();

    Result<qint64> size();
    // Up to `count` bytes from `offset`; fewer only at the end of the file.
    Result<QByteArray> readAt(qint64 offset, qint64 count);
    // One write of `bytes` at `offset`, which may take only some of them: how many it took.
    Result<qint64> writeAt(qint64 offset, const QByteArray &bytes);
    Status truncate(qint64 size);
    Status sync();
    // Unlocks and closes; some network file systems report a failed write only here.
    Status close();

private:
    qintptr m_handle = -1; // a descriptor, or a HANDLE on Windows; -1 for none on both
    bool m_readable = false;
    bool m_locked = false;
};

} // namespace io
