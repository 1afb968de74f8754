// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a bank for kurstest-check: the verdict always comes, as findings with words
// and an exit status, and agrees with itself: a bank the program would not load has an
// error; a clean UTF-8 bank converts to a Windows-1251 copy that reads back as the same
// blocks, and a bank that does not convert leaves no copy behind.
// The files are relative, so this works in a scratch folder of its own: give the fuzzer
// absolute paths.

#include "check/BankCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

const QString bankName = QStringLiteral("bank.bse");
const QString copyName = QStringLiteral("copy.bse");

int exitStatus(const check::Report &report)
{
    return report.hasErrors() ? 2 : report.hasWarnings() ? 1 : 0;
}

} // namespace

// The checker measures text with the band's fonts: a GUI application on a platform that
// draws nowhere, made once.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        fail("no scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QFile bank(bankName);
    const auto length = static_cast<qint64>(size);
    if (!bank.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        bank.write(reinterpret_cast<const char *>(data), length) != length)
        fail("cannot write the bank");
    bank.close();

    const check::Report report = check::checkBank(bankName);
    for (const check::Finding &finding : report.findings) {
        if (finding.message.isEmpty() || finding.line < 0)
            fail("a finding without words or with a negative line");
        if (!check::formatFinding(bankName, finding).startsWith(bankName + u':'))
            fail("a finding that does not name its file");
    }
    if (!report.read && !report.hasErrors())
        fail("a bank the program would refuse has no error");
    if (report.blocks < 0 || report.blocks > 50)
        fail("a block count out of range");
    if (check::summary(bankName, report).isEmpty())
        fail("no summary");

    QFile::remove(copyName);
    const QList<check::Finding> stopped = check::convertToCp1251(bankName, report, copyName);
    if (!stopped.isEmpty()) {
        if (QFileInfo::exists(copyName))
            fail("a conversion that stopped left a copy");
        return 0;
    }
    if (report.encoding != io::TextEncoding::Utf8 || report.hasErrors())
        fail("converted a bank that is not clean UTF-8");
    const check::Report copy = check::checkBank(copyName);
    if (!copy.read || copy.encoding != io::TextEncoding::Windows1251 ||
        copy.blocks != report.blocks || exitStatus(copy) > exitStatus(report))
        fail("the Windows-1251 copy does not read back as the bank");
    return 0;
}
