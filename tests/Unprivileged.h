// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Root reads and writes whatever the file modes say. As root, a test of a file or folder
// that must not be writable runs this test program again, for the current test function and
// data row only, under the unprivileged user 65534.

#include "HelperChecks.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <unistd.h>

// False when that run failed. `skipped` says why it could not run at all, if it could not:
// no setpriv, or a test program that user may not run from where it was built.
[[nodiscard]] inline bool runUnprivileged(QString &skipped)
{
    QString function = QLatin1String(QTest::currentTestFunction());
    // How the child reports this function and row: "PASS   : Class::function(row)".
    QByteArray reported = QByteArray("::") + QTest::currentTestFunction() + '(';
    if (const char *tag = QTest::currentDataTag(); tag && *tag) {
        function += u':' + QString::fromUtf8(tag);
        reported += tag;
    }
    reported += ')';
    const auto says = [&reported](const QByteArray &output, const char *result) {
        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith(result) && line.trimmed().endsWith(reported))
                return true;
        return false;
    };
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QStringLiteral("/tmp"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), function});
    if (!child.waitForStarted()) {
        skipped = QStringLiteral("setpriv is missing: the unprivileged case cannot run as root");
        return true;
    }
    if (!child.waitForFinished(120000))
        child.kill();
    const QByteArray output = child.readAll();
    if (child.exitCode() == 126 || child.exitCode() == 127 || output.startsWith("setpriv: ")) {
        skipped = QStringLiteral("the test program cannot run as an unprivileged user from "
                                 "this folder: %1")
                      .arg(QString::fromLocal8Bit(output.trimmed()));
        return true;
    }
    HELPER_VERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                   output.constData());
    if (says(output, "SKIP   : ")) {
        skipped = QString::fromLocal8Bit(output);
        return true;
    }
    // The one function and row ran, and passed.
    HELPER_VERIFY2(says(output, "PASS   : "), output.constData());
    return true;
}

// As root, a case that needs file modes to bite runs again under an unprivileged user: true
// when it did, and the calling test is over (failed or skipped as that run said); false
// when this user is no root and the case runs here.
[[nodiscard]] inline bool ranUnprivileged()
{
    if (geteuid() != 0)
        return false;
    QString skipped;
    const bool passed = runUnprivileged(skipped);
    if (passed && !skipped.isEmpty())
        QTest::qSkip(qPrintable(skipped), __FILE__, __LINE__);
    return true;
}
