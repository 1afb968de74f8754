// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChildProcess.h"
#include "Csv.h"
#include "FileSizeLimit.h"
#include "HelperChecks.h"
#include "TestFolder.h"
#include "Unprivileged.h"
#include "io/Csv.h"
#include "results/Journal.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using results::End;
using results::Record;

namespace {

// Kept apart from the header because the two don't always go together: a file that already holds
// just these three bytes gets the header alone, and the CSV reader is given the bytes after them.
const QByteArray mark = "\xEF\xBB\xBF";
// Nine columns with the id last. The checks on records read back use these positions: 1 for the
// name, 5 for answered, 7 for ended, 8 for the id.
const QByteArray header = "time,name,course,points,grade,answered,questions,ended,id\r\n";
// What a journal of the previous version starts with: eight columns, no byte-order mark.
const QByteArray headerWithoutId = "time,name,course,points,grade,answered,questions,ended\r\n";
// 32 hex digits with the letters in lower case. The capitals case needs letters in it to differ
// from this, and the malformed ids are cut from it, so a new value must keep both properties.
const QString sampleId = QStringLiteral("5f3c09a1d2b84e67a0c1e2f3a4b5c6d7");

// A fixed offset from UTC, in seconds, rather than the local zone, so the expected text doesn't
// depend on the machine's settings. at(3 * 3600) is 09:30:05+03:00, the moment 06:30:05 UTC.
QDateTime at(int offsetSeconds)
{
    return QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(offsetSeconds));
}

Record sampleRecord(const QString &name = QStringLiteral("Орлова"), const QString &id = sampleId)
{
    Record record;
    record.id = id;
    record.name = name;
    record.course = 1;
    record.ended = at(3 * 3600);
    record.end = End::Answers;
    record.points = 40;
    record.grade = QStringLiteral("5");
    record.answered = 20;
    record.questions = 20;
    return record;
}

// What append gave: the reason it failed, or "<written>".
QString outcome(const io::Status &status)
{
    return status.ok() ? QStringLiteral("<written>") : status.failure().words;
}

// Must be the same text as outcome gives for success, as the tests compare the two.
const QString written = QStringLiteral("<written>");

// The sample record in a journal of this version, and in one of the previous version.
QByteArray sampleLine()
{
    // Built as UTF-8 bytes, so its size counts bytes, not letters: the six Cyrillic letters of the
    // name take 12, and the whole line with CR LF takes 94. The full-disk cases reckon with that
    // size.
    return (QStringLiteral("2026-12-15T09:30:05+03:00,Орлова,1,40,5,20,20,answers,") + sampleId +
            QStringLiteral("\r\n"))
        .toUtf8();
}

QByteArray sampleLineWithoutId()
{
    // The same record without the id and the comma before it, so it fits eight columns.
    return QStringLiteral("2026-12-15T09:30:05+03:00,Орлова,1,40,5,20,20,answers\r\n").toUtf8();
}

// A record of another attempt, with an id of its own.
const QByteArray earlierLine =
    "2026-12-14T10:00:00+03:00,A,2,0,2,1,20,time,C0FFEE00C0FFEE00C0FFEE00C0FFEE00\r\n";

// A file that can't be opened gives an empty array. The case that uses it then fails rather than
// passes, since an empty journal gets the header and nine columns instead of the expected
// eight-column line.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(KURSTEST_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The id journal_writer gives record k of writer `tag`.
QString writerRecordId(const QString &tag, int k)
{
    // An MD5 sum is 16 bytes, so its hex form has exactly the 32 digits an id needs. The slash
    // keeps tag and number apart: "1/11" and "11/1" would otherwise hash the same text. The writer
    // program must compute it in the same way, or the comparison of ids fails.
    return QString::fromLatin1(QCryptographicHash::hash((tag + u'/' + QString::number(k)).toUtf8(),
                                                        QCryptographicHash::Md5)
                                   .toHex());
}

// Another program that holds the journal locked: it takes the lock, says so, and lets it
// go after `holdMs`, or as soon as release() is called, or when the test dies.
class LockHolder
{
public:
    LockHolder() = default;
    // A copy would close the same descriptor and wait for the same process a second time, so
    // copying is ruled out.
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    // Closing the pipe comes first: it wakes the other program, which would otherwise sit out the
    // rest of its holding time while it is waited for. Both members are -1 after release(), so
    // nothing is done twice, and a test that fails midway still ends the program here.
    ~LockHolder()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_pid > 0)
            child::wait(m_pid, 10);
    }

    // Two pipes tie the processes together. Over `ready` the child sends one byte once it has the
    // lock; `release` carries no data, its closing being the signal to let go. Returning true
    // therefore means the lock is already held, and a test may try its append straight away.
    [[nodiscard]] bool start(const QString &path, int holdMs)
    {
        int ready[2];
        int release[2];
        // O_CLOEXEC keeps the pipe ends out of programs started later. One that inherited the
        // write end of `release` would hold that pipe open, and closing it here would no longer
        // wake the child.
        HELPER_COMPARE(::pipe2(ready, O_CLOEXEC), 0);
        HELPER_COMPARE(::pipe2(release, O_CLOEXEC), 0);
        const QByteArray name = QFile::encodeName(path);
        // The child first closes the ends it doesn't use. Its own copy of the write end of
        // `release` matters most: while that stayed open, the pipe could not hang up, and neither
        // release() nor the death of the test would be noticed before the holding time ran out.
        m_pid = child::start([&] {
            ::close(ready[0]);
            ::close(release[1]);
            // O_CREAT makes a missing journal, so a test that starts without a file finds an empty
            // one once the lock is taken.
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            // Without LOCK_NB this waits until the lock is granted. On failure the child exits,
            // which closes its end of `ready`, and the parent sees end of file instead of the
            // byte.
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                return 1;
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                return 1;
            // Poll reports a hang-up without being asked for it, so closing the other end is
            // enough to wake this. With no hang-up it returns after `holdMs`. Either way the
            // process ends, and its lock with it.
            pollfd released{release[0], POLLIN, 0};
            ::poll(&released, 1, holdMs);
            return 0; // the lock ends with the process
        });
        ::close(ready[1]);
        ::close(release[0]);
        // Stored before the checks below, so that when one of them returns early the destructor
        // still closes the pipe and ends the child.
        m_release = release[1];
        HELPER_VERIFY(m_pid > 0);
        pollfd locked{ready[0], POLLIN, 0};
        char byte = 0;
        // End of file wakes the poll too, but then the read gives 0 rather than 1, so a child that
        // failed isn't taken for one that holds the lock. The parent's own write end has to be
        // closed before this, or end of file would never come.
        const bool said = ::poll(&locked, 1, 10000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        HELPER_VERIFY2(said, "the other program did not take the lock");
        return true;
    }

    // Lets the lock go and waits for the program to end.
    [[nodiscard]] bool release()
    {
        ::close(m_release);
        m_release = -1;
        const std::optional<int> status = child::wait(m_pid, 10);
        m_pid = -1;
        // The child exits with 1 when it could not open or lock the file or could not report it.
        HELPER_VERIFY(child::exitedWith(status, 0));
        return true;
    }

private:
    pid_t m_pid = -1;
    // Write end of the `release` pipe, or -1 when there is none to close.
    int m_release = -1;
};

// The sample attempt as the program records it when it stops after `answered` answers.
Record interruptedRecord(int answered, int points, const QString &name = QStringLiteral("Орлова"))
{
    Record record = sampleRecord(name);
    record.end = End::Interrupted;
    record.answered = answered;
    record.points = points;
    record.grade = QStringLiteral("2");
    return record;
}

QByteArray line(const QString &fields)
{
    return (fields + QStringLiteral("\r\n")).toUtf8();
}

// What a line is once the journal made it blank: spaces, then its line end.
QByteArray blanked(const QByteArray &line)
{
    return QByteArray(line.size() - 2, ' ') + "\r\n";
}

// Where the rows of the journal `bytes` start, after its byte-order mark, as a forgiving reader
// finds them, and the end of the last.
QList<qsizetype> rowStarts(const QByteArray &bytes)
{
    QList<qsizetype> starts;
    qsizetype pos = bytes.startsWith(mark) ? mark.size() : 0;
    bool ended = false;
    while (pos < bytes.size()) {
        starts.append(pos);
        io::readCsvRow(bytes, pos, ended);
    }
    starts.append(pos);
    return starts;
}

// The first cut of a write of `after` over `before`, which differ only between `from` and
// `to`, that leaves the table torn: one whose rows no longer end at `to`, so that the
// rows after it would be read as part of another. -1 when no cut does.
qsizetype tearingCut(const QByteArray &before, const QByteArray &after, qsizetype from,
                     qsizetype to)
{
    for (qsizetype k = from; k <= to; ++k) {
        const QByteArray cut = after.left(k) + before.mid(k);
        if (!rowStarts(cut).contains(to))
            return k;
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(End)
Q_DECLARE_METATYPE(Record)

// The journal file: what a record looks like, and how it is appended when the file is
// shared, missing, not a file, or on a full disk.
class TestJournalFile : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() and dropped by cleanup() around each row of test data, so no journal
    // carries over from one case to the next. It is also the current folder, which is why the
    // tests can use plain relative names.
    std::unique_ptr<TestFolder> folder;

    // The whole file read back as CSV: the header, then the records.
    [[nodiscard]] bool readJournal(const QString &name, QList<QStringList> &records)
    {
        const QByteArray bytes = folder->read(name);
        // This works just for journals that begin with the mark and the nine-column header; one
        // with other columns fails here, and the start of the file is shown.
        HELPER_VERIFY2(bytes.startsWith(mark + header), bytes.left(200).constData());
        // The mark has to go first, or it would become part of the first column's name.
        const std::optional<QList<QStringList>> rows = parseCsv(bytes.mid(mark.size()));
        HELPER_VERIFY2(rows.has_value(), bytes.right(400).constData());
        records = rows->mid(1);
        return true;
    }

    // Runs `append` with files limited to `limit` bytes, as on a full disk.
    io::Status appendWithFileLimit(rlim_t limit, const QString &name)
    {
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        const io::Status status = results::JournalFile(name).append(sampleRecord());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        return status;
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        QVERIFY(folder->isValid());
    }

    void cleanup()
    {
        // One test takes the write permission off the folder, and without it the files inside
        // can't be deleted. Giving the permissions back here rather than in that test covers the
        // case where it fails midway.
        if (folder)
            QFile::setPermissions(folder->path(QStringLiteral(".")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.reset();
    }

    // The name as a spreadsheet must read it: quoted where CSV needs it, never a formula.
    void nameField_data()
    {
        // The two expected texts differ on purpose. Quotes belong to the CSV form and vanish when
        // read back, while the apostrophe that guards against formulas becomes part of the value
        // and stays.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");    // as written in the line
        QTest::addColumn<QString>("readBack"); // as a CSV reader gives it back
        QTest::newRow("Latin") << "Smith"
                               << "Smith"
                               << "Smith";
        QTest::newRow("Cyrillic, written as UTF-8") << "Ёлкина Пётр"
                                                    << "Ёлкина Пётр"
                                                    << "Ёлкина Пётр";
        QTest::newRow("comma: quoted") << "Иванов, Пётр"
                                       << "\"Иванов, Пётр\""
                                       << "Иванов, Пётр";
        QTest::newRow("double quotes: quoted and doubled") << "Anna \"Annie\" Lee"
                                                           << "\"Anna \"\"Annie\"\" Lee\""
                                                           << "Anna \"Annie\" Lee";
        QTest::newRow("a lone quote") << "O\"Neil"
                                      << "\"O\"\"Neil\""
                                      << "O\"Neil";
        // A line break inside a name is kept, not replaced, so one record can span several lines
        // of the file. Each of the three forms of line break has to bring on the quotes by itself.
        QTest::newRow("CR LF: quoted") << "a\r\nb"
                                       << "\"a\r\nb\""
                                       << "a\r\nb";
        QTest::newRow("LF alone: quoted") << "a\nb"
                                          << "\"a\nb\""
                                          << "a\nb";
        QTest::newRow("CR alone: quoted") << "a\rb"
                                          << "\"a\rb\""
                                          << "a\rb";
        QTest::newRow("= guarded") << "=1+1"
                                   << "'=1+1"
                                   << "'=1+1";
        QTest::newRow("+ guarded") << "+79991234567"
                                   << "'+79991234567"
                                   << "'+79991234567";
        // A name that is plainly no formula is guarded too: the first character alone decides.
        QTest::newRow("- guarded") << "-Петров"
                                   << "'-Петров"
                                   << "'-Петров";
        QTest::newRow("@ guarded") << "@SUM(A1)"
                                   << "'@SUM(A1)"
                                   << "'@SUM(A1)";
        // The order of the two steps shows here: the apostrophe goes in front of the equals sign
        // and the quotes go around both. Quoting first would leave the apostrophe outside the
        // quotes, and the field would no longer be a properly quoted one.
        QTest::newRow("guarded, then quoted") << "=HYPERLINK(\"x\",\"y\")"
                                              << "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""
                                              << "'=HYPERLINK(\"x\",\"y\")";
        QTest::newRow("a sign inside is no formula") << "Анна-Мария = +@"
                                                     << "Анна-Мария = +@"
                                                     << "Анна-Мария = +@";
        QTest::newRow("an apostrophe first stays single") << "'Neil"
                                                          << "'Neil"
                                                          << "'Neil";
        QTest::newRow("semicolon and space need no quotes") << "a; b"
                                                            << "a; b"
                                                            << "a; b";
    }

    void nameField()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(QString, readBack);
        const QByteArray line = results::journalLine(sampleRecord(name));
        QCOMPARE(line,
                 (QStringLiteral("2026-12-15T09:30:05+03:00,") + field +
                  QStringLiteral(",1,40,5,20,20,answers,") + sampleId + QStringLiteral("\r\n"))
                     .toUtf8());
        const std::optional<QList<QStringList>> rows = parseCsv(line);
        QVERIFY(rows.has_value());
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().size(), 9);
        QCOMPARE(rows->first().at(1), readBack);
    }

    // Read back, a name is as the student typed it: the guard written before a formula
    // comes off again, and only that.
    void nameReadBack_data() { nameField_data(); }

    void nameReadBack()
    {
        QFETCH(QString, name);
        const QByteArray journal =
            mark + results::journalHeader + results::journalLine(sampleRecord(name));
        std::optional<results::JournalReader> reader =
            results::JournalReader::open(journal, 64, 4096);
        QVERIFY(reader.has_value());
        QCOMPARE(reader->columns(), results::journalColumns());
        QVERIFY(!reader->atEnd());
        const results::JournalRow row = reader->next();
        QCOMPARE(row.number(), 2);
        QCOMPARE(row.name(), name);
        QCOMPARE(row.end(), std::optional<End>(End::Answers));
        QCOMPARE(row.text(u"id"), sampleId);
        QVERIFY(reader->atEnd());
    }

    void figures_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("questions");
        QTest::addColumn<End>("ended");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("tail");
        const QString id = QStringLiteral("0123456789abcdef0123456789ABCDEF");
        QTest::newRow("first course, all answered")
            << 1 << 40 << "5" << 20 << 20 << End::Answers << id
            << QStringLiteral("1,40,5,20,20,answers,") + id;
        QTest::newRow("second course, time up after two")
            << 2 << 4 << "2" << 2 << 25 << End::Time << id
            << QStringLiteral("2,4,2,2,25,time,") + id;
        QTest::newRow("empty bank: nothing asked") << 1 << 0 << "2" << 0 << 0 << End::Answers << id
                                                   << QStringLiteral("1,0,2,0,0,answers,") + id;
        QTest::newRow("window closed mid-attempt") << 2 << 6 << "2" << 3 << 20 << End::Closed << id
                                                   << QStringLiteral("2,6,2,3,20,closed,") + id;
        QTest::newRow("no id: an empty last field")
            << 1 << 40 << "5" << 20 << 20 << End::Answers << QString() << "1,40,5,20,20,answers,";
    }

    void figures()
    {
        QFETCH(int, course);
        QFETCH(int, points);
        QFETCH(QString, grade);
        QFETCH(int, answered);
        QFETCH(int, questions);
        QFETCH(End, ended);
        QFETCH(QString, id);
        QFETCH(QString, tail);
        Record record = sampleRecord(QStringLiteral("N"), id);
        record.course = course;
        record.points = points;
        record.grade = grade;
        record.answered = answered;
        record.questions = questions;
        record.end = ended;
        QCOMPARE(QString::fromUtf8(results::journalLine(record)),
                 QStringLiteral("2026-12-15T09:30:05+03:00,N,") + tail + QStringLiteral("\r\n"));
    }

    // The offset is always written, zero included, and whole minutes of it are kept.
    void time_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("three hours east") << at(3 * 3600) << "2026-12-15T09:30:05+03:00";
        // Qt's own ISO format writes "Z" for UTC, so this row and the zero offset below catch a
        // journalTime that merely relies on it.
        QTest::newRow("UTC as +00:00")
            << QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone::utc())
            << "2026-12-15T09:30:05+00:00";
        QTest::newRow("zero offset as +00:00") << at(0) << "2026-12-15T09:30:05+00:00";
        QTest::newRow("five hours west") << at(-5 * 3600) << "2026-12-15T09:30:05-05:00";
        QTest::newRow("five and three quarter hours east")
            << at(5 * 3600 + 45 * 60) << "2026-12-15T09:30:05+05:45";
        // The minus covers hours and minutes together: -12600 seconds is -03:30. Rounding the
        // hours down separately would give -04 with minutes left over.
        QTest::newRow("three and a half hours west")
            << at(-(3 * 3600 + 30 * 60)) << "2026-12-15T09:30:05-03:30";
        QTest::newRow("small figures padded")
            << QDateTime(QDate(2027, 1, 2), QTime(3, 4, 0), QTimeZone(3600))
            << "2027-01-02T03:04:00+01:00";
    }

    void time()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(results::journalTime(time), text);
        QCOMPARE(QDateTime::fromString(text, Qt::ISODate).toMSecsSinceEpoch(),
                 time.toMSecsSinceEpoch());
    }

    // A new or empty file gets the byte-order mark and this version's header; a file with
    // lines keeps them, and its columns: the record goes in under the names of its first
    // line, or in the first eight columns when that line names none.
    void columnsOfTheFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        // The bytes expected after `before`, which itself must stay as it was.
        QTest::addColumn<QByteArray>("added");
        const QByteArray earlier = earlierLine;
        QTest::newRow("new file") << false << QByteArray() << mark + header + sampleLine();
        QTest::newRow("empty file") << true << QByteArray() << mark + header + sampleLine();
        // The mark is already there, so the header follows without a second one.
        QTest::newRow("only a byte-order mark, as an editor leaves an empty file")
            << true << mark << header + sampleLine();
        QTest::newRow("this version's journal") << true << mark + header + earlier << sampleLine();
        QTest::newRow("previous version's journal: eight columns, no mark")
            << true << fixture("journal_without_ids.csv") << sampleLineWithoutId();
        // The mark doesn't decide the version, the column names do: with no id column in the
        // header, no id is written.
        QTest::newRow("eight columns after a mark")
            << true << mark + headerWithoutId << sampleLineWithoutId();
        // Fields follow the order of the header. Names the journal doesn't know, here room and
        // mark, get empty fields, so the added line keeps five fields and ends in a comma.
        QTest::newRow("reordered, with columns of the teacher's own")
            << true << QByteArray("name,room,id,time,mark\r\nA,12,,2026-12-14,5\r\n")
            << (QStringLiteral("Орлова,,") + sampleId +
                QStringLiteral(",2026-12-15T09:30:05+03:00,\r\n"))
                   .toUtf8();
        // Quotes are taken off the names before they are matched. The added line ends in CR LF
        // even though the lines before it end in LF.
        QTest::newRow("quoted names and LF line ends, as a spreadsheet may save")
            << true << QByteArray("\"time\",\"name\",\"grade\"\nx,y,3\n")
            << QStringLiteral("2026-12-15T09:30:05+03:00,Орлова,5\r\n").toUtf8();
        QTest::newRow("spaces around the names")
            << true << QByteArray("time , name,points\r\n")
            << QStringLiteral("2026-12-15T09:30:05+03:00,Орлова,40\r\n").toUtf8();
        // The line end that is missing goes in first, or the record would run on in the header's
        // own line.
        QTest::newRow("a header alone, without its line end")
            << true << QByteArray("name,time")
            << QStringLiteral("\r\nОрлова,2026-12-15T09:30:05+03:00\r\n").toUtf8();
        // Without CR LF before it the new record would join the last one. The next row has the CR
        // left over, so LF alone completes the pair.
        QTest::newRow("a last line without its line end")
            << true << mark + header + earlier.chopped(2) << "\r\n" + sampleLine();
        QTest::newRow("a last line ending in a lone CR")
            << true << mark + header + earlier.chopped(1) << "\n" + sampleLine();
        QTest::newRow("no header: the first line is a record")
            << true << QByteArray("kept as it was\r\n") << sampleLineWithoutId();
        // Some known names are not enough. Without "name" the line doesn't count as a header, so
        // the record goes in with the eight columns, although "id" is among the names.
        QTest::newRow("a first line without \"name\"")
            << true << QByteArray("time,points,id\r\n") << sampleLineWithoutId();
        // The line begins with three known names, yet at over 5000 bytes it isn't taken for a
        // header, and the eight columns are used.
        QTest::newRow("a first line longer than a header can be")
            << true << "time,name,id," + QByteArray(5000, 'x') + "\r\n"
            << sampleLineWithoutId();
    }

    void columnsOfTheFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, added);
        if (exists)
            QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        const results::JournalFile journal(QStringLiteral("results.csv"));
        QVERIFY(journal.isOn());
        QCOMPARE(outcome(journal.append(sampleRecord())), written);
        QCOMPARE(folder->read(QStringLiteral("results.csv")), before + added);
        QCOMPARE(folder->entries(), QStringList{QStringLiteral("results.csv")});
    }

    // A record is delivered again when its first delivery was not known to have gone in: a
    // journal with an id column takes each id once, and says the record is written.
    void eachIdOnce_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("secondId");
        QTest::addColumn<QStringList>("names"); // the names of the records, in order
        const QString other = QStringLiteral("00000000000000000000000000000001");
        const QStringList once = {QStringLiteral("Первый")};
        const QStringList both = {QStringLiteral("Первый"), QStringLiteral("Второй")};
        // The second record is named "Второй" in all the cases, so its absence from the names
        // shows that it was recognized as a repeat.
        QTest::newRow("same id twice: one line")
            << QByteArray() << "Первый" << sampleId << sampleId << once;
        // Ids are compared without regard to case, although they are written as given.
        QTest::newRow("same id in capitals")
            << QByteArray() << "Первый" << sampleId << sampleId.toUpper() << once;
        // The line break inside the quotes puts the first record's id on the second line of that
        // record. A search that took each line of the file for a record would look for the id in
        // the wrong field.
        QTest::newRow("same id after a quoted name that runs over lines")
            << QByteArray() << "Первый, \"Ф\"\r\nx" << sampleId << sampleId
            << QStringList{QStringLiteral("Первый, \"Ф\"\r\nx")};
        QTest::newRow("same id, id column first")
            << QByteArray("id,time,name\r\n") << "Первый" << sampleId << sampleId << once;
        QTest::newRow("two ids: two lines")
            << QByteArray() << "Первый" << sampleId << other << both;
        // Two empty ids are not the same id. Treating them as equal would lose each record without
        // an id after the first.
        QTest::newRow("no ids: every record goes in")
            << QByteArray() << "Первый" << QString() << QString() << both;
        // The same text stands in the name field of the first record, whose id is empty. Only the
        // id column counts, so a search of the whole file for these digits would wrongly drop the
        // second record.
        QTest::newRow("the id in a name is no delivery")
            << QByteArray() << sampleId << QString() << sampleId
            << QStringList{sampleId, QStringLiteral("Второй")};
        QTest::newRow("a journal without ids cannot tell")
            << headerWithoutId << "Первый" << sampleId << sampleId << both;
    }

    void eachIdOnce()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, firstName);
        QFETCH(QString, firstId);
        QFETCH(QString, secondId);
        QFETCH(QStringList, names);
        if (!before.isEmpty())
            QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        const results::JournalFile journal(QStringLiteral("results.csv"));
        QCOMPARE(outcome(journal.append(sampleRecord(firstName, firstId))), written);
        QCOMPARE(outcome(journal.append(sampleRecord(QStringLiteral("Второй"), secondId))),
                 written);
        QByteArray bytes = folder->read(QStringLiteral("results.csv"));
        if (bytes.startsWith(mark))
            bytes.remove(0, mark.size());
        const std::optional<QList<QStringList>> rows = parseCsv(bytes);
        QVERIFY(rows.has_value());
        const qsizetype nameColumn = rows->first().indexOf(QStringLiteral("name"));
        QVERIFY(nameColumn >= 0);
        QStringList found;
        for (const QStringList &row : rows->mid(1))
            found.append(row.value(nameColumn));
        QCOMPARE(found, names);
    }

    // An id is 32 hex digits or nothing; anything else is refused before the file is touched.
    void badIdRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("31 digits") << sampleId.chopped(1);
        QTest::newRow("33 digits") << sampleId + u'0';
        QTest::newRow("not hex") << QStringLiteral("g") + sampleId.mid(1);
        QTest::newRow("a comma") << QStringLiteral(",") + sampleId.mid(1);
        // Blanks are not trimmed from an id, unlike those around the column names of a header.
        QTest::newRow("spaces around") << u' ' + sampleId + u' ';
        // The length is still 32 and the letter looks like a hex digit, but it is another
        // character.
        QTest::newRow("Cyrillic look-alike") << QStringLiteral("а") + sampleId.mid(1);
    }

    void badIdRefused()
    {
        QFETCH(QString, id);
        const results::JournalFile journal(QStringLiteral("results.csv"));
        const QString reason =
            QStringLiteral("the record id \"%1\" is not 32 hexadecimal digits").arg(id);
        QCOMPARE(outcome(journal.append(sampleRecord(QStringLiteral("N"), id))), reason);
        QVERIFY(folder->entries().isEmpty());
        const QByteArray before = mark + header + sampleLine();
        QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        QCOMPARE(outcome(journal.append(sampleRecord(QStringLiteral("N"), id))), reason);
        QCOMPARE(folder->read(QStringLiteral("results.csv")), before);
    }

    // Another program holds the journal locked: the append waits for it at most as long as
    // it was told, and gives up with the file as it was; once the lock is free it goes in.
    void lockedByAnotherProgram_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("holdMs"); // how long the other program keeps the lock
        QTest::addColumn<int>("lockWaitMs");
        QTest::addColumn<bool>("goesIn");
        QTest::addColumn<int>("leastMs"); // how long the append takes, at least
        QTest::addColumn<int>("mostMs");  // and at most
        const QByteArray journal = mark + header + earlierLine;
        // The wait of 300 ms ends long before the lock does at 3000. Between 300 and 1000 ms shows
        // that the append waited its full time and then gave up without the lock being freed.
        QTest::newRow("held past the wait: refused after it")
            << journal << 3000 << 300 << false << 300 << 1000;
        // The lock holder creates the file. That it is still empty afterwards shows that the
        // header isn't written before the lock is held.
        QTest::newRow("held past the wait, a new journal left empty")
            << QByteArray() << 3000 << 300 << false << 300 << 1000;
        QTest::newRow("no wait at all: refused at once")
            << journal << 3000 << 0 << false << 0 << 200;
        // The lock is held for 200 ms, but the least time is 100, because the holding time starts
        // before the timer does. The most, 1900, is below the wait of 2000: the append goes in
        // when the lock comes free, not at the end of its wait.
        QTest::newRow("let go within the wait: goes in")
            << journal << 200 << 2000 << true << 100 << 1900;
    }

    void lockedByAnotherProgram()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, holdMs);
        QFETCH(int, lockWaitMs);
        QFETCH(bool, goesIn);
        QFETCH(int, leastMs);
        QFETCH(int, mostMs);
        const QString path = folder->path(QStringLiteral("results.csv"));
        if (!before.isEmpty())
            QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        LockHolder holder;
        QVERIFY(holder.start(path, holdMs));
        const QByteArray added = before.isEmpty() ? mark + header + sampleLine() : sampleLine();

        QElapsedTimer timer;
        timer.start();
        const io::Status status =
            results::appendToJournal(path, sampleRecord(), std::chrono::milliseconds(lockWaitMs));
        const qint64 took = timer.elapsed();
        QCOMPARE(outcome(status),
                 goesIn ? written : QStringLiteral("the journal is locked by another program"));
        QVERIFY2(took >= leastMs && took <= mostMs, qPrintable(QString::number(took)));
        QCOMPARE(folder->read(QStringLiteral("results.csv")), goesIn ? before + added : before);
        QCOMPARE(folder->entries(), QStringList{QStringLiteral("results.csv")});

        // Delivered again once the lock is free: it goes in, and only once.
        QVERIFY(holder.release());
        QCOMPARE(
            outcome(results::appendToJournal(path, sampleRecord(), std::chrono::milliseconds(0))),
            written);
        QCOMPARE(folder->read(QStringLiteral("results.csv")), before + added);
    }

    // A relative name is found in the folder that was current when it was named.
    void relativeNameFoundWhenNamed()
    {
        const results::JournalFile journal(QStringLiteral("results.csv"));
        QCOMPARE(journal.fileName(), QStringLiteral("results.csv"));
        TestFolder elsewhere;
        QVERIFY(elsewhere.isValid());
        QCOMPARE(outcome(journal.append(sampleRecord())), written);
        QCOMPARE(folder->read(QStringLiteral("results.csv")), mark + header + sampleLine());
        QVERIFY(elsewhere.entries().isEmpty());
    }

    // Something that is no journal is refused at once, and left as it was.
    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // The reasons in this row and the last two are the system's own texts for EISDIR, ENOENT
        // and ENOTDIR. That a FIFO is no regular file is the journal's own finding.
        QTest::newRow("a folder") << "folder"
                                  << "results.csv"
                                  << "Is a directory";
        // Opening a FIFO for writing normally blocks until someone reads it, so a plain open would
        // hang here instead of being refused.
        QTest::newRow("a FIFO nobody reads") << "fifo"
                                             << "results.csv"
                                             << "not a regular file";
        // With a reader there the FIFO opens without trouble, so the refusal has to come from
        // looking at the kind of file.
        QTest::newRow("a FIFO being read") << "read fifo"
                                           << "results.csv"
                                           << "not a regular file";
        QTest::newRow("a missing folder") << "none"
                                          << "missing/results.csv"
                                          << "No such file or directory";
        QTest::newRow("a file where a folder should be") << "file"
                                                         << "results.csv/more.csv"
                                                         << "Not a directory";
    }

    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        int reader = -1;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(name));
        } else if (kind.endsWith(QLatin1String("fifo"))) {
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
            if (kind.startsWith(QLatin1String("read")))
                reader = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK);
        } else if (kind == QLatin1String("file")) {
            QVERIFY(folder->write(QStringLiteral("results.csv"), "a file\r\n"));
        }
        const QStringList before = folder->entries();
        QCOMPARE(outcome(results::JournalFile(name).append(sampleRecord())), reason);
        QCOMPARE(folder->entries(), before);
        if (reader >= 0) {
            char byte;
            const ssize_t got = ::read(reader, &byte, 1);
            ::close(reader);
            QCOMPARE(got, ssize_t(0)); // nothing went down the pipe
        }
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(name).isEmpty());
        if (kind == QLatin1String("file"))
            QCOMPARE(folder->read(QStringLiteral("results.csv")), QByteArray("a file\r\n"));
    }

    // Files that the user may not write, or not read: as root these run again as an
    // unprivileged user. A journal that may be added to but not read shows no columns, and
    // gets the eight that every journal has had, nor its lines: none is written over.
    void permissions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QByteArray>("added");
        const QByteArray journal = mark + header + earlierLine;
        QTest::newRow("a read-only journal")
            << "read-only" << journal << "Permission denied" << QByteArray();
        QTest::newRow("a new journal in a read-only folder")
            << "folder" << QByteArray() << "Permission denied" << QByteArray();
        QTest::newRow("a journal that may be written, not read")
            << "write-only" << journal << written << sampleLineWithoutId();
        QTest::newRow("a journal that may be written, not read, with the attempt interrupted")
            << "write-only" << mark + header + results::journalLine(interruptedRecord(6, 12))
            << written << sampleLineWithoutId();
        QTest::newRow("an empty journal that may be written, not read")
            << "write-only" << QByteArray() << written << mark + header + sampleLine();
    }

    void permissions()
    {
        if (geteuid() == 0) {
            QString skipped;
            QVERIFY(runUnprivileged(skipped));
            if (!skipped.isEmpty())
                QSKIP(qPrintable(skipped));
            return;
        }
        QFETCH(QString, kind);
        QFETCH(QByteArray, before);
        QFETCH(QString, result);
        QFETCH(QByteArray, added);
        const QString name = QStringLiteral("results.csv");
        if (kind == QLatin1String("folder")) {
            QVERIFY(QFile::setPermissions(folder->path(QStringLiteral(".")),
                                          QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(folder->write(name, before));
            QVERIFY(QFile::setPermissions(
                name, kind == QLatin1String("read-only") ? QFile::ReadOwner : QFile::WriteOwner));
        }
        const QStringList entries = folder->entries();
        QCOMPARE(outcome(results::JournalFile(name).append(sampleRecord())), result);
        QCOMPARE(folder->entries(), entries);
        if (kind != QLatin1String("folder")) {
            QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner));
            QCOMPARE(folder->read(name), before + added);
        }
    }

    // A full disk takes none or only some of a record: the journal is left as it was, with
    // no torn line for the next record to run into, and the next record goes in whole.
    void fullDiskLeavesNoTornLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("room"); // bytes the disk still takes
        QTest::addColumn<QString>("reason");
        const QByteArray earlier = mark + header + earlierLine;
        // 94 bytes, the figure that the expected messages are built on.
        const int whole = int(sampleLine().size());
        // With no room the write fails outright and the reason is the system's text for EFBIG. As
        // soon as some bytes fit, the reason is the count instead.
        QTest::newRow("no room at all") << earlier << 0 << "File too large";
        QTest::newRow("room for some of the record")
            << earlier << 10 << QStringLiteral("only 10 of %1 bytes could be written").arg(whole);
        // 3 bytes of mark, 59 of header and 94 of record make 156 in one write. The 20 that fit
        // end inside the header, and the file must be empty again afterwards.
        QTest::newRow("room for some of the header")
            << QByteArray() << 20
            << QStringLiteral("only 20 of %1 bytes could be written")
                   .arg(mark.size() + header.size() + whole);
        // CR LF and the record make 96 bytes, and the 2 that fit are just the line end. Even that
        // harmless part is taken back, so the file still ends without it.
        QTest::newRow("room for the line end that a last line lacked")
            << earlier.chopped(2) << 2
            << QStringLiteral("only 2 of %1 bytes could be written").arg(2 + whole);
    }

    void fullDiskLeavesNoTornLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, room);
        QFETCH(QString, reason);
        QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        QCOMPARE(outcome(appendWithFileLimit(rlim_t(before.size() + room),
                                             QStringLiteral("results.csv"))),
                 reason);
        QCOMPARE(folder->read(QStringLiteral("results.csv")), before);
        QCOMPARE(folder->entries(), QStringList{QStringLiteral("results.csv")});

        QCOMPARE(
            outcome(results::JournalFile(QStringLiteral("results.csv")).append(sampleRecord())),
            written);
        QList<QStringList> records;
        QVERIFY(readJournal(QStringLiteral("results.csv"), records));
        QCOMPARE(records.size(), before.isEmpty() ? 1 : 2);
    }

    // A new journal is made readable and writable by all, as far as the umask lets it.
    void newFileFollowsTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // The mode is 0666 without the bits of the mask: 0666 & ~022 is 0644. The figures are
        // octal, which the leading zero makes them.
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002, a shared class folder") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }

    void newFileFollowsTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        const mode_t saved = ::umask(mode_t(mask));
        const io::Status status =
            results::JournalFile(QStringLiteral("results.csv")).append(sampleRecord());
        ::umask(saved);
        QCOMPARE(outcome(status), written);
        struct stat st;
        QCOMPARE(::stat("results.csv", &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    // A line that ended "interrupted" gives way to a later record of its attempt with at least
    // its answers: written over it, padded with spaces, when it fits and no cut of the write
    // could tear the table; else appended, and the line made blank after. Any other line of
    // the id stays, and the record is not written; a journal that cannot say which line is
    // the attempt's gets the record appended, as always.
    void interruptedLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<Record>("record");
        QTest::addColumn<QByteArray>("after");
        const QString t = QStringLiteral("2026-12-15T09:30:05+03:00");
        const QString id = sampleId;
        const QByteArray top = mark + header;
        const QByteArray other = earlierLine;
        const QByteArray six = line(t + QStringLiteral(",Орлова,1,12,2,6,20,interrupted,") + id);
        const QByteArray nine = line(t + QStringLiteral(",Орлова,1,18,2,9,20,interrupted,") + id);
        const QByteArray sixShort =
            line(t + QStringLiteral(",Орлова,1,8,2,6,20,interrupted,") + id);
        const QByteArray sixteen =
            line(t + QStringLiteral(",Орлова,1,32,2,16,20,interrupted,") + id);
        const QByteArray finished = sampleLine();
        const QByteArray finishedOverSix =
            line(t + QStringLiteral(",Орлова,1,40,5,20,20,answers,") + id + QStringLiteral("   "));

        QTest::newRow("taken up and finished: over the line, padded after the id")
            << top + six + other << sampleRecord() << top + finishedOverSix + other;
        QTest::newRow("interrupted again with more answers, as long: over the line")
            << top + other + six + other << interruptedRecord(9, 18) << top + other + nine + other;
        QTest::newRow("interrupted again, two figures longer: appended, the line blanked")
            << top + sixShort + other << interruptedRecord(16, 32)
            << top + blanked(sixShort) + other + sixteen;
        QTest::newRow("the id in capitals: over the line")
            << top + line(t + QStringLiteral(",Орлова,1,12,2,6,20,interrupted,") + id.toUpper()) +
                   other
            << sampleRecord() << top + finishedOverSix + other;

        const QString quoted = QStringLiteral("Иванов, Пётр");
        const QByteArray nameLast = "id,ended,answered,points,time,name\r\n";
        QTest::newRow("the quoted name last: padded after the last field without quotes")
            << nameLast + line(id + QStringLiteral(",interrupted,6,12,") + t +
                               QStringLiteral(",\"Иванов, Пётр\""))
            << sampleRecord(quoted)
            << nameLast + line(id + QStringLiteral(",answers,20,40,") + t +
                               QStringLiteral("   ,\"Иванов, Пётр\""));
        const QByteArray nameAfterPoints = "points,name,time,ended,answered,id\r\n";
        const QByteArray eight = line(QStringLiteral("8,\"Иванов, Пётр\",") + t +
                                      QStringLiteral(",interrupted,6,") + id);
        QTest::newRow("a quoted name that a longer figure before it moves: appended, blanked")
            << nameAfterPoints + eight << sampleRecord(quoted)
            << nameAfterPoints + blanked(eight) +
                   line(QStringLiteral("40,\"Иванов, Пётр\",") + t +
                        QStringLiteral(",answers,20,") + id);
        const QByteArray comma =
            line(t + QStringLiteral(",\"Орлова,\",1,12,2,6,20,interrupted,") + id);
        QTest::newRow("a name ending in a comma: appended, the line blanked")
            << top + comma + other << interruptedRecord(16, 32, QStringLiteral("Орлова,"))
            << top + blanked(comma) + other +
                   line(t + QStringLiteral(",\"Орлова,\",1,32,2,16,20,interrupted,") + id);
        QTest::newRow("a last line without its line end: one is added, and the line blanked")
            << top + other + six.chopped(2) << sampleRecord()
            << top + other + QByteArray(six.size() - 2, ' ') + "\r\n" + finished;

        QTest::newRow("left by a crash, the line and the record's: the line blanked")
            << top + six + other + finished << sampleRecord()
            << top + blanked(six) + other + finished;
        QTest::newRow("two lines left by crashes: the later replaced, the earlier blanked")
            << top + six + other + nine << sampleRecord()
            << top + blanked(six) + other +
                   line(t + QStringLiteral(",Орлова,1,40,5,20,20,answers,") + id +
                        QStringLiteral("   "));

        QTest::newRow("a finished line stays: the late interrupted record is not written")
            << top + finished + other << interruptedRecord(6, 12) << top + finished + other;
        Record timeUp = sampleRecord();
        timeUp.end = End::Time;
        QTest::newRow("a finished line stays: another ending is not written")
            << top + finished << timeUp << top + finished;
        QTest::newRow("the same interrupted line: not written again")
            << top + six + other << interruptedRecord(6, 12) << top + six + other;
        QTest::newRow("the same line padded, as written over: not written again")
            << top + finishedOverSix + other << sampleRecord() << top + finishedOverSix + other;
        QTest::newRow("an interrupted line with more answers than the record stays")
            << top + nine << interruptedRecord(6, 12) << top + nine;
        const QByteArray noEnded = "time,name,points,id\r\n";
        QTest::newRow("no \"ended\" column: no line is known interrupted")
            << noEnded + line(t + QStringLiteral(",Орлова,12,") + id) << sampleRecord()
            << noEnded + line(t + QStringLiteral(",Орлова,12,") + id);

        QTest::newRow("no id column: appended")
            << mark + headerWithoutId + six.left(six.lastIndexOf(',')) + "\r\n"
            << sampleRecord()
            << mark + headerWithoutId + six.left(six.lastIndexOf(',')) + "\r\n" +
                   sampleLineWithoutId();
        QByteArray filler;
        while (filler.size() <= 16 * 1024 * 1024)
            filler += other;
        QTest::newRow("longer than the id search: appended")
            << top + six + filler << sampleRecord() << top + six + filler + finished;
    }

    void interruptedLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(Record, record);
        QFETCH(QByteArray, after);
        QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        QCOMPARE(outcome(results::JournalFile(QStringLiteral("results.csv")).append(record)),
                 written);
        const QByteArray bytes = folder->read(QStringLiteral("results.csv"));
        QCOMPARE(bytes, after);
        QCOMPARE(folder->entries(), QStringList{QStringLiteral("results.csv")});
        if (bytes.size() != before.size() || bytes == before)
            return;
        // Written over: a program that died at any byte of it would have left the rows after it.
        qsizetype from = 0;
        while (before[from] == bytes[from])
            ++from;
        const QList<qsizetype> starts = rowStarts(before);
        const qsizetype to = *std::upper_bound(starts.begin(), starts.end(), from);
        QCOMPARE(tearingCut(before, bytes, from, to), qsizetype(-1));
    }

    // The outline of a row, written over it and then spaces over the outline, keeps the rows
    // after it at every cut of either write, where spaces straight over the row may not: the
    // quotes that are left keep any comma or line end in a quoted field where it was.
    void outlineKeepsTheRowsAfter_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("spacesAloneTear"); // whether spaces straight over it could
        QTest::newRow("a name ending in a comma") << QByteArray("t,\"Орлова,\",1,id\r\n") << true;
        QTest::newRow("a comma, then a doubled quote last")
            << QByteArray("t,\"a,\"\"\",1,id\r\n") << true;
        QTest::newRow("a quoted line end, then a doubled quote last")
            << QByteArray("t,\"a\r\n\"\"\",1,id\r\n") << true;
        QTest::newRow("text after a closing quote, as a person's editing may leave")
            << QByteArray("t,\"a,\"x,\"\",1,id\r\n") << true;
        QTest::newRow("a doubled quote after a comma and a space")
            << QByteArray("t,\"Иванов, \"\"Ваня\"\"\",1\r\n") << false;
        QTest::newRow("a comma and a space: no quote opens")
            << QByteArray("t,\"Иванов, Пётр\",1\r\n") << false;
        QTest::newRow("no quotes") << QByteArray("t,Орлова,1,12,interrupted,id\r\n") << false;
        QTest::newRow("a lone LF for a line end") << QByteArray("t,\"a,\",1\n") << true;
    }

    void outlineKeepsTheRowsAfter()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, spacesAloneTear);
        const QByteArray next = "x,y\r\n";
        const qsizetype lineEnd = row.endsWith("\r\n") ? 2 : 1;
        const QByteArray blank = QByteArray(row.size() - lineEnd, ' ') + row.right(lineEnd);
        const QByteArray outline = io::csvRowOutline(row + next);
        QCOMPARE(outline.size(), row.size() + next.size());
        QCOMPARE(outline.mid(row.size()), next);
        // Read, it is a row of as many fields as the row had, ending where the row ended, each
        // of spaces and the quotes that its text held.
        qsizetype pos = 0;
        bool ended = false;
        const QList<QByteArray> fields = io::readCsvRow(outline, pos, ended);
        QCOMPARE(pos, row.size());
        QVERIFY(ended);
        qsizetype rowPos = 0;
        QCOMPARE(fields.size(), io::readCsvRow(row, rowPos, ended).size());
        for (const QByteArray &field : fields)
            QVERIFY2(QByteArray(field).replace('"', "").trimmed().isEmpty(), field.constData());

        const qsizetype end = row.size();
        QCOMPARE(tearingCut(row + next, outline, 0, end), qsizetype(-1));
        QCOMPARE(tearingCut(outline, blank + next, 0, end), qsizetype(-1));
        QCOMPARE(tearingCut(row + next, blank + next, 0, end) >= 0, spacesAloneTear);
    }

    // What the journal wrote over and blanked reads back as the attempts it holds: the padded
    // fields trimmed, a blank row blank, and the file CSV that a strict reader takes.
    void replacedReadsBack_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("this version's columns") << QByteArray();
        QTest::newRow("the quoted name last")
            << QByteArray("id,ended,answered,points,time,grade,name\r\n");
    }

    void replacedReadsBack()
    {
        QFETCH(QByteArray, header);
        if (!header.isEmpty())
            QVERIFY(folder->write(QStringLiteral("results.csv"), header));
        const results::JournalFile journal(QStringLiteral("results.csv"));
        const QString firstName = QStringLiteral("Иванов, \"Ваня\"");
        const QString secondName = QStringLiteral("Б");
        const QString secondId = QStringLiteral("00000000000000000000000000000002");
        Record second = interruptedRecord(1, 0, secondName);
        second.id = secondId;
        // The first attempt is written over, the second appended again and blanked.
        QCOMPARE(outcome(journal.append(interruptedRecord(6, 12, firstName))), written);
        QCOMPARE(outcome(journal.append(second)), written);
        QCOMPARE(outcome(journal.append(sampleRecord(firstName))), written);
        second.answered = 20;
        second.points = 36;
        QCOMPARE(outcome(journal.append(second)), written);

        const QByteArray bytes = folder->read(QStringLiteral("results.csv"));
        const QByteArray content = bytes.startsWith(mark) ? bytes.mid(mark.size()) : bytes;
        QVERIFY2(parseCsv(content).has_value(), content.constData());
        std::optional<results::JournalReader> reader =
            results::JournalReader::open(bytes, 64, 4096);
        QVERIFY(reader.has_value());
        QList<results::JournalRow> rows;
        while (!reader->atEnd())
            rows.append(reader->next());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].name(), firstName);
        QCOMPARE(rows[0].text(u"id"), sampleId);
        QCOMPARE(rows[0].text(u"points"), QStringLiteral("40"));
        QCOMPARE(rows[0].text(u"answered"), QStringLiteral("20"));
        QCOMPARE(rows[0].text(u"time"), QStringLiteral("2026-12-15T09:30:05+03:00"));
        QCOMPARE(rows[0].end(), std::optional<End>(End::Answers));
        QVERIFY(!rows[0].isBlank());
        QVERIFY(rows[1].isBlank());
        QCOMPARE(rows[2].name(), secondName);
        QCOMPARE(rows[2].text(u"id"), secondId);
        QCOMPARE(rows[2].text(u"answered"), QStringLiteral("20"));
        QCOMPARE(rows[2].end(), std::optional<End>(End::Interrupted));
    }

    // A row of commas and spaces, as a spreadsheet leaves between rows and a cut outline
    // leaves, is blank; a row with anything in a field is not.
    void blankRows_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("blank");
        QTest::newRow("an empty line") << QByteArray("\r\n") << true;
        QTest::newRow("spaces") << QByteArray("     \r\n") << true;
        QTest::newRow("commas, as a spreadsheet saves an empty row")
            << QByteArray(",,,,,,,,\r\n") << true;
        QTest::newRow("an outline: quotes, commas and spaces")
            << QByteArray("   ,\"    \",  ,\"\" ,\r\n") << true;
        QTest::newRow("one figure among commas") << QByteArray(",,,1,,,,,\r\n") << false;
        QTest::newRow("a quoted letter among quoted spaces")
            << QByteArray("\" \",\"a\"\r\n") << false;
    }

    void blankRows()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, blank);
        const QByteArray journal = header + row;
        std::optional<results::JournalReader> reader =
            results::JournalReader::open(journal, 64, 4096);
        QVERIFY(reader.has_value());
        QVERIFY(!reader->atEnd());
        QCOMPARE(reader->next().isBlank(), blank);
        QVERIFY(reader->atEnd());
    }

    // A disk that takes only some of a write over a line, as one whose file size limit falls
    // inside it does, gets back what it had: the journal is as it was, and the record goes
    // in when it is delivered again.
    void shortWriteOverALine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<Record>("record");
        QTest::addColumn<int>("room"); // bytes of the line that the disk takes
        QTest::addColumn<QString>("reason");
        const QString t = QStringLiteral("2026-12-15T09:30:05+03:00");
        const QByteArray six =
            line(t + QStringLiteral(",Орлова,1,12,2,6,20,interrupted,") + sampleId);
        const QByteArray comma =
            line(t + QStringLiteral(",\"Орлова,\",1,12,2,6,20,interrupted,") + sampleId);
        const QByteArray over = mark + header + six + earlierLine;
        const QString part = QStringLiteral("only %1 of %2 bytes could be written");
        QTest::newRow("written over: no room at all")
            << over << sampleRecord() << 0 << QStringLiteral("File too large");
        const int figure = int(six.indexOf(",12,") + 2); // the points, the first byte to change
        QTest::newRow("written over: up to the first byte that changes")
            << over << sampleRecord() << figure << part.arg(figure).arg(six.size());
        QTest::newRow("written over: half") << over << sampleRecord() << int(six.size() / 2)
                                            << part.arg(six.size() / 2).arg(six.size());
        QTest::newRow("written over: all but its line end")
            << over << sampleRecord() << int(six.size() - 2)
            << part.arg(six.size() - 2).arg(six.size());
        Record commaRecord = sampleRecord(QStringLiteral("Орлова,"));
        const QByteArray left =
            mark + header + comma + earlierLine + results::journalLine(commaRecord);
        QTest::newRow("blanking a line left by a crash, with a quoted name")
            << left << commaRecord << 20 << part.arg(20).arg(comma.size() - 2);
    }

    void shortWriteOverALine()
    {
        QFETCH(QByteArray, before);
        QFETCH(Record, record);
        QFETCH(int, room);
        QFETCH(QString, reason);
        QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        const results::JournalFile journal(QStringLiteral("results.csv"));
        {
            const FileSizeLimit limit(rlim_t((mark + header).size() + room));
            QVERIFY(limit.isSet());
            QCOMPARE(outcome(journal.append(record)), reason);
        }
        QCOMPARE(folder->read(QStringLiteral("results.csv")), before);
        QCOMPARE(outcome(journal.append(record)), written);
        const QByteArray bytes = folder->read(QStringLiteral("results.csv"));
        std::optional<results::JournalReader> reader =
            results::JournalReader::open(bytes, 64, 4096);
        QVERIFY(reader.has_value());
        int attempts = 0;
        while (!reader->atEnd()) {
            const results::JournalRow row = reader->next();
            if (row.isBlank())
                continue;
            QVERIFY(row.end() != std::optional<End>(End::Interrupted));
            attempts += row.text(u"id") == sampleId;
        }
        QCOMPARE(attempts, 1);
    }

    // Eight programs append 50 records each to one journal at the same time, sending each
    // once or, as after lost answers, twice, and half of them, in some rows, sending each
    // attempt interrupted twice before it ends, which the journal writes over its line or
    // appends and blanks the line: every record is there once, whole, with its id and in its
    // writer's order, after one header, and a line was blanked for each attempt that did
    // not fit over its line.
    void eightProgramsLoseNothing_data()
    {
        QTest::addColumn<bool>("twice");
        QTest::addColumn<bool>("resuming");
        QTest::newRow("each record sent once") << false << false;
        QTest::newRow("each record sent twice") << true << false;
        QTest::newRow("half of them resuming each attempt") << false << true;
        QTest::newRow("half of them resuming each attempt, each record sent twice") << true << true;
    }

    void eightProgramsLoseNothing()
    {
        QFETCH(bool, twice);
        QFETCH(bool, resuming);
        constexpr int writerCount = 8;
        constexpr int perWriter = 50;
        QProcess writers[writerCount];
        QStringList tags;
        for (int w = 0; w < writerCount; ++w) {
            tags.append(QString(QChar(u'А' + w)));
            QStringList arguments = {folder->path(QStringLiteral("results.csv")), tags[w],
                                     QString::number(perWriter)};
            if (twice)
                arguments.append(QStringLiteral("--twice"));
            if (resuming && w % 2 == 1)
                arguments.append(QStringLiteral("--resume"));
            writers[w].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writers[w].start(QStringLiteral(KURSTEST_JOURNAL_WRITER), arguments);
        }
        for (QProcess &writer : writers) {
            QVERIFY(writer.waitForFinished(120000));
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer.exitCode(), 0);
        }
        QList<QStringList> rows;
        QVERIFY(readJournal(QStringLiteral("results.csv"), rows));
        QList<QStringList> records;
        for (const QStringList &row : std::as_const(rows))
            if (row.size() != 1 || !row[0].trimmed().isEmpty())
                records.append(row);
        // The second interruption of attempts 10 to 50 has two figures more than the first.
        QCOMPARE(rows.size() - records.size(), resuming ? writerCount / 2 * (perWriter - 9) : 0);
        QCOMPARE(records.size(), writerCount * perWriter);
        int next[writerCount];
        std::fill(std::begin(next), std::end(next), 1);
        QSet<QString> ids;
        int turns = 0; // changes from one writer's records to another's
        int lastWriter = -1;
        for (QStringList &record : records) {
            QCOMPARE(record.size(), 9);
            record[8] = record[8].trimmed(); // padded where written over a longer line
            const int w = int(tags.indexOf(record[1].left(1)));
            QVERIFY2(w >= 0, qPrintable(record[1]));
            const int k = next[w]++;
            QCOMPARE(record[1], QStringLiteral("%1 \"%2\", №%2").arg(tags[w]).arg(k));
            QCOMPARE(record[5], QString::number(k));
            QCOMPARE(record[7], k % 3 == 0 ? QStringLiteral("time") : QStringLiteral("answers"));
            QCOMPARE(record[8], writerRecordId(tags[w], k));
            ids.insert(record[8]);
            turns += lastWriter >= 0 && lastWriter != w;
            lastWriter = w;
        }
        for (int w = 0; w < writerCount; ++w)
            QCOMPARE(next[w], perWriter + 1);
        QCOMPARE(ids.size(), writerCount * perWriter);
        if (turns < writerCount)
            qInfo("the writers hardly overlapped in time on this run");
    }

    // Threads of one program append at once, each on its own: the lock keeps them apart as
    // it keeps programs apart.
    void threadsLoseNothing()
    {
        constexpr int threadCount = 4;
        constexpr int perThread = 25;
        const QString path = folder->path(QStringLiteral("results.csv"));
        QStringList failures[threadCount];
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&, t] {
                for (int k = 1; k <= perThread; ++k) {
                    const QString tag = QString::number(t);
                    const Record record =
                        sampleRecord(tag + u'/' + QString::number(k), writerRecordId(tag, k));
                    if (const io::Status status =
                            results::appendToJournal(path, record, std::chrono::seconds(60));
                        !status.ok())
                        failures[t].append(status.failure().words);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (const QStringList &failed : failures)
            QCOMPARE(failed, QStringList());
        QList<QStringList> records;
        QVERIFY(readJournal(QStringLiteral("results.csv"), records));
        QCOMPARE(records.size(), threadCount * perThread);
        QSet<QString> names;
        for (const QStringList &record : records) {
            const QStringList parts = record[1].split(u'/');
            QCOMPARE(parts.size(), 2);
            QCOMPARE(record[8], writerRecordId(parts[0], parts[1].toInt()));
            names.insert(record[1]);
        }
        QCOMPARE(names.size(), threadCount * perThread);
    }
};

// Runs the tests under a QCoreApplication, without a display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJournalFile)
#include "tst_journalfile.moc"
