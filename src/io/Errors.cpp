// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Errors.h"

#include <cerrno>

namespace platform {

Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

const char *Exception::what() const noexcept
{
    return m_utf8.constData();
}

EInOutError::EInOutError(int code) : EInOutError(code, ioErrorMessage(code)) {}

EInOutError::EInOutError(int code, QString message) : Exception(std::move(message)), m_code(code) {}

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

// -1 when the error number has no word of its own.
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
    case EDQUOT:
    case EFBIG:
        return ioDiskFull;
    default:
        return -1;
    }
}

void raiseOsError(int err)
{
    const int code = ioCodeForErrno(err);
    if (code >= 0)
        throw EInOutError(code);
    // An unmapped number keeps its own value; it is always shown as a number, even
    // where it happens to equal a code with words (EIO is 5, which is not "access denied").
    throw EInOutError(err, QStringLiteral("I/O error %1").arg(err));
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

} // namespace platform
