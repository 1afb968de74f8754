// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <exception>

namespace io {

// An error that escapes an event handler and is reported in the error box.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failed file operation, with the numeric code that the message is derived from. An
// operating-system error with no code of the program's own has ioSystemError for its code
// and keeps the system's number apart.
class EInOutError : public Exception
{
public:
    explicit EInOutError(int code);
    EInOutError(int code, QString message, long long systemError = 0);
    int errorCode() const { return m_code; }
    // The operating system's error number behind it (errno, or GetLastError() on Windows);
    // 0 for the program's own errors.
    long long systemError() const { return m_systemError; }

private:
    int m_code;
    long long m_systemError;
};

// The text-file layer's own codes.
inline constexpr int ioFileNotAssigned = 102;
inline constexpr int ioFileNotOpen = 103;
inline constexpr int ioNotOpenForInput = 104;
inline constexpr int ioNotOpenForOutput = 105;
inline constexpr int ioDiskFull = 101;
// What a file that is no regular file is refused with, as a folder is.
inline constexpr int ioAccessDenied = 5;
// An operating-system error that no code above stands for. Its own number is never taken
// for a code: EIO is 5, which is not "access denied".
inline constexpr int ioSystemError = -1;

QString ioErrorMessage(int code);

// Raises the I/O error that stands for an operating-system error number, so that the
// common failures read as words rather than numbers. Any other reads as "I/O error", the
// system's number and the system's words: "I/O error 5 (Input/output error)".
[[noreturn]] void raiseOsError(int err);
int ioCodeForErrno(int err); // ioSystemError for a number with no code of its own

// The same for a Windows error code (GetLastError()). Windows' codes 2 to 5 are the codes of
// the message table themselves; a few others that mean the same as one of them are folded in.
[[noreturn]] void raiseWindowsError(unsigned long err);
int ioCodeForWindowsError(unsigned long err);

// The system's own words for its error numbers, in English whatever the user's language,
// as the program's other messages are, and with no full stop at the end; empty where it has
// none. Each system's file words its own numbers: errno values through the C library, and
// on Windows GetLastError() codes through Windows, which other systems have no words for.
QString errnoWords(int err);
QString windowsErrorWords(unsigned long err);

[[noreturn]] void raiseIoError(int code);

// The error box shows the message with a full stop, unless it already ends in one
// (or in any character up to and including '.').
QString errorBoxText(const QString &message);

} // namespace io
