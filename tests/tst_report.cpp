// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HelperChecks.h"
#include "ModalBox.h"
#include "NoConverter.h"
#include "TestFolder.h"
#include "report/Program.h"
#include "report/Reading.h"
#include "results/Record.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first course's key, positions 1 to 20.
const QString firstKey = QStringLiteral("ВББААВВБАВБВААБВАВАА");

// A record whose answers are given by position: a letter for the option checked, '-' for
// an answer with none, '.' for a block the time ran out before. The points follow from
// the key, as the program works them out.
results::Record record(const QString &id, const QString &name, const QString &answers,
                       const QString &sha256 = QString(64, u'a'), int course = 1, int minute = 0)
{
    results::Record r;
    // Padded with zeros to the 32 digits the parser wants: "a1" becomes a1 and thirty zeros. The
    // short form must itself be lowercase hex, or the record is refused when read from a file.
    r.id = id.leftJustified(32, u'0');
    r.name = name;
    r.course = course;
    // `minute` moves the start within the hour from 10:00 to 10:59, at +03:00. Tests that need
    // attempts in a known order of time give each a different minute.
    r.started = QDateTime(QDate(2026, 12, 15), QTime(10, minute), QTimeZone(10800));
    // Ten minutes, so an attempt started at 10:00 ends at 10:10:00, the time that the journal
    // lines for Ann carry.
    r.ended = r.started.addSecs(600);
    // The length of the answer string is also the size of the bank, so a string of 22 characters
    // makes a bank of 22 blocks, two of them past the key.
    r.bank = {course == 1 ? QStringLiteral("Quest.bse") : QStringLiteral("Quest2.bse"), sha256,
              static_cast<int>(answers.size())};
    r.questions = static_cast<int>(answers.size());
    int right = 0;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (answers[i] == u'.') {
            // A single dot is enough to mark the attempt as ended by the clock. Without one the
            // record keeps the default end, which the class table shows as "до конца".
            r.end = results::End::Time;
            continue;
        }
        std::optional<QChar> option;
        if (answers[i] != u'-')
            option = answers[i];
        // A dash gets here with no option and still counts as answered; only a dot leaves no entry
        // in the list.
        r.answers.append({static_cast<int>(i + 1), option, 5.0});
        ++r.answered;
        // The test of i comes first, because firstKey has 20 letters and must not be indexed
        // beyond them. A record of the second course gets no right answers here, hence 0 points
        // and grade 2.
        right += i < 20 && course == 1 && option == firstKey[i] ? 1 : 0;
    }
    // Two points for a right answer, so 20 right give 40. Grade 5 needs 34 points or 17 right, 4
    // needs 28 or 14, 3 needs 22 or 11.
    r.points = 2 * right;
    r.grade = r.points >= 34   ? QStringLiteral("5")
              : r.points >= 28 ? QStringLiteral("4")
              : r.points >= 22 ? QStringLiteral("3")
                               : QStringLiteral("2");
    r.host = QStringLiteral("pc1");
    r.program = QStringLiteral("kurstest 0.1.0");
    return r;
}

// With ids the file begins with a byte-order mark and has the "id" column; without them it has the
// older header and no mark. The caller's lines must have the matching number of fields, and each
// is ended with CRLF.
QByteArray journal(const QList<QByteArray> &lines, bool withIds = true)
{
    QByteArray bytes =
        withIds ? "\xEF\xBB\xBFtime,name,course,points,grade,answered,questions,ended,id\r\n"
                : "time,name,course,points,grade,answered,questions,ended\r\n";
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Files by path in the scratch folder, and what each holds.
using Files = QMap<QString, QByteArray>;

// Defined after firstKey on purpose: objects at this level are initialized in the order they stand
// in the file, and this one copies the key.
const QString allRight = firstKey;
// Every answer wrong: the next option after the key's.
const QString allWrong = [] {
    QString wrong = firstKey;
    // Works on a copy, and goes round А, Б, В and back to А: a key starting ВББАА gives АВВББ. No
    // letter maps to itself, so the record made from it has 0 points.
    for (QChar &c : wrong)
        c = c == u'А' ? u'Б' : c == u'Б' ? u'В' : u'А';
    return wrong;
}();

// A sitting is detailed when a record with its answers stands behind it; one known only from a
// journal line has totals and is not counted here.
int detailedCount(const report::Report &report)
{
    return static_cast<int>(std::count_if(report.sittings.cbegin(), report.sittings.cend(),
                                          [](const report::Sitting &s) { return s.detailed; }));
}

// The pointer leads into the group's own list, so the group must outlive it. A position without a
// row gives a null pointer.
const report::ItemRow *item(const report::BankGroup &group, int position)
{
    for (const report::ItemRow &row : group.items)
        if (row.position == position)
            return &row;
    return nullptr;
}

// A class of 30 on the first course's 20 questions: student s answers a question right when
// (7p + 3s) mod 30 < s + 5, so the stronger get more right, and otherwise takes one of the
// two distractors in turn. With `contradicted`, position 5 (key А) is answered as if Б were
// right: the upper half choose Б, the lower half the other two. Each answer takes 20 s but
// at position 7, which takes 120 s; student s's attempt runs 600 + 10s seconds.
QList<results::Record> classOf30(bool contradicted)
{
    QList<results::Record> records;
    for (int s = 0; s < 30; ++s) {
        QString answers = firstKey;
        for (int p = 0; p < 20; ++p) {
            // p counts from 0, so position 1 is p = 0. Student 5 there gives 15 mod 30 = 15, not
            // below 10, and is wrong; student 0 gives 0, below 5, and is right. From student 25 on
            // the bound is 30 or more, so they get everything right.
            if ((7 * p + 3 * s) % 30 < s + 5)
                continue;
            // The two letters left once the key's is taken out, in the order АБВ. At position 1,
            // with the key В, they are А and Б, and student 5 takes the second, Б, as 5 + 0 is
            // odd.
            const QString others = QStringLiteral("АБВ").remove(firstKey[p]);
            answers[p] = others[(s + p) % 2];
        }
        // Written over whatever the rule gave. Students 15 to 29 choose Б, the eight even ones
        // below 15 keep the key's А, and the seven odd ones take В.
        if (contradicted)
            answers[4] = s >= 15 ? u'Б' : s % 2 == 0 ? u'А' : u'В';
        // Ids run from c00 to c29, which are valid hex, and the starts are a minute apart.
        results::Record r = record(QStringLiteral("c%1").arg(s, 2, 10, QLatin1Char(u'0')),
                                   QStringLiteral("S%1").arg(s), answers, QString(64, u'a'), 1, s);
        for (results::Answer &answer : r.answers)
            answer.seconds = answer.position == 7 ? 120.0 : 20.0;
        // The lengths run from 600 to 890 seconds in steps of ten, which gives timesAndError() a
        // median it can state.
        r.ended = r.started.addSecs(600 + 10 * s);
        records.append(r);
    }
    return records;
}

// The records of Ann, all right, and Bob, every answer А, in the folder "res".
[[nodiscard]] bool writeClass(const TestFolder &folder, int count)
{
    // A relative path, as in the tests below: they count on the scratch folder being the current
    // directory, and the report program started by them inherits it.
    HELPER_VERIFY(QDir().mkpath(QStringLiteral("res")));
    // Ann gets 40 points. Bob is right at the eight positions whose key is А, which makes 16
    // points and grade 2.
    const results::Record records[] = {
        record(QStringLiteral("a1"), QStringLiteral("Ann"), allRight),
        record(QStringLiteral("b2"), QStringLiteral("Bob"), QString(20, u'А'))};
    // `count` may be at most 2, the size of the array. The names r1.json and r2.json are the ones
    // the command line tests expect to find again.
    for (int i = 0; i < count; ++i)
        HELPER_VERIFY(
            folder.write(QStringLiteral("res/r%1.json").arg(i + 1), results::toJson(records[i])));
    return true;
}

// The files, each in its folder, made as needed.
[[nodiscard]] bool writeFiles(const TestFolder &folder, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        HELPER_VERIFY(QDir().mkpath(QFileInfo(folder.path(it.key())).absolutePath()));
        HELPER_VERIFY(folder.write(it.key(), it.value()));
    }
    return true;
}

// Padded as record() pads it, so a journal line with this id refers to the record made with "a1".
const QString annId = QStringLiteral("a1").leftJustified(32, u'0');

// Ann's attempt with her first `kept` answers, as the next start records it when the
// program died two minutes in: interrupted, ended when it was last kept.
results::Record interruptedAt(int kept, const QString &answers = allRight)
{
    // The dots after the kept answers make record() count only those: kept = 8 gives 8 answered
    // and 16 points out of 20 questions.
    results::Record r =
        record(u"a1"_s, u"Ann"_s, answers.left(kept) + QString(answers.size() - kept, u'.'));
    // record() has set the end to Time because of the dots, so it has to be replaced afterwards.
    r.end = results::End::Interrupted;
    // 10:02:00, the moment at which the break in resumed() begins and the time in the interrupted
    // journal line.
    r.ended = r.started.addSecs(120);
    return r;
}

// The same attempt taken up again after a break of 4:10, and answered to the end.
results::Record resumed(const QString &answers = allRight)
{
    results::Record r = record(u"a1"_s, u"Ann"_s, answers);
    // From 120 to 370 seconds after the start, 250 seconds or 4:10. With the end at 850 seconds,
    // 10:14:10, the time spent answering is again 600 seconds.
    r.interruptions = {{r.started.addSecs(120), r.started.addSecs(370)}};
    r.ended = r.started.addSecs(850);
    return r;
}

QByteArray json(const results::Record &r)
{
    return results::toJson(r);
}

// Ann's journal line as kurstest writes it, with its id.
QByteArray annLine(const char *time, int points, int answered, const char *ended,
                   const char *name = "Ann")
{
    // The grade follows from the points by the same bounds as in record(), so a line differs from
    // a genuine one only in what the caller asks for. The name is not quoted and must hold no
    // comma; the number of questions is fixed at 20.
    return QByteArray(time) + ',' + name + ",1," + QByteArray::number(points) + ',' +
           QByteArray(points >= 34   ? "5"
                      : points >= 28 ? "4"
                      : points >= 22 ? "3"
                                     : "2") +
           ',' + QByteArray::number(answered) + ",20," + ended + ',' + annId.toLatin1();
}

// An attempt as the class table shows it.
QString described(const report::Sitting &s)
{
    // For instance "Ann 16 8/20 прервана": name, points, answered out of questions, and the words
    // for the end. One line holds all that the interruption tests compare of a sitting. The name
    // is filled in first, so it must not contain a marker such as %2.
    return QStringLiteral("%1 %2 %3/%4 %5")
        .arg(s.name)
        .arg(s.points)
        .arg(s.answered)
        .arg(s.questions)
        .arg(report::endWords(s));
}

} // namespace

// Tests the report from its parts up to the finished program. Tests of reading write records and
// journals to a scratch folder and look at what readReport() returns; flagsAndCounts() and
// timesAndError() hand records straight to analyse(). The command line tests start the built
// program as a process, and the window tests call runWithWindows() in this one. A slot ending in
// _data supplies the rows for the slot of the same name, and each row gets a new folder.
class tst_Report : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void flagsAndCounts();
    void likelyRight_data();
    void likelyRight();
    void timesAndError();
    void banks_data();
    void banks();
    void trust_data();
    void trust();
    void severalAttempts();
    void interruptions_data();
    void interruptions();
    void interruptedAttempt();
    void commandLine_data();
    void commandLine();
    void commandLineAnswers_data();
    void commandLineAnswers();
    void refusesWithoutTheConverter();
    void chooser();
    void chooserOnAnEmptyFolder();
    void windowedStart_data();
    void windowedStart();
};

void tst_Report::reading_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<int>("sittings");
    QTest::addColumn<int>("detailed");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QStringList>("skipped"); // words each skipped file's reason holds
    QTest::addColumn<QString>("note");        // a note the report must make, if any

    const QByteArray ann =
        results::toJson(record(QStringLiteral("a1"), QStringLiteral("Ann"), allRight));
    const QByteArray bob =
        results::toJson(record(QStringLiteral("b2"), QStringLiteral("Bob"), QString(20, u'А')));
    // The same value as the annId declared above the class, which it hides inside this function.
    const QString annId = QStringLiteral("a1").leftJustified(32, u'0');

    // The two files differ in name and folder but hold the same bytes, so the id inside decides
    // and not the path.
    QTest::newRow("one record in two folders counts once")
        << Files{{u"one/r1.json"_s, ann}, {u"two/r1-again.json"_s, ann}, {u"two/r2.json"_s, bob}}
        << QStringList{u"one"_s, u"two"_s} << 2 << 2 << 1 << QStringList{} << QString();
    QTest::newRow("a journal line with a record's id counts once")
        << Files{{u"res/r1.json"_s, ann},
                 {u"res/journal.csv"_s,
                  journal({QByteArray("2026-12-15T10:10:00+03:00,Ann,1,40,5,20,20,answers,") +
                           annId.toLatin1()})}}
        << QStringList{u"res"_s} << 1 << 1 << 1 << QStringList{} << QString();
    // Without an id the line is matched by the end of the attempt and the name, so 10:10:00 here
    // must be exactly the end that record() gives Ann.
    QTest::newRow("a journal line from before ids matches its record by time and name")
        << Files{{u"res/r1.json"_s, ann},
                 {u"journal.csv"_s,
                  journal({"2026-12-15T10:10:00+03:00,Ann,1,40,5,20,20,answers"}, false)}}
        << QStringList{u"res"_s, u"journal.csv"_s} << 1 << 1 << 1 << QStringList{} << QString();
    // Covers the forms a field can take: an apostrophe put before "=Ann" as a guard, a quoted name
    // with a comma in it, and an empty id after the last comma. There are no answers, hence no
    // detailed sittings and no bank group.
    QTest::newRow("a journal alone gives totals only, and says so")
        << Files{{u"journal.csv"_s,
                  journal(
                      {QByteArray("2026-12-15T10:10:00+03:00,'=Ann,1,40,5,20,20,answers,"),
                       QByteArray("2026-12-15T10:20:00+03:00,\"Bob, Jr\",2,12,2,20,20,time,")})}}
        << QStringList{u"journal.csv"_s} << 2 << 0 << 0 << QStringList{}
        << report::words::totalsOnly;
    QTest::newRow("a folder with a journal alone gives totals only")
        << Files{{u"res/results.csv"_s,
                  journal({"2026-12-15T10:10:00+03:00,Ann,1,40,5,20,20,answers,"})}}
        << QStringList{u"res"_s} << 1 << 0 << 0 << QStringList{} << report::words::totalsOnly;
    // The line is of an attempt that no record covers, so it is added with its totals, and the
    // note counts how many attempts are known that way.
    QTest::newRow("records and journal lines of other attempts: both, with a note")
        << Files{{u"res/r1.json"_s, ann},
                 {u"res/journal.csv"_s,
                  journal({"2026-12-15T11:00:00+03:00,Cid,1,20,2,20,20,answers,"})}}
        << QStringList{u"res"_s} << 2 << 1 << 1 << QStringList{}
        << QStringLiteral("Попыток, известных только по журналу: 1");
    // The first 40 bytes of a valid record, as an interrupted copy would leave it.
    QTest::newRow("a broken record is named with the reason, the rest is read")
        << Files{{u"res/r1.json"_s, ann}, {u"res/torn.json"_s, ann.left(40)}}
        << QStringList{u"res"_s} << 1 << 1 << 1 << QStringList{u"torn.json"_s, u"not JSON"_s}
        << QString();
    QTest::newRow("a bad journal line is named, the others are read")
        << Files{{u"journal.csv"_s, journal({"2026-12-15T10:10:00+03:00,Ann,1,40,5,20,20,answers,",
                                             "yesterday,Bob,1,40,5,20,20,answers,"})}}
        << QStringList{u"journal.csv"_s} << 1 << 0 << 0 << QStringList{u"строка 3"_s}
        << report::words::totalsOnly;
    // Within a folder, files of other kinds are not worth a complaint: an unfinished temporary
    // file, an earlier report, a CSV with other columns, a bank. Bob's valid record under the
    // temporary name must not be counted.
    QTest::newRow("what else lies in a results folder is passed over")
        << Files{{u"res/r1.json"_s, ann},
                 {u"res/.r2.json.tmp"_s, bob},
                 {u"res/отчёт.html"_s, "<html>"},
                 {u"res/other.csv"_s, "a,b\r\n1,2\r\n"},
                 {u"res/Quest.bse"_s, "Q\r\nА\r\nБ\r\nВ\r\n"}}
        << QStringList{u"res"_s} << 1 << 1 << 1 << QStringList{} << QString();
    // A file the user names is different from one found in a folder: it is reported if it cannot
    // be used.
    QTest::newRow("a named file that is neither is skipped")
        << Files{{u"notes.txt"_s, "hello\n"}} << QStringList{u"notes.txt"_s} << 0 << 0 << 0
        << QStringList{u"notes.txt"_s, u"не запись"_s} << QString();
    QTest::newRow("a missing input is skipped")
        << Files{{u"res/r1.json"_s, ann}} << QStringList{u"res"_s, u"nowhere"_s} << 1 << 1 << 1
        << QStringList{u"nowhere"_s, u"нет такого"_s} << QString();
    // The groups go by the bank's hash. Both records name the same file and course, yet their
    // questions may differ, so their figures must not be mixed.
    QTest::newRow("two bank versions in one folder are two groups")
        << Files{{u"res/r1.json"_s, ann},
                 {u"res/r2.json"_s,
                  results::toJson(record(QStringLiteral("c3"), QStringLiteral("Cid"), allRight,
                                         QString(64, u'b')))}}
        << QStringList{u"res"_s} << 2 << 2 << 2 << QStringList{} << QString();
}

void tst_Report::reading()
{
    QFETCH(Files, files);
    QFETCH(QStringList, inputs);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeFiles(folder, files));

    const report::Report report = report::readReport(inputs);

    QTEST(int(report.sittings.size()), "sittings");
    QTEST(detailedCount(report), "detailed");
    QTEST(int(report.groups.size()), "groups");
    QFETCH(QStringList, skipped);
    // A row expects at most one skipped input. The column lists words to look for in its name and
    // reason, not several inputs.
    QCOMPARE(report.skipped.size(), skipped.isEmpty() ? 0 : 1);
    for (const QString &word : skipped)
        QVERIFY2((report.skipped.front().file + report.skipped.front().reason).contains(word),
                 qPrintable(report.skipped.front().file + u' ' + report.skipped.front().reason));
    // An empty column demands that the report has no notes at all, so an unexpected note fails the
    // row.
    QFETCH(QString, note);
    if (!note.isEmpty())
        QVERIFY2(report.notes.join(u'\n').contains(note), qPrintable(report.notes.join(u'\n')));
    else
        QVERIFY2(report.notes.isEmpty(), qPrintable(report.notes.join(u'\n')));
    // The journal's guard against formulas is not part of the name.
    for (const report::Sitting &sitting : report.sittings)
        QVERIFY(!sitting.name.startsWith(u'\''));
    // Sittings with equal ends pass too. The order by end holds here because no row leaves two
    // attempts under one name; severalAttempts() shows that a student's attempts are kept
    // together, even when someone else's ended in between.
    QVERIFY(std::is_sorted(report.sittings.cbegin(), report.sittings.cend(),
                           [](const auto &a, const auto &b) { return a.ended < b.ended; }));
}

// Twelve students on a bank of 22 blocks. Position 1: everyone right. Position 2: nobody
// right. Position 3: the six strongest choose А, the key is Б, which the weakest choose.
// Positions 19 and 20: nobody got there; 21 and 22 were never reached either, and past
// the key in any case.
void tst_Report::flagsAndCounts()
{
    QList<results::Record> records;
    report::Report report;
    for (int s = 0; s < 12; ++s) {
        // 18 letters and 4 dots: the bank has 22 blocks, and the time ran out for everyone before
        // block 19.
        QString answers = firstKey.left(18) + QStringLiteral("....");
        answers[1] = u'А';                // key Б: nobody right
        answers[2] = s < 6 ? u'А' : u'Б'; // key Б: only the weak half right
        // From here up to position 18 the first six students keep the key's answers. The others
        // get every second one wrong, even s losing 7 of these 15 and odd s losing 8. So students
        // 0 to 5 have 16 right answers and the rest 9 or fewer, which makes "strong" and "weak"
        // certain.
        for (int p = 3; p < 18; ++p)      // the strong half right elsewhere
            if (s >= 6 && p % 2 == (s % 2))
                answers[p] = answers[p] == u'А' ? u'Б' : u'А';
        // Position 5 was still right for this student, so the dash changes a right answer into a
        // blank one and gives a single "none" to look for below.
        if (s == 11)
            answers[4] = u'-';
        // The number in hex is a single digit for 0 to 11 and, with the padding, an id of its own
        // for each student.
        records.append(record(QString::number(s, 16), QStringLiteral("S%1").arg(s), answers,
                              QString(64, u'a'), 1, s));
    }
    for (const results::Record &r : std::as_const(records)) {
        // The sittings are built by hand, as readReport() is not involved. analyse() finds the
        // sitting for a record by its id and adds the wrong answers to it; the later checks on
        // `strong` depend on this.
        report::Sitting sitting;
        sitting.id = r.id;
        sitting.ended = r.ended;
        sitting.detailed = true;
        report.sittings.append(sitting);
    }
    report::analyse(report, records, {});

    QCOMPARE(report.groups.size(), 1);
    const report::BankGroup &group = report.groups.front();
    QCOMPARE(group.attempts, 12);
    QCOMPARE(group.blocks, 22);
    // Every block has a row, including the two that the key does not cover.
    QCOMPARE(group.items.size(), 22);
    QVERIFY(!group.notes.contains(report::words::fewAttempts));

    const report::ItemRow *easy = item(group, 1);
    QCOMPARE(easy->key, QChar(u'В'));
    QCOMPARE(easy->chosen.v, 12);
    QCOMPARE(easy->facility, 100.0);
    QVERIFY(easy->flags.contains(report::words::tooEasy));
    // With everyone right there is no spread to relate to the scores. The figure has to be absent,
    // and not zero, which would read as a measured result.
    QVERIFY(!easy->discrimination); // everyone alike: no figure, and the flags say why
    QVERIFY(easy->flags.join(u' ').contains(QStringLiteral("не вычисляются")));

    const report::ItemRow *none = item(group, 2);
    QCOMPARE(none->facility, 0.0);
    QVERIFY(none->flags.contains(report::words::almostNoOne));
    QCOMPARE(none->chosen.a, 12);

    const report::ItemRow *reversed = item(group, 3);
    QCOMPARE(reversed->facility, 50.0);
    // Whether the figure exists is tested first, because reading an empty optional is undefined.
    // It is negative as the six with the best scores all miss this question.
    QVERIFY(reversed->discrimination && *reversed->discrimination < 0);
    QVERIFY(reversed->flags.contains(report::words::strongerWorse));
    QCOMPARE(reversed->chosen.a, 6);
    QCOMPARE(reversed->chosen.b, 6);

    const report::ItemRow *empty = item(group, 5);
    QCOMPARE(empty->chosen.none, 1);

    const report::ItemRow *unreached = item(group, 19);
    // A block that nobody reached counts as "none" for all twelve and carries that one flag only:
    // calling it too hard would blame the question for the clock.
    QCOMPARE(unreached->chosen.none, 12);
    QCOMPARE(unreached->flags, QStringList{report::words::noOneReached});

    const report::ItemRow *pastKey = item(group, 21);
    // The key ends at position 20, so there is nothing to judge 21 by: no key, none of the three
    // figures, and a single flag that says so.
    QVERIFY(!pastKey->key);
    QVERIFY(!pastKey->facility && !pastKey->discrimination && !pastKey->efficiency);
    QCOMPARE(pastKey->flags, QStringList{report::words::neverScored});
    QVERIFY(group.internalConsistency);

    // What a strong student got wrong: position 2 (chose А, key Б), 3, and the unreached.
    const report::Sitting &strong = report.sittings.front();
    QList<int> positions;
    for (const report::WrongAnswer &wrong : strong.wrong)
        positions.append(wrong.position);
    // Unreached questions within the key are listed as wrong, while 21 and 22 are not, because no
    // answer to them could have scored.
    QCOMPARE(positions, (QList<int>{2, 3, 19, 20}));
    QCOMPARE(strong.wrong.front().chosen, QChar(u'А'));
    QCOMPARE(strong.wrong.front().right, QChar(u'Б'));
    QVERIFY(!strong.wrong.back().chosen);
    QVERIFY(strong.wrong.front().reached);
    QVERIFY(!strong.wrong.back().reached); // the time ran out before it

    // Fewer than ten attempts are flagged as such.
    report::Report few;
    // Nine records, one below the limit of ten. This report has no sittings, which analyse() does
    // not need for the group's figures.
    report::analyse(few, records.mid(0, 9), {});
    QVERIFY(few.groups.front().notes.contains(report::words::fewAttempts));
}

void tst_Report::likelyRight_data()
{
    QTest::addColumn<bool>("contradicted");
    QTest::newRow("a key the strong students contradict") << true;
    QTest::newRow("a class with no fault") << false;
}

// Through the records' files, as kurstest-report reads them.
void tst_Report::likelyRight()
{
    QFETCH(bool, contradicted);
    TestFolder folder;
    QVERIFY(folder.isValid());
    Files files;
    // The id serves as the file name, so the 30 records cannot overwrite one another.
    for (const results::Record &r : classOf30(contradicted))
        files.insert(u"res/"_s + r.id + u".json"_s, results::toJson(r));
    QVERIFY(writeFiles(folder, files));
    const report::Report report = report::readReport({u"res"_s});
    QCOMPARE(report.groups.size(), 1);
    const report::BankGroup &group = report.groups.front();
    QCOMPARE(group.attempts, 30);

    QStringList named;
    for (const report::ItemRow &row : group.items) {
        // Three letters and a last entry for no choice, whose `option` is empty.
        QCOMPARE(row.options.size(), 4);
        if (row.likelyRight)
            named << QStringLiteral("%1: %2").arg(row.position).arg(*row.likelyRight);
    }
    // The whole list is compared, so a suggestion at any other position fails as well, and the
    // class with no fault must give none.
    QCOMPARE(named, contradicted ? QStringList{u"5: Б"_s} : QStringList{});

    const report::ItemRow *fifth = item(group, 5);
    QCOMPARE(fifth->options[0].option, QChar(u'А'));
    QVERIFY(fifth->options[0].key);
    QVERIFY(!fifth->options[1].key && !fifth->options[2].key && !fifth->options[3].option);
    if (!contradicted)
        return;
    // The 15 students who chose Б are the upper half. They fill the whole strongest third of 30
    // and have nobody in the weakest, hence 100 and 0 percent.
    QCOMPARE(fifth->options[1].chosen, 15);
    QCOMPARE(fifth->options[1].thirds[0], 0.0);
    QCOMPARE(fifth->options[1].thirds[2], 100.0);
    // Choosing Б must go clearly with high scores, and choosing the key's А, which only eight of
    // the lower half did, with low ones.
    QVERIFY(*fifth->options[1].restCorrelation > 0.5);
    QVERIFY(*fifth->options[0].restCorrelation < 0);
    // The words name the option, and stand for the vaguer flag that the key looks wrong.
    QVERIFY2(fifth->flags.contains(report::words::likelyRight.arg(QChar(u'Б'))),
             qPrintable(fifth->flags.join(u'\n')));
    // The two flags describe the same fault. Only the one that names the option is kept, so the
    // teacher does not read it as two problems.
    QVERIFY(!fifth->flags.contains(report::words::strongerWorse));
}

// The medians of the seconds, the slow question's flag, the CIC without each question and
// the error of measurement, on the class with no fault.
void tst_Report::timesAndError()
{
    const QList<results::Record> records = classOf30(false);
    report::Report report;
    // No sittings are given, as only the figures of the bank group are looked at.
    report::analyse(report, records, {});
    const report::BankGroup &group = report.groups.front();
    QStringList slow;
    for (const report::ItemRow &row : group.items) {
        QCOMPARE(row.medianSeconds, row.position == 7 ? 120.0 : 20.0);
        // The slots compare one position against the rest of the same test: 120 seconds stand out
        // among medians of 20.
        if (row.flags.contains(report::words::slowQuestion))
            slow << QString::number(row.position);
        QVERIFY(row.alphaIfDeleted);
    }
    QCOMPARE(slow, QStringList{u"7"_s});
    // With 30 lengths the median is the mean of the 15th and 16th: 740 and 750 give 745.
    QCOMPARE(group.medianSeconds, 745.0); // of 600, 610, ... 890

    QVERIFY(group.standardDeviation && group.internalConsistency && group.standardError);
    QVERIFY(*group.internalConsistency > 0);
    // The consistency is a percentage, so it is divided by 100 first. With a deviation of 8 and a
    // consistency of 75 the error would be 8 times the root of 0.25, that is 4.
    QCOMPARE(*group.standardError,
             *group.standardDeviation * std::sqrt(1 - *group.internalConsistency / 100));
    const long long whole = std::llround(*group.standardError);
    // The space after the number matters: without it "±4" would also match a text that begins
    // "±40".
    QVERIFY2(group.standardErrorReading.startsWith(u'±' + QString::number(whole) + u' '),
             qPrintable(group.standardErrorReading));
}

void tst_Report::banks_data()
{
    QTest::addColumn<QString>("bankAt");    // where the bank lies
    QTest::addColumn<QString>("banksFlag"); // --banks, if given
    QTest::addColumn<bool>("sameVersion");  // whether the records name this very bank
    QTest::addColumn<bool>("found");

    QTest::newRow("beside the results folder") << u"Quest.bse"_s << u""_s << true << true;
    QTest::newRow("inside the results folder") << u"res/Quest.bse"_s << u""_s << true << true;
    // The file is called old.bse while the record names Quest.bse: what identifies a bank is the
    // hash of its contents, not its name.
    QTest::newRow("in the folder given") << u"banks/old.bse"_s << u"banks"_s << true << true;
    // The bank is there under the expected name, but the record carries another hash. Showing its
    // text could put the wrong question beside an answer.
    QTest::newRow("another version of the bank is not used")
        << u"Quest.bse"_s << u""_s << false << false;
    // A folder given with --banks replaces the usual places instead of being added to them.
    QTest::newRow("not looked for beside when a folder is given")
        << u"Quest.bse"_s << u"banks"_s << true << false;
}

void tst_Report::banks()
{
    QFETCH(QString, bankAt);
    QFETCH(QString, banksFlag);
    QFETCH(bool, sameVersion);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(QStringLiteral("res")) && QDir().mkpath(QStringLiteral("banks")));
    // 22 blocks, to match the 22 answers of the record and to have a text for position 22, which
    // the check below looks up.
    const QByteArray bank = makeBank(22);
    QVERIFY(folder.write(bankAt, bank));
    // The hash is taken over the very bytes written to disk and in hex, the form in which a record
    // keeps it.
    const QString sha =
        sameVersion ? QString::fromLatin1(
                          QCryptographicHash::hash(bank, QCryptographicHash::Sha256).toHex())
                    : QString(64, u'c');
    QVERIFY(folder.write(QStringLiteral("res/r.json"),
                         results::toJson(record(QStringLiteral("d4"), QStringLiteral("Dan"),
                                                QString(22, u'А'), sha))));

    const report::Report report = report::readReport({QStringLiteral("res")}, banksFlag);

    QCOMPARE(report.groups.size(), 1);
    QFETCH(bool, found);
    QCOMPARE(report.groups.front().bankFound, found);
    // Without the bank the row is still there, only its text is empty, so the figures do not
    // depend on finding the file.
    QCOMPARE(item(report.groups.front(), 22)->firstLine,
             found ? QStringLiteral("Q22 line1") : QString());
    const QList<report::WrongAnswer> &wrong = report.sittings.front().wrong;
    // Not empty in any row, because the answer to position 1 is А and the key there is В.
    QVERIFY(!wrong.isEmpty());
    QCOMPARE(wrong.front().firstLine.isEmpty(), !found);
}

// A forged, doctored or misplaced record is told apart from the class's own: refused with
// its reason, shown with the report's own figures and a note, or kept apart.
void tst_Report::trust_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("name"); // the attempt looked at; Ann's record is always real
    QTest::addColumn<int>("points");   // as the report counts it; -1: not counted at all
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("note");   // words its notes hold; empty: no note
    QTest::addColumn<QString>("reason"); // words its skipped or apart reason holds

    const QByteArray ann =
        results::toJson(record(QStringLiteral("a1"), QStringLiteral("Ann"), allRight));
    // The change is applied after record() has worked out points, grade and counts, so it leaves
    // the contradiction in place. The answers are all wrong by default, unlike Ann's, since equal
    // answers would bring the note about a copied record as well.
    const auto forged = [](const std::function<void(results::Record &)> &change,
                           const QString &answers = allWrong) {
        results::Record r = record(QStringLiteral("f9"), QStringLiteral("Fox"), answers);
        change(r);
        return results::toJson(r);
    };

    // The grade is raised together with the points, so the claim agrees with itself and only the
    // answers contradict it. The report counts 0 points, from the answers.
    QTest::newRow("points claimed that the answers do not give")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.points = 40;
                                              r.grade = u"5"_s;
                                          })}}
        << u"Fox"_s << 0 << u"2"_s << u"баллы в записи: 40, по ответам: 0"_s << QString();
    QTest::newRow("a grade the points do not give")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/f.json"_s, forged([](results::Record &r) { r.grade = u"5"_s; })}}
        << u"Fox"_s << 0 << u"2"_s << u"оценка в записи: 5, по её баллам: 2"_s << QString();
    // The record has 20 answers but states 5. The attempt still counts, with a note that gives
    // both numbers.
    QTest::newRow("answers counted that were not given")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/f.json"_s, forged([](results::Record &r) { r.answered = 5; })}}
        << u"Fox"_s << 0 << u"2"_s << u"ответов в записи: 5, на деле: 20"_s << QString();
    QTest::newRow("a started after its end")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.started = r.ended.addSecs(60);
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"закончена раньше, чем начата"_s;
    // The start is moved along with the end, which keeps the length at ten minutes, so that the
    // future date is the only thing wrong.
    QTest::newRow("an end in the future")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.ended = QDateTime::currentDateTime().addDays(1);
                                              r.started = r.ended.addSecs(-600);
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"в будущем"_s;
    QTest::newRow("longer than the course lasts")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.ended = r.started.addSecs(3600);
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"дольше, чем идёт тест"_s;
    // The breaks of an attempt taken up again: the countdown stood still through them.
    const auto withBreaks = [&forged](int ended, const QList<std::pair<int, int>> &breaks) {
        return forged([=](results::Record &r) {
            for (const auto &[from, to] : breaks)
                r.interruptions.append({r.started.addSecs(from), r.started.addSecs(to)});
            r.ended = r.started.addSecs(ended);
        });
    };
    // 2400 seconds less a break of 1440 leave 960, or 16 minutes of answering, which the course
    // allows. The next row has the same length with a break of 60, leaving 2340 seconds, the 39:00
    // in its message.
    QTest::newRow("longer than the course with its break, not without")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, withBreaks(2400, {{60, 1500}})}}
        << u"Fox"_s << 0 << u"2"_s << QString() << QString();
    QTest::newRow("longer than the course without its break")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, withBreaks(2400, {{60, 120}})}}
        << u"Fox"_s << -1 << QString() << QString()
        << u"длилась 39:00 без перерывов, дольше, чем идёт тест"_s;
    QTest::newRow("a break before the start")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, withBreaks(600, {{-60, 10}})}}
        << u"Fox"_s << -1 << QString() << QString()
        << u"перерыв 1 начат раньше, чем начата попытка"_s;
    QTest::newRow("a break past the end")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, withBreaks(600, {{60, 660}})}}
        << u"Fox"_s << -1 << QString() << QString() << u"перерыв 1 выходит за конец попытки"_s;
    // An exception to the row before: an interrupted attempt ends when it was last kept, so a
    // break that begins there and reaches 100 seconds further is genuine. It brings no note.
    QTest::newRow("interrupted again before it was kept anew: its last break past its end")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.end = results::End::Interrupted;
                                              r.interruptions = {{r.ended, r.ended.addSecs(100)}};
                                          })}}
        << u"Fox"_s << 0 << u"2"_s << QString() << QString();
    // The second break starts at 150 while the first lasts until 200. If that were allowed, the
    // shared 50 seconds would be taken off the used time twice.
    QTest::newRow("breaks that overlap")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/f.json"_s, withBreaks(900, {{60, 200}, {150, 300}})}}
        << u"Fox"_s << -1 << QString() << QString()
        << u"перерыв 2 начат раньше, чем кончился перерыв 1"_s;
    // The break is 3940 seconds, so the 660 left would pass as a length. It is the moment of
    // return that is refused: 4000 seconds, or 66:40, after the start.
    QTest::newRow("taken up again later than an attempt can be")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, withBreaks(4600, {{60, 4000}})}}
        << u"Fox"_s << -1 << QString() << QString() << u"продолжена через 66:40 после начала"_s;
    QTest::newRow("more breaks than anyone takes")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/f.json"_s, withBreaks(600,
                                              [] {
                                                  QList<std::pair<int, int>> many;
                                                  // 101 breaks of one second with a second between
                                                  // them, the last ending at 201. They neither overlap
                                                  // nor pass the end at 600, so only their number is
                                                  // wrong.
                                                  for (int i = 0; i < 101; ++i)
                                                      many.append({2 * i, 2 * i + 1});
                                                  return many;
                                              }())}}
        << u"Fox"_s << -1 << QString() << QString() << u"перерывов больше 100"_s;
    QTest::newRow("a bank of more blocks than a bank holds")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/f.json"_s, forged([](results::Record &r) { r.bank.blocks = 1100000; })}}
        << u"Fox"_s << -1 << QString() << QString() << u"в банке 1100000 блоков"_s;
    // The largest value of a 32-bit int. The position must be refused before anything is sized or
    // indexed by it.
    QTest::newRow("an answer far outside the bank")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.answers.last().position = 2147483647;
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"позицию 2147483647"_s;
    // The record still says 20 questions, so comparing with that number alone would let position
    // 19 through; the bank's 4 blocks are what counts.
    QTest::newRow("answers past the bank's blocks, whatever the questions say")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.bank.blocks = 4;
                                              r.answers = r.answers.mid(0, 3);
                                              r.answers.last().position = 19;
                                              r.answered = 3;
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"позицию 19 вне банка из 4"_s;
    QTest::newRow("one position answered twice")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.answers.last().position = 1;
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"дважды"_s;
    // The 10000 added answers have positions of their own from 21 on and make 10020 in all,
    // against 20 questions.
    QTest::newRow("more answers than questions")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              for (int i = 0; i < 10000; ++i)
                                                  r.answers.append({21 + i, u'А', 0});
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"ответов 10020 при 20"_s;
    // The name column is empty, as there is no sitting to look up by a name of 32768 letters;
    // trust() then looks at the reason only.
    QTest::newRow("a name longer than the name field takes")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.name = QString(32768, u'Ж');
                                          })}}
        << QString() << -1 << QString() << QString() << u"имя длиннее 100"_s;
    QTest::newRow("a first-course record of the second course's bank file")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, forged([](results::Record &r) {
                                              r.bank.file = u"Quest2.bse"_s;
                                          })}}
        << u"Fox"_s << -1 << QString() << QString() << u"банк второго курса"_s;
    // Two records of the second course name the bank version that Fox's first-course record also
    // claims. A version belongs to one course, so the odd one is kept apart and not judged by the
    // first course's key.
    QTest::newRow("a version the second course's records name")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/b.json"_s, results::toJson(record(u"b2"_s, u"Bob"_s, QString(20, u'А'),
                                                          QString(64, u'b'), 2))},
                 {u"res/c.json"_s, results::toJson(record(u"c3"_s, u"Cid"_s, QString(20, u'Б'),
                                                          QString(64, u'b'), 2))},
                 {u"res/f.json"_s,
                  forged([](results::Record &r) { r.bank.sha256 = QString(64, u'b'); })}}
        << u"Fox"_s << -1 << QString() << QString() << u"называют записи обоих курсов"_s;
    // With two contents under one id there is no telling which is genuine, so both are left out.
    // This is the one case in which Ann's record is lost.
    QTest::newRow("the same id with other contents: neither counts")
        << Files{{u"res/a.json"_s, ann}, {u"res/0.json"_s, results::toJson([] {
                                              results::Record r =
                                                  record(u"a1"_s, u"Ann"_s, allRight);
                                              r.name = u"Fox"_s;
                                              return r;
                                          }())}}
        << u"Ann"_s << -1 << QString() << QString() << u"один id, а содержимое разное"_s;
    // Same answers as Ann's under another id. Two students can both have everything right, so the
    // attempt counts with its 40 points and only carries a note.
    QTest::newRow("another's answers under a new name")
        << Files{{u"res/a.json"_s, ann}, {u"res/f.json"_s, results::toJson([] {
                                              results::Record r =
                                                  record(u"f9"_s, u"Fox"_s, allRight);
                                              return r;
                                          }())}}
        << u"Fox"_s << 40 << u"5"_s << u"копия чужой записи"_s << QString();
    // The record has the answers to prove its points, so it wins over the line. Its sitting gets
    // the note and the line is kept apart with a reason, which is why this row fills both columns.
    QTest::newRow("a journal line saying otherwise of a record")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/j.csv"_s, journal({"2026-12-15T10:10:00+03:00,Ann,1,12,2,20,20,answers,a1" +
                                           QByteArray(30, '0')})}}
        << u"Ann"_s << 40 << u"5"_s << u"в журнале"_s << u"с другими итогами"_s;
    QTest::newRow("a journal line with points no attempt gets")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/j.csv"_s, journal({"2026-12-15T11:00:00+03:00,Fox,1,6690,5,10000,20,"
                                           "answers,"})}}
        << u"Fox"_s << -1 << QString() << QString() << u"баллов 6690"_s;
    // A line has no answers to check, so its 12 points are taken as they are, but the grade is
    // worked out from them again.
    QTest::newRow("a journal line whose grade is not its points'")
        << Files{{u"res/a.json"_s, ann},
                 {u"res/j.csv"_s, journal({"2026-12-15T11:00:00+03:00,Fox,1,12,5,20,20,answers,"})}}
        << u"Fox"_s << 12 << u"2"_s << u"оценка в журнале: 5, по баллам: 2"_s << QString();
}

void tst_Report::trust()
{
    QFETCH(Files, files);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeFiles(folder, files));
    const report::Report report = report::readReport({u"res"_s});

    QFETCH(QString, name);
    QFETCH(int, points);
    QFETCH(QString, note);
    QFETCH(QString, reason);
    // Gives the first sitting of that name, or the end of the list if there is none, so the result
    // has to be compared with cend() before use.
    const auto named = [&](const QString &who) {
        return std::find_if(report.sittings.cbegin(), report.sittings.cend(),
                            [&](const report::Sitting &s) { return s.name == who; });
    };
    // The class's own records are never lost to a forgery beside them, unless it takes
    // their very id.
    if (reason.contains(u"один id"))
        QVERIFY(named(u"Ann"_s) == report.sittings.cend());
    else
        QCOMPARE(named(u"Ann"_s)->points, 40);

    const auto sitting = named(name);
    // The attempt must be in no sitting, and the reason must turn up either among the skipped
    // files or among the attempts kept apart. Which of the two it is does not matter here.
    if (points < 0) {
        QVERIFY2(name.isEmpty() || sitting == report.sittings.cend(), qPrintable(name));
        QStringList reasons;
        for (const report::Skipped &skipped : report.skipped)
            reasons.append(skipped.reason);
        for (const report::Apart &apart : report.apart)
            reasons.append(apart.reason);
        QVERIFY2(reasons.join(u'\n').contains(reason), qPrintable(reasons.join(u'\n')));
        // Rows with a refused attempt end here; the checks below concern attempts that are
        // counted.
        return;
    }
    QVERIFY(sitting != report.sittings.cend());
    QCOMPARE(sitting->points, points);
    QTEST(sitting->grade, "grade");
    // An empty column means that the sitting must have no notes, not that its notes are left
    // unchecked.
    QVERIFY2(note.isEmpty() ? sitting->notes.isEmpty() : sitting->notes.join(u'\n').contains(note),
             qPrintable(sitting->notes.join(u'\n')));
    if (!reason.isEmpty()) {
        // A reason for an attempt that does count belongs to something else set beside it, the
        // journal line, and there must be just one.
        QCOMPARE(report.apart.size(), 1);
        QVERIFY2(report.apart.front().reason.contains(reason),
                 qPrintable(report.apart.front().reason));
    }
    // What is counted is judged against the course's key, never against another's.
    for (const report::BankGroup &group : report.groups)
        QCOMPARE(group.course, 1);
}

// A student who tries again is shown with each attempt, one after another, in order.
void tst_Report::severalAttempts()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(u"res"_s));
    QVERIFY(folder.write(
        u"res/1.json"_s,
        results::toJson(record(u"a1"_s, u"Ann"_s, QString(20, u'А'), QString(64, u'a'), 1, 0))));
    QVERIFY(folder.write(u"res/2.json"_s, results::toJson(record(u"b2"_s, u"Bob"_s, allRight,
                                                                 QString(64, u'a'), 1, 15))));
    QVERIFY(folder.write(u"res/3.json"_s, results::toJson(record(u"a3"_s, u"Ann"_s, allRight,
                                                                 QString(64, u'a'), 1, 30))));
    const report::Report report = report::readReport({u"res"_s});
    QStringList order;
    for (const report::Sitting &sitting : report.sittings)
        order.append(QStringLiteral("%1 %2/%3")
                         .arg(sitting.name)
                         .arg(sitting.attempt)
                         .arg(sitting.attemptsOfName));
    // Ann starts at 10:00 and 10:30 and Bob at 10:15, so by time alone Bob would stand between her
    // attempts. They stay together instead, each with its number out of the total for that name.
    QCOMPARE(order, (QStringList{u"Ann 1/2"_s, u"Ann 2/2"_s, u"Bob 1/1"_s}));
}

// An attempt cut short by a crash is recorded as interrupted, and again when it is taken up
// and ended: the record or line that takes it further stands for it, and the interrupted one
// gives way. Anything else under one id with other contents is still a forgery.
void tst_Report::interruptions_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("attempts"); // as described()
    QTest::addColumn<QStringList>("apart");    // words of each reason, one for each kept apart
    QTest::addColumn<QString>("note");         // words the attempt's notes hold; empty: none

    const QStringList res{u"res"_s};
    // These words are compared in full with described(). The break runs from 120 to 370 seconds,
    // hence 4:10, and the cut attempt has 8 right answers, hence 16 points.
    const QString ended = u"Ann 40 20/20 продолжена после перерыва 4:10"_s;
    const QString cut = u"Ann 16 8/20 прервана"_s;
    const QString sameId = u"один id, а содержимое разное"_s;
    QTest::newRow("an interrupted record and its resumed one in two folders")
        << Files{{u"one/a.json"_s, json(interruptedAt(8))}, {u"two/a.json"_s, json(resumed())}}
        << QStringList{u"one"_s, u"two"_s} << QStringList{ended} << QStringList{} << QString();
    // The file names are the other way round than the events, so the result must not rest on the
    // later file replacing the earlier.
    QTest::newRow("the resumed record read first")
        << Files{{u"res/0.json"_s, json(resumed())}, {u"res/1.json"_s, json(interruptedAt(8))}}
        << res << QStringList{ended} << QStringList{} << QString();
    QTest::newRow("an interrupted record alone")
        << Files{{u"res/a.json"_s, json(interruptedAt(8))}} << res << QStringList{cut}
        << QStringList{} << QString();
    // Neither was finished, and the one with 12 answers contains the 8 of the other, so it takes
    // the attempt further: 24 points.
    QTest::newRow("two interrupted records: the one with more answers")
        << Files{{u"res/0.json"_s, json(interruptedAt(12))},
                 {u"res/1.json"_s, json(interruptedAt(8))}}
        << res << QStringList{u"Ann 24 12/20 прервана"_s} << QStringList{} << QString();
    // The complete record lists no break, yet its first eight answers, name, start and bank agree
    // with the interrupted one, which is enough for it to stand for the attempt.
    QTest::newRow("a record without breaks made twice, once as interrupted")
        << Files{{u"res/0.json"_s, json(interruptedAt(8))},
                 {u"res/1.json"_s, json(record(u"a1"_s, u"Ann"_s, allRight))}}
        << res << QStringList{u"Ann 40 20/20 до конца"_s} << QStringList{} << QString();
    // 16 letters and 4 dots give 32 points and an end by the clock. The breaks are 250 and 140
    // seconds, 390 together, the 6:30 in the expected words.
    const results::Record timeUp = [] {
        results::Record r = resumed(allRight.left(16) + u"...."_s);
        r.interruptions.append({r.started.addSecs(400), r.started.addSecs(540)});
        return r;
    }();
    QTest::newRow("resumed after two breaks, and the time ran out")
        << Files{{u"res/0.json"_s, json(interruptedAt(8))}, {u"res/1.json"_s, json(timeUp)}} << res
        << QStringList{u"Ann 32 16/20 время вышло; продолжена после 2 перерывов, всего 6:30"_s}
        << QStringList{} << QString();

    // Each case spoils the resumed record in one respect, after which it no longer continues the
    // interrupted one. Neither can then be preferred: there is no sitting, and both are kept apart
    // for the same reason.
    const auto notFurther = [&](const char *name,
                                const std::function<void(results::Record &)> &change) {
        results::Record r = resumed();
        change(r);
        QTest::newRow(name) << Files{{u"res/0.json"_s, json(interruptedAt(8))},
                                     {u"res/1.json"_s, json(r)}}
                            << res << QStringList{} << QStringList{sameId, sameId} << QString();
    };
    notFurther("another name under the interrupted attempt's id",
               [](results::Record &r) { r.name = u"Fox"_s; });
    // Index 2 is position 3, where the interrupted record has the key's Б. It lies within the
    // eight kept answers; a change further on would be a legitimate new answer.
    notFurther("an answer the interrupted attempt gave otherwise",
               [](results::Record &r) { r.answers[2].option = QChar(u'А'); });
    // The kept answers must be the beginning of the longer list in the order given, not just the
    // same set.
    notFurther("the interrupted attempt's answers in another order",
               [](results::Record &r) { std::swap(r.answers[0], r.answers[1]); });
    notFurther("another start", [](results::Record &r) { r.started = r.started.addSecs(-60); });
    notFurther("another bank version",
               [](results::Record &r) { r.bank.sha256 = QString(64, u'b'); });
    // Replaces the whole record with one of five answers, ended by the clock. Having ended is not
    // enough: with fewer than eight answers it cannot come after the interrupted one.
    notFurther("fewer answers than the interrupted attempt had", [](results::Record &r) {
        r = record(u"a1"_s, u"Ann"_s, allRight.left(5) + QString(15, u'.'));
    });

    const auto journalOf = [](const QList<QByteArray> &lines) {
        return Files{{u"res/journal.csv"_s, journal(lines)}};
    };
    // The times are those of the records: 10:02:00 is the start plus 120 seconds, and 10:14:10 the
    // start plus 850.
    const QByteArray cutLine = annLine("2026-12-15T10:02:00+03:00", 16, 8, "interrupted");
    const QByteArray endedLine = annLine("2026-12-15T10:14:10+03:00", 40, 20, "answers");
    // "до конца" and not "продолжена": a journal line has no column for breaks, so from the line
    // alone nobody can tell that there was one.
    const QString endedTotals = u"Ann 40 20/20 до конца"_s;
    QTest::newRow("an interrupted line and its resumed line")
        << journalOf({cutLine, endedLine}) << res << QStringList{endedTotals} << QStringList{}
        << QString();
    QTest::newRow("the resumed line first")
        << journalOf({endedLine, cutLine}) << res << QStringList{endedTotals} << QStringList{}
        << QString();
    QTest::newRow("an interrupted line alone")
        << journalOf({cutLine}) << res << QStringList{cut} << QStringList{} << QString();
    // An empty row, a row of nothing but spaces, and a line with spaces after its id. None of them
    // may be reported as bad, and the padded id must still be read as Ann's.
    QTest::newRow("a blank row where the interrupted line was, and a padded line")
        << journalOf({"", QByteArray(cutLine.size(), ' '), endedLine + "      "}) << res
        << QStringList{endedTotals} << QStringList{} << QString();
    const QString sameIdLines = u"у строк"_s;
    // Lines have no answers to compare, so the totals have to serve. Six answered after eight is a
    // step back, and both lines are kept apart.
    QTest::newRow("a line of the id with fewer answers than the interrupted one")
        << journalOf({cutLine, annLine("2026-12-15T10:14:10+03:00", 12, 6, "time")}) << res
        << QStringList{} << QStringList{sameIdLines, sameIdLines} << QString();
    QTest::newRow("a line of the id with another name")
        << journalOf({cutLine, annLine("2026-12-15T10:14:10+03:00", 40, 20, "answers", "Fox")})
        << res << QStringList{} << QStringList{sameIdLines, sameIdLines} << QString();
    // Ten answers give 20 points at most, so a line with 40 cannot be the continuation.
    QTest::newRow("a line of the id with more points than its answers give")
        << journalOf({cutLine, annLine("2026-12-15T10:14:10+03:00", 40, 10, "answers")}) << res
        << QStringList{} << QStringList{sameIdLines, sameIdLines} << QString();

    // The record continues the padded line, so the line's lower totals are not a contradiction and
    // leave neither a note nor an entry kept apart.
    QTest::newRow("an interrupted line, padded, and the resumed record")
        << Files{{u"res/a.json"_s, json(resumed())},
                 {u"res/journal.csv"_s, journal({cutLine + "   "})}}
        << res << QStringList{ended} << QStringList{} << QString();
    // The other way round from the row before. The record keeps its place because it has the
    // answers, and the line's totals appear in a note, so the teacher knows that a fuller record
    // exists somewhere.
    QTest::newRow("an interrupted record and the resumed line")
        << Files{{u"res/a.json"_s, json(interruptedAt(8))},
                 {u"res/journal.csv"_s, journal({endedLine})}}
        << res << QStringList{cut} << QStringList{}
        << u"эта попытка продолжена: отвечено 20, баллов 40"_s;
    // The id is Ann's but the name is not, so this is no earlier state of her attempt. The line is
    // kept apart and her record says so in a note.
    QTest::newRow("an interrupted line of another name than the record")
        << Files{{u"res/a.json"_s, json(resumed())},
                 {u"res/journal.csv"_s,
                  journal({annLine("2026-12-15T10:02:00+03:00", 16, 8, "interrupted", "Fox")})}}
        << res << QStringList{ended} << QStringList{u"та же попытка, что в записи"_s}
        << u"с другими итогами"_s;
}

void tst_Report::interruptions()
{
    QFETCH(Files, files);
    QFETCH(QStringList, inputs);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeFiles(folder, files));

    const report::Report report = report::readReport(inputs);

    QStringList attempts;
    for (const report::Sitting &sitting : report.sittings)
        attempts.append(described(sitting));
    QTEST(attempts, "attempts");
    QFETCH(QStringList, apart);
    QStringList reasons;
    for (const report::Apart &a : report.apart)
        reasons.append(a.reason);
    // The number is compared before the loop uses the index in both lists. The reasons have to
    // come in the order of the column.
    QCOMPARE(reasons.size(), apart.size());
    for (qsizetype i = 0; i < apart.size(); ++i)
        QVERIFY2(reasons[i].contains(apart[i]), qPrintable(reasons[i]));
    // value(0) gives an empty entry when the list is empty, because the message may be built even
    // though the check passes.
    QVERIFY2(report.skipped.isEmpty(),
             qPrintable(report.skipped.value(0).file + u' ' + report.skipped.value(0).reason));
    QFETCH(QString, note);
    for (const report::Sitting &sitting : report.sittings)
        QVERIFY2(note.isEmpty() ? sitting.notes.isEmpty()
                                : sitting.notes.join(u'\n').contains(note),
                 qPrintable(sitting.notes.join(u'\n')));

    // An attempt never finished is in the class table, but in no grade count and no
    // question's figures; the report says how many there are.
    const auto cutShort =
        std::count_if(report.sittings.cbegin(), report.sittings.cend(),
                      [](const report::Sitting &s) { return s.end == results::End::Interrupted; });
    const std::array<int, 4> grades = report::gradeCounts(report);
    // The four counts must add up to all sittings but the interrupted ones.
    QCOMPARE(grades[0] + grades[1] + grades[2] + grades[3], report.sittings.size() - cutShort);
    int analysed = 0;
    for (const report::BankGroup &group : report.groups)
        analysed += group.attempts;
    // Sittings from a journal line have no answers and are in no group, so the sum runs over the
    // detailed ones, less those interrupted.
    QCOMPARE(analysed,
             detailedCount(report) - std::count_if(report.sittings.cbegin(), report.sittings.cend(),
                                                   [](const report::Sitting &s) {
                                                       return s.detailed &&
                                                              s.end == results::End::Interrupted;
                                                   }));
    // The note must be there when at least one attempt was cut short and absent otherwise;
    // contains() compares the whole note with its number.
    QCOMPARE(report.notes.contains(report::words::interrupted.arg(cutShort)), cutShort > 0);
}

// What the report makes of one interrupted attempt, and of one taken up again: the time it
// took without its breaks, and the blocks it never reached shown as never shown.
void tst_Report::interruptedAttempt()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(u"cut"_s) && QDir().mkpath(u"ended"_s));
    // Bob, interrupted after five answers "А", beside Ann's finished attempt: his answers
    // count in no question's figures.
    results::Record bob = record(u"b2"_s, u"Bob"_s, QString(5, u'А') + QString(15, u'.'));
    bob.end = results::End::Interrupted;
    QVERIFY(folder.write(u"cut/b.json"_s, json(bob)));
    QVERIFY(folder.write(u"cut/a.json"_s, json(record(u"c3"_s, u"Cid"_s, allRight))));
    QVERIFY(folder.write(u"ended/a.json"_s, json(resumed())));

    const report::Report cut = report::readReport({u"cut"_s});
    const auto bobs = std::find_if(cut.sittings.cbegin(), cut.sittings.cend(),
                                   [](const report::Sitting &s) { return s.name == u"Bob"; });
    QVERIFY(bobs != cut.sittings.cend());
    QCOMPARE(bobs->usedSeconds, 600.0);
    // Positions 1 to 3 are answered wrongly and the 15 after the fifth were never shown, which
    // makes 18.
    QCOMPARE(bobs->wrong.size(), 20 - 2); // positions 4 and 5 are "А", and right
    QList<int> unshown;
    for (const report::WrongAnswer &wrong : bobs->wrong) {
        // Tells a question that was answered wrongly from one the student never saw, though both
        // are in the same list.
        QCOMPARE(wrong.reached, wrong.position <= 5);
        if (!wrong.reached)
            unshown.append(wrong.position);
    }
    QCOMPARE(unshown.size(), 15);
    QCOMPARE(cut.groups.size(), 1);
    // One attempt, Cid's. Had Bob's been analysed too, the four counts for position 1 below would
    // add up to 2.
    QCOMPARE(cut.groups.front().attempts, 1);
    const report::ItemRow *first = item(cut.groups.front(), 1);
    QVERIFY(first);
    QCOMPARE(first->chosen.a + first->chosen.b + first->chosen.v + first->chosen.none, 1);
    // The first element counts grade 5, Cid's 40 points. Bob's unfinished attempt is in none of
    // the four.
    QCOMPARE(report::gradeCounts(cut), (std::array<int, 4>{1, 0, 0, 0}));

    const report::Report ended = report::readReport({u"ended"_s});
    QCOMPARE(ended.sittings.size(), 1);
    const report::Sitting &ann = ended.sittings.front();
    QCOMPARE(ann.usedSeconds, 600.0); // 14:10 from start to end, less a break of 4:10
    QCOMPARE(ann.interruptions.size(), 1);
    QCOMPARE(ann.interruptions.front().from, ann.started.addSecs(120));
    QCOMPARE(ann.interruptions.front().to, ann.started.addSecs(370));
    QCOMPARE(ended.groups.front().attempts, 1);
}

void tst_Report::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    // 0 when all went well, 1 when a report was made but an input was skipped, 2 for a mistake on
    // the command line, and 3 when an output could not be written.
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("made"); // the files there afterwards, beside the inputs
    // Compared only for status 0, so in the other rows the number has no effect.
    QTest::addColumn<int>("attempts");     // as the summary counts them

    QTest::newRow("no output named: both into the folder")
        << QStringList{u"res"_s} << 0
        << QStringList{u"r1.json"_s, u"r2.json"_s, u"отчёт.html"_s, u"отчёт.xlsx"_s} << 2;
    // Only the named file is read, so the summary counts one attempt, although the report lands in
    // a folder that holds two.
    QTest::newRow("a file: both beside it")
        << QStringList{u"res/r1.json"_s} << 0
        << QStringList{u"r1.json"_s, u"r2.json"_s, u"отчёт.html"_s, u"отчёт.xlsx"_s} << 1;
    // Naming one output turns off the default for the other; no workbook may appear.
    QTest::newRow("only the page asked for")
        << QStringList{u"--html"_s, u"res/page.html"_s, u"res"_s} << 0
        << QStringList{u"page.html"_s, u"r1.json"_s, u"r2.json"_s} << 2;
    QTest::newRow("only the workbook asked for")
        << QStringList{u"res"_s, u"--xlsx"_s, u"res/book.xlsx"_s} << 0
        << QStringList{u"book.xlsx"_s, u"r1.json"_s, u"r2.json"_s} << 2;
    QTest::newRow("an input skipped")
        << QStringList{u"res"_s, u"nowhere"_s} << 1
        << QStringList{u"r1.json"_s, u"r2.json"_s, u"отчёт.html"_s, u"отчёт.xlsx"_s} << 2;
    // The input is missing, so the command is refused before x.html or anything else is written.
    QTest::newRow("no input") << QStringList{u"--html"_s, u"x.html"_s} << 2
                              << QStringList{u"r1.json"_s, u"r2.json"_s} << 2;
    QTest::newRow("an unknown option")
        << QStringList{u"--pdf"_s, u"res"_s} << 2 << QStringList{u"r1.json"_s, u"r2.json"_s} << 2;
    QTest::newRow("an option without its value")
        << QStringList{u"res"_s, u"--xlsx"_s} << 2 << QStringList{u"r1.json"_s, u"r2.json"_s} << 2;
    // The folder for the page does not exist. The failure must not stop the workbook, whichever of
    // the two is written first, and the status still tells that something is missing.
    QTest::newRow("a page that cannot be written still leaves the workbook")
        << QStringList{u"--xlsx"_s, u"res/book.xlsx"_s, u"--html"_s, u"missing/page.html"_s,
                       u"res"_s}
        << 3 << QStringList{u"book.xlsx"_s, u"r1.json"_s, u"r2.json"_s} << 2;
}

void tst_Report::commandLine()
{
    QFETCH(QStringList, arguments);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder, 2));

    QProcess program;
    // KURSTEST_REPORT is the path of the built program, set by the build. The relative arguments
    // are resolved in the scratch folder, the directory the process inherits.
    program.start(QStringLiteral(KURSTEST_REPORT), arguments);
    QVERIFY(program.waitForFinished(60000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QTEST(program.exitCode(), "status");
    QFETCH(QStringList, made);
    // Hidden files are listed too, so that a temporary file left behind would show.
    QStringList there = QDir(QStringLiteral("res")).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted the same way before they are compared, as entryList() has an order of
    // its own.
    there.sort();
    made.sort();
    QCOMPARE(there, made);
    // Only the teacher may read what the report says, keys included.
    for (const QString &name : made)
        if (!name.endsWith(u".json"))
            QCOMPARE(QFileInfo(u"res/"_s + name).permissions() &
                         (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions{});
    // Standard error must be silent on success and must say something in each other case.
    if (program.exitCode() == 0) {
        const QString summary = QString::fromUtf8(program.readAllStandardOutput());
        QFETCH(int, attempts);
        QVERIFY2(summary.startsWith(QStringLiteral("Попыток: %1 ").arg(attempts)),
                 qPrintable(summary));
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    } else {
        QVERIFY(!errors.isEmpty());
    }
}

// What the command line answers instead of a report, and where: the help and the version
// wherever they stand, the usage line for a mistake, and no file made.
void tst_Report::commandLineAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Only the first line of the output is compared, because the help goes on after the usage
    // line. Standard error is compared whole, with its final newline.
    QTest::addColumn<QString>("out"); // its first line
    QTest::addColumn<QString>("err");

    const QString usage = u"Запуск: kurstest-report [--html ФАЙЛ] [--xlsx ФАЙЛ] [--banks ПАПКА] "
                          u"ПАПКА-ИЛИ-ФАЙЛ..."_s;
    const QString version = QStringLiteral("kurstest-report " KURSTEST_VERSION);
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << usage << u""_s;
    // The page named before --help must not be written: asking for help replaces the report.
    QTest::newRow("--help after another option")
        << QStringList{u"--html"_s, u"res/page.html"_s, u"--help"_s} << 0 << usage << u""_s;
    QTest::newRow("--help after an input")
        << QStringList{u"res"_s, u"--help"_s} << 0 << usage << u""_s;
    QTest::newRow("--version anywhere")
        << QStringList{u"res"_s, u"--xlsx"_s, u"res/book.xlsx"_s, u"--version"_s} << 0 << version
        << u""_s;
    // An option's value may not begin with a dash. Otherwise a forgotten value would swallow the
    // next option and be taken for a file name.
    QTest::newRow("a value starting with a dash")
        << QStringList{u"--html"_s, u"-page.html"_s, u"res"_s} << 2 << u""_s << usage + u'\n';
    // Standing where a file name is due, --help is a missing value and not a request for help, so
    // the answer is the usage line as an error.
    QTest::newRow("--help as a value")
        << QStringList{u"--html"_s, u"--help"_s, u"res"_s} << 2 << u""_s << usage + u'\n';
    QTest::newRow("--version as a value")
        << QStringList{u"--banks"_s, u"--version"_s, u"res"_s} << 2 << u""_s << usage + u'\n';
    QTest::newRow("--html=FILE") << QStringList{u"--html=res/page.html"_s, u"res"_s} << 2 << u""_s
                                 << usage + u'\n';
    // The arguments are read from left to right and the first mistake decides; with --help first,
    // the help would be shown.
    QTest::newRow("a mistake before --help")
        << QStringList{u"--pdf"_s, u"--help"_s} << 2 << u""_s << usage + u'\n';
}

void tst_Report::commandLineAnswers()
{
    QFETCH(QStringList, arguments);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder, 2));
    const QStringList before = folder.entries();

    QProcess program;
    program.start(QStringLiteral(KURSTEST_REPORT), arguments);
    QVERIFY(program.waitForFinished(60000));
    // After a crash the exit code means nothing, so the way the program ended is checked first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QTEST(program.exitCode(), "status");
    QTEST(QString::fromUtf8(program.readAllStandardOutput()).section(u'\n', 0, 0), "out");
    QTEST(QString::fromUtf8(program.readAllStandardError()), "err");
    // Taken before and after the run: neither an answer nor a mistake may leave a file behind. The
    // folder of records is listed as well, with its hidden files.
    QCOMPARE(folder.entries(), before);
    QCOMPARE(QDir(u"res"_s).entryList(QDir::Files | QDir::Hidden),
             (QStringList{u"r1.json"_s, u"r2.json"_s}));
}

// Started from the menu: the folder chooser, then the report in the folder, opened.
void tst_Report::chooser()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder, 1));
    const QString chosen = folder.path(QStringLiteral("res"));

    // runWithWindows() returns only when its dialogs are closed, so the test cannot act after
    // calling it. A timer keeps firing in the dialog's own event loop and works the dialog from
    // there.
    bool asked = false;
    QStringList boxes; // any other box, closed
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // A box nobody expects is noted and closed. The test then fails on the list of boxes
        // instead of waiting without end.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append(box->text());
            box->reject();
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        asked = true;
        // Sets the folder and also selects it, so that accepting the dialog returns this folder
        // and not the one it opened in.
        dialog->setDirectory(chosen);
        dialog->selectFile(chosen);
        // accept() is protected in QFileDialog and can be called from here only by its name, as a
        // slot.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll.start();
    QList<QUrl> opened;
    // The second argument takes the place of opening the page in a browser: it keeps the address
    // and reports success.
    const int status = report::runWithWindows({}, [&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    poll.stop();

    QVERIFY(asked);
    QCOMPARE(boxes, QStringList{});
    QCOMPARE(status, 0);
    // The page alone is opened, once. The workbook is made beside it but is left to the teacher to
    // open.
    QCOMPARE(opened,
             QList<QUrl>{QUrl::fromLocalFile(folder.path(QStringLiteral("res/отчёт.html")))});
    QVERIFY(QFileInfo(folder.path(QStringLiteral("res/отчёт.xlsx"))).size() > 0);
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](QWidget *w) { return w->isVisible(); }));
}

void tst_Report::chooserOnAnEmptyFolder()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkpath(QStringLiteral("empty")));
    bool opened = false;
    // Neither this -1 nor an empty `box` can come from a normal run, so the checks below also show
    // that the call returned and that a box was shown.
    int status = -1;
    const std::optional<SeenBox> box = runAndCloseBox([&] {
        status =
            report::runWithWindows({folder.path(QStringLiteral("empty")), {}}, [&](const QUrl &) {
                opened = true;
                return true;
            });
    });
    QVERIFY(box);
    QVERIFY2(box->text.contains(QStringLiteral("нет результатов kurstest")), qPrintable(box->text));
    // An empty folder is told to the user in the box and is not treated as a failure of the
    // program.
    QCOMPARE(status, 0);
    QVERIFY(!opened);
    // No report without attempts, and no leftover file either, hidden ones included.
    QCOMPARE(QDir(folder.path(QStringLiteral("empty"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{});
}

// Without the system's converter every question would read as empty: no report is made.
void tst_Report::refusesWithoutTheConverter()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder, 2));
    const QStringList before = QDir(u"res"_s).entryList(QDir::Files | QDir::Hidden);
    QProcess program;
    // The converter is taken away from the child process only, through its environment; this test
    // itself goes on with the usual one.
    program.setProcessEnvironment(withoutConverter(QProcessEnvironment::systemEnvironment()));
    program.start(QStringLiteral(KURSTEST_REPORT), {u"res"_s});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // The status for an output that could not be made. The message is compared whole, and the
    // folder must be as it was.
    QCOMPARE(program.exitCode(), 3);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             u"kurstest-report: система не умеет читать текст в кодировке Windows-1251: отчёт "
             u"не составлен\n"_s);
    QCOMPARE(QDir(u"res"_s).entryList(QDir::Files | QDir::Hidden), before);
}

// Makes a full QApplication, unlike the tests without a GUI, as the chooser and the message boxes
// are widgets. The definitions after it are ordinary members, declared in the class above.
QTEST_MAIN(tst_Report)

// A start with no console: what a menu, a shortcut or a dropped folder gives answers in
// windows; anything else is a command line, which has its own answers.
void tst_Report::windowedStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Whether the arguments call for windows. When they do not, windowedStart() gives nothing and
    // the last two columns are not looked at.
    QTest::addColumn<bool>("windowed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("banks");

    QTest::newRow("nothing: the folder is asked for") << QStringList{} << true << u""_s << u""_s;
    QTest::newRow("a folder dropped") << QStringList{u"res"_s} << true << u"res"_s << u""_s;
    QTest::newRow("a shortcut's banks and folder")
        << QStringList{u"--banks"_s, u"banks"_s, u"res"_s} << true << u"res"_s << u"banks"_s;
    // A path that does not exist still counts as a folder, so a shortcut can be made before the
    // first results are saved.
    QTest::newRow("a folder not made yet")
        << QStringList{u"later"_s} << true << u"later"_s << u""_s;
    // A file is for the command line, even though it is a single argument like a dropped folder.
    // The difference is found on the disk, which is why the test creates res/r.json.
    QTest::newRow("a record dropped") << QStringList{u"res/r.json"_s} << false << u""_s << u""_s;
    QTest::newRow("an option") << QStringList{u"--help"_s} << false << u""_s << u""_s;
    // Only one folder can be shown in windows; a second argument makes it a command line.
    QTest::newRow("two folders") << QStringList{u"res"_s, u"banks"_s} << false << u""_s << u""_s;
    QTest::newRow("banks without a folder")
        << QStringList{u"--banks"_s, u"banks"_s} << false << u""_s << u""_s;
}

void tst_Report::windowedStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, windowed);
    // Called `place` because `folder` is the name of a column fetched further down.
    TestFolder place;
    QVERIFY(place.isValid());
    QVERIFY(QDir().mkpath(QStringLiteral("res")) && QDir().mkpath(QStringLiteral("banks")));
    QVERIFY(place.write(QStringLiteral("res/r.json"), "{}"));

    const std::optional<report::WindowedStart> start = report::windowedStart(arguments);

    QCOMPARE(start.has_value(), windowed);
    // Nothing more to compare for a command line, and `start` must not be read when it is empty.
    if (!start)
        return;
    QFETCH(QString, folder);
    QFETCH(QString, banks);
    QCOMPARE(start->folder, folder);
    QCOMPARE(start->banks, banks);
}

#include "tst_report.moc"
