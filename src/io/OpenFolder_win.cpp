// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The folder on Windows: held open without sharing deletion, so that nobody can move it or
// put a junction in its place while it is read and written; its entries opened by "\\?\"
// names, where "CON" or "NUL.json" is a file's name and not a device, and never through a
// reparse point.

#include "OpenFolder.h"

#include "Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <aclapi.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace io {

namespace {

// Lists, reads and writes the entries of one folder through Win32 calls, and tells who else may
// write there. open() comes first: it sets the handle and the path that the other calls work from.
// sharing() asks the handle for the folder's access list, while entries are reached by full names
// built from the path. What an entry is gets judged on its opened handle, not on its name. In
// reads and writes, a failed system call is returned with its Windows error code.
HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// A path that Windows takes as it is: no device names, no length limit of 260.
std::wstring literalPath(const QString &path)
{
    // Windows takes such a path exactly as given: no "..", no doubled or trailing separator.
    const QString native =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Tested first, as this form also begins with two backslashes and would pass for a network
    // path. "//server/share/a" becomes "\\?\UNC\server\share\a", and "C:/a/../b" becomes
    // "\\?\C:\b".
    if (native.startsWith(u"\\\\?\\"))
        return native.toStdWString();
    if (native.startsWith(u"\\\\"))
        return (QStringLiteral("\\\\?\\UNC\\") + native.mid(2)).toStdWString();
    return (QStringLiteral("\\\\?\\") + native).toStdWString();
}

// Keeps a name to one component directly inside the folder. Separators and ".." would lead
// elsewhere, and a colon can select a stream: "a.txt:x" is a stream of "a.txt", not an entry.
bool isEntryName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(u':');
}

struct Closer
{
    void operator()(void *handle) const { CloseHandle(handle); }
};
using Owned = std::unique_ptr<void, Closer>;

// CreateFileW reports failure with INVALID_HANDLE_VALUE, which is not null; mapped to null, it can
// be tested like any empty pointer and Closer is not run on it.
Owned owned(HANDLE handle)
{
    return Owned(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Whether an open file or folder is a reparse point (a link or a junction), or a folder.
bool attributesOf(HANDLE handle, DWORD &attributes)
{
    // Asked of the handle, so the answer is about the object opened, even if its name now belongs
    // to another.
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
        return false;
    attributes = info.FileAttributes;
    return true;
}

// Whether `sid` is this user, the system, the administrators, or the owner of whatever is
// created: those may write anywhere the user may.
bool isTrusted(PSID sid, PSID user)
{
    if (EqualSid(sid, user))
        return true;
    for (const WELL_KNOWN_SID_TYPE type :
         {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid}) {
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof buffer;
        if (CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer))
            return true;
    }
    return false;
}

// For "a.txt" and the random number 36 this gives ".a.txt.10". Whether the name is free shows only
// when write() creates the file.
QString hiddenName(const QString &name)
{
    return u'.' + name + u'.' + QString::number(QRandomGenerator::global()->generate(), 36);
}

} // namespace

QString systemErrorWords(long long systemError)
{
    return windowsErrorWords(static_cast<unsigned long>(systemError));
}

bool isAccessDenied(long long systemError)
{
    return systemError == ERROR_ACCESS_DENIED;
}

void OpenFolder::closeHandle() noexcept
{
    if (m_handle != invalid)
        CloseHandle(handleOf(m_handle));
    m_handle = invalid;
}

// Returns 0 or a Windows error code. The earlier folder is closed first, and the new handle and
// path are kept only once the handle has proved to be a folder's, as a plain file opens here too.
// READ_CONTROL lets sharing() read the access list; without FILE_FLAG_BACKUP_SEMANTICS CreateFileW
// opens no folder.
long long OpenFolder::open(const QString &path)
{
    closeHandle();
    // Without FILE_SHARE_DELETE nobody can rename or remove the folder while it is open.
    const HANDLE handle = CreateFileW(literalPath(path).c_str(), FILE_LIST_DIRECTORY | READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD attributes = 0;
    if (!attributesOf(handle, attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(handle);
        return ERROR_DIRECTORY;
    }
    m_handle = reinterpret_cast<qintptr>(handle);
    m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return 0;
}

std::optional<QList<FolderEntry>> OpenFolder::entries(long long &error) const
{
    WIN32_FIND_DATAW data;
    const std::wstring pattern = literalPath(QDir(m_path).filePath(QStringLiteral("*")));
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return std::nullopt;
    }
    QList<FolderEntry> names;
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name != u"." && name != u"..")
            names.append({name, QByteArray()});
    } while (FindNextFileW(find, &data));
    // FindNextFileW returns false both at the end and on failure; only the error code tells which.
    // It is saved before FindClose can overwrite it, and a listing cut short is dropped.
    const DWORD err = GetLastError();
    FindClose(find);
    if (err != ERROR_NO_MORE_FILES) {
        error = err;
        return std::nullopt;
    }
    return names;
}

EntryRead OpenFolder::read(const FolderEntry &entry, qint64 limit) const
{
    return readEntry(QByteArray(), entry.name, limit);
}

EntryRead OpenFolder::read(const QString &name, qint64 limit) const
{
    return readEntry(QByteArray(), name, limit);
}

// The first argument is unused here: the name alone finds the entry. Sharing deletion lets other
// programs replace or remove the file during the read.
EntryRead OpenFolder::readEntry(const QByteArray &, const QString &name, qint64 limit) const
{
    if (!isEntryName(name))
        return {{}, Refusal::Missing, ERROR_FILE_NOT_FOUND};
    const Owned file = owned(
        CreateFileW(literalPath(QDir(m_path).filePath(name)).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
            return {{}, Refusal::Missing, err};
        return {{}, Refusal::System, err};
    }
    DWORD attributes = 0;
    if (!attributesOf(file.get(), attributes))
        return {{}, Refusal::System, GetLastError()};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return {{}, Refusal::Link, 0};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(file.get()) != FILE_TYPE_DISK)
        return {{}, Refusal::NotRegular, 0};
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size))
        return {{}, Refusal::System, GetLastError()};
    if (size.QuadPart > limit)
        return {{}, Refusal::TooLarge, 0};
    EntryRead result;
    // One byte more than the limit tells a file that grew while it was read.
    result.bytes.resize(static_cast<qsizetype>(size.QuadPart) + 1);
    qsizetype got = 0;
    // A file of 10 bytes gets a buffer of 11: the first read brings 10, the second finds the end,
    // and the result is cut to 10. If 11 come, the file grew, and the buffer becomes 2 * 11 + 4096
    // = 4118 bytes, or limit + 1 if that is less. As got is within the limit at that point, the
    // buffer always gains room, so ReadFile is never asked for 0 bytes and a count of 0 means the
    // end.
    for (;;) {
        DWORD n = 0;
        const DWORD want =
            static_cast<DWORD>(std::min<qsizetype>(result.bytes.size() - got, 1 << 20));
        if (!ReadFile(file.get(), result.bytes.data() + got, want, &n, nullptr))
            return {{}, Refusal::System, GetLastError()};
        if (n == 0)
            break;
        got += n;
        if (got > limit)
            return {{}, Refusal::TooLarge, 0};
        if (got == result.bytes.size())
            result.bytes.resize(std::min<qint64>(limit + 1, 2 * got + 4096));
    }
    result.bytes.truncate(got);
    return result;
}

// The bytes go to a new hidden file in the same folder and are flushed before it is renamed over
// the target, so a failure on the way leaves the old contents in place.
EntryWrite OpenFolder::write(const QString &name, const QByteArray &bytes) const
{
    if (!isEntryName(name))
        return {Refusal::Missing, ERROR_INVALID_NAME};
    const std::wstring target = literalPath(QDir(m_path).filePath(name));
    std::wstring temp;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Another name is tried only when the last was taken, 16 times at most; any other error ends
    // the loop. DELETE access is needed for both the deletion mark and the rename.
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE && attempt < 16; ++attempt) {
        temp = literalPath(QDir(m_path).filePath(hiddenName(name)));
        handle = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (handle == INVALID_HANDLE_VALUE)
        return {Refusal::System, GetLastError()};
    const Owned file(handle);
    // Marked for deletion until it is complete: a program killed while writing leaves
    // nothing behind.
    const auto markDeleted = [handle](bool deleted) {
        FILE_DISPOSITION_INFO info{static_cast<BOOLEAN>(deleted)};
        return SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
    };
    if (!markDeleted(true))
        return {Refusal::System, GetLastError()};
    // While the mark is set, an early return closes the handle and the file goes with it. Pieces
    // of at most 1 MiB keep the count within a DWORD.
    for (qsizetype done = 0; done < bytes.size();) {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - done, 1 << 20));
        if (!WriteFile(handle, bytes.constData() + done, want, &n, nullptr))
            return {Refusal::System, GetLastError()};
        done += n;
    }
    if (!FlushFileBuffers(handle))
        return {Refusal::System, GetLastError()};

    // Opened without following a link, so that a link or a folder under the target's name is
    // refused, not replaced. No such file is the normal case for a new name.
    const Owned standing = owned(
        CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (standing) {
        DWORD attributes = 0;
        if (!attributesOf(standing.get(), attributes))
            return {Refusal::System, GetLastError()};
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return {Refusal::Link, 0};
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            GetFileType(standing.get()) != FILE_TYPE_DISK)
            return {Refusal::NotRegular, 0};
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return {Refusal::System, GetLastError()};
    }

    // Kept, then moved over the target: a rename replaces a name, never what a link there
    // points at.
    if (!markDeleted(false))
        return {Refusal::System, GetLastError()};
    // The length is in bytes and leaves out the terminator: 20 units of 2 bytes give 40. The
    // buffer has room for one unit more, already zero, which ends the name.
    const auto nameBytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
    auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    std::copy(target.begin(), target.end(), info->FileName);
    if (!SetFileInformationByHandle(handle, FileRenameInfo, info,
                                    static_cast<DWORD>(buffer.size()))) {
        // Saved first, as marking the file again may overwrite the error. The mark is needed
        // because the file would otherwise stay under its hidden name.
        const DWORD err = GetLastError();
        markDeleted(true);
        return {Refusal::System, err};
    }
    return {};
}

// Creates the subfolder if needed and opens it as `folder`. ERROR_ALREADY_EXISTS also comes when a
// file or link has the name, so the probe settles what stands there before folder.open(), which
// would follow a link.
EntryWrite OpenFolder::openSubfolder(const QString &name, OpenFolder &folder) const
{
    if (!isEntryName(name))
        return {Refusal::Missing, ERROR_INVALID_NAME};
    const QString path = QDir(m_path).filePath(name);
    if (!CreateDirectoryW(literalPath(path).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return {Refusal::System, GetLastError()};
    const Owned probe = owned(
        CreateFileW(literalPath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!probe)
        return {Refusal::System, GetLastError()};
    DWORD attributes = 0;
    if (!attributesOf(probe.get(), attributes))
        return {Refusal::System, GetLastError()};
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return {Refusal::Link, 0};
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {Refusal::NotRegular, 0};
    if (const long long err = folder.open(path))
        return {Refusal::System, err};
    return {};
}

Sharing OpenFolder::sharing() const
{
    Sharing sharing;
    const std::wstring path = literalPath(m_path);
    wchar_t volume[MAX_PATH + 1] = {};
    // Two leading slashes show a share; a mapped drive such as "Z:" looks local, so its volume is
    // asked for its type.
    if (m_path.startsWith(u"//") || m_path.startsWith(u"\\\\"))
        sharing.network = true;
    else if (GetVolumePathNameW(path.c_str(), volume, MAX_PATH))
        sharing.network = GetDriveTypeW(volume) == DRIVE_REMOTE;

    // Anyone but this user, the system and the administrators who may add files.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handleOf(m_handle), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        sharing.othersWrite = true;
        return sharing;
    }
    // The first GetTokenInformation call only yields the size. `user` then points into userBuffer,
    // which must outlive the loop below. If the token cannot be read, `user` stays null and the
    // folder counts as open to others.
    HANDLE token = nullptr;
    std::vector<char> userBuffer(256);
    PSID user = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        userBuffer.resize(std::max<DWORD>(size, 1));
        if (GetTokenInformation(token, TokenUser, userBuffer.data(), size, &size))
            user = reinterpret_cast<TOKEN_USER *>(userBuffer.data())->User.Sid;
        CloseHandle(token);
    }
    // WRITE_DAC and WRITE_OWNER count as writing, since their holder can grant himself the rest.
    constexpr ACCESS_MASK writing = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                    WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    if (!dacl || !user) {
        sharing.othersWrite = true; // no list of rights at all lets everybody in
    } else {
        for (DWORD i = 0; i < dacl->AceCount && !sharing.othersWrite; ++i) {
            void *ace = nullptr;
            if (!GetAce(dacl, i, &ace))
                continue;
            const auto *header = static_cast<const ACE_HEADER *>(ace);
            // Only plain allow entries count; deny entries are not weighed against them.
            // Inherit-only entries apply to what is created inside, not to the folder itself.
            if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
                continue;
            const auto *allowed = static_cast<const ACCESS_ALLOWED_ACE *>(ace);
            PSID sid = const_cast<DWORD *>(&allowed->SidStart);
            if ((allowed->Mask & writing) && !isTrusted(sid, user))
                sharing.othersWrite = true;
        }
    }
    // `dacl` points into the descriptor, so this must come after the loop.
    LocalFree(descriptor);
    return sharing;
}

} // namespace io
