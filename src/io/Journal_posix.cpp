// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The journal file on Linux and other POSIX systems: flock() and writes at an offset.

#include "JournalHandle.h"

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

QString reasonFor(int err)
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

JournalHandle::~JournalHandle()
{
    if (m_handle < 0)
        return;
    const int fd = static_cast<int>(m_handle);
    if (m_locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
}

std::optional<QString> JournalHandle::open(const QString &path, Access access, bool &denied)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO or a device named as the journal is refused at once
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
    return std::nullopt;
}

std::optional<QString> JournalHandle::tryLock(bool &locked)
{
    int result;
    do {
        result = ::flock(static_cast<int>(m_handle), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const int err = errno;
    locked = result == 0;
    m_locked = locked;
    if (result != 0 && err != EWOULDBLOCK)
        return reasonFor(err);
    return std::nullopt;
}

std::optional<QString> JournalHandle::size(qint64 &bytes)
{
    struct stat st;
    if (::fstat(static_cast<int>(m_handle), &st) != 0)
        return reasonFor(errno);
    bytes = st.st_size;
    return std::nullopt;
}

std::optional<QString> JournalHandle::readAt(qint64 offset, qint64 count, QByteArray &bytes)
{
    bytes.resize(count);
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
    return std::nullopt;
}

std::optional<QString> JournalHandle::writeAt(qint64 offset, const QByteArray &bytes,
                                              qint64 &written)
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
    written = n;
    return std::nullopt;
}

std::optional<QString> JournalHandle::truncate(qint64 size)
{
    int result;
    do {
        result = ::ftruncate(static_cast<int>(m_handle), size);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return reasonFor(errno);
    return std::nullopt;
}

std::optional<QString> JournalHandle::sync()
{
    int result;
    do {
        result = ::fsync(static_cast<int>(m_handle));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return reasonFor(errno);
    return std::nullopt;
}

std::optional<QString> JournalHandle::close()
{
    const int fd = static_cast<int>(m_handle);
    m_handle = -1;
    if (m_locked)
        ::flock(fd, LOCK_UN);
    m_locked = false;
    if (::close(fd) != 0 && errno != EINTR)
        return reasonFor(errno);
    return std::nullopt;
}

} // namespace io
