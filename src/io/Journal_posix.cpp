// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Appending to the journal on Linux and other POSIX systems: O_APPEND and flock().

#include "Journal.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The words for an error number, in English as the program's other messages are, whatever
// the locale.
QString reasonFor(int err)
{
    if (const char *text = strerrordesc_np(err))
        return QString::fromUtf8(text);
    return QStringLiteral("error %1").arg(err);
}

QString notARegularFile()
{
    return QStringLiteral("not a regular file");
}

// Closes the descriptor on every way out; the lock goes with it.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

std::optional<QString> appendJournalRecord(const QString &path, const QByteArray &record)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO or a device named as the journal is refused at once
    // instead of waiting for a reader.
    int fd;
    do {
        fd = ::open(name.constData(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        // A FIFO that nobody reads, or a socket, refuses the open as "no such device".
        struct stat st;
        if (err == ENXIO && ::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return notARegularFile();
        return reasonFor(err);
    }
    Descriptor file(fd);

    struct stat before;
    if (::fstat(fd, &before) != 0)
        return reasonFor(errno);
    if (!S_ISREG(before.st_mode))
        return notARegularFile();

    // Other programs of the class may append to the same file: one at a time, and the one
    // that finds it empty writes the header.
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return reasonFor(errno);
    if (::fstat(fd, &before) != 0)
        return reasonFor(errno);
    const QByteArray bytes = before.st_size == 0 ? QByteArray(journalHeader) + record : record;

    // One write, so that the record cannot be split by another writer that takes no lock.
    ssize_t written;
    do {
        written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    } while (written < 0 && errno == EINTR);
    if (written < 0)
        return reasonFor(errno);
    if (written != bytes.size()) {
        // A torn line could leave a quoted field open that would swallow every later
        // record. Our own bytes are taken back, unless someone wrote after them since.
        struct stat after;
        const bool undone = ::fstat(fd, &after) == 0 && after.st_size == before.st_size + written &&
                            ::ftruncate(fd, before.st_size) == 0;
        QString reason =
            QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(bytes.size());
        if (!undone)
            reason += QStringLiteral(", and the journal now ends in a torn line");
        return reason;
    }
    int synced;
    do {
        synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0)
        return reasonFor(errno);
    ::flock(fd, LOCK_UN);
    // Some network file systems report a failed write only here.
    if (::close(file.release()) != 0 && errno != EINTR)
        return reasonFor(errno);
    return std::nullopt;
}

} // namespace platform
