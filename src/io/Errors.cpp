// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Errors.h"

#include <cerrno>

namespace io {

Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

const char *Exception::what() const noexcept
{
    return m_utf8.constData();
}

EInOutError::EInOutError(int code) : EInOutError(code, ioErrorMessage(code)) {}

EInOutError::EInOutError(int code, QString message, long long systemError)
    : Exception(std::move(message)), m_code(code), m_systemError(systemError)
{
}

QString ioErrorMessage(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Invalid filename");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    case 100:
        return QStringLiteral("Read beyond end of file");
    case ioDiskFull:
        return QStringLiteral("Disk full");
    case 106:
        return QStringLiteral("Invalid numeric input");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

int ioCodeForErrno(int err)
{
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case ENOSPC:
#ifdef EDQUOT // not in every C library: MinGW's has no quotas
    case EDQUOT:
#endif
    case EFBIG:
        return ioDiskFull;
    default:
        return ioSystemError;
    }
}

namespace {

// An unmapped number is shown as the system's, with the system's words, and never as one
// of the program's codes that it may happen to equal (EIO is 5, which is not "access
// denied"; Windows' 100 is a semaphore error, not the end of a file).
[[noreturn]] void raiseMapped(int code, long long err, const QString &words)
{
    if (code != ioSystemError)
        throw EInOutError(code, ioErrorMessage(code), err);
    QString message = QStringLiteral("I/O error %1").arg(err);
    if (!words.isEmpty())
        message += QStringLiteral(" (%1)").arg(words);
    throw EInOutError(ioSystemError, message, err);
}

} // namespace

void raiseOsError(int err)
{
    raiseMapped(ioCodeForErrno(err), err, errnoWords(err));
}

// The numbers are those of winerror.h, which only Windows has; this mapping is plain
// arithmetic and is tested everywhere.
int ioCodeForWindowsError(unsigned long err)
{
    switch (err) {
    case 2: // ERROR_FILE_NOT_FOUND
    case 3: // ERROR_PATH_NOT_FOUND
    case 4: // ERROR_TOO_MANY_OPEN_FILES
    case 5: // ERROR_ACCESS_DENIED
        return static_cast<int>(err);
    case 123: // ERROR_INVALID_NAME
    case 161: // ERROR_BAD_PATHNAME
    case 206: // ERROR_FILENAME_EXCED_RANGE
    case 267: // ERROR_DIRECTORY
        return 3;
    case 19: // ERROR_WRITE_PROTECT
        return 5;
    case 39:  // ERROR_HANDLE_DISK_FULL
    case 112: // ERROR_DISK_FULL
    case 223: // ERROR_FILE_TOO_LARGE
        return ioDiskFull;
    default:
        return ioSystemError;
    }
}

void raiseWindowsError(unsigned long err)
{
    raiseMapped(ioCodeForWindowsError(err), static_cast<long long>(err), windowsErrorWords(err));
}

void raiseIoError(int code)
{
    throw EInOutError(code);
}

QString errorBoxText(const QString &message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + u'.';
}

} // namespace io
