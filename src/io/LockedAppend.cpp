// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LockedAppend.h"
#include "AppendHandle.h"

#include <algorithm>
#include <thread>

namespace io {

namespace {

// How often a locked file is tried again while the wait lasts.
constexpr std::chrono::milliseconds lockRetry{25};

// Takes the file's lock, trying again and again while `wait` lasts: a program that holds it
// longer, stalled or stopped, must not stop this one.
Status lockWithin(AppendHandle &file, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        const Result<bool> locked = file.tryLock();
        if (!locked.ok())
            return locked.failure();
        if (locked.value())
            return {};
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return Failure{QStringLiteral("the journal is locked by another program")};
        std::this_thread::sleep_for(std::min<Clock::duration>(left, lockRetry));
    }
}

} // namespace

Failure systemReason(const QString &words, long long err)
{
    return {words.isEmpty() ? QStringLiteral("error %1").arg(err) : words};
}

Failure notARegularFile()
{
    return {QStringLiteral("not a regular file")};
}

bool LockedFile::canRead() const
{
    return m_handle.canRead();
}

Result<QByteArray> LockedFile::read(qint64 offset, qint64 count) const
{
    return m_handle.readAt(offset, count);
}

Status appendLocked(const QString &path, const AppendBytes &bytesFor,
                    std::chrono::milliseconds lockWait)
{
    AppendHandle file;
    bool denied = false;
    Status opened = file.open(path, AppendHandle::Access::ReadWrite, denied);
    // A file that students may add to but not read.
    if (!opened.ok() && denied)
        opened = file.open(path, AppendHandle::Access::WriteOnly, denied);
    if (!opened.ok())
        return opened;
    // Other programs may append to the same file: one at a time, and each decides what to
    // add from what the others left.
    if (Status locked = lockWithin(file, lockWait); !locked.ok())
        return locked;
    const Result<qint64> size = file.size();
    if (!size.ok())
        return size.failure();
    const Result<QByteArray> bytes = bytesFor(LockedFile(file, size.value()));
    if (!bytes.ok())
        return bytes.failure();
    if (bytes.value().isEmpty())
        return file.close();

    // One write at the end that the lock keeps ours, never O_APPEND, which some network
    // file systems refuse or only imitate.
    const Result<qint64> written = file.writeAt(size.value(), bytes.value());
    if (!written.ok())
        return written.failure();
    if (written.value() != bytes.value().size()) {
        // Half an append can be worse than none: in a CSV file it may leave a quoted field
        // open that swallows every later line. Our own bytes are taken back, unless someone
        // wrote after them since.
        const Result<qint64> after = file.size();
        const bool undone = after.ok() && after.value() == size.value() + written.value() &&
                            file.truncate(size.value()).ok();
        QString reason = QStringLiteral("only %1 of %2 bytes could be written")
                             .arg(written.value())
                             .arg(bytes.value().size());
        if (!undone)
            reason += QStringLiteral(", and the journal now ends in a torn line");
        return Failure{reason};
    }
    if (Status synced = file.sync(); !synced.ok())
        return synced;
    return file.close();
}

} // namespace io
