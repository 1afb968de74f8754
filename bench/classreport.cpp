// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report's two files for a synthetic class of COUNT attempts, made in memory as the
// reading code leaves it: prints, for the page and for the workbook, the wall time, the peak
// resident memory over the step (VmHWM, reset before it) and the size written. The class is
// the same every time (a fixed seed): two courses of 25 blocks, one student in eight with
// two or three attempts, one attempt in fifty with a note, one in a hundred kept apart.
// Usage: classreport COUNT [html|xlsx|both] [FOLDER]  (both; FOLDER: where the files go)

#include "report/Html.h"
#include "report/Xlsx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Returns 0 when the status file cannot be read or has no such line. The space in the pattern
// matches whatever run of blanks or tabs stands before the number.
long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    long value = 0;
    while (std::getline(status, line))
        if (std::sscanf(line.c_str(), "VmHWM: %ld", &value) == 1)
            break;
    return value;
}

// What is resident at this moment, read the same way as the peak, with the same 0 on failure.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    long value = 0;
    while (std::getline(status, line))
        if (std::sscanf(line.c_str(), "VmRSS: %ld", &value) == 1)
            break;
    return value;
}

// The peak resident memory starts again from what is resident now.
void resetPeakResident()
{
    // Linux takes a 5 written here as the request to bring VmHWM down to the current resident
    // size. The unnamed stream is closed at the end of the statement, so the reset has happened
    // before the next reading.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The bank groups are made first, because the attempts below copy their bank hash and question
// lines from them. The item figures are made from the count and the position, not from the
// attempts, so the two need not agree.
report::Report synthetic(int count)
{
    constexpr int blocks = 25;
    const QChar letters[] = {u'А', u'Б', u'В'};
    const QStringList surnames{QStringLiteral("Иванов"),   QStringLiteral("Смирнова"),
                               QStringLiteral("Кузнецов"), QStringLiteral("Попова"),
                               QStringLiteral("Васильев"), QStringLiteral("Петрова"),
                               QStringLiteral("Соколов"),  QStringLiteral("Михайлова")};
    QRandomGenerator random(2026);
    const QDateTime start(QDate(2026, 9, 1), QTime(9, 0), QTimeZone(10800));

    report::Report r;
    for (int course = 1; course <= 2; ++course) {
        report::BankGroup group;
        group.course = course;
        group.sha256 = QString(64, course == 1 ? u'1' : u'2');
        group.bankFile = course == 1 ? QStringLiteral("Quest.bse") : QStringLiteral("Quest2.bse");
        group.blocks = blocks;
        group.bankFound = true;
        for (int position = 1; position <= blocks; ++position) {
            report::ItemRow item;
            item.position = position;
            item.firstLine =
                QStringLiteral("Вопрос %1 второго раздела курса: что верно?").arg(position);
            // Positions 21 to 25 stay without a key. The others cycle through the letters: 1 has
            // Б, 2 has В, 3 has А.
            if (position <= 20)
                item.key = letters[position % 3];
            item.chosen = {count / 3, count / 4, count / 5, count / 50};
            item.facility = 40 + position;
            item.discrimination = position * 2 - 10;
            item.efficiency = position * 3 - 15;
            group.items.append(item);
        }
        r.groups.append(group);
    }
    r.inputs = {QStringLiteral("results")};

    // The loop appends exactly this many, so the list never regrows and its spare capacity does
    // not swell the resident figure.
    r.sittings.reserve(count);
    // Here s numbers attempts, not students, and only the inner loop advances it. With three tries
    // at s = 7, attempts 7, 8 and 9 share one name and course, and the next student starts at 10.
    for (int s = 0; s < count;) {
        // A student with one attempt, or with two or three shown together.
        const int tries = s % 8 == 7 ? 2 + static_cast<int>(random.bounded(2)) : 1;
        const QString name =
            QStringLiteral("%1 Студент %2").arg(surnames.at(s % surnames.size())).arg(s + 1);
        const int course = s % 3 == 2 ? 2 : 1;
        for (int attempt = 1; attempt <= tries && s < count; ++attempt, ++s) {
            report::Sitting sitting;
            sitting.id = QString::number(random.generate64(), 16).rightJustified(16, u'0') +
                         QString::number(random.generate64(), 16).rightJustified(16, u'0');
            sitting.name = name;
            sitting.course = course;
            sitting.started = start.addSecs(s * 97L);
            sitting.ended = sitting.started.addSecs(900 + random.bounded(600));
            sitting.usedSeconds = sitting.started.secsTo(sitting.ended);
            const int right = static_cast<int>(random.bounded(21));
            sitting.points = 2 * right;
            // Two points for a right answer: 17 right make 34 and a 5, 14 make 28 and a 4, 11 make
            // 22 and a 3.
            sitting.grade = QString::number(sitting.points >= 34   ? 5
                                            : sitting.points >= 28 ? 4
                                            : sitting.points >= 22 ? 3
                                                                   : 2);
            sitting.answered = right;
            sitting.questions = 20;
            sitting.leftCount = static_cast<int>(random.bounded(3));
            sitting.leftSeconds = *sitting.leftCount * 4.5;
            sitting.host = QStringLiteral("pc%1").arg(s % 24 + 1);
            // Indexing by course - 1 relies on the groups having been appended in course order.
            sitting.bankSha256 = r.groups.at(course - 1).sha256;
            sitting.detailed = true;
            sitting.source = sitting.id + QStringLiteral(".json");
            sitting.attempt = attempt;
            sitting.attemptsOfName = tries;
            // Spreads the wrong answers over the 20 keyed positions: 17 right leave 3 wrong,
            // spacing 6, positions 6, 12 and 18. With 20 right the max avoids a division by zero,
            // and the size check keeps the list empty.
            const int spacing = 20 / std::max(1, 20 - right);
            for (int position = spacing; position <= 20 && sitting.wrong.size() < 20 - right;
                 position += spacing)
                sitting.wrong.append({position, std::optional<QChar>(letters[(position + 1) % 3]),
                                      letters[position % 3],
                                      r.groups.at(course - 1).items.at(position - 1).firstLine});
            if (s % 50 == 49)
                sitting.notes = {QStringLiteral("баллы в записи: 40, по ответам: %1 — запись "
                                                "изменена?")
                                     .arg(sitting.points)};
            r.sittings.append(sitting);
        }
    }
    // Copies attempts 0, 100, 200 and so on under another source name; the originals stay in the
    // main list. Fewer than 100 attempts give none.
    for (int a = 0; a < count / 100; ++a) {
        report::Apart apart;
        apart.sitting = r.sittings.at(a * 100);
        apart.sitting.source = QStringLiteral("copy-%1.json").arg(a);
        apart.reason = QStringLiteral("банк другого курса");
        r.apart.append(apart);
    }
    return r;
}

// Without a folder this succeeds and writes nothing, so a run can measure alone.
bool save(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (folder.isEmpty())
        return true;
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    // A missing or non-numeric count becomes 0 and ends in the usage text.
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    const char *what = argc > 2 ? argv[2] : "both";
    const bool html = std::strcmp(what, "html") == 0 || std::strcmp(what, "both") == 0;
    const bool xlsx = std::strcmp(what, "xlsx") == 0 || std::strcmp(what, "both") == 0;
    if (count <= 0 || (!html && !xlsx)) {
        std::fputs("usage: classreport COUNT [html|xlsx|both] [FOLDER]\n", stderr);
        return 2;
    }
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        return 1;

    // Built before either step, so the class itself belongs to the starting figure and not to a
    // step's own peak.
    const report::Report r = synthetic(count);
    std::printf("%d attempts; the class in memory: %ld KiB resident\n", count, residentKiB());
    // The peak is reset before the starting size is read, and the difference of the two is
    // printed: a peak of 80000 KiB from a start of 50000 shows as 30000 over 50000. The clock is
    // read as soon as the bytes exist, so saving them is not timed.
    const auto step = [](const char *name, auto make) {
        resetPeakResident();
        const long before = residentKiB();
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = make();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf("%-8s %8.3f s, peak resident %8ld KiB over the %ld before, %10lld bytes\n",
                    name, seconds, peakResidentKiB() - before, before,
                    static_cast<long long>(bytes.size()));
        return bytes;
    };
    // The workbook's bytes are released at the end of this block, before the page step takes its
    // starting figure. Memory the allocator keeps resident still counts in that figure; asking for
    // html alone avoids this.
    if (xlsx) {
        QString error;
        const QByteArray bytes = step("workbook", [&] { return report::xlsxReport(r, &error); });
        // An empty result means failure, with the reason in error; the step's line has been
        // printed by then.
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (!save(folder, QStringLiteral("report.xlsx"), bytes))
            return 1;
    }
    if (html) {
        // A fixed moment instead of the current time, so the date handed to the page is the same
        // in each run.
        const QDateTime made(QDate(2027, 6, 30), QTime(12, 0), QTimeZone(10800));
        const QByteArray bytes = step("page", [&] { return report::htmlReport(r, made); });
        if (!save(folder, QStringLiteral("report.html"), bytes))
            return 1;
    }
    return 0;
}
