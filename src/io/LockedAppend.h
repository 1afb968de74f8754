// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace io {

class AppendHandle;
class LockedFile;

// What goes at the end of a locked file, decided from what the file holds: the bytes, empty
// for nothing at all, or why it cannot be decided.
using AppendBytes = std::function<Result<QByteArray>(const LockedFile &file)>;
// What is done to a locked file, decided from what it holds, through its append() and
// overwrite(): why it could not, or nothing.
using ChangeLocked = std::function<Status(LockedFile &file)>;

// A file as one change finds it under its lock: what the caller may look at to decide what
// to write, and the writes. Nobody else writes to it meanwhile.
class LockedFile
{
public:
    qint64 size() const { return m_size; }
    // A file that this user may write but not read shows nothing of itself.
    bool canRead() const;
    // Up to `count` bytes from `offset`; fewer only at the end of the file.
    Result<QByteArray> read(qint64 offset, qint64 count) const;

    // Adds `bytes` at the end in one write, on the disk when this returns; a write that the
    // disk takes only some of is taken back. Nothing at all for no bytes.
    [[nodiscard]] Status append(const QByteArray &bytes);
    // Writes `bytes` over as many bytes of the file from `offset`, which must all be there:
    // the file keeps its size. One write, on the disk when this returns; a write that the
    // disk takes only some of is taken back by writing back what was there. The file must be
    // readable, as the bytes it had are read first for that.
    [[nodiscard]] Status overwrite(qint64 offset, const QByteArray &bytes);

private:
    LockedFile(AppendHandle &handle, qint64 size) : m_handle(handle), m_size(size) {}
    friend Status changeLocked(const QString &path, const ChangeLocked &change,
                               std::chrono::milliseconds lockWait);

    AppendHandle &m_handle;
    qint64 m_size;
};

// Appends to the file at `path`, creating it when it is missing, what `bytesFor` gives for
// it, and gives the reason when it could not.
//
// Several programs may append to one file at once: each append goes in whole, under a lock
// on the file, and is on the disk when this returns. A program that holds the lock for
// longer than `lockWait` makes the append fail rather than wait on; it never takes much
// longer than `lockWait` and one write. A write that the disk takes only some of is taken
// back. A file that this user may write but not read is appended to all the same. Safe to
// call from any thread, for any number of files at once.
//
// The reasons name the file "the journal", the one file the program appends to.
[[nodiscard]] Status appendLocked(const QString &path, const AppendBytes &bytesFor,
                                  std::chrono::milliseconds lockWait);

// Opens and locks the file at `path` as appendLocked() does, and lets `change` look at it
// and write to it, one write after another, under that one lock; gives the reason when it
// could not. Each write is on the disk before the next begins, so that a program that dies
// midway leaves the file as one of them left it, or as the one it died in left it half done.
[[nodiscard]] Status changeLocked(const QString &path, const ChangeLocked &change,
                                  std::chrono::milliseconds lockWait);

} // namespace io
