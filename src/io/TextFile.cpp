// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TextFile.h"

#include "Errors.h"
#include "FolderSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <limits>

namespace io {

// The line logic and the buffers; opening, replacing and the reads and writes themselves
// are the operating system's, in TextFile_posix.cpp and TextFile_win.cpp.

namespace {

constexpr qsizetype bufferSize = 64 * 1024;
constexpr char ctrlZ = 26;

// The hidden names beside a target: ".Quest.tmp." and a random 32-bit number in base 36.
QString tempPrefix(const QFileInfo &target)
{
    return u'.' + target.fileName() + u'.';
}

bool isTempSuffix(const QString &suffix)
{
    bool ok = false;
    const qulonglong value = suffix.toULongLong(&ok, 36);
    // Written back as tempName() writes it, so that no other spelling passes.
    return ok && value <= std::numeric_limits<quint32>::max() &&
           QString::number(value, 36) == suffix;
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

void TextFile::prepareOpen()
{
    if (!m_assigned)
        raiseIoError(ioFileNotAssigned);
    if (m_mode != Mode::Closed)
        close();
}

void TextFile::replaced()
{
    m_tempPath.clear();
    m_buffer = QByteArray();
    m_mode = Mode::Closed;
    removeClashes();
}

void TextFile::startReading(qintptr handle, qint64 size)
{
    m_fd = handle;
    m_mode = Mode::Input;
    m_buffer.clear();
    m_pos = 0;
    m_atEnd = false;
    m_size = size;
    m_limit = -1;
    m_consumed = 0;
}

// A hidden name beside the target that no other file has yet; random, so that two
// programs writing the same target never meet.
QString TextFile::tempName() const
{
    const QFileInfo target(m_name);
    return target.dir().filePath(tempPrefix(target) +
                                 QString::number(QRandomGenerator::global()->generate(), 36));
}

// The entries beside the target that tempName() could have made for it: the only ones a
// start may take for a killed program's leftovers.
QStringList TextFile::tempNamesInFolder() const
{
    const QFileInfo target(m_name);
    const QString prefix = tempPrefix(target);
    const QDir folder = target.dir();
    QStringList names;
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries)
        if (entry.startsWith(prefix) && isTempSuffix(entry.mid(prefix.size())))
            names.append(folder.filePath(entry));
    return names;
}

// Removes the hidden files that killed programs left beside the target.
void TextFile::removeStaleTemps()
{
    for (const QString &name : tempNamesInFolder())
        removeIfStale(name);
}

// A name refused as taken may be one this file made itself: a network share whose answer to
// the create was lost may have made the file and then, asked again, refused the name. Once
// the new contents are in place or thrown away, such a file is a leftover like any other.
void TextFile::removeClashes() noexcept
{
    for (const QString &name : std::as_const(m_clashes))
        removeIfStale(name);
    m_clashes.clear();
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
    const qint64 n = readRaw(m_buffer.data(), want);
    m_buffer.resize(static_cast<qsizetype>(n));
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
        const qint64 n = writeRaw(data, size);
        data += n;
        size -= static_cast<qsizetype>(n);
    }
}
Status writeWholeFile(const QString &path, const QByteArray &bytes)
{
    TextFile file;
    try {
        file.assign(path);
        file.rewrite();
        file.write(bytes);
        file.close();
    } catch (const Exception &error) {
        file.abandon();
        return Failure{error.message()};
    }
    syncFolder(QFileInfo(path).absolutePath());
    return {};
}

void removeLeftovers(const QString &path)
{
    TextFile file;
    file.assign(path);
    file.removeStaleTemps();
}

} // namespace io
