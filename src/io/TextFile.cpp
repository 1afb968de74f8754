// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TextFile.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr qsizetype bufferSize = 64 * 1024;
constexpr char ctrlZ = 26;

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

} // namespace

TextFile::~TextFile()
{
    abandon();
}

void TextFile::assign(const QString &fileName)
{
    // Rebinding an open file is a programming error in the callers; close it quietly
    // rather than leak the descriptor.
    abandon();
    m_name = fileName;
    m_assigned = true;
}

void TextFile::abandon() noexcept
{
    if (m_mode == Mode::Output) {
        discardOutput();
        return;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_mode = Mode::Closed;
    m_buffer = QByteArray();
}

void TextFile::reset()
{
    if (!m_assigned)
        raiseIoError(ioFileNotAssigned);
    if (m_mode != Mode::Closed)
        close();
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

void TextFile::startReading(int fd, qint64 size)
{
    m_fd = fd;
    m_mode = Mode::Input;
    m_buffer.clear();
    m_pos = 0;
    m_atEnd = false;
    m_size = size;
    m_limit = -1;
    m_consumed = 0;
}

void TextFile::rewrite()
{
    if (!m_assigned)
        raiseIoError(ioFileNotAssigned);
    if (m_mode != Mode::Closed)
        close();
    // An unnamed file in the target's folder: if the program dies before close(), the file
    // system drops it and nothing is left behind. It is open for reading too, so that
    // closeAndReset() can hand it on.
    const QByteArray folder = encodedPath(QFileInfo(m_name).dir().path());
    int fd = retryOpen(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    QByteArray tempPath;
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files on this file system (EISDIR from kernels that predate them):
        // a hidden file that close() renames.
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            tempPath = encodedPath(tempName());
            fd = retryOpen(tempPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
    }
    if (fd < 0)
        raiseOsError(errno);
    m_fd = fd;
    m_tempPath = tempPath;
    m_mode = Mode::Output;
    m_buffer.clear();
}

// A hidden name beside the target that no other file has yet; random, so that two
// programs writing the same target never meet.
QString TextFile::tempName() const
{
    const QFileInfo target(m_name);
    return target.dir().filePath(QStringLiteral(".%1.%2").arg(
        target.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
}

void TextFile::close()
{
    switch (m_mode) {
    case Mode::Closed:
        raiseIoError(ioFileNotOpen);
    case Mode::Input: {
        const int fd = m_fd;
        m_fd = -1;
        m_mode = Mode::Closed;
        m_buffer = QByteArray();
        if (::close(fd) != 0 && errno != EINTR)
            raiseOsError(errno);
        return;
    }
    case Mode::Output:
        finishOutput();
        if (::close(m_fd) != 0 && errno != EINTR) {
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
    const int fd = m_fd;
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
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        const int err = errno;
        discardOutput();
        raiseOsError(err);
    }
    if (!m_tempPath.isEmpty())
        return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    int err = EEXIST;
    for (int attempt = 0; err == EEXIST && attempt < 16; ++attempt) {
        const QByteArray name = encodedPath(tempName());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_tempPath = name;
            return;
        }
        err = errno;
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
    m_tempPath.clear();
    m_buffer = QByteArray();
    m_mode = Mode::Closed;
}

void TextFile::requireInput() const
{
    if (m_mode != Mode::Input)
        raiseIoError(ioNotOpenForInput);
}

void TextFile::requireOutput() const
{
    if (m_mode != Mode::Output)
        raiseIoError(ioNotOpenForOutput);
}

bool TextFile::fill()
{
    if (m_pos < m_buffer.size())
        return true;
    if (m_atEnd)
        return false;
    qint64 want = bufferSize;
    if (m_limit >= 0)
        want = std::min(want, m_limit - m_consumed);
    if (want <= 0) {
        m_atEnd = true;
        return false;
    }
    m_buffer.resize(bufferSize);
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer.data(), static_cast<size_t>(want));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_buffer.clear();
        raiseOsError(errno);
    }
    m_buffer.resize(n);
    m_pos = 0;
    m_consumed += n;
    if (n == 0)
        m_atEnd = true;
    return n > 0;
}

// What can still come, as far as the size at open tells: a file that grows meanwhile
// gives more, up to the limit.
qint64 TextFile::bytesLeft() const
{
    const qint64 end = m_limit >= 0 ? std::min(m_size, m_limit) : m_size;
    return std::max<qint64>(0, end - m_consumed) + (m_buffer.size() - m_pos);
}

int TextFile::peek()
{
    return fill() ? static_cast<unsigned char>(m_buffer.at(m_pos)) : -1;
}

void TextFile::read(QByteArray &line)
{
    requireInput();
    line.clear();
    while (fill()) {
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype run = m_pos;
        while (run < size && data[run] != '\n' && data[run] != '\r' && data[run] != ctrlZ)
            ++run;
        line.append(data + m_pos, run - m_pos);
        m_pos = run;
        if (run == size) {
            // A line longer than the buffer: double its room, but never past what the file
            // still holds, so that a long line is copied a few times only and its room
            // stays within the file's size.
            const qint64 room = std::min<qint64>(bytesLeft(), std::max(line.size(), bufferSize));
            if (line.capacity() - line.size() < room)
                line.reserve(line.size() + static_cast<qsizetype>(room));
            continue;
        }
        if (data[run] != '\r')
            break; // LF or byte 26: the line's text ends here
        // A CR ends the line only when LF follows, possibly in the next buffer; either
        // way it is stepped over, and readln finds the LF.
        ++m_pos;
        if (peek() == '\n')
            break;
    }
    // A line that grew across buffers may hold much more room than text; kept lines must
    // not add up to more than the file.
    if (line.capacity() - line.size() > line.size() / 8 + 4096)
        line.squeeze();
}

void TextFile::readln()
{
    requireInput();
    while (fill()) {
        const char *data = m_buffer.constData();
        const void *lf =
            std::memchr(data + m_pos, '\n', static_cast<size_t>(m_buffer.size() - m_pos));
        if (lf) {
            m_pos = static_cast<const char *>(lf) - data + 1;
            return;
        }
        m_pos = m_buffer.size();
    }
}

bool TextFile::eof()
{
    requireInput();
    const int c = peek();
    return c < 0 || c == ctrlZ;
}

void TextFile::write(const QByteArray &bytes)
{
    requireOutput();
    if (m_buffer.size() + bytes.size() < bufferSize) {
        m_buffer.append(bytes);
        return;
    }
    flush();
    // A long line goes to the file as it is, not through a copy in the buffer.
    if (bytes.size() >= bufferSize)
        writeOut(bytes.constData(), bytes.size());
    else
        m_buffer.append(bytes);
}

void TextFile::writeln()
{
    write(QByteArrayLiteral("\r\n"));
}

void TextFile::flush()
{
    writeOut(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0);
}

void TextFile::writeOut(const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that stops short without an error number means the disk is full.
            const int err = n < 0 ? errno : ENOSPC;
            discardOutput();
            raiseOsError(err);
        }
        data += n;
        size -= n;
    }
}

// Throws away what was written so far: the target keeps its old contents and no
// half-written file stays behind. Only a name this file made itself is removed.
void TextFile::discardOutput() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.isEmpty())
        ::unlink(m_tempPath.constData());
    m_tempPath = QByteArray();
    m_buffer = QByteArray();
    m_mode = Mode::Closed;
}

} // namespace platform
