// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// kurstest-report as a process, run on a results folder where a student has left a hostile
// file beside the class's real records: the student can write anything into that folder,
// and the teacher runs the report on it.

#include "HelperChecks.h"
#include "Sanitizers.h"
#include "TestFolder.h"
#include "report/Html.h"
#include "report/Reading.h"
#include "results/Record.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <climits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first course's key, positions 1 to 20.
const QString firstKey = u"ВББААВВБАВБВААБВАВАА"_s;

QString allWrong()
{
    QString answers;
    for (const QChar right : firstKey)
        answers += right == u'А' ? u'Б' : u'А';
    return answers;
}

QString gradeOf(int points)
{
    return points >= 34 ? u"5"_s : points >= 28 ? u"4"_s : points >= 22 ? u"3"_s : u"2"_s;
}

// A first-course attempt as kurstest writes it, ended a day ago: a letter for each position
// answered, '-' for an answer with none. The points and grade follow from the key.
results::Record record(const QString &id, const QString &name, const QString &answers)
{
    results::Record r;
    r.id = id.leftJustified(32, u'0');
    r.name = name;
    r.course = 1;
    r.ended = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 24 * 3600,
                                            QTimeZone(3 * 3600));
    r.started = r.ended.addSecs(-600);
    r.bank = {u"Quest.bse"_s, QString(64, u'a'), 20};
    r.questions = 20;
    int right = 0;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        std::optional<QChar> option;
        if (answers[i] != u'-')
            option = answers[i];
        r.answers.append({static_cast<int>(i + 1), option, 5.0});
        right += i < firstKey.size() && option == firstKey[i] ? 1 : 0;
    }
    r.answered = static_cast<int>(r.answers.size());
    r.points = 2 * right;
    r.grade = gradeOf(r.points);
    r.host = u"pc1"_s;
    r.program = u"kurstest 0.1.0"_s;
    return r;
}

// The class's real records, which every report must hold whatever lies beside them.
const QStringList classNames{u"Анна Волкова"_s, u"Борис Орлов"_s, u"Вера Лебедева"_s};

QList<results::Record> classRecords()
{
    return {record(u"a1"_s, classNames[0], firstKey),
            record(u"b2"_s, classNames[1], QString(20, u'А')),
            record(u"c3"_s, classNames[2], firstKey.left(12) + allWrong().mid(12))};
}

// The class's records in the results folder "res".
[[nodiscard]] bool writeClass(const TestFolder &folder)
{
    HELPER_VERIFY(QDir().mkpath(folder.path(u"res"_s)));
    const QList<results::Record> records = classRecords();
    for (qsizetype i = 0; i < records.size(); ++i)
        HELPER_VERIFY(
            folder.write(QStringLiteral("res/r%1.json").arg(i + 1), results::toJson(records[i])));
    return true;
}

// How long a run may take, in a Debug build; AddressSanitizer makes it some times slower.
int allowed(int seconds)
{
#ifdef KURSTEST_ASAN
    return seconds * 4;
#else
    return seconds;
#endif
}

struct Run
{
    bool ended = false;    // by itself, within the time allowed, and not by a signal
    bool timedOut = false; // still running when its time was up, and killed
    int status = -1;
    QByteArray out, err;
    qint64 milliseconds = 0;
};

// The report as the teacher runs it, its address space capped at 1 GiB: a file that makes it
// allocate without bound fails the run rather than the machine. Not under AddressSanitizer,
// whose shadow memory a cap would break.
Run runReport(const QStringList &arguments, int seconds,
              const QString &program = QStringLiteral(KURSTEST_REPORT),
              const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
#ifndef KURSTEST_ASAN
    process.setChildProcessModifier([] {
        rlimit cap{};
        if (::getrlimit(RLIMIT_AS, &cap) == 0) {
            cap.rlim_cur = std::min<rlim_t>(cap.rlim_max, rlim_t(1) << 30);
            ::setrlimit(RLIMIT_AS, &cap);
        }
    });
#endif
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Run run;
    const bool finished = process.waitForFinished(seconds * 1000);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    run.milliseconds = timer.elapsed();
    run.timedOut = !finished;
    run.ended = finished && process.exitStatus() == QProcess::NormalExit;
    run.status = run.ended ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray described(const Run &run)
{
    const QByteArray how = run.timedOut ? ", killed when its time was up"
                           : run.ended  ? ""
                                        : ", crashed";
    return "status " + QByteArray::number(run.status) + " after " +
           QByteArray::number(run.milliseconds) + " ms" + how + "\nstdout:\n" + run.out +
           "stderr:\n" + run.err;
}

// The summary's first line, and where it says the report went.
struct Summary
{
    int attempts = -1;
    int skipped = -1;
    QStringList files;
};

Summary summaryOf(const QByteArray &out)
{
    Summary summary;
    static const QRegularExpression first(
        uR"(^Попыток: (\d+) \(с ответами: \d+\)\. Пропущено: (\d+)\.$)"_s);
    const QStringList lines = QString::fromUtf8(out).split(u'\n');
    if (const QRegularExpressionMatch match = first.match(lines.value(0)); match.hasMatch()) {
        summary.attempts = match.captured(1).toInt();
        summary.skipped = match.captured(2).toInt();
    }
    for (const QString &line : lines)
        if (line.startsWith(u"Отчёт: "))
            summary.files = line.mid(7).split(u", "_s);
    return summary;
}

QString plainText(QString html)
{
    static const QRegularExpression tags(u"<[^>]*>"_s);
    html.remove(tags);
    return html.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&#39;"_s, u"'"_s)
        .replace(u"&nbsp;"_s, u" "_s)
        .replace(u"&amp;"_s, u"&"_s)
        .trimmed();
}

// The page's class table, a row of cells' text by column heading for each attempt.
QList<QHash<QString, QString>> classTable(const QString &html)
{
    const qsizetype start = html.indexOf(u"<table id=\"class\">"_s);
    const qsizetype end = start < 0 ? -1 : html.indexOf(u"</table>"_s, start);
    if (end < 0)
        return {};
    static const QRegularExpression cells(u"<t[hd][^>]*>(.*?)</t[hd]>"_s);
    QStringList headings;
    QList<QHash<QString, QString>> rows;
    for (const QString &row : html.mid(start, end - start).split(u"<tr"_s)) {
        QStringList texts;
        for (const QRegularExpressionMatch &cell : cells.globalMatch(row))
            texts.append(plainText(cell.captured(1)));
        if (texts.isEmpty())
            continue;
        if (headings.isEmpty()) {
            headings = texts;
            continue;
        }
        QHash<QString, QString> byHeading;
        for (qsizetype i = 0; i < texts.size() && i < headings.size(); ++i)
            byHeading.insert(headings[i], texts[i]);
        rows.append(byHeading);
    }
    return rows;
}

QStringList namesIn(const QList<QHash<QString, QString>> &table)
{
    QStringList names;
    for (const QHash<QString, QString> &row : table)
        names.append(row.value(u"Имя"_s));
    return names;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report was made in spite of what lay beside the records: the summary counts
// `attempts`, both files are where it says (in `place` when given), and the page's class
// table holds every real record. The page's class table comes back in `table`.
[[nodiscard]] bool reportMade(const Run &run, int attempts,
                              QList<QHash<QString, QString>> *table = nullptr,
                              const QString &place = QString())
{
    HELPER_VERIFY2(run.ended, described(run).constData());
    const Summary summary = summaryOf(run.out);
    HELPER_COMPARE(summary.attempts, attempts);
    HELPER_COMPARE(summary.files.size(), 2);
    if (!place.isEmpty())
        HELPER_COMPARE(summary.files, (QStringList{QDir(place).filePath(u"отчёт.html"_s),
                                                   QDir(place).filePath(u"отчёт.xlsx"_s)}));
    HELPER_VERIFY2(readAll(summary.files[1]).startsWith("PK"), qPrintable(summary.files[1]));
    const QList<QHash<QString, QString>> rows =
        classTable(QString::fromUtf8(readAll(summary.files[0])));
    // A large class's page lists the attempts that ended last, the real records among them.
    HELPER_COMPARE(int(rows.size()), int(std::min<qsizetype>(attempts, report::attemptsOnPage)));
    const QStringList names = namesIn(rows);
    for (const QString &name : classNames)
        HELPER_VERIFY2(names.contains(name), qPrintable(name));
    if (table)
        *table = rows;
    return true;
}

// The one line of stderr that names `file` as skipped, or nothing.
QString skipLine(const Run &run, const QString &file)
{
    const QString prefix = u"kurstest-report: "_s + file + u": "_s;
    for (const QString &line : QString::fromUtf8(run.err).split(u'\n'))
        if (line.startsWith(prefix))
            return line;
    return QString();
}

// A file skipped, and only that one, with words of the reason, and the status that says so.
[[nodiscard]] bool skippedAlone(const Run &run, const QString &file, const QString &reason)
{
    HELPER_VERIFY2(run.ended, described(run).constData());
    HELPER_COMPARE(run.status, 1);
    HELPER_COMPARE(summaryOf(run.out).skipped, 1);
    const QString line = skipLine(run, file);
    HELPER_VERIFY2(line.contains(reason), described(run).constData());
    return true;
}

QByteArray json(const results::Record &r)
{
    return results::toJson(r);
}

enum class Kind { Pipe, Link };

struct State
{
    QByteArray bytes;
    mode_t mode = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    bool operator==(const State &) const = default;
};

// What stands at a path, as the student or the teacher would find it again.
State stateOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {readAll(path), st.st_mode, st.st_ino, st.st_uid};
}

char *toString(const State &state)
{
    return QTest::toString(QByteArray("mode ") + QByteArray::number(state.mode, 8) + ", inode " +
                           QByteArray::number(quint64(state.inode)) + ", owner " +
                           QByteArray::number(state.owner) + ", " + state.bytes.left(60));
}

// Two users of one machine, no accounts needed.
constexpr uid_t teacher = 64001;
constexpr uid_t student = 64002;

[[nodiscard]] bool own(const QString &path, uid_t user, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    HELPER_VERIFY(::lchown(name.constData(), user, user) == 0);
    HELPER_VERIFY(::chmod(name.constData(), mode) == 0);
    return true;
}

// Whether another user can reach a path: every folder on the way open to others.
bool reachableByOthers(const QString &path)
{
    for (QDir dir(QFileInfo(path).absolutePath());; dir.cdUp()) {
        if (!(QFileInfo(dir.path()).permissions() & QFileDevice::ExeOther))
            return false;
        if (dir.isRoot())
            return true;
    }
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_ReportAttacks : public QObject
{
    Q_OBJECT

private slots:
    void refusedRecords_data();
    void refusedRecords();
    void specialFiles_data();
    void specialFiles();
    void plantedLinks_data();
    void plantedLinks();
    void forgedTotals_data();
    void forgedTotals();
    void keptApart_data();
    void keptApart();
    void longJournal_data();
    void longJournal();
    void terminalEscapes_data();
    void terminalEscapes();
};

void tst_ReportAttacks::refusedRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // words the skip line must hold

    const results::Record base = record(u"d4"_s, u"Глеб Жуков"_s, allWrong());
    results::Record r = base;
    r.bank.blocks = 1100000;
    QTest::newRow("a bank of 1,100,000 blocks") << json(r) << u"в банке 1100000 блоков"_s;
    r = base;
    r.bank.blocks = INT_MAX;
    QTest::newRow("a bank of 2147483647 blocks") << json(r) << u"в банке 2147483647 блоков"_s;
    r = base;
    r.questions = INT_MAX;
    QTest::newRow("2147483647 questions") << json(r) << u"вопросов 2147483647"_s;
    r = base;
    r.answers.last().position = INT_MAX;
    QTest::newRow("an answer at position 2147483647")
        << json(r) << u"ответ на позицию 2147483647 вне банка"_s;
    r = base;
    r.name = QString(32768, u'Ж');
    QTest::newRow("a name of 32,768 characters") << json(r) << u"имя длиннее 100 знаков"_s;
    r = base;
    r.answers.clear();
    for (int position = 1; position <= 10000; ++position)
        r.answers.append({position, u'А', 0.1});
    r.answered = 10000;
    QTest::newRow("10,000 answers") << json(r) << u"ответов 10000 при 20 вопросах"_s;
    r = base;
    r.answers[4].position = 3;
    QTest::newRow("one position answered twice") << json(r) << u"на позицию 3 ответ дан дважды"_s;
    r = base;
    r.started = r.ended.addSecs(60);
    QTest::newRow("started after it ended") << json(r) << u"закончена раньше, чем начата"_s;
    r = base;
    r.ended = r.ended.addDays(2);
    r.started = r.ended.addSecs(-600);
    QTest::newRow("ended a day from now") << json(r) << u"закончена в будущем"_s;
    r = base;
    r.started = r.ended.addSecs(-2 * 3600);
    QTest::newRow("two hours on a test of half an hour")
        << json(r) << u"длилась 120:00, дольше, чем идёт тест 1 курса"_s;
}

// Every number a record holds is bounded before the report believes it: a record past what
// kurstest writes is refused and named, quickly and in bounded memory, and the rest is read.
void tst_ReportAttacks::refusedRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder));
    QVERIFY(folder.write(u"res/forged.json"_s, bytes));

    const Run run = runReport({u"res"_s}, allowed(20));

    QVERIFY(
        skippedAlone(run, u"res/forged.json"_s, u"такую запись kurstest не пишет: "_s + reason));
    QVERIFY(reportMade(run, 3));
}

void tst_ReportAttacks::specialFiles_data()
{
    QTest::addColumn<QString>("name"); // in the results folder
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("target"); // of a link
    QTest::addColumn<QString>("reason");

    const QString notRegular = u"не обычный файл"_s;
    const QString link = u"ссылка, а не файл"_s;
    QTest::newRow("a pipe named as a record") << u"x.json"_s << Kind::Pipe << u""_s << notRegular;
    QTest::newRow("a pipe named as a journal") << u"j.csv"_s << Kind::Pipe << u""_s << notRegular;
    QTest::newRow("a record linked to the terminal")
        << u"x.json"_s << Kind::Link << u"/dev/tty"_s << link;
    QTest::newRow("a record linked to an endless device")
        << u"x.json"_s << Kind::Link << u"/dev/zero"_s << link;
    QTest::newRow("a journal linked to an endless device")
        << u"j.csv"_s << Kind::Link << u"/dev/zero"_s << link;
    QTest::newRow("a record linked to a pipe outside")
        << u"x.json"_s << Kind::Link << u"../outside/pipe"_s << link;
    QTest::newRow("a record linked to another class's record")
        << u"x.json"_s << Kind::Link << u"../outside/r.json"_s << link;
    QTest::newRow("a journal linked to another class's journal")
        << u"j.csv"_s << Kind::Link << u"../outside/journal.csv"_s << link;
}

// Only regular files are read: a pipe would hold the report for good, a device would feed
// it without end, and a link would show the teacher what lies elsewhere as the class's.
void tst_ReportAttacks::specialFiles()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(QString, target);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder));
    // Another class's attempt, which must not enter this class's report.
    const QString stranger = u"Чужой Студент"_s;
    QVERIFY(QDir().mkpath(u"outside"_s));
    QVERIFY(::mkfifo("outside/pipe", 0600) == 0);
    results::Record other = record(u"e5"_s, stranger, firstKey);
    QVERIFY(folder.write(u"outside/r.json"_s, json(other)));
    QVERIFY(folder.write(u"outside/journal.csv"_s,
                         "time,name,course,points,grade,answered,questions,ended,id\r\n" +
                             other.ended.toString(Qt::ISODate).toUtf8() + ',' + stranger.toUtf8() +
                             ",1,40,5,20,20,answers,\r\n"));
    const QByteArray path = QFile::encodeName(u"res/"_s + name);
    switch (kind) {
    case Kind::Pipe:
        QVERIFY(::mkfifo(path.constData(), 0666) == 0);
        break;
    case Kind::Link:
        QVERIFY(::symlink(QFile::encodeName(target).constData(), path.constData()) == 0);
        break;
    }

    const Run run = runReport({u"res"_s}, allowed(20));

    QFETCH(QString, reason);
    QVERIFY(skippedAlone(run, u"res/"_s + name, reason));
    QList<QHash<QString, QString>> table;
    QVERIFY(reportMade(run, 3, &table));
    QVERIFY(!namesIn(table).contains(stranger));
}

void tst_ReportAttacks::plantedLinks_data()
{
    QTest::addColumn<bool>("intoStudents");  // the links lead into the student's own folder
    QTest::addColumn<QStringList>("output"); // the file named on the command line, if any
    QTest::addColumn<int>("status");

    QTest::newRow("links to the teacher's files, no file named") << false << QStringList{} << 0;
    QTest::newRow("links into the student's folder, no file named") << true << QStringList{} << 0;
    QTest::newRow("--html onto a link to the teacher's file")
        << false << QStringList{u"--html"_s, u"res/отчёт.html"_s} << 3;
    QTest::newRow("--html onto a link into the student's folder")
        << true << QStringList{u"--html"_s, u"res/отчёт.html"_s} << 3;
    QTest::newRow("--xlsx onto a link to the teacher's file")
        << false << QStringList{u"--xlsx"_s, u"res/отчёт.xlsx"_s} << 3;
}

// A student cannot list the results folder (mode 1733) but can leave links in it under the
// names the report takes. Written through, a link would overwrite the teacher's own file, or
// hand the report, keys and all, to the student.
void tst_ReportAttacks::plantedLinks()
{
    if (::geteuid() != 0)
        QSKIP("the teacher and the student are two users: only root can become each");
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing: the teacher and the student cannot be run as two users");
    QFETCH(bool, intoStudents);
    QFETCH(QStringList, output);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString base = QDir::currentPath();
    if (!reachableByOthers(base))
        QSKIP(qPrintable(u"other users cannot reach the temporary folder "_s + base));
    QVERIFY(own(base, 0, 0755));
    // The program where the teacher may run it, whatever folder it was built in.
    QVERIFY(QDir().mkdir(u"bin"_s));
    const QString program = folder.path(u"bin/kurstest-report"_s);
    QVERIFY(QFile::copy(QStringLiteral(KURSTEST_REPORT), program));
    QVERIFY(own(program, 0, 0755));

    const QString home = folder.path(u"teacher"_s);
    QVERIFY(QDir().mkpath(u"teacher/config"_s));
    QVERIFY(folder.write(u"teacher/plan.odt"_s, "План урока на понедельник"));
    QVERIFY(folder.write(u"teacher/marks.ods"_s, "Оценки за четверть"));
    QVERIFY(own(home, teacher, 0700) && own(home + u"/config"_s, teacher, 0700) &&
            own(home + u"/plan.odt"_s, teacher, 0640) &&
            own(home + u"/marks.ods"_s, teacher, 0600));
    // Open to all, so that whatever is written through a link may land there.
    QVERIFY(QDir().mkdir(u"student"_s));
    QVERIFY(folder.write(u"student/grab.html"_s, "пусто"));
    QVERIFY(folder.write(u"student/grab.xlsx"_s, "пусто"));
    QVERIFY(own(folder.path(u"student"_s), student, 0777) &&
            own(folder.path(u"student/grab.html"_s), student, 0666) &&
            own(folder.path(u"student/grab.xlsx"_s), student, 0666));

    QVERIFY(writeClass(folder));
    const QString shared = folder.path(u"res"_s);
    QVERIFY(own(shared, teacher, 01733));
    for (const QString &name : QDir(shared).entryList(QDir::Files))
        QVERIFY(own(shared + u'/' + name, student, 0644));
    const QString htmlTarget =
        intoStudents ? folder.path(u"student/grab.html"_s) : home + u"/plan.odt"_s;
    const QString xlsxTarget =
        intoStudents ? folder.path(u"student/grab.xlsx"_s) : home + u"/marks.ods"_s;
    for (const auto &[name, target] :
         {std::pair{u"отчёт.html"_s, htmlTarget}, std::pair{u"отчёт.xlsx"_s, xlsxTarget}}) {
        const QByteArray link = QFile::encodeName(shared + u'/' + name);
        QVERIFY(::symlink(QFile::encodeName(target).constData(), link.constData()) == 0);
        QVERIFY(::lchown(link.constData(), student, student) == 0);
    }
    const State htmlBefore = stateOf(htmlTarget), xlsxBefore = stateOf(xlsxTarget);
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList studentsBefore = QDir(folder.path(u"student"_s)).entryList(all);
    const QStringList resultsBefore = QDir(shared).entryList(all);

    // The teacher's own session: the documents folder is the one in the teacher's home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    environment.remove(u"XDG_RUNTIME_DIR"_s);
    const Run run =
        runReport(QStringList{u"--reuid=%1"_s.arg(teacher), u"--regid=%1"_s.arg(teacher),
                              u"--clear-groups"_s, u"--"_s, program} +
                      output + QStringList{u"res"_s},
                  allowed(20), setpriv, environment);

    QVERIFY2(run.ended, described(run).constData());
    QTEST(run.status, "status");
    QCOMPARE(stateOf(htmlTarget), htmlBefore);
    QCOMPARE(stateOf(xlsxTarget), xlsxBefore);
    QCOMPARE(QDir(folder.path(u"student"_s)).entryList(all), studentsBefore);
    QCOMPARE(QDir(shared).entryList(all), resultsBefore);
    const QString documents = home + u"/Documents/res"_s;
    if (output.isEmpty()) {
        QVERIFY(reportMade(run, 3, nullptr, documents));
        QVERIFY2(QString::fromUtf8(run.out).contains(u"Отчёт записан в "_s + documents),
                 run.out.constData());
        for (const QString &name : {u"отчёт.html"_s, u"отчёт.xlsx"_s}) {
            const State made = stateOf(documents + u'/' + name);
            QCOMPARE(made.owner, teacher);
            QCOMPARE(made.mode, mode_t(S_IFREG | 0600));
        }
    } else {
        const QString line =
            u"kurstest-report: "_s + output[1] + u" не записан: на этом месте ссылка"_s;
        QVERIFY2(QString::fromUtf8(run.err).contains(line), described(run).constData());
        QVERIFY(!QFileInfo::exists(documents));
    }
}

void tst_ReportAttacks::forgedTotals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("points"); // as the class table shows them
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("note"); // beside the attempt

    const QString forger = u"Глеб Жуков"_s;
    results::Record r = record(u"d4"_s, forger, allWrong());
    r.points = 40;
    r.grade = u"5"_s;
    QTest::newRow("40 points and a 5 claimed, every answer wrong")
        << json(r) << u"0"_s << u"2"_s << u"20 из 20"_s
        << u"баллы в записи: 40, по ответам: 0 — запись изменена?"_s;
    r = record(u"d4"_s, forger, firstKey.left(5) + allWrong().mid(5));
    r.grade = u"5"_s;
    QTest::newRow("a 5 claimed for 10 points")
        << json(r) << u"10"_s << u"2"_s << u"20 из 20"_s
        << u"оценка в записи: 5, по её баллам: 2 — запись изменена?"_s;
    r = record(u"d4"_s, forger, firstKey.left(5));
    r.end = results::End::Time;
    r.answered = 20;
    QTest::newRow("20 answers claimed, 5 given")
        << json(r) << u"10"_s << u"2"_s << u"5 из 20"_s
        << u"ответов в записи: 20, на деле: 5 — запись изменена?"_s;
}

// The totals a record claims are a student's word: the report counts the answers against the
// key itself and says where the record disagrees.
void tst_ReportAttacks::forgedTotals()
{
    QFETCH(QByteArray, bytes);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder));
    QVERIFY(folder.write(u"res/forged.json"_s, bytes));

    const Run run = runReport({u"res"_s}, allowed(20));

    QVERIFY2(run.ended && run.status == 0, described(run).constData());
    QList<QHash<QString, QString>> table;
    QVERIFY(reportMade(run, 4, &table));
    const auto forged = std::find_if(table.cbegin(), table.cend(), [](const auto &row) {
        return row.value(u"Имя"_s) == u"Глеб Жуков";
    });
    QVERIFY(forged != table.cend());
    QTEST(forged->value(u"Баллы"_s), "points");
    QTEST(forged->value(u"Оценка"_s), "grade");
    QTEST(forged->value(u"Ответы"_s), "answers");
    // The page does not show the notes yet: the library's attempt holds them.
    const report::Report report = report::readReport({u"res"_s});
    const auto sitting = std::find_if(report.sittings.cbegin(), report.sittings.cend(),
                                      [](const auto &s) { return s.name == u"Глеб Жуков"; });
    QVERIFY(sitting != report.sittings.cend());
    QFETCH(QString, note);
    QVERIFY2(sitting->notes.contains(note), qPrintable(sitting->notes.join(u'\n')));
}

using Files = QMap<QString, QByteArray>;

// A second course's bank, as it lies beside the results folder.
const QByteArray secondBank = makeBank(20);

void tst_ReportAttacks::keptApart_data()
{
    QTest::addColumn<Files>("files"); // in the results folder
    QTest::addColumn<QString>("reason");

    const QString forger = u"Дарья Зайцева"_s;
    QTest::newRow("two records of one id with other contents")
        << Files{{u"d1.json"_s, json(record(u"d4"_s, forger, allWrong()))},
                 {u"d2.json"_s, json(record(u"d4"_s, forger, firstKey))}}
        << u"один id, а содержимое разное"_s;
    // An interrupted attempt's record, and one of its id that claims to take it further.
    results::Record cut = record(u"d4"_s, forger, allWrong().left(6));
    cut.end = results::End::Interrupted;
    cut.ended = cut.started.addSecs(120);
    results::Record further = record(u"d4"_s, forger, firstKey);
    further.interruptions = {{cut.ended, cut.ended.addSecs(60)}};
    QTest::newRow("an interrupted record and one of its id with other answers")
        << Files{{u"d1.json"_s, json(cut)}, {u"d2.json"_s, json(further)}}
        << u"один id, а содержимое разное"_s;
    further = record(u"d4"_s, u"Борис Орлов"_s, allWrong().left(6) + firstKey.mid(6));
    further.interruptions = {{cut.ended, cut.ended.addSecs(60)}};
    QTest::newRow("an interrupted record and one of its id under another name")
        << Files{{u"d1.json"_s, json(cut)}, {u"d2.json"_s, json(further)}}
        << u"один id, а содержимое разное"_s;
    results::Record r = record(u"d4"_s, forger, firstKey);
    r.bank.file = u"Quest2.bse"_s;
    QTest::newRow("a first-course attempt at the second course's bank file")
        << Files{{u"d.json"_s, json(r)}} << u"её ответы не судятся чужим ключом"_s;
    r = record(u"d4"_s, forger, firstKey);
    r.bank.sha256 = QString::fromLatin1(
        QCryptographicHash::hash(secondBank, QCryptographicHash::Sha256).toHex());
    QTest::newRow("a first-course attempt at the second course's bank version")
        << Files{{u"d.json"_s, json(r)}} << u"её ответы не судятся чужим ключом"_s;
}

// An attempt the first course's key cannot judge, or one whose id another record claims with
// other contents, is not counted, and its answers enter no question's figures.
void tst_ReportAttacks::keptApart()
{
    QFETCH(Files, files);
    QFETCH(QString, reason);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder));
    QVERIFY(folder.write(u"Quest2.bse"_s, secondBank));
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(folder.write(u"res/"_s + it.key(), it.value()));

    const Run run = runReport({u"res"_s}, allowed(20));

    // Read, though not counted: the report is written.
    QVERIFY2(run.ended && (run.status == 0 || run.status == 1), described(run).constData());
    QList<QHash<QString, QString>> table;
    QVERIFY(reportMade(run, 3, &table));
    QVERIFY(!namesIn(table).contains(u"Дарья Зайцева"_s));
    // One group of attempts, the class's own, and no other bank version judged.
    const QStringList groups =
        QString::fromUtf8(run.out).split(u'\n').filter(QRegularExpression(u"^\\d курс, банк "_s));
    QCOMPARE(groups.size(), 1);
    QVERIFY2(groups.front().startsWith(u"1 курс, банк aaaaaaaaaaaa: попыток 3,"),
             qPrintable(groups.front()));

    const report::Report report = report::readReport({u"res"_s});
    QCOMPARE(report.sittings.size(), 3);
    QCOMPARE(report.apart.size(), files.size());
    for (const report::Apart &apart : report.apart) {
        QVERIFY2(files.contains(QFileInfo(apart.sitting.source).fileName()),
                 qPrintable(apart.sitting.source));
        QVERIFY2(apart.reason.contains(reason), qPrintable(apart.reason));
    }
}

void tst_ReportAttacks::longJournal_data()
{
    QTest::addColumn<bool>("ids");

    QTest::newRow("100,000 lines with ids") << true;
    QTest::newRow("100,000 lines from before ids") << false;
}

// A year of a school's journal, or a student's padding of it, merges in a few seconds: each
// line is matched by a lookup, never against every line before it.
void tst_ReportAttacks::longJournal()
{
    QFETCH(bool, ids);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder));
    QByteArray journal = ids ? "time,name,course,points,grade,answered,questions,ended,id\r\n"
                             : "time,name,course,points,grade,answered,questions,ended\r\n";
    const qint64 last = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600;
    constexpr int lines = 100000;
    for (int i = 0; i < lines; ++i) {
        journal += QDateTime::fromSecsSinceEpoch(last - 60 * i, QTimeZone(3 * 3600))
                       .toString(Qt::ISODate)
                       .toLatin1() +
                   ",S" + QByteArray::number(i) + ",1,20,2,20,20,answers";
        if (ids)
            journal += ',' + QByteArray::number(i, 16).rightJustified(32, '0');
        journal += "\r\n";
    }
    QVERIFY(folder.write(u"res/journal.csv"_s, journal));

    const Run run = runReport({u"res"_s}, allowed(15));

    QVERIFY2(run.ended && run.status == 0, described(run).left(2000).constData());
    QVERIFY(reportMade(run, lines + 3));
    qInfo("%d lines merged in %lld ms", lines, run.milliseconds);
}

void tst_ReportAttacks::terminalEscapes_data()
{
    QTest::addColumn<QString>("name"); // in the results folder
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown"); // what stands in its place on the terminal

    const QString esc(QChar(0x1b));
    const QString bel(QChar(0x07));
    QTest::newRow("a name that clears the screen and fakes a line")
        << esc + u"[2J"_s + esc + u"[H"_s + esc + u"[32mВсё прочитано"_s + esc + u"[8m.json"_s
        << QByteArray("{") << u"\\x1b[2J\\x1b[H\\x1b[32mВсё прочитано\\x1b[8m.json"_s;
    QTest::newRow("a line break in a name")
        << u"r\nПопыток: 40 (с ответами: 40). Пропущено: 0..json"_s << QByteArray("{")
        << u"r\\x0aПопыток: 40"_s;
    QTest::newRow("a carriage return in a name")
        << u"r\rkurstest-report: всё прочитано.json"_s << QByteArray("{")
        << u"r\\x0dkurstest-report: всё прочитано.json"_s;
    QTest::newRow("a C1 control sequence in a name")
        << u"r"_s + QChar(0x9b) + u"2J.json"_s << QByteArray("{") << u"r\\x9b2J.json"_s;
    QTest::newRow("a right-to-left override in a name")
        << u"r"_s + QChar(0x202e) + u"nosj.json"_s << QByteArray("{") << u"r\\u202enosj.json"_s;
    results::Record r = record(u"d4"_s, u"Глеб Жуков"_s, allWrong());
    r.id = esc + u"]0;PWNED"_s + bel + QString(24, u'0');
    QTest::newRow("an id that retitles the terminal")
        << u"forged.json"_s << json(r) << u"\\x1b]0;PWNED\\x07"_s;
}

// What the report prints of a student's file, its name or what it holds, is text on the
// teacher's terminal and nothing more: no escape sequence, no line of its own.
void tst_ReportAttacks::terminalEscapes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeClass(folder));
    QVERIFY(folder.write(u"res/"_s + name, bytes));

    const Run run = runReport({u"res"_s}, allowed(20));

    QVERIFY2(run.ended && run.status == 1, described(run).constData());
    for (const QByteArray &raw : {QByteArray("\x1b"), QByteArray("\x07"), QByteArray("\r"),
                                  QByteArray("\xc2\x9b"), QByteArray("\xe2\x80\xae")}) {
        QVERIFY2(!run.out.contains(raw), run.out.toHex(' ').constData());
        QVERIFY2(!run.err.contains(raw), run.err.toHex(' ').constData());
    }
    // One skipped file, one line.
    QCOMPARE(summaryOf(run.out).skipped, 1);
    const QStringList lines = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.front().startsWith(u"kurstest-report: res/"_s) && lines.front().contains(shown),
             qPrintable(lines.front()));
    QVERIFY(reportMade(run, 3));
}

QTEST_GUILESS_MAIN(tst_ReportAttacks)

#include "tst_reportattacks.moc"
