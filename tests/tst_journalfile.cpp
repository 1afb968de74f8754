// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Csv.h"
#include "HelperChecks.h"
#include "TestFolder.h"
#include "Unprivileged.h"
#include "io/Journal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::AttemptEnd;
using platform::JournalRecord;

namespace {

const QByteArray header = "time,name,course,points,grade,answered,questions,ended\r\n";

QDateTime at(int offsetSeconds)
{
    return QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(offsetSeconds));
}

JournalRecord sampleRecord(const QString &name = QStringLiteral("Орлова"))
{
    return {.time = at(3 * 3600),
            .name = name,
            .course = 1,
            .points = 40,
            .grade = QStringLiteral("5"),
            .answered = 20,
            .questions = 20,
            .ended = AttemptEnd::Answers};
}

// What append gave: the reason it failed, or "<written>".
QString outcome(const std::optional<QString> &failure)
{
    return failure.value_or(QStringLiteral("<written>"));
}

const QString written = QStringLiteral("<written>");

QByteArray sampleLine()
{
    return QStringLiteral("2026-12-15T09:30:05+03:00,Орлова,1,40,5,20,20,answers\r\n").toUtf8();
}

} // namespace

Q_DECLARE_METATYPE(AttemptEnd)

// The journal file: what a record looks like, and how it is appended when the file is
// shared, missing, not a file, or on a full disk.
class TestJournalFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolder> folder;

    // The whole file read back as CSV: the header, then the records.
    [[nodiscard]] bool readJournal(const QString &name, QList<QStringList> &records)
    {
        const QByteArray bytes = folder->read(name);
        HELPER_VERIFY2(bytes.startsWith(header), bytes.left(200).constData());
        const std::optional<QList<QStringList>> rows = parseCsv(bytes);
        HELPER_VERIFY2(rows.has_value(), bytes.right(400).constData());
        records = rows->mid(1);
        return true;
    }

    // Runs `append` with files limited to `limit` bytes, as on a full disk.
    std::optional<QString> appendWithFileLimit(rlim_t limit, const QString &name)
    {
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        const std::optional<QString> failure = platform::JournalFile(name).append(sampleRecord());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        return failure;
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        QVERIFY(folder->isValid());
    }

    void cleanup()
    {
        if (folder)
            QFile::setPermissions(folder->path(QStringLiteral(".")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.reset();
    }

    // The name as a spreadsheet must read it: quoted where CSV needs it, never a formula.
    void nameField_data()
    {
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
        QTest::newRow("- guarded") << "-Петров"
                                   << "'-Петров"
                                   << "'-Петров";
        QTest::newRow("@ guarded") << "@SUM(A1)"
                                   << "'@SUM(A1)"
                                   << "'@SUM(A1)";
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
        const QByteArray line = platform::formatJournalRecord(sampleRecord(name));
        QCOMPARE(line, (QStringLiteral("2026-12-15T09:30:05+03:00,") + field +
                        QStringLiteral(",1,40,5,20,20,answers\r\n"))
                           .toUtf8());
        const std::optional<QList<QStringList>> rows = parseCsv(line);
        QVERIFY(rows.has_value());
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->first().size(), 8);
        QCOMPARE(rows->first().at(1), readBack);
    }

    void figures_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("questions");
        QTest::addColumn<AttemptEnd>("ended");
        QTest::addColumn<QString>("tail");
        QTest::newRow("first course, all answered")
            << 1 << 40 << "5" << 20 << 20 << AttemptEnd::Answers << "1,40,5,20,20,answers";
        QTest::newRow("second course, time up after two")
            << 2 << 4 << "2" << 2 << 25 << AttemptEnd::Time << "2,4,2,2,25,time";
        QTest::newRow("empty bank: nothing asked")
            << 1 << 0 << "2" << 0 << 0 << AttemptEnd::Answers << "1,0,2,0,0,answers";
    }

    void figures()
    {
        QFETCH(int, course);
        QFETCH(int, points);
        QFETCH(QString, grade);
        QFETCH(int, answered);
        QFETCH(int, questions);
        QFETCH(AttemptEnd, ended);
        QFETCH(QString, tail);
        JournalRecord record = sampleRecord(QStringLiteral("N"));
        record.course = course;
        record.points = points;
        record.grade = grade;
        record.answered = answered;
        record.questions = questions;
        record.ended = ended;
        QCOMPARE(QString::fromUtf8(platform::formatJournalRecord(record)),
                 QStringLiteral("2026-12-15T09:30:05+03:00,N,") + tail + QStringLiteral("\r\n"));
    }

    // The offset is always written, zero included, and whole minutes of it are kept.
    void time_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("three hours east") << at(3 * 3600) << "2026-12-15T09:30:05+03:00";
        QTest::newRow("UTC as +00:00")
            << QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone::utc())
            << "2026-12-15T09:30:05+00:00";
        QTest::newRow("zero offset as +00:00") << at(0) << "2026-12-15T09:30:05+00:00";
        QTest::newRow("five hours west") << at(-5 * 3600) << "2026-12-15T09:30:05-05:00";
        QTest::newRow("five and three quarter hours east")
            << at(5 * 3600 + 45 * 60) << "2026-12-15T09:30:05+05:45";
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
        QCOMPARE(platform::journalTime(time), text);
        QCOMPARE(QDateTime::fromString(text, Qt::ISODate).toMSecsSinceEpoch(),
                 time.toMSecsSinceEpoch());
    }

    // The header goes in when the file is new or empty, and only then; what is there stays.
    void headerOnlyOnAnEmptyFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("new file") << false << QByteArray() << header + sampleLine();
        QTest::newRow("empty file") << true << QByteArray() << header + sampleLine();
        QTest::newRow("earlier records kept")
            << true << header + "2026-12-14T10:00:00+03:00,A,2,0,2,1,20,time\r\n"
            << header + "2026-12-14T10:00:00+03:00,A,2,0,2,1,20,time\r\n" + sampleLine();
        QTest::newRow("a file without the header is not rewritten")
            << true << QByteArray("kept as it was\r\n")
            << QByteArray("kept as it was\r\n") + sampleLine();
    }

    void headerOnlyOnAnEmptyFile()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, expected);
        if (exists)
            QVERIFY(folder->write(QStringLiteral("results.csv"), before));
        const platform::JournalFile journal(QStringLiteral("results.csv"));
        QVERIFY(journal.isOn());
        QCOMPARE(outcome(journal.append(sampleRecord())), written);
        QCOMPARE(folder->read(QStringLiteral("results.csv")), expected);
        QCOMPARE(folder->entries(), QStringList{QStringLiteral("results.csv")});
    }

    // A relative name is found in the folder that was current when it was named.
    void relativeNameFoundWhenNamed()
    {
        const platform::JournalFile journal(QStringLiteral("results.csv"));
        QCOMPARE(journal.fileName(), QStringLiteral("results.csv"));
        TestFolder elsewhere;
        QVERIFY(elsewhere.isValid());
        QCOMPARE(outcome(journal.append(sampleRecord())), written);
        QCOMPARE(folder->read(QStringLiteral("results.csv")), header + sampleLine());
        QVERIFY(elsewhere.entries().isEmpty());
    }

    // Something that is no journal is refused at once, and left as it was.
    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "results.csv"
                                  << "Is a directory";
        QTest::newRow("a FIFO nobody reads") << "fifo"
                                             << "results.csv"
                                             << "not a regular file";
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
        QCOMPARE(outcome(platform::JournalFile(name).append(sampleRecord())), reason);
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

    // Files that the user may not write: as root these run again as an unprivileged user.
    void notWritable_data()
    {
        QTest::addColumn<bool>("folderLocked");
        QTest::newRow("a read-only journal") << false;
        QTest::newRow("a new journal in a read-only folder") << true;
    }

    void notWritable()
    {
        if (geteuid() == 0) {
            QString skipped;
            QVERIFY(runUnprivileged(skipped));
            if (!skipped.isEmpty())
                QSKIP(qPrintable(skipped));
            return;
        }
        QFETCH(bool, folderLocked);
        const QByteArray before = header + sampleLine();
        if (folderLocked) {
            QVERIFY(QFile::setPermissions(folder->path(QStringLiteral(".")),
                                          QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(folder->write(QStringLiteral("results.csv"), before));
            QVERIFY(QFile::setPermissions(QStringLiteral("results.csv"), QFile::ReadOwner));
        }
        const QStringList entries = folder->entries();
        QCOMPARE(
            outcome(platform::JournalFile(QStringLiteral("results.csv")).append(sampleRecord())),
            QStringLiteral("Permission denied"));
        QCOMPARE(folder->entries(), entries);
        if (!folderLocked)
            QCOMPARE(folder->read(QStringLiteral("results.csv")), before);
    }

    // A full disk takes none or only some of a record: the journal is left as it was, with
    // no torn line for the next record to run into, and the next record goes in whole.
    void fullDiskLeavesNoTornLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("room"); // bytes the disk still takes
        QTest::addColumn<QString>("reason");
        const QByteArray earlier = header + sampleLine();
        const int whole = int(sampleLine().size());
        QTest::newRow("no room at all") << earlier << 0 << "File too large";
        QTest::newRow("room for some of the record")
            << earlier << 10 << QStringLiteral("only 10 of %1 bytes could be written").arg(whole);
        QTest::newRow("room for some of the header")
            << QByteArray() << 20
            << QStringLiteral("only 20 of %1 bytes could be written").arg(header.size() + whole);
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
            outcome(platform::JournalFile(QStringLiteral("results.csv")).append(sampleRecord())),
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
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002, a shared class folder") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }

    void newFileFollowsTheUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, mode);
        const mode_t saved = ::umask(mode_t(mask));
        const std::optional<QString> failure =
            platform::JournalFile(QStringLiteral("results.csv")).append(sampleRecord());
        ::umask(saved);
        QCOMPARE(outcome(failure), written);
        struct stat st;
        QCOMPARE(::stat("results.csv", &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    // Two programs append 500 records each to one journal at the same time: every record is
    // there once, whole and in its writer's order, after one header.
    void twoProgramsLoseNothing()
    {
        constexpr int perWriter = 500;
        QProcess writers[2];
        const QString tags[2] = {QStringLiteral("A"), QStringLiteral("Б")};
        for (int w = 0; w < 2; ++w) {
            writers[w].setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writers[w].start(
                QStringLiteral(KURSTEST_JOURNAL_WRITER),
                {folder->path(QStringLiteral("results.csv")), tags[w], QString::number(perWriter)});
        }
        for (QProcess &writer : writers) {
            QVERIFY(writer.waitForFinished(120000));
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer.exitCode(), 0);
        }
        QList<QStringList> records;
        QVERIFY(readJournal(QStringLiteral("results.csv"), records));
        QCOMPARE(records.size(), 2 * perWriter);
        int next[2] = {1, 1};
        int turns = 0; // changes from one writer's records to the other's
        int lastWriter = -1;
        for (const QStringList &record : records) {
            QCOMPARE(record.size(), 8);
            const int w = record[1].startsWith(tags[0]) ? 0 : 1;
            const int k = next[w]++;
            QCOMPARE(record[1], QStringLiteral("%1 \"%2\", №%2").arg(tags[w]).arg(k));
            QCOMPARE(record[5], QString::number(k));
            QCOMPARE(record[7], k % 3 == 0 ? QStringLiteral("time") : QStringLiteral("answers"));
            turns += lastWriter >= 0 && lastWriter != w;
            lastWriter = w;
        }
        QCOMPARE(next[0], perWriter + 1);
        QCOMPARE(next[1], perWriter + 1);
        if (turns < 2)
            qInfo("the two writers hardly overlapped in time on this run");
    }
};

QTEST_GUILESS_MAIN(TestJournalFile)
#include "tst_journalfile.moc"
