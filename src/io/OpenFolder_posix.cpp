// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The folder through its descriptor: openat(), renameat() and O_NOFOLLOW.

#include "OpenFolder.h"

#include "Errors.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

namespace io {

namespace {

int fdOf(qintptr handle)
{
    return static_cast<int>(handle);
}

template <typename Call> auto again(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

// A name that must stay inside the folder: one entry, no path.
bool isEntryName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

// Network file systems, and FUSE, through which Linux mounts shares (smbnetfs, sshfs, gvfs):
// what they report of owners and modes is the client's guess, not the server's rights.
bool isNetwork(long type)
{
    constexpr std::array<unsigned long, 12> networks = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x65735546, // FUSE
        0x5346414F, // AFS
        0x01021997, // 9P
        0x00C36400, // Ceph
        0x73757245, // Coda
        0x564C,     // NCP
        0x47504653, // GPFS
        0x0BD00BD0, // Lustre
    };
    for (const unsigned long network : networks)
        if (static_cast<unsigned long>(type) == network)
            return true;
    return false;
}

// Whether the folder's group may hold somebody else: anything but this user's own private
// group, which bears the user's name and lists nobody.
bool groupMayHoldOthers(gid_t gid)
{
    std::vector<char> buffer(16384);
    struct group entry;
    struct group *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return true;
    std::vector<char> userBuffer(16384);
    struct passwd user;
    struct passwd *me = nullptr;
    if (::getpwuid_r(::geteuid(), &user, userBuffer.data(), userBuffer.size(), &me) != 0 || !me)
        return true;
    if (qstrcmp(found->gr_name, me->pw_name) != 0 || me->pw_gid != gid)
        return true;
    for (char **member = found->gr_mem; member && *member; ++member)
        if (qstrcmp(*member, me->pw_name) != 0)
            return true;
    return false;
}

QByteArray hiddenName(const QByteArray &name)
{
    return "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

} // namespace

QString systemErrorWords(long long systemError)
{
    return errnoWords(static_cast<int>(systemError));
}

bool isAccessDenied(long long systemError)
{
    return systemError == EACCES || systemError == EPERM;
}

void OpenFolder::closeHandle() noexcept
{
    if (m_handle != invalid)
        ::close(fdOf(m_handle));
    m_handle = invalid;
}

long long OpenFolder::open(const QString &path)
{
    closeHandle();
    const QByteArray name = encoded(path);
    const int fd =
        again([&] { return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return errno;
    m_handle = fd;
    m_path = path;
    return 0;
}

std::optional<QList<FolderEntry>> OpenFolder::entries(long long &error) const
{
    // A descriptor of its own, so that reading the list moves no shared position.
    const int fd =
        again([&] { return ::openat(fdOf(m_handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        error = errno;
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    QList<FolderEntry> names;
    errno = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append({QFile::decodeName(name), name});
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) {
        error = err;
        return std::nullopt;
    }
    return names;
}

EntryRead OpenFolder::read(const QString &name, qint64 limit) const
{
    return readEntry(encoded(name), name, limit);
}

EntryRead OpenFolder::read(const FolderEntry &entry, qint64 limit) const
{
    return readEntry(entry.native, entry.name, limit);
}

EntryRead OpenFolder::readEntry(const QByteArray &entry, const QString &, qint64 limit) const
{
    EntryRead result;
    if (!isEntryName(entry))
        return {{}, Refusal::Missing, ENOENT};
    // Without O_NONBLOCK a pipe with no writer holds open() for good; O_NOFOLLOW refuses a
    // link, whatever it points at, with ELOOP.
    const int fd = again([&] {
        return ::openat(fdOf(m_handle), entry.constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP || err == EMLINK)
            return {{}, Refusal::Link, err};
        if (err == ENOENT)
            return {{}, Refusal::Missing, err};
        if (err == ENXIO || err == ENODEV || err == EISDIR)
            return {{}, Refusal::NotRegular, err};
        return {{}, Refusal::System, err};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        result = {{}, Refusal::System, errno};
    } else if (!S_ISREG(st.st_mode)) {
        result = {{}, Refusal::NotRegular, 0};
    } else if (st.st_size > limit) {
        result = {{}, Refusal::TooLarge, 0};
    } else {
        // One byte more than the limit tells a file that grew while it was read.
        result.bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
        qsizetype got = 0;
        while (got < result.bytes.size()) {
            const ssize_t n = again([&] {
                return ::read(fd, result.bytes.data() + got,
                              static_cast<size_t>(result.bytes.size() - got));
            });
            if (n < 0) {
                result = {{}, Refusal::System, errno};
                break;
            }
            if (n == 0)
                break;
            got += n;
            if (got == result.bytes.size() && got <= limit)
                result.bytes.resize(std::min<qint64>(limit + 1, 2 * got + 4096));
        }
        if (result.refusal == Refusal::None) {
            result.bytes.truncate(got);
            if (got > limit)
                result = {{}, Refusal::TooLarge, 0};
        }
    }
    ::close(fd);
    return result;
}

EntryWrite OpenFolder::write(const QString &name, const QByteArray &bytes) const
{
    const QByteArray target = encoded(name);
    if (!isEntryName(target))
        return {Refusal::Missing, ENOENT};
    // A hidden name of our own, made here and never found there before: O_EXCL with
    // O_NOFOLLOW will not open what someone else put under it.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temp = hiddenName(target);
        fd = again([&] {
            return ::openat(fdOf(m_handle), temp.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        });
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return {Refusal::System, errno};
    const auto fail = [&](Refusal refusal, int err) {
        ::close(fd);
        ::unlinkat(fdOf(m_handle), temp.constData(), 0);
        return EntryWrite{refusal, err};
    };
    // The mode asked for is narrowed by the umask only; on a share it may not hold at all,
    // which is why a shared folder gets no report by default.
    ::fchmod(fd, 0600);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = again([&] {
            return ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        });
        if (n < 0)
            return fail(Refusal::System, errno);
        done += n;
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(Refusal::System, errno);
    struct stat standing;
    if (::fstatat(fdOf(m_handle), target.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(standing.st_mode))
            return fail(Refusal::Link, 0);
        if (!S_ISREG(standing.st_mode))
            return fail(Refusal::NotRegular, 0);
        if (standing.st_uid != ::geteuid())
            return fail(Refusal::NotOurs, 0);
    } else if (errno != ENOENT) {
        return fail(Refusal::System, errno);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        ::unlinkat(fdOf(m_handle), temp.constData(), 0);
        return {Refusal::System, err};
    }
    // rename() replaces a name, never what a link there points at: a link planted between
    // the look above and this step is replaced, not followed.
    if (::renameat(fdOf(m_handle), temp.constData(), fdOf(m_handle), target.constData()) != 0) {
        const int err = errno;
        ::unlinkat(fdOf(m_handle), temp.constData(), 0);
        return {Refusal::System, err};
    }
    ::fsync(fdOf(m_handle));
    return {};
}

EntryWrite OpenFolder::openSubfolder(const QString &name, OpenFolder &folder) const
{
    const QByteArray entry = encoded(name);
    if (!isEntryName(entry))
        return {Refusal::Missing, ENOENT};
    if (::mkdirat(fdOf(m_handle), entry.constData(), 0700) != 0 && errno != EEXIST)
        return {Refusal::System, errno};
    const int fd = again([&] {
        return ::openat(fdOf(m_handle), entry.constData(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP)
            return {Refusal::Link, err};
        if (err == ENOTDIR)
            return {Refusal::NotRegular, err};
        return {Refusal::System, err};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return {Refusal::NotOurs, 0};
    }
    folder.closeHandle();
    folder.m_handle = fd;
    folder.m_path = m_path + u'/' + name;
    return {};
}

Sharing OpenFolder::sharing() const
{
    Sharing sharing;
    struct stat st;
    if (::fstat(fdOf(m_handle), &st) != 0) {
        sharing.othersWrite = true; // what cannot be looked at is not trusted
        return sharing;
    }
    sharing.othersWrite = st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH) != 0 ||
                          ((st.st_mode & S_IWGRP) != 0 && groupMayHoldOthers(st.st_gid));
    // An access ACL beyond the mode bits may name other users; its mask shows as the
    // group's bits.
    if ((st.st_mode & S_IWGRP) != 0 &&
        ::fgetxattr(fdOf(m_handle), "system.posix_acl_access", nullptr, 0) > 0)
        sharing.othersWrite = true;
    struct statfs fs;
    sharing.network =
        ::fstatfs(fdOf(m_handle), &fs) == 0 && isNetwork(static_cast<long>(fs.f_type));
    return sharing;
}

} // namespace io
