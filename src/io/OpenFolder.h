// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace io {

// Why an entry of a folder was not read or written.
enum class Refusal {
    None,
    Missing,    // no such entry
    Link,       // a symbolic link or another reparse point: never followed
    NotRegular, // a folder, a pipe, a device or a socket: never opened or waited on
    TooLarge,   // more bytes than the caller takes
    NotOurs,    // for writing: a file of another user stands at the name
    System,     // the system refused; systemError says why
};

struct EntryRead
{
    QByteArray bytes;
    Refusal refusal = Refusal::None;
    long long systemError = 0; // errno, or GetLastError() on Windows
};

struct EntryWrite
{
    Refusal refusal = Refusal::None;
    long long systemError = 0;
};

// The system's own words for a refusal's systemError, and whether it means that this user
// may not read or write there.
QString systemErrorWords(long long systemError);
bool isAccessDenied(long long systemError);

// One entry of a folder: its name as text, and as the system spells it, which on Linux may
// be bytes that are no UTF-8 and so do not come back from the text.
struct FolderEntry
{
    QString name;
    QByteArray native; // empty on Windows, whose names are text
};

// How far a folder is anybody's but this user's.
struct Sharing
{
    bool othersWrite = false; // another user may create or replace files in it
    bool network = false;     // on a network file system, whose rights the server decides
    bool shared() const { return othersWrite || network; }
};

// A folder that others may write into, opened once and then read and written only through
// that opening: its entries are opened without following links and without blocking, and a
// name, or the folder itself, replaced by a link once it is open changes nothing of what is
// read or written. For what students leave where the teacher's programs read.
class OpenFolder
{
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(OpenFolder &&other) noexcept;
    OpenFolder &operator=(OpenFolder &&other) noexcept;
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;

    // Opens the folder at `path` (links on the way to it are the user's own and are
    // followed); the system's error number when it cannot be opened as a folder.
    long long open(const QString &path);
    bool isOpen() const { return m_handle != invalid; }
    const QString &path() const { return m_path; }

    // Its entries, hidden ones too, or none with `error` set.
    std::optional<QList<FolderEntry>> entries(long long &error) const;

    // The whole of a regular file, refused when it is a link, not a regular file, or larger
    // than `limit` bytes, even one that grows while it is read.
    EntryRead read(const QString &name, qint64 limit) const;
    EntryRead read(const FolderEntry &entry, qint64 limit) const;

    // Replaces `name` with `bytes` as a whole, readable and writable by this user alone; a
    // failure leaves the old file as it was and nothing else behind. What stands at the name
    // must be a regular file of this user's, or nothing: a link is never written through and
    // another user's file never replaced.
    EntryWrite write(const QString &name, const QByteArray &bytes) const;

    // Opens the folder `name` inside this one, made for this user alone when it is missing;
    // a link standing there is refused.
    EntryWrite openSubfolder(const QString &name, OpenFolder &folder) const;

    Sharing sharing() const;

private:
    // The folder's descriptor, or its HANDLE on Windows, whose invalid value is -1 too.
    static constexpr qintptr invalid = -1;

    void closeHandle() noexcept;
    EntryRead readEntry(const QByteArray &native, const QString &name, qint64 limit) const;

    qintptr m_handle = invalid;
    QString m_path;
};

} // namespace io
