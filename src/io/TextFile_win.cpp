// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The text file on Windows. Windows has no unnamed files: the new contents go to a hidden
// name beside the target, marked for deletion while they are written so that a killed
// program leaves nothing behind, and close() unmarks them and moves them over the target.

#include "TextFile.h"

#include "Errors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

namespace io {

// ioCodeForWindowsError() is written with the bare numbers, which Linux can test.
static_assert(ERROR_FILE_NOT_FOUND == 2 && ERROR_PATH_NOT_FOUND == 3 &&
              ERROR_TOO_MANY_OPEN_FILES == 4 && ERROR_ACCESS_DENIED == 5 &&
              ERROR_WRITE_PROTECT == 19 && ERROR_HANDLE_DISK_FULL == 39 && ERROR_DISK_FULL == 112 &&
              ERROR_INVALID_NAME == 123 && ERROR_BAD_PATHNAME == 161 &&
              ERROR_FILENAME_EXCED_RANGE == 206 && ERROR_FILE_TOO_LARGE == 223 &&
              ERROR_DIRECTORY == 267);

namespace {

HANDLE handleOf(qintptr value)
{
    return reinterpret_cast<HANDLE>(value);
}

qintptr valueOf(HANDLE handle)
{
    return reinterpret_cast<qintptr>(handle);
}

std::wstring nativePath(const QString &name)
{
    return QDir::toNativeSeparators(name).toStdWString();
}

// Moves an open file over TARGET with POSIX semantics: a target that another program holds
// open (sharing deletion, as every reader here does) is replaced, and the reader keeps the
// old contents, as on Linux. Windows before 10 (1607), and file systems without it, refuse.
bool renameOverPosix(HANDLE handle, const std::wstring &target)
{
    // MinGW's headers name this class only for builds that require Windows 10 (1607); its
    // number is fixed, two past the last of Windows 8's.
    static_assert(FileIdExtdDirectoryRestartInfo == 20);
    constexpr auto fileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

    const auto nameBytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
    auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    std::memcpy(info->FileName, target.data(), nameBytes);
    return SetFileInformationByHandle(handle, fileRenameInfoEx, info,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

// Without POSIX semantics (older Windows, network shares, Wine) a target that another
// window holds open cannot be replaced, but it can be renamed: it steps aside under a
// hidden name ASIDE, deleted as soon as its readers close it, and the new file takes
// its place. Should that fail, the old one goes back. Returns ERROR_SUCCESS, or the error
// to report: FIRST when the target could not step aside, being really out of reach. A
// folder, a link or a read-only file is refused as before: it could be moved, but not
// deleted afterwards.
DWORD replaceAside(const std::wstring &temp, const std::wstring &target, const std::wstring &aside,
                   DWORD first)
{
    constexpr DWORD keepsItsPlace =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & keepsItsPlace) != 0 ||
        !MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
        return first;
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD err = GetLastError();
        MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        return err;
    }
    // The readers keep reading; the name goes with the last of them, or with the next
    // start's tidying should deletion fail.
    DeleteFileW(aside.c_str());
    return ERROR_SUCCESS;
}

// Marks or unmarks an open file for deletion when its last handle closes.
bool markForDeletion(HANDLE handle, bool deleteOnClose)
{
    FILE_DISPOSITION_INFO info{static_cast<BOOLEAN>(deleteOnClose)};
    return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

} // namespace

void TextFile::abandon() noexcept
{
    if (m_mode == Mode::Output) {
        discardOutput();
        return;
    }
    if (m_fd >= 0)
        CloseHandle(handleOf(m_fd));
    m_fd = -1;
    m_mode = Mode::Closed;
    m_buffer = QByteArray();
}

void TextFile::reset()
{
    prepareOpen();
    // Others may go on reading, writing or replacing the file meanwhile, as on Linux. A
    // folder cannot be opened this way at all and fails as "access denied".
    const HANDLE handle = CreateFileW(nativePath(m_name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        raiseWindowsError(GetLastError());
    // A device (CON, NUL, a serial port) or a pipe has no end that can be trusted.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        raiseIoError(ioAccessDenied);
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        const DWORD err = GetLastError();
        CloseHandle(handle);
        raiseWindowsError(err);
    }
    startReading(valueOf(handle), size.QuadPart);
}

void TextFile::rewrite()
{
    prepareOpen();
    removeStaleTemps();
    HANDLE handle = INVALID_HANDLE_VALUE;
    QString tempPath;
    DWORD err = ERROR_FILE_EXISTS;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 16; ++attempt) {
        tempPath = tempName();
        // Read access too, so that closeAndReset() can hand the handle on; delete access to
        // mark it and to move it over the target. Write access is never shared: that tells
        // another start, from the moment the file exists, that it is no leftover.
        handle = CreateFileW(nativePath(tempPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            err = GetLastError();
            if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
                break;
            m_clashes.append(tempPath);
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        removeClashes();
        raiseWindowsError(err);
    }
    // A file system that cannot mark it still works; only a killed program leaves it then.
    markForDeletion(handle, true);
    m_fd = valueOf(handle);
    m_tempPath = tempPath.toUtf8();
    m_mode = Mode::Output;
    m_buffer.clear();
}

void TextFile::close()
{
    switch (m_mode) {
    case Mode::Closed:
        raiseIoError(ioFileNotOpen);
    case Mode::Input: {
        const HANDLE handle = handleOf(m_fd);
        m_fd = -1;
        m_mode = Mode::Closed;
        m_buffer = QByteArray();
        if (!CloseHandle(handle))
            raiseWindowsError(GetLastError());
        return;
    }
    case Mode::Output: {
        // The file is moved while still open: closed first, it would be deleted.
        finishOutput();
        replaceTarget();
        const HANDLE handle = handleOf(m_fd);
        m_fd = -1;
        if (!CloseHandle(handle))
            raiseWindowsError(GetLastError());
        return;
    }
    }
}

void TextFile::closeAndReset(TextFile &reader)
{
    requireOutput();
    finishOutput();
    replaceTarget();
    const HANDLE handle = handleOf(m_fd);
    m_fd = -1;
    LARGE_INTEGER start{};
    LARGE_INTEGER size;
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !GetFileSizeEx(handle, &size)) {
        const DWORD err = GetLastError();
        CloseHandle(handle);
        raiseWindowsError(err);
    }
    reader.assign(m_name);
    reader.startReading(valueOf(handle), size.QuadPart);
}

// The new contents complete and on disk, ready to replace the target; on failure they are
// thrown away.
void TextFile::finishOutput()
{
    flush();
    if (!FlushFileBuffers(handleOf(m_fd))) {
        const DWORD err = GetLastError();
        discardOutput();
        raiseWindowsError(err);
    }
}

// The one step that changes the target: it has its old contents or the new ones, never a
// part. The handle stays open.
void TextFile::replaceTarget()
{
    // A file still marked for deletion cannot be moved; should unmarking fail, the move
    // says so.
    markForDeletion(handleOf(m_fd), false);
    // The full path: a rename by handle takes no current folder.
    const std::wstring target = nativePath(QFileInfo(m_name).absoluteFilePath());
    const std::wstring temp = nativePath(QString::fromUtf8(m_tempPath));
    if (!renameOverPosix(handleOf(m_fd), target) &&
        !MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD err = GetLastError();
        if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION)
            err = replaceAside(temp, target, nativePath(tempName()), err);
        if (err != ERROR_SUCCESS) {
            discardOutput();
            raiseWindowsError(err);
        }
    }
    replaced();
}

// Removes the hidden file under `name` if it is a killed program's leftover. A running
// program holds its own open without sharing write access, so it cannot be opened for
// writing here; a link or a folder under such a name is none of ours. Tidying only: whatever
// fails leaves the file where it was.
void TextFile::removeIfStale(const QString &name) noexcept
{
    constexpr DWORD noPlainFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const HANDLE handle =
        CreateFileW(nativePath(name).c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & noPlainFile) == 0)
        markForDeletion(handle, true);
    CloseHandle(handle);
}

// Throws away what was written so far: the target keeps its old contents and no
// half-written file stays behind. Only a name this file made itself is removed.
void TextFile::discardOutput() noexcept
{
    bool gone = false;
    if (m_fd >= 0) {
        gone = markForDeletion(handleOf(m_fd), true);
        CloseHandle(handleOf(m_fd));
    }
    m_fd = -1;
    if (!gone && !m_tempPath.isEmpty())
        DeleteFileW(nativePath(QString::fromUtf8(m_tempPath)).c_str());
    m_tempPath = QByteArray();
    m_buffer = QByteArray();
    m_mode = Mode::Closed;
    removeClashes();
}

qint64 TextFile::readRaw(char *data, qint64 size)
{
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<qint64>(size, MAXDWORD));
    if (!ReadFile(handleOf(m_fd), data, want, &got, nullptr)) {
        const DWORD err = GetLastError();
        m_buffer.clear();
        raiseWindowsError(err);
    }
    return got;
}

qint64 TextFile::writeRaw(const char *data, qint64 size)
{
    DWORD put = 0;
    const auto want = static_cast<DWORD>(std::min<qint64>(size, MAXDWORD));
    DWORD err = ERROR_SUCCESS;
    if (!WriteFile(handleOf(m_fd), data, want, &put, nullptr))
        err = GetLastError();
    else if (put == 0)
        err = ERROR_DISK_FULL; // a write that moves nothing without an error
    if (err != ERROR_SUCCESS) {
        discardOutput();
        raiseWindowsError(err);
    }
    return put;
}

} // namespace io
