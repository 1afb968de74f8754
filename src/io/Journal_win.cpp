// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Appending to the journal on Windows: a lock on the whole file, and writes at its end.

#include "Journal.h"

#include <QDir>

#include <string>

#include <windows.h>

namespace platform {

namespace {

// Windows' own words for an error, in English as the program's other messages are, whatever
// the language of the system; the number where it has none.
QString reasonFor(DWORD err)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, err, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason;
    if (length > 0)
        reason = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    LocalFree(text);
    // The box that shows the reason puts its own full stop after it.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason.isEmpty() ? QStringLiteral("error %1").arg(err) : reason;
}

QString notARegularFile()
{
    return QStringLiteral("not a regular file");
}

// Closes the handle on every way out; the lock goes with it.
class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    HANDLE get() const { return m_handle; }
    HANDLE release()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE m_handle;
};

} // namespace

std::optional<QString> appendJournalRecord(const QString &path, const QByteArray &record)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Others may read the journal meanwhile, and other programs of the class append to it.
    Handle file(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return reasonFor(GetLastError());
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return notARegularFile();

    // One program at a time, and the one that finds the file empty writes the header. The
    // lock covers every byte the file may ever have.
    OVERLAPPED whole{};
    if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
        return reasonFor(GetLastError());
    LARGE_INTEGER before;
    if (!GetFileSizeEx(file.get(), &before))
        return reasonFor(GetLastError());
    const QByteArray bytes = before.QuadPart == 0 ? QByteArray(journalHeader) + record : record;

    // One write at the end of the file, wherever another writer that takes no lock has
    // left it.
    OVERLAPPED atEnd{};
    atEnd.Offset = MAXDWORD;
    atEnd.OffsetHigh = MAXDWORD;
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.constData(), static_cast<DWORD>(bytes.size()), &written,
                   &atEnd))
        return reasonFor(GetLastError());
    if (static_cast<qsizetype>(written) != bytes.size()) {
        // A torn line could leave a quoted field open that would swallow every later
        // record. Our own bytes are taken back, unless someone wrote after them since.
        LARGE_INTEGER after;
        const bool undone =
            GetFileSizeEx(file.get(), &after) && after.QuadPart == before.QuadPart + written &&
            SetFilePointerEx(file.get(), before, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
        QString reason =
            QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(bytes.size());
        if (!undone)
            reason += QStringLiteral(", and the journal now ends in a torn line");
        return reason;
    }
    if (!FlushFileBuffers(file.get()))
        return reasonFor(GetLastError());
    UnlockFileEx(file.get(), 0, MAXDWORD, MAXDWORD, &whole);
    if (!CloseHandle(file.release()))
        return reasonFor(GetLastError());
    return std::nullopt;
}

} // namespace platform
