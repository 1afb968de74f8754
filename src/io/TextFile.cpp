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
    if (m_mode == Mode::Output)
        discardOutput();
    else if (m_fd >= 0)
        ::close(m_fd);
}

void TextFile::assign(const QString &fileName)
{
    // Rebinding an open file is a programming error in the callers; close it quietly
    // rather than leak the descriptor.
    if (m_mode == Mode::Output)
        discardOutput();
    else if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_mode = Mode::Closed;
    m_name = fileName;
    m_assigned = true;
}

void TextFile::reset()
{
    if (!m_assigned)
        raiseIoError(ioFileNotAssigned);
    if (m_mode != Mode::Closed)
        close();
    const QByteArray path = encodedPath(m_name);
    const int fd = retryOpen(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        raiseOsError(errno);
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    if (err != 0) {
        ::close(fd);
        raiseOsError(err);
    }
    m_fd = fd;
    m_mode = Mode::Input;
    m_buffer.clear();
    m_pos = 0;
    m_atEnd = false;
    m_unread = S_ISREG(st.st_mode) ? static_cast<qint64>(st.st_size) : 0;
}

void TextFile::rewrite()
{
    if (!m_assigned)
        raiseIoError(ioFileNotAssigned);
    if (m_mode != Mode::Closed)
        close();
    const QFileInfo target(m_name);
    const QString prefix = target.dir().filePath(QStringLiteral(".%1.").arg(target.fileName()));
    int fd = -1;
    QByteArray tempPath;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        tempPath =
            encodedPath(prefix + QString::number(QRandomGenerator::global()->generate(), 36));
        fd = retryOpen(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        raiseOsError(errno);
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
        const int fd = m_fd;
        m_fd = -1;
        m_mode = Mode::Closed;
        m_buffer.clear();
        if (::close(fd) != 0 && errno != EINTR)
            raiseOsError(errno);
        return;
    }
    case Mode::Output:
        flush();
        if (::fsync(m_fd) != 0 && errno != EINVAL) {
            const int err = errno;
            discardOutput();
            raiseOsError(err);
        }
        if (::close(m_fd) != 0 && errno != EINTR) {
            const int err = errno;
            m_fd = -1;
            discardOutput();
            raiseOsError(err);
        }
        m_fd = -1;
        if (::rename(m_tempPath.constData(), encodedPath(m_name).constData()) != 0) {
            const int err = errno;
            discardOutput();
            raiseOsError(err);
        }
        m_tempPath.clear();
        m_mode = Mode::Closed;
        return;
    }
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
    m_buffer.resize(bufferSize);
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer.data(), bufferSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_buffer.clear();
        raiseOsError(errno);
    }
    m_buffer.resize(n);
    m_pos = 0;
    m_unread = std::max<qint64>(0, m_unread - n);
    if (n == 0)
        m_atEnd = true;
    return n > 0;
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
            // A line longer than the buffer: make room for the rest of the file at once
            // rather than growing the line step by step.
            if (line.capacity() - line.size() < m_unread)
                line.reserve(line.size() + static_cast<qsizetype>(m_unread));
            continue;
        }
        if (data[run] != '\r')
            return; // LF or byte 26: the line's text ends here
        // A CR ends the line only when LF follows, possibly in the next buffer; either
        // way it is stepped over, and readln finds the LF.
        ++m_pos;
        if (peek() == '\n')
            return;
    }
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
    m_buffer.append(bytes);
    if (m_buffer.size() >= bufferSize)
        flush();
}

void TextFile::writeln()
{
    write(QByteArrayLiteral("\r\n"));
}

void TextFile::flush()
{
    const char *data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that stops short without an error number means the disk is full.
            const int err = n < 0 ? errno : ENOSPC;
            discardOutput();
            raiseOsError(err);
        }
        data += n;
        left -= n;
    }
    m_buffer.clear();
}

// Throws away what was written so far: the target keeps its old contents and no
// half-written file stays behind.
void TextFile::discardOutput()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.isEmpty())
        ::unlink(m_tempPath.constData());
    m_tempPath.clear();
    m_buffer.clear();
    m_mode = Mode::Closed;
}

} // namespace platform
