// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the seeds of fuzz_record, fuzz_journal and fuzz_report as the program itself
// writes records and journal lines (results::toJson, results::journalLine), so
// that the fuzzers start from files a class really leaves, and a few that a student has
// edited. Run again when the formats change:
//   build-fuzz/tests/fuzz/make_seeds tests/fuzz banks

#include "io/TextEncoding.h"
#include "results/Journal.h"
#include "results/Record.h"
#include "scoring/Scoring.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "make_seeds: %s\n", what.toUtf8().constData());
    std::exit(1);
}

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The fuzzer's stand-ins for the sums of the first and second banks in a folder (see
// fuzz_report.cpp): each course's records name its own.
const QString firstBankSum(64, u'f');
const QString secondBankSum(64, u'e');

struct Answered
{
    int position;
    char16_t option; // 0 for none
    double seconds;
};

// A record as the window leaves it: totals worked out from the answers by the key.
results::Record record(const char *id, const QString &name, int course, const char *started,
                       const char *ended, results::End end, std::initializer_list<Answered> given,
                       int blocks = 20)
{
    results::Record r;
    r.id = QString::fromLatin1(id);
    r.name = name;
    r.course = course;
    r.started = at(started);
    r.ended = at(ended);
    r.end = end;
    r.questions = blocks;
    r.bank = {course == 2 ? QStringLiteral("Quest2.bse") : QStringLiteral("Quest.bse"),
              course == 2 ? secondBankSum : firstBankSum, blocks};
    const scoring::Course which = course == 2 ? scoring::Course::Second : scoring::Course::First;
    int right = 0;
    for (const Answered &a : given) {
        std::optional<QChar> option;
        std::optional<scoring::Option> checked;
        if (a.option) {
            option = QChar(a.option);
            checked = scoring::optionOfLetter(*option);
        }
        r.answers.append({a.position, option, a.seconds});
        if (scoring::isCorrect(which, a.position, checked))
            ++right;
    }
    r.points = scoring::points(static_cast<quint16>(right));
    r.grade = scoring::grade(r.points);
    r.answered = static_cast<int>(r.answers.size());
    r.host = QStringLiteral("kab214-pc03");
    r.program = QStringLiteral("kurstest 0.1.0");
    return r;
}

results::Record fullFirst()
{
    return record("3f9a1c2b7d4e5f60718293a4b5c6d7e8", QStringLiteral("Петрова Анна"), 1,
                  "2026-12-15T10:00:05+03:00", "2026-12-15T10:14:41+03:00", results::End::Answers,
                  {{7, u'В', 41.2},  {2, u'Б', 35.0},  {15, u'Б', 52.7}, {1, u'В', 18.4},
                   {20, u'А', 40.1}, {11, u'Б', 63.0}, {4, u'А', 29.9},  {9, u'А', 44.4},
                   {13, u'А', 38.2}, {18, u'В', 47.5}, {3, u'Б', 30.0},  {16, u'В', 61.3},
                   {6, u'Б', 55.5},  {10, u'В', 42.0}, {19, u'А', 33.3}, {5, u'А', 27.8},
                   {12, u'В', 49.9}, {17, u'А', 36.6}, {8, u'В', 58.1},  {14, u'А', 50.6}});
}

results::Record timeRanOut()
{
    return record("a0b1c2d3e4f5061728394a5b6c7d8e9f", QStringLiteral("Сидоров Илья"), 2,
                  "2026-12-15T11:00:00+03:00", "2026-12-15T11:20:00+03:00", results::End::Time,
                  {{5, u'А', 95.0},
                   {12, u'В', 120.4},
                   {1, u'Б', 88.8},
                   {18, u'А', 140.0},
                   {9, u'В', 101.1},
                   {3, 0, 130.2}});
}

results::Record closedEarly()
{
    results::Record r =
        record("0123456789abcdef0123456789abcdef", QStringLiteral("Кузнецов Олег"), 1,
               "2026-12-15T10:01:10+03:00", "2026-12-15T10:04:02+03:00", results::End::Closed,
               {{4, u'А', 51.0}, {19, u'Б', 60.3}, {2, u'Б', 40.0}});
    r.leftCount = 2;
    r.leftSeconds = 17.4;
    return r;
}

// A bank of 25 blocks, whose last five are asked but never scored, and whose sum the
// program could not take again.
results::Record longBankNoSum()
{
    results::Record r = record(
        "fedcba9876543210fedcba9876543210", QStringLiteral("Ли Мин"), 1,
        "2026-12-15T12:00:00+03:00", "2026-12-15T12:09:30+03:00", results::End::Answers,
        {{22, u'А', 20.0}, {1, u'В', 30.5}, {25, u'Б', 12.0}, {3, u'Б', 25.0}, {20, u'А', 19.9}},
        25);
    r.bank.sha256.clear();
    return r;
}

// Cut short by a power cut after five answers, as the next start records it; and the same
// attempt taken up again after a break and answered to the end.
results::Record interrupted()
{
    return record(
        "3f9a1c2b7d4e5f60718293a4b5c6d7e8", QStringLiteral("Петрова Анна"), 1,
        "2026-12-15T10:00:05+03:00", "2026-12-15T10:03:52+03:00", results::End::Interrupted,
        {{7, u'В', 41.2}, {2, u'Б', 35.0}, {15, u'Б', 52.7}, {1, u'В', 18.4}, {20, u'А', 40.1}});
}

results::Record resumed()
{
    results::Record r = fullFirst();
    r.interruptions = {{at("2026-12-15T10:03:52+03:00"), at("2026-12-15T10:08:02+03:00")}};
    r.ended = at("2026-12-15T10:18:51+03:00");
    return r;
}

// Edited by hand: the totals of a full mark, the answers of a poor one.
results::Record tampered()
{
    results::Record r = closedEarly();
    r.id = QStringLiteral("1111222233334444aaaabbbbccccdddd");
    r.name = QStringLiteral("<script>alert(1)</script>");
    r.points = 40;
    r.grade = QStringLiteral("5");
    r.answered = 20;
    return r;
}

QByteArray journal(std::initializer_list<results::Record> lines)
{
    QByteArray bytes = io::utf8ByteOrderMark.toByteArray() + results::journalHeader;
    for (const results::Record &line : lines)
        bytes += results::journalLine(line);
    return bytes;
}

// A line of a journal from before ids.
results::Record oldLine(const char *time, const QString &name, int course, int points)
{
    results::Record line;
    line.ended = at(time);
    line.name = name;
    line.course = course;
    line.points = points;
    line.grade = scoring::grade(points);
    line.answered = 20;
    line.questions = 20;
    return line;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QByteArray readBank(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

// A folder as fuzz_report reads its input: parts cut at 0x1E, each led by its kind byte.
QByteArray folder(std::initializer_list<std::pair<char, QByteArray>> parts)
{
    QByteArray bytes;
    for (const auto &[kind, content] : parts) {
        if (!bytes.isEmpty())
            bytes += '\x1e';
        bytes += kind + content;
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        fail(QStringLiteral("usage: make_seeds FUZZ-FOLDER BANKS-FOLDER"));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir banks(QString::fromLocal8Bit(argv[2]));
    for (const char *name : {"corpus-record", "corpus-journal", "corpus-report"})
        if (!out.mkpath(QString::fromLatin1(name)))
            fail(QStringLiteral("cannot make %1").arg(QString::fromLatin1(name)));
    const auto path = [&](const char *folder, const char *file) {
        return out.filePath(QString::fromLatin1(folder) + u'/' + QString::fromLatin1(file));
    };

    // Records: as written, and as a student may edit them.
    write(path("corpus-record", "full-first-course.json"), results::toJson(fullFirst()));
    write(path("corpus-record", "time-ran-out-second-course.json"), results::toJson(timeRanOut()));
    write(path("corpus-record", "closed-early.json"), results::toJson(closedEarly()));
    write(path("corpus-record", "long-bank-without-sum.json"), results::toJson(longBankNoSum()));
    write(path("corpus-record", "totals-edited.json"), results::toJson(tampered()));
    write(path("corpus-record", "byte-order-mark.json"),
          io::utf8ByteOrderMark.toByteArray() + results::toJson(timeRanOut()));
    results::Record future = fullFirst();
    future.ended = at("2026-12-16T09:00:00+03:00");
    write(path("corpus-record", "ended-in-future.json"), results::toJson(future));
    write(path("corpus-record", "interrupted.json"), results::toJson(interrupted()));
    write(path("corpus-record", "resumed.json"), results::toJson(resumed()));
    results::Record twice = closedEarly();
    twice.answers[2].position = twice.answers[0].position;
    write(path("corpus-record", "position-twice.json"), results::toJson(twice));

    // Journals: as the program writes them, one from before ids, one edited by hand.
    const QByteArray classJournal =
        journal({fullFirst(), timeRanOut(), closedEarly(),
                 oldLine("2026-12-14T10:02:41+03:00", QStringLiteral("=HYPERLINK(\"x\")"), 2, 18)});
    write(path("corpus-journal", "journal.csv"), classJournal);
    write(path("corpus-journal", "journal-without-ids.csv"),
          QByteArray("time,name,course,points,grade,answered,questions,ended\r\n") +
              results::journalLine(
                  oldLine("2026-12-14T10:02:41+03:00", QStringLiteral("Петров, Антон"), 2, 18),
                  results::journalColumns().mid(0, 8)) +
              results::journalLine(
                  oldLine("2026-12-14T10:31:07+03:00", QStringLiteral("Смирнова \"Катя\""), 1, 34),
                  results::journalColumns().mid(0, 8)));
    results::Record odd = fullFirst();
    odd.points = 33;
    results::Record regraded = closedEarly();
    regraded.grade = QStringLiteral("5");
    results::Record multiline =
        oldLine("2026-12-15T13:00:00+03:00", QStringLiteral("Иван\nИванов"), 1, 22);
    write(path("corpus-journal", "journal-edited.csv"),
          journal({odd, regraded, fullFirst(), multiline}) + "2026-12-15T14:00:00+03:00");

    // An interrupted attempt's line, blanked where the attempt was taken up again, and
    // the line of its end padded to the length of the line it replaced.
    const QByteArray cutLine = results::journalLine(interrupted());
    const QByteArray endedLine = results::journalLine(resumed());
    QByteArray padded = endedLine;
    padded.insert(padded.size() - 2, QByteArray(8, ' '));
    write(path("corpus-journal", "journal-interrupted.csv"),
          journal({timeRanOut()}) + QByteArray(cutLine.size() - 2, ' ') + "\r\n" + cutLine +
              padded);

    // Folders: a class with its bank; one that a student has worked on.
    const QByteArray first = readBank(banks.filePath(QStringLiteral("Quest.bse")));
    const QByteArray second = readBank(banks.filePath(QStringLiteral("Quest2.bse")));
    write(path("corpus-report", "class.bin"), folder({{char(2 | 16), first},
                                                      {char(0), results::toJson(fullFirst())},
                                                      {char(0), results::toJson(closedEarly())},
                                                      {char(0), results::toJson(longBankNoSum())},
                                                      {char(1), classJournal}}));
    results::Record copied = fullFirst();
    copied.id = QStringLiteral("99999999999999999999999999999999");
    copied.name = QStringLiteral("Петров\u202E Пётр");
    results::Record clash = fullFirst();
    clash.points = 2;
    write(path("corpus-report", "hostile.bin"), folder({{char(2), first},
                                                        {char(4), results::toJson(tampered())},
                                                        {char(4 | 8), results::toJson(copied)},
                                                        {char(3), results::toJson(clash)},
                                                        {char(5), results::toJson(clash)},
                                                        {char(6 | 16), QByteArray()},
                                                        {char(0), results::toJson(fullFirst())},
                                                        {char(4 | 16), classJournal}}));
    // A second-course attempt on the first course's bank is set apart; a journal line that
    // differs from its record is too.
    results::Record wrongBank = timeRanOut();
    wrongBank.id = QStringLiteral("5555666677778888999900001111aaaa");
    wrongBank.name = QStringLiteral("Орлова Вера");
    wrongBank.bank.file = QStringLiteral("Quest.bse");
    results::Record changed = closedEarly();
    changed.points = 30;
    changed.grade = QStringLiteral("4");
    write(path("corpus-report", "courses.bin"),
          folder({{char(2 | 16), first},
                  {char(2 | 8 | 16), second},
                  {char(0), results::toJson(wrongBank)},
                  {char(0), results::toJson(closedEarly())},
                  {char(0), results::toJson(timeRanOut())},
                  {char(6), QByteArray()},
                  {char(7), results::toJson(fullFirst())},
                  {char(1), journal({changed, timeRanOut()})}}));
    // An attempt interrupted and taken up again, its two records and its journal lines; and
    // a record of the interrupted one's id that does not take it further.
    results::Record notFurther = resumed();
    notFurther.answers[1].option = QChar(u'В');
    notFurther.id = QStringLiteral("77778888999900001111222233334444");
    results::Record notFurtherCut = interrupted();
    notFurtherCut.id = notFurther.id;
    write(path("corpus-report", "interrupted.bin"),
          folder({{char(2 | 16), first},
                  {char(0), results::toJson(interrupted())},
                  {char(0), results::toJson(resumed())},
                  {char(0), results::toJson(notFurtherCut)},
                  {char(0), results::toJson(notFurther)},
                  {char(1), journal({timeRanOut()}) + cutLine + padded}}));
    return 0;
}
