// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "report/Program.h"

#include <QApplication>
#include <QDesktopServices>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace {

// Whether the program has a console to write to. On Windows it is a windowed program: one
// started from Explorer, by a double-click or with a folder dropped on it, has none.
bool hasConsole()
{
#ifdef Q_OS_WIN
    // Output sent to a file or a pipe needs no console.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN)
        return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    SetConsoleOutputCP(CP_UTF8);
    return true;
#else
    return true;
#endif
}

// The arguments before Qt is started, which decide how it is started. Windows gives them
// whole in UTF-16, where the ANSI code page could lose letters of a folder's name.
QStringList programArguments(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (LPWSTR *given = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments.append(QString::fromWCharArray(given[i]));
        LocalFree(given);
    }
#else
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
#endif
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = programArguments(argc, argv);
    const bool console = hasConsole();
    const std::optional<report::WindowedStart> windowed =
        console && !arguments.isEmpty() ? std::nullopt : report::windowedStart(arguments);
    if (!windowed) {
        QCoreApplication app(argc, argv);
        return report::runCommandLine(QCoreApplication::arguments().mid(1), stdout, stderr);
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kurstest.report"));
    return report::runWithWindows(*windowed,
                                  [](const QUrl &url) { return QDesktopServices::openUrl(url); });
}
