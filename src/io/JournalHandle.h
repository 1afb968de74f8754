// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The journal file as the operating system gives it, for one append: what Journal.cpp
// needs of it and nothing more, so that what is written where, and what is tried when the
// system refuses, stays in one place. Each call gives the system's reason, in English and
// worded by systemReason(), when it fails.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace io {

// The reasons a handle gives, worded alike on every system (in Journal.cpp): the system's
// words for its error number, or the number where it has none; and a journal that is a
// device, a FIFO or anything else but a regular file.
QString systemReason(const QString &words, long long err);
QString notARegularFile();

class JournalHandle
{
public:
    enum class Access { ReadWrite, WriteOnly };

    JournalHandle() = default;
    ~JournalHandle(); // unlocks and closes whatever is open, without a word
    JournalHandle(const JournalHandle &) = delete;
    JournalHandle &operator=(const JournalHandle &) = delete;

    // Opens the file at `path`, creating it if it is missing, with `access`. `denied` says
    // whether the system refused this user that access, where less might still be granted.
    // A FIFO or a device is refused as notARegularFile() without waiting for it.
    std::optional<QString> open(const QString &path, Access access, bool &denied);
    bool canRead() const { return m_readable; }

    // Takes the exclusive lock on the whole file if no one holds it; `locked` says whether
    // it was taken. Never waits.
    std::optional<QString> tryLock(bool &locked);

    std::optional<QString> size(qint64 &bytes);
    // Up to `count` bytes from `offset`; fewer only at the end of the file.
    std::optional<QString> readAt(qint64 offset, qint64 count, QByteArray &bytes);
    // One write of `bytes` at `offset`, which may take only some of them: `written` says
    // how many.
    std::optional<QString> writeAt(qint64 offset, const QByteArray &bytes, qint64 &written);
    std::optional<QString> truncate(qint64 size);
    std::optional<QString> sync();
    // Unlocks and closes; some network file systems report a failed write only here.
    std::optional<QString> close();

private:
    qintptr m_handle = -1; // a descriptor, or a HANDLE on Windows; -1 for none on both
    bool m_readable = false;
    bool m_locked = false;
};

} // namespace io
