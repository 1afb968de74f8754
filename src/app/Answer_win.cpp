// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Answer.h"

#include "cli/Console.h"

#include <QRegularExpression>
#include <QStringList>

#include <windows.h>

namespace app {

namespace {

// The text is laid out for an 80-column terminal; a box wraps lines itself, in a
// proportional font. So the lines of a paragraph are joined again, each option starts a
// line of its own, and the columns' spaces become a dash.
QString forBox(const QString &text)
{
    static const QRegularExpression column(QStringLiteral("\\s{2,}"));
    QStringList lines;
    bool joinable = false;
    const QStringList given = text.trimmed().split(u'\n');
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString &line = given[i];
        const QString bare = line.trimmed();
        if (bare.isEmpty()) {
            lines.append(QString());
            joinable = false;
        } else if (bare.startsWith(u'-')) {
            lines.append(bare.section(column, 0, 0) + QStringLiteral(" – ") +
                         bare.section(column, 1));
            joinable = true;
        } else if (joinable && (line.startsWith(u' ') || i > 1)) {
            lines.last() += u' ' + bare;
        } else {
            // The usage line stands alone.
            lines.append(bare);
            joinable = i > 0;
        }
    }
    return lines.join(u'\n');
}

} // namespace

// A script reads the answer off its console, where a box would wait for a click, unseen by
// a task started as SYSTEM. The box is the system's own, so it shows without any of Qt's.
void showAnswer(const QString &text, bool error)
{
    if (cli::hasConsole()) {
        cli::write(error ? stderr : stdout, text);
        return;
    }
    const std::wstring body = forBox(text).toStdWString();
    MessageBoxW(nullptr, body.c_str(), L"kurstest",
                MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace app
