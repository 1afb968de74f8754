// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The locked append on Windows: a lock on the whole file, and reads and writes at an offset.

#include "AppendHandle.h"

#include "Errors.h"

#include <QDir>

#include <algorithm>
#include <string>

#include <windows.h>

namespace io {

namespace {

Failure reasonFor(DWORD err)
{
    return systemReason(windowsErrorWords(err), err);
}

OVERLAPPED at(qint64 offset)
{
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(static_cast<quint64>(offset) >> 32);
    return overlapped;
}

// The lock covers every byte the file may ever have.
bool unlockWhole(HANDLE handle)
{
    OVERLAPPED whole{};
    return UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
}

} // namespace

AppendHandle::~AppendHandle()
{
    if (m_handle == -1)
        return;
    const HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    // Windows may keep the lock of a closed handle for a while: it is let go first.
    if (m_locked)
        unlockWhole(handle);
    CloseHandle(handle);
}

Status AppendHandle::open(const QString &path, Access access, bool &denied)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Others may read the file meanwhile, and other programs append to it.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD wanted = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    const HANDLE handle = CreateFileW(name.c_str(), wanted, share, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    denied = false;
    m_readable = handle != INVALID_HANDLE_VALUE && access == Access::ReadWrite;
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        denied = err == ERROR_ACCESS_DENIED;
        return reasonFor(err);
    }
    m_handle = reinterpret_cast<qintptr>(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return notARegularFile();
    return {};
}

Result<bool> AppendHandle::tryLock()
{
    OVERLAPPED whole{};
    m_locked = LockFileEx(reinterpret_cast<HANDLE>(m_handle),
                          LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                          MAXDWORD, &whole);
    if (m_locked)
        return true;
    const DWORD err = GetLastError();
    if (err == ERROR_LOCK_VIOLATION)
        return false;
    return reasonFor(err);
}

Result<qint64> AppendHandle::size()
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(m_handle), &size))
        return reasonFor(GetLastError());
    return qint64(size.QuadPart);
}

Result<QByteArray> AppendHandle::readAt(qint64 offset, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    qint64 got = 0;
    while (got < count) {
        OVERLAPPED from = at(offset + got);
        const DWORD chunk = static_cast<DWORD>(std::min<qint64>(count - got, 1 << 30));
        DWORD n = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), bytes.data() + got, chunk, &n, &from)) {
            const DWORD err = GetLastError();
            if (err == ERROR_HANDLE_EOF)
                break;
            return reasonFor(err);
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

Result<qint64> AppendHandle::writeAt(qint64 offset, const QByteArray &bytes)
{
    // One write: a disk that takes only some of the bytes says so in its count, which the
    // caller reports.
    OVERLAPPED to = at(offset);
    DWORD n = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(m_handle), bytes.constData(),
                   static_cast<DWORD>(bytes.size()), &n, &to))
        return reasonFor(GetLastError());
    return qint64(n);
}

Status AppendHandle::truncate(qint64 size)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    LARGE_INTEGER end;
    end.QuadPart = size;
    if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
        return reasonFor(GetLastError());
    return {};
}

Status AppendHandle::sync()
{
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(m_handle)))
        return reasonFor(GetLastError());
    return {};
}

Status AppendHandle::close()
{
    const HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    m_handle = -1;
    if (m_locked)
        unlockWhole(handle);
    m_locked = false;
    if (!CloseHandle(handle))
        return reasonFor(GetLastError());
    return {};
}

} // namespace io
