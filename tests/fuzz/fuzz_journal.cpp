// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a journal named on kurstest-report's command line: the reader finishes, and
// each attempt it takes from the journal is one kurstest could have written: its points,
// course, name, id and time are within bounds, and its grade is its points' grade.
// libFuzzer's -timeout and -rss_limit_mb bound the time and memory of one journal.
// The journal is written in a scratch folder under TMPDIR (tools/fuzz points it at memory).

#include "Invariants.h"
#include "report/Reading.h"
#include "scoring/Scoring.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::fail;
using fuzzing::now;

const QString &journalPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("journal.csv"));
    if (!dir.isValid())
        fail("no scratch folder");
    return path;
}

bool lowerHex32(const QString &id)
{
    return id.size() == 32 && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// What any attempt read from a journal holds, counted or set apart.
void checkLine(const report::Sitting &sitting, const QString &path)
{
    if (sitting.points < 0 || sitting.points > scoring::MaxPoints)
        fail("an attempt with points outside 0 to 40");
    if (sitting.course != 1 && sitting.course != 2)
        fail("an attempt of neither course");
    if (sitting.name.trimmed().isEmpty() || sitting.name.size() > 100)
        fail("an attempt whose name is empty or longer than 100");
    if (!sitting.id.isEmpty() && !lowerHex32(sitting.id))
        fail("an attempt whose id is not 32 hex digits");
    if (!sitting.ended.isValid() || now().secsTo(sitting.ended) > 15 * 60)
        fail("an attempt without its time or ended after the report was made");
    if (sitting.detailed || !sitting.wrong.isEmpty())
        fail("an attempt from a journal with answers");
    if (!sitting.source.startsWith(path + QStringLiteral(", строка ")))
        fail("an attempt that does not name its journal line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString &path = journalPath();
    {
        QFile file(path);
        const auto length = static_cast<qint64>(size);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), length) != length)
            fail("cannot write the journal");
    }

    const report::Report report = report::readReport({path}, {}, now());

    if (report.inputs != QStringList{path})
        fail("the inputs are not the journal named");
    for (const report::Sitting &sitting : report.sittings) {
        checkLine(sitting, path);
        if (sitting.grade != scoring::grade(sitting.points))
            fail("a counted attempt whose grade is not its points' grade");
        if (sitting.attempt < 1 || sitting.attempt > sitting.attemptsOfName)
            fail("an attempt's place among its student's attempts is out of range");
    }
    for (const report::Apart &apart : report.apart) {
        checkLine(apart.sitting, path);
        if (apart.reason.isEmpty())
            fail("an attempt set apart without a reason");
    }
    for (const report::Skipped &skipped : report.skipped)
        if (skipped.reason.isEmpty() || !skipped.file.startsWith(path))
            fail("a skipped line without a reason or not of the journal");

    // Each line gives one attempt at most: a journal of n line ends has at most n + 1 lines.
    const auto lineEnds =
        std::count_if(data, data + size, [](std::uint8_t c) { return c == '\n' || c == '\r'; });
    if (report.sittings.size() + report.apart.size() > lineEnds + 1)
        fail("more attempts than lines");
    // Only journals were read: no bank groups, and a note saying so when any line counted.
    if (!report.groups.isEmpty())
        fail("questions analysed from a journal alone");
    if (!report.sittings.isEmpty() && !report.notes.contains(report::words::totalsOnly))
        fail("no note that only journals were read");
    return 0;
}
