// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// kurstest-check run on a bank as a teacher runs it (KURSTEST_CHECK names the program).

#include <QProcess>
#include <QString>

// What kurstest-check says of a bank: its exit status is 2 for an error.
struct CheckRun
{
    int status = -1;
    QString out;
};

inline CheckRun runCheck(const QString &bank)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KURSTEST_CHECK), {bank});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}
