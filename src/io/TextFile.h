// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace io {

// An 8-bit text file, read and written line by line with the bytes taken as they are.
// Every operation checks for failure and raises EInOutError with a numeric code.
//
// Reading: a line ends at LF or CR LF; a CR not followed by LF is dropped; a byte 26 ends
// the line's text (the rest of the physical line is skipped by readln), and a byte 26
// where the next line would start counts as the end of the file. Lines have no length limit
// of their own; limitReading() ends the data early. Only a regular file is read: a folder,
// a device, a pipe or a socket is refused as "access denied" without ever waiting on it.
//
// Writing replaces the file as a whole: rewrite() writes to a new, unnamed file in the
// target's folder, and close() names it and renames it over the target, so a failure, even
// a killed process, leaves the old file as it was, and a planted link named like the target
// is replaced, not followed. Where the file system has no unnamed files the new file gets a
// hidden name from the start; on Windows it always has one, and is marked for deletion
// until close() keeps it, so that a killed program still leaves nothing behind. A program
// killed while the hidden name exists leaves that file: the next rewrite() of the same
// target removes it, and only it, as no running program holds it any longer. A hidden name
// refused as taken while writing, which a network share may have made for this very file
// before its answer was lost, is removed the same way once the file is closed.
class TextFile
{
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    void assign(const QString &fileName);
    void reset();   // open for reading; the file must exist and be a regular file
    void rewrite(); // create or empty for writing
    void close();

    // Closes a file open for writing, as close() does, and opens what it wrote for reading
    // in `reader` through the same descriptor: the reader gets these very contents even when
    // another program replaces the file's name right after.
    void closeAndReset(TextFile &reader);

    // Closes whatever is open without reporting errors, for the way out of a failure; what
    // was written since rewrite() is thrown away and the target keeps its old contents.
    void abandon() noexcept;

    // The file's size when it was opened for reading.
    qint64 sizeAtOpen() const { return m_size; }
    // Reading ends after the first `bytes` bytes of the file, as if the file ended there,
    // however much it holds or grows meanwhile. Lasts until the file is closed.
    void limitReading(qint64 bytes) { m_limit = bytes; }

    void read(QByteArray &line); // the rest of the current line, without its end
    void readln();               // skip past the end of the current line
    bool eof();

    void write(const QByteArray &bytes);
    void writeln();

    bool isOpen() const { return m_mode != Mode::Closed; }
    bool isOpenForReading() const { return m_mode == Mode::Input; }

private:
    friend void removeLeftovers(const QString &path);

    enum class Mode { Closed, Input, Output };

    void prepareOpen(); // an assigned file, with nothing left open
    void replaced();    // the new contents have taken the target's name
    bool fill();        // false at the end of the data
    int peek();         // the next byte, or -1 at the end of the data
    qint64 bytesLeft() const;
    void requireInput() const;
    void requireOutput() const;
    void flush();
    void writeOut(const char *data, qsizetype size);
    // One read or write of the operating system: what it moved (0 at the end of a read;
    // a write moves at least one byte), or an I/O error.
    qint64 readRaw(char *data, qint64 size);
    qint64 writeRaw(const char *data, qint64 size);
    void finishOutput();
    void replaceTarget();
    void discardOutput() noexcept;
    void startReading(qintptr handle, qint64 size);
    QString tempName() const;
    QStringList tempNamesInFolder() const;
    void removeStaleTemps();
    void removeIfStale(const QString &name) noexcept;
    void removeClashes() noexcept;

    QString m_name;
    bool m_assigned = false;
    Mode m_mode = Mode::Closed;
    qintptr m_fd = -1; // the open file's descriptor, or its HANDLE on Windows; -1 for none
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    qint64 m_size = 0;     // the file's size when opened for reading
    qint64 m_limit = -1;   // bytes that may be read from the start, or -1 for all
    qint64 m_consumed = 0; // bytes read from the file so far
    QByteArray m_tempPath; // the new contents' hidden name until it replaces the target;
                           // empty while they have no name
    QStringList m_clashes; // hidden names refused as taken while writing
};

// Replaces the file at `path` with `bytes` as TextFile writes (whole or not at all, on the
// disk when this returns), its new name on the disk too. The reason when it could not.
[[nodiscard]] Status writeWholeFile(const QString &path, const QByteArray &bytes);

// Removes the hidden files that writers of `path` killed half-way left beside it, as the
// next rewrite() would, for a file that may never be written again.
void removeLeftovers(const QString &path);

} // namespace io
