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

// A write that the disk took only `written` bytes of, and what it left behind, if anything.
Failure shortWrite(qint64 written, qint64 wanted, const QString &left)
{
    QString reason =
        QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(wanted);
    if (!left.isEmpty())
        reason += QStringLiteral(", and ") + left;
    return Failure{reason};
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

Status LockedFile::append(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    // One write at the end that the lock keeps ours, never O_APPEND, which some network
    // file systems refuse or only imitate.
    const Result<qint64> written = m_handle.writeAt(m_size, bytes);
    if (!written.ok())
        return written.failure();
    if (written.value() != bytes.size()) {
        // Half an append can be worse than none: in a CSV file it may leave a quoted field
        // open that swallows every later line. Our own bytes are taken back, unless someone
        // wrote after them since.
        const Result<qint64> after = m_handle.size();
        const bool undone = after.ok() && after.value() == m_size + written.value() &&
                            m_handle.truncate(m_size).ok();
        return shortWrite(written.value(), bytes.size(),
                          undone ? QString()
                                 : QStringLiteral("the journal now ends in a torn line"));
    }
    m_size += bytes.size();
    return m_handle.sync();
}

Status LockedFile::overwrite(qint64 offset, const QByteArray &bytes)
{
    Q_ASSERT(offset >= 0 && offset + bytes.size() <= m_size);
    const Result<QByteArray> before = m_handle.readAt(offset, bytes.size());
    if (!before.ok())
        return before.failure();
    // Someone who ignores the lock, a person's editor, cut the file short meanwhile.
    if (before.value().size() != bytes.size())
        return Failure{QStringLiteral("the journal was cut short while it was locked")};
    const Result<qint64> written = m_handle.writeAt(offset, bytes);
    if (!written.ok())
        return written.failure();
    if (written.value() != bytes.size()) {
        // A disk may refuse even bytes that take no more room: a file size limit below the
        // offset, a file system that writes every change to a new place. The bytes it took
        // are written back as they were.
        const QByteArray taken = before.value().left(written.value());
        const Result<qint64> put = m_handle.writeAt(offset, taken);
        const bool undone = put.ok() && put.value() == taken.size() && m_handle.sync().ok();
        return shortWrite(written.value(), bytes.size(),
                          undone ? QString() : QStringLiteral("the journal now holds a torn line"));
    }
    return m_handle.sync();
}

Status appendLocked(const QString &path, const AppendBytes &bytesFor,
                    std::chrono::milliseconds lockWait)
{
    return changeLocked(
        path,
        [&bytesFor](LockedFile &file) -> Status {
            const Result<QByteArray> bytes = bytesFor(file);
            if (!bytes.ok())
                return bytes.failure();
            return file.append(bytes.value());
        },
        lockWait);
}

Status changeLocked(const QString &path, const ChangeLocked &change,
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
    // Other programs may write to the same file: one at a time, and each decides what to
    // write from what the others left.
    if (Status locked = lockWithin(file, lockWait); !locked.ok())
        return locked;
    const Result<qint64> size = file.size();
    if (!size.ok())
        return size.failure();
    LockedFile locked(file, size.value());
    if (Status changed = change(locked); !changed.ok())
        return changed;
    return file.close();
}

} // namespace io
