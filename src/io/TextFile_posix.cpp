// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The text file on Linux and other POSIX systems: descriptors, O_TMPFILE and rename().

#include "TextFile.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

QByteArray encodedPath(const QString &name)
{
    return QFile::encodeName(name);
}

int retryOpen(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` still names the file open as `fd`.
bool stillNamed(const char *path, int fd)
{
    struct stat named;
    struct stat opened;
    return ::lstat(path, &named) == 0 && ::fstat(fd, &opened) == 0 && sameFile(named, opened);
}

// A new file is locked for as long as it has a hidden name, so that a start can tell it from
// a killed program's leftover. The lock belongs to the open file, not to the process, so two
// windows of one process keep apart too. False only when another program holds it: where
// the file system has no locks, no start can take it either.
bool lockTemp(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

} // namespace

void TextFile::abandon() noexcept
{
    if (m_mode == Mode::Output) {
        discardOutput();
        return;
    }
    if (m_fd >= 0)
        ::close(static_cast<int>(m_fd));
    m_fd = -1;
    m_mode = Mode::Closed;
    m_buffer = QByteArray();
}

void TextFile::reset()
{
    prepareOpen();
    const QByteArray path = encodedPath(m_name);
    // Without O_NONBLOCK a pipe with no writer would hold the program in open() for good.
    const int fd = retryOpen(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A socket, or a device without its driver, cannot be opened at all; either way it
        // is no regular file.
        if (errno == ENXIO || errno == ENODEV)
            raiseIoError(ioAccessDenied);
        raiseOsError(errno);
    }
    struct stat st;
    int err = 0;
    int code = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        // A device or a pipe has no end that can be trusted: /dev/zero never ends and
        // a pipe may never deliver.
        code = ioAccessDenied;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            err = errno;
    }
    if (err != 0 || code != 0) {
        ::close(fd);
        if (code != 0)
            raiseIoError(code);
        raiseOsError(err);
    }
    startReading(fd, static_cast<qint64>(st.st_size));
}

void TextFile::rewrite()
{
    prepareOpen();
    removeStaleTemps();
    // An unnamed file in the target's folder: if the program dies before close(), the file
    // system drops it and nothing is left behind. It is open for reading too, so that
    // closeAndReset() can hand it on.
    const QByteArray folder = encodedPath(QFileInfo(m_name).dir().path());
    int fd = retryOpen(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    QByteArray tempPath;
    if (fd >= 0) {
        lockTemp(fd); // nobody else can hold a file that has no name yet
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // No unnamed files on this file system (EISDIR from kernels that predate them):
        // a hidden file that close() renames.
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            const QString name = tempName();
            tempPath = encodedPath(name);
            fd = retryOpen(tempPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
            if (fd < 0)
                m_clashes.append(name);
            // Named a moment before it is locked: should another start take it for a
            // leftover just then, it is left to that start and a new name is tried.
            if (fd >= 0 && !(lockTemp(fd) && stillNamed(tempPath.constData(), fd))) {
                ::close(fd);
                fd = -1;
                errno = EEXIST;
            }
        }
    }
    if (fd < 0) {
        const int err = errno;
        removeClashes();
        raiseOsError(err);
    }
    m_fd = fd;
    m_tempPath = tempPath;
    m_mode = Mode::Output;
    m_buffer.clear();
}

void TextFile::close()
{
    switch (m_mode) {
    case Mode::Closed:
        raiseIoError(ioFileNotOpen);
    case Mode::Input: {
        const int fd = static_cast<int>(m_fd);
        m_fd = -1;
        m_mode = Mode::Closed;
        m_buffer = QByteArray();
        if (::close(fd) != 0 && errno != EINTR)
            raiseOsError(errno);
        return;
    }
    case Mode::Output:
        finishOutput();
        if (::close(static_cast<int>(m_fd)) != 0 && errno != EINTR) {
            const int err = errno;
            m_fd = -1;
            discardOutput();
            raiseOsError(err);
        }
        m_fd = -1;
        replaceTarget();
        return;
    }
}

void TextFile::closeAndReset(TextFile &reader)
{
    requireOutput();
    finishOutput();
    replaceTarget();
    const int fd = static_cast<int>(m_fd);
    m_fd = -1;
    struct stat st;
    if (::lseek(fd, 0, SEEK_SET) != 0 || ::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        raiseOsError(err);
    }
    reader.assign(m_name);
    reader.startReading(fd, static_cast<qint64>(st.st_size));
}

// The new contents complete, on disk and under a hidden name of their own, ready to
// replace the target; on failure they are thrown away.
void TextFile::finishOutput()
{
    flush();
    if (::fsync(static_cast<int>(m_fd)) != 0 && errno != EINVAL) {
        const int err = errno;
        discardOutput();
        raiseOsError(err);
    }
    if (!m_tempPath.isEmpty())
        return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    int err = EEXIST;
    for (int attempt = 0; err == EEXIST && attempt < 16; ++attempt) {
        const QString name = tempName();
        const QByteArray path = encodedPath(name);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_tempPath = path;
            return;
        }
        err = errno;
        if (err == EEXIST)
            m_clashes.append(name);
    }
    discardOutput();
    raiseOsError(err);
}

// The one step that changes the target: it has its old contents or the new ones, never a
// part. The descriptor stays open.
void TextFile::replaceTarget()
{
    if (::rename(m_tempPath.constData(), encodedPath(m_name).constData()) != 0) {
        const int err = errno;
        discardOutput();
        raiseOsError(err);
    }
    replaced();
}

// Removes the hidden file under `name` if it is a killed program's leftover. One that a
// running program holds locked is being written and stays; a link, a folder or a device under
// such a name is none of ours. Tidying only: whatever fails leaves the file where it was.
void TextFile::removeIfStale(const QString &name) noexcept
{
    const QByteArray path = encodedPath(name);
    struct stat named;
    if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return;
    // Read access is enough for the lock, so a leftover of another user goes too.
    const int fd =
        retryOpen(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    // Its owner may have renamed it, and the name may be another's, by the time the lock
    // holds: only the very file found is removed, and only while it has this name.
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && sameFile(named, opened) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(path.constData(), fd) &&
        ::unlink(path.constData()) != 0 && errno == EBUSY) {
        // A network share may refuse to remove a file that is open: it is closed first,
        // and removed if the name still holds the very file found.
        ::close(fd);
        struct stat now;
        if (::lstat(path.constData(), &now) == 0 && sameFile(named, now))
            ::unlink(path.constData());
        return;
    }
    ::close(fd);
}

// Throws away what was written so far: the target keeps its old contents and no
// half-written file stays behind. Only a name this file made itself is removed.
void TextFile::discardOutput() noexcept
{
    if (m_fd >= 0)
        ::close(static_cast<int>(m_fd));
    m_fd = -1;
    if (!m_tempPath.isEmpty())
        ::unlink(m_tempPath.constData());
    m_tempPath = QByteArray();
    m_buffer = QByteArray();
    m_mode = Mode::Closed;
    removeClashes();
}

qint64 TextFile::readRaw(char *data, qint64 size)
{
    ssize_t n;
    do {
        n = ::read(static_cast<int>(m_fd), data, static_cast<size_t>(size));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_buffer.clear();
        raiseOsError(errno);
    }
    return n;
}

qint64 TextFile::writeRaw(const char *data, qint64 size)
{
    ssize_t n;
    do {
        n = ::write(static_cast<int>(m_fd), data, static_cast<size_t>(size));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // A write that stops short without an error number means the disk is full.
        const int err = n < 0 ? errno : ENOSPC;
        discardOutput();
        raiseOsError(err);
    }
    return n;
}

} // namespace io
