// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <optional>

class QWidget;

namespace report {

// Exit statuses of kurstest-report.
enum Status { AllRead = 0, SomeSkipped = 1, BadCommandLine = 2, NotWritten = 3 };

// The command line: reads the inputs, writes the report, prints a summary on `out` and what
// was skipped on `err`. Needs no display.
int runCommandLine(const QStringList &arguments, std::FILE *out, std::FILE *err);

// A start with no console to answer on: from a menu or a shortcut, or with a folder dropped
// on the program. `folder` is empty when the program is to ask for it.
struct WindowedStart
{
    QString folder;
    QString banks;
};

// Whether such a start answers in windows: with no arguments, or with at most the banks'
// folder and one results folder (a shortcut's), given or not yet made. Anything else, a file
// dropped on it among them, is a command line.
std::optional<WindowedStart> windowedStart(const QStringList &arguments);

// Asks for the results folder when none is given, writes the report into it (or near it,
// where it is read-only), says in a box what went wrong, and hands the HTML to `open` (the
// default browser).
int runWithWindows(const WindowedStart &start, const std::function<bool(const QUrl &)> &open);

// The report of one folder as runWithWindows makes it, in two steps for a window that must
// not wait on a share: the reading and writing, which show nothing and may run on a thread
// of their own, and then the boxes and the browser, on the window's thread.
struct FolderReport
{
    int status = AllRead;
    QString html, xlsx;       // the files written, or empty
    QString failed;           // why there is no report, for an error box
    bool nothingRead = false; // then `failed` is a warning: the folder holds no results
    QString xlsxFailed;       // why the workbook was not written
    QStringList said;         // what the teacher must know of the report written
};
FolderReport writeFolderReport(const QString &folder, const QString &banks);
int showFolderReport(const FolderReport &made, const std::function<bool(const QUrl &)> &open,
                     QWidget *parent = nullptr);

} // namespace report
