// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The locked append on Linux and other POSIX systems: flock() and writes at an offset.

#include "AppendHandle.h"

#include "Errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

Failure reasonFor(int err)
{
    return systemReason(errnoWords(err), err);
}

int retryOpen(const char *name, int flags)
{
    int fd;
    do {
        fd = ::open(name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

AppendHandle::~AppendHandle()
{
    if (m_handle < 0)
        return;
    const int fd = static_cast<int>(m_handle);
    if (m_locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
}

Status AppendHandle::open(const QString &path, Access access, bool &denied)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO or a device named as the file is refused at once
    // instead of waiting for a reader. No O_APPEND: some network file systems refuse it.
    constexpr int flags = O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd =
        retryOpen(name.constData(), (access == Access::ReadWrite ? O_RDWR : O_WRONLY) | flags);
    denied = false;
    m_readable = fd >= 0 && access == Access::ReadWrite;
    if (fd < 0) {
        const int err = errno;
        denied = err == EACCES;
        // A FIFO that nobody reads, or a socket, refuses the open as "no such device".
        struct stat st;
        if (err == ENXIO && ::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return notARegularFile();
        return reasonFor(err);
    }
    m_handle = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return reasonFor(errno);
    if (!S_ISREG(st.st_mode))
        return notARegularFile();
    return {};
}

Result<bool> AppendHandle::tryLock()
{
    int result;
    do {
        result = ::flock(static_cast<int>(m_handle), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const int err = errno;
    m_locked = result == 0;
    if (result != 0 && err != EWOULDBLOCK)
        return reasonFor(err);
    return m_locked;
}

Result<qint64> AppendHandle::size()
{
    struct stat st;
    if (::fstat(static_cast<int>(m_handle), &st) != 0)
        return reasonFor(errno);
    return qint64(st.st_size);
}

Result<QByteArray> AppendHandle::readAt(qint64 offset, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::pread(static_cast<int>(m_handle), bytes.data() + got,
                                  static_cast<size_t>(count - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return reasonFor(errno);
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

Result<qint64> AppendHandle::writeAt(qint64 offset, const QByteArray &bytes)
{
    // One write: a disk that takes only some of the bytes says so in its count, which the
    // caller reports; writing on would only fail with no count.
    ssize_t n;
    do {
        n = ::pwrite(static_cast<int>(m_handle), bytes.constData(),
                     static_cast<size_t>(bytes.size()), offset);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return reasonFor(errno);
    return qint64(n);
}

Status AppendHandle::truncate(qint64 size)
{
    int result;
    do {
        result = ::ftruncate(static_cast<int>(m_handle), size);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return reasonFor(errno);
    return {};
}

Status AppendHandle::sync()
{
    int result;
    do {
        result = ::fsync(static_cast<int>(m_handle));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return reasonFor(errno);
    return {};
}

Status AppendHandle::close()
{
    const int fd = static_cast<int>(m_handle);
    m_handle = -1;
    if (m_locked)
        ::flock(fd, LOCK_UN);
    m_locked = false;
    if (::close(fd) != 0 && errno != EINTR)
        return reasonFor(errno);
    return {};
}

} // namespace io
