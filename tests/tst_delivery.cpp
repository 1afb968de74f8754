// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The way an attempt's record travels: made from what the window reports, kept in the
// outbox, then taken to the results folder and the journal, whatever fails on the way.

#include "ChildProcess.h"
#include "TestFolder.h"
#include "Unprivileged.h"
#include "results/Attempt.h"
#include "results/Delivery.h"
#include "results/Outbox.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QTimeZone moscow(3 * 3600);

QDateTime at(int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 15), QTime(9, minute, second, ms), moscow);
}

results::Record sampleRecord(const QString &name = QStringLiteral("Иванова Мария"))
{
    results::Attempt attempt;
    attempt.begin(name, 1, at(30, 0), {QStringLiteral("Quest.bse"), QString(64, u'a'), 20}, 20);
    attempt.answer(7, u'Б', at(30, 12, 340));
    attempt.answer(3, std::nullopt, at(30, 20));
    return attempt.end(results::End::Answers, at(31, 0), 2, QStringLiteral("2"), 2);
}

// The reason it failed, for QCOMPARE to show; none when it was done.
template <typename T> std::optional<QString> failureOf(const io::Result<T> &result)
{
    return result.ok() ? std::nullopt : std::optional<QString>(result.failure().words);
}

QStringList records(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

// Every line of a journal after its header.
QList<QByteArray> journalLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty())
        lines.removeFirst();
    lines.removeAll(QByteArray());
    return lines;
}

} // namespace

class TestDelivery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolder> folder;

    QString outboxPath() const { return folder->path(QStringLiteral("outbox")); }
    QString resultsPath() const { return folder->path(QStringLiteral("results")); }
    QString journalPath() const { return folder->path(QStringLiteral("journal.csv")); }

    results::Parcel parcelOf(const results::Record &record, bool toFolder, bool toJournal) const
    {
        results::Parcel parcel;
        parcel.record = record;
        parcel.fileName = results::recordFileName(record, QStringLiteral("pc-07"), 4242);
        parcel.folder = toFolder ? resultsPath() : QString();
        parcel.journal = toJournal ? journalPath() : QString();
        return parcel;
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<TestFolder>();
        QVERIFY(folder->isValid());
        QVERIFY(QDir().mkpath(resultsPath()));
    }

    void cleanup()
    {
        if (folder)
            QFile::setPermissions(resultsPath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.reset();
    }

    // Each block's seconds run from when it was shown to its answer; time away from the
    // window is counted while an attempt runs, up to its end.
    void attemptRecordsWhatHappened()
    {
        results::Attempt attempt;
        attempt.leftWindow(at(29, 0)); // before the start: not the student's doing
        attempt.begin(QStringLiteral("Анна"), 2, at(30, 0),
                      {QStringLiteral("Quest2.bse"), QString(64, u'b'), 25}, 25);
        QVERIFY(attempt.isRunning());
        attempt.answer(12, u'А', at(30, 9, 960));
        attempt.leftWindow(at(30, 10));
        attempt.leftWindow(at(30, 11)); // still away: one departure
        attempt.backInWindow(at(30, 14, 500));
        attempt.answer(5, u'В', at(30, 30));
        attempt.leftWindow(at(30, 50));
        const results::Record record =
            attempt.end(results::End::Time, at(31, 0), 2, QStringLiteral("2"), 2);
        QVERIFY(!attempt.isRunning());
        QCOMPARE(record.id.size(), 32);
        QCOMPARE(record.name, QStringLiteral("Анна"));
        QCOMPARE(record.course, 2);
        QCOMPARE(record.started, at(30, 0));
        QCOMPARE(record.ended, at(31, 0));
        QCOMPARE(record.end, results::End::Time);
        QCOMPARE(record.questions, 25);
        QCOMPARE(record.answers.size(), 2);
        QCOMPARE(record.answers[0].position, 12);
        QCOMPARE(record.answers[0].option, std::optional<QChar>(u'А'));
        QCOMPARE(record.answers[0].seconds, 10.0);
        QCOMPARE(record.answers[1].seconds, 20.0);
        QCOMPARE(record.leftCount, 2);
        QCOMPARE(record.leftSeconds, 14.5);
        // Another attempt starts afresh.
        attempt.begin(QStringLiteral("Борис"), 1, at(40, 0), {}, 20);
        const results::Record next =
            attempt.end(results::End::Closed, at(40, 5), 0, QStringLiteral("2"), 0);
        QVERIFY(next.id != record.id);
        QVERIFY(next.answers.isEmpty());
        QCOMPARE(next.leftCount, 0);
    }

    // A name that no machine's host name or a record can turn into a path elsewhere.
    void recordFileNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("hostPart");
        QTest::newRow("plain") << "pc-07"
                               << "pc-07";
        QTest::newRow("dots and slashes") << "../../etc/x.local"
                                          << "etcxlocal";
        QTest::newRow("Cyrillic only") << "класс"
                                       << "host";
        QTest::newRow("long") << QString(80, u'a') << QString(32, u'a');
    }

    void recordFileNames()
    {
        QFETCH(QString, host);
        QFETCH(QString, hostPart);
        const results::Record record = sampleRecord();
        const QString name = results::recordFileName(record, host, 4242);
        QCOMPARE(name, QStringLiteral("20261215-063100_%1_4242_%2.json").arg(hostPart, record.id));
    }

    // Kept, read back, delivered to the folder and the journal, and gone from the outbox.
    void deliveredEverywhereLeavesTheOutbox()
    {
        const results::Outbox outbox(outboxPath());
        const results::Record record = sampleRecord();
        const results::Parcel parcel = parcelOf(record, true, true);
        QCOMPARE(failureOf(outbox.keep(parcel)), std::nullopt);
        const QList<results::Parcel> waiting = outbox.pending();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting[0].record.id, record.id);
        QCOMPARE(waiting[0].folder, resultsPath());

        const results::Round round = results::deliverWaiting(outbox);
        QCOMPARE(round.problems, QStringList());
        QCOMPARE(round.delivered, 1);
        QCOMPARE(round.left, 0);
        QCOMPARE(records(resultsPath()), QStringList{parcel.fileName});
        QFile delivered(QDir(resultsPath()).filePath(parcel.fileName));
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        QCOMPARE(delivered.readAll(), results::toJson(record));
        const QList<QByteArray> lines = journalLines(journalPath());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].contains(record.id.toLatin1()));
        QVERIFY(outbox.pending().isEmpty());
        // Nothing but records in the folder: no temporary left beside them.
        QCOMPARE(
            QDir(resultsPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{parcel.fileName});
    }

    // The record of an attempt taken up after a crash goes under the interrupted record's
    // file name, and replaces it; the interrupted one, whenever it is delivered, never
    // replaces the whole attempt's, and goes from the outbox once that one waits there.
    void interruptedNeverOverwritesTheWhole_data()
    {
        QTest::addColumn<bool>("wholeFirst");
        QTest::newRow("both waiting") << false;
        QTest::newRow("the whole one delivered first") << true;
    }

    void interruptedNeverOverwritesTheWhole()
    {
        QFETCH(bool, wholeFirst);
        const results::Outbox outbox(outboxPath());
        results::Record interrupted = sampleRecord();
        interrupted.end = results::End::Interrupted;
        interrupted.answers = interrupted.answers.mid(0, 1);
        const results::Parcel cut = parcelOf(interrupted, true, false);
        results::Parcel whole = parcelOf(sampleRecord(), true, false);
        whole.fileName = cut.fileName;
        whole.record.id = interrupted.id;
        QVERIFY(whole.record.answers.size() > 1);

        if (wholeFirst) {
            QCOMPARE(failureOf(outbox.keep(whole)), std::nullopt);
            QCOMPARE(results::deliverWaiting(outbox).delivered, 1);
            QCOMPARE(failureOf(outbox.keep(cut)), std::nullopt);
        } else {
            QCOMPARE(failureOf(outbox.keep(cut)), std::nullopt);
            QCOMPARE(failureOf(outbox.keep(whole)), std::nullopt);
            QCOMPARE(outbox.pending().size(), 2); // neither replaced the other
        }
        const results::Round round = results::deliverWaiting(outbox);
        QCOMPARE(round.problems, QStringList());
        QVERIFY(outbox.pending().isEmpty());
        QCOMPARE(records(resultsPath()), QStringList{cut.fileName});
        QFile delivered(QDir(resultsPath()).filePath(cut.fileName));
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        QCOMPARE(delivered.readAll(), results::toJson(whole.record));
    }

    // A results folder set up as the guide asks, where a student may create files but not
    // list them (1733 on Linux, no "list folder" right on Windows): the record arrives, a
    // second delivery of it replaces its own file, and nothing else is left there.
    void deliversIntoAFolderItCannotList()
    {
        if (ranUnprivileged())
            return;
        QVERIFY(QFile::setPermissions(resultsPath(), QFile::WriteOwner | QFile::ExeOwner));
        // Not even "." and ".." come back: the folder really cannot be listed.
        QVERIFY(QDir(resultsPath()).entryList(QDir::AllEntries | QDir::Hidden).isEmpty());
        const results::Record record = sampleRecord();
        const results::Parcel parcel = parcelOf(record, true, false);
        QCOMPARE(failureOf(results::deliverToFolder(parcel)), std::nullopt);
        QCOMPARE(failureOf(results::deliverToFolder(parcel)), std::nullopt);
        QVERIFY(QFile::setPermissions(resultsPath(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(
            QDir(resultsPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{parcel.fileName});
        QFile delivered(QDir(resultsPath()).filePath(parcel.fileName));
        QVERIFY(delivered.open(QIODevice::ReadOnly));
        QCOMPARE(delivered.readAll(), results::toJson(record));
    }

    // A place that cannot take the record now keeps it waiting, and what reached the other
    // place is not sent there again; once the cause is gone it arrives, once.
    void waitsUntilThePlaceIsBack_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::newRow("results folder missing") << "folder";
        QTest::newRow("journal is a folder") << "journal";
        QTest::newRow("both") << "both";
        QTest::newRow("disk full") << "full";
    }

    void waitsUntilThePlaceIsBack()
    {
        QFETCH(QString, broken);
        const bool full = broken == QLatin1String("full");
        const bool folderBroken = broken != QLatin1String("journal");
        const bool journalBroken = broken != QLatin1String("folder");
        if (folderBroken && !full)
            QVERIFY(QDir(resultsPath()).removeRecursively());
        if (journalBroken && !full)
            QVERIFY(QDir().mkpath(journalPath()));
        const results::Outbox outbox(outboxPath());
        const results::Parcel parcel = parcelOf(sampleRecord(), true, true);
        QCOMPARE(failureOf(outbox.keep(parcel)), std::nullopt);

        // A full disk, as files limited to a few bytes show it.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (full) {
            rlimit small = saved;
            small.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        const results::Round first = results::deliverWaiting(outbox);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QCOMPARE(first.delivered, 0);
        QCOMPARE(first.left, 1);
        QCOMPARE(first.problems.size(), (folderBroken ? 1 : 0) + (journalBroken ? 1 : 0));
        const QList<results::Parcel> waiting = outbox.pending();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting[0].folder.isEmpty(), !folderBroken);
        QCOMPARE(waiting[0].journal.isEmpty(), !journalBroken);

        // The teacher tidies the folder meanwhile: a record already there is not sent again.
        if (!folderBroken)
            QVERIFY(QFile::remove(QDir(resultsPath()).filePath(parcel.fileName)));
        if (folderBroken && !full)
            QVERIFY(QDir().mkpath(resultsPath()));
        if (journalBroken && !full)
            QVERIFY(QDir(journalPath()).removeRecursively());
        const results::Round second = results::deliverWaiting(outbox);
        QCOMPARE(second.problems, QStringList());
        QCOMPARE(second.delivered, 1);
        QVERIFY(outbox.pending().isEmpty());
        QCOMPARE(records(resultsPath()).size(), folderBroken ? 1 : 0);
        QCOMPARE(journalLines(journalPath()).size(), 1);
    }

    // A damaged file in the outbox is named and left alone; the others still go.
    void unreadableParcelStays()
    {
        const results::Outbox outbox(outboxPath());
        const results::Parcel parcel = parcelOf(sampleRecord(), true, false);
        QCOMPARE(failureOf(outbox.keep(parcel)), std::nullopt);
        const QString damaged =
            QStringLiteral("20261215-060000_pc-07_1_%1.json").arg(QString(32, u'0'));
        QVERIFY(folder->write(QStringLiteral("outbox/") + damaged, "{\"parcel\": 1, \"rec"));
        const results::Round round = results::deliverWaiting(outbox);
        QCOMPARE(round.delivered, 1);
        QCOMPARE(round.problems.size(), 1);
        QVERIFY(round.problems[0].contains(damaged));
        QVERIFY(QFile::exists(QDir(outboxPath()).filePath(damaged)));
        QCOMPARE(records(resultsPath()), QStringList{parcel.fileName});
    }

    // Killed at any of a delivery's system calls, the folder holds the whole record or no
    // record, the outbox still has it unless it is delivered, and the next round leaves
    // exactly one record in the folder and one line in the journal.
    void killedDeliveryLosesNothing_data()
    {
        QTest::addColumn<long>("call");
        QTest::addColumn<int>("nth"); // which of the calls of that kind
        QTest::newRow("taking the outbox's lock") << long(SYS_write) << 1;
        QTest::newRow("writing the record") << long(SYS_write) << 2;
        QTest::newRow("flushing the record") << long(SYS_fsync) << 1;
        QTest::newRow("naming the record") << long(SYS_rename) << 1;
        QTest::newRow("after the folder, at the journal's write") << long(SYS_pwrite64) << 1;
        QTest::newRow("after the journal's write, at its flush") << long(SYS_fsync) << 3;
        QTest::newRow("removing the parcel") << long(SYS_unlink) << 1;
    }

    void killedDeliveryLosesNothing()
    {
        QFETCH(long, call);
        QFETCH(int, nth);
        const results::Outbox outbox(outboxPath());
        const results::Parcel parcel = parcelOf(sampleRecord(), true, true);
        QCOMPARE(failureOf(outbox.keep(parcel)), std::nullopt);
        int seen = 0;
        bool killed = false;
        const auto status = child::trace(
            [&] {
                results::deliverWaiting(outbox);
                return 0;
            },
            [&](const child::Syscall &stop) {
                if (!stop.entering || stop.number != call || ++seen != nth)
                    return child::Action::Go;
                killed = true;
                return child::Action::Kill;
            });
        if (child::exitedWith(status, child::untraceable))
            QSKIP("this system lets no process trace another");
        QVERIFY(killed);
        QVERIFY(child::killedBySigkill(status));
        const QStringList inFolder = records(resultsPath());
        QVERIFY(inFolder.size() <= 1);
        for (const QString &name : inFolder) {
            QFile file(QDir(resultsPath()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(results::parseRecord(file.readAll()).ok());
        }
        if (outbox.pending().isEmpty())
            QVERIFY(!inFolder.isEmpty() && journalLines(journalPath()).size() == 1);

        const results::Round next = results::deliverWaiting(outbox);
        QCOMPARE(next.problems, QStringList());
        QVERIFY(outbox.pending().isEmpty());
        QCOMPARE(records(resultsPath()), QStringList{parcel.fileName});
        QCOMPARE(journalLines(journalPath()).size(), 1);
        QCOMPARE(
            QDir(resultsPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{parcel.fileName});
    }

    // Eight programs, each with its own outbox as on its own machine, end fifty attempts
    // each into one folder and one journal at once: four hundred records, each once, whole.
    void manyProgramsAtOnce()
    {
        const int programs = 8;
        const int attempts = 50;
        QList<QProcess *> running;
        for (int n = 0; n < programs; ++n) {
            auto *process = new QProcess(this);
            process->start(QStringLiteral(KURSTEST_RESULTS_WRITER),
                           {folder->path(QStringLiteral("outbox-%1").arg(n)), resultsPath(),
                            journalPath(), QStringLiteral("w%1").arg(n),
                            QString::number(attempts)});
            running.append(process);
        }
        for (QProcess *process : running) {
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(process->readAllStandardError(), QByteArray());
            QCOMPARE(process->exitCode(), 0);
        }
        QSet<QString> ids;
        QSet<QString> names;
        for (const QString &name : records(resultsPath())) {
            QFile file(QDir(resultsPath()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const io::Result<results::Record> parsed = results::parseRecord(file.readAll());
            QVERIFY2(parsed.ok(), qPrintable(name + u' ' + failureOf(parsed).value_or(QString())));
            ids.insert(parsed.value().id);
            names.insert(parsed.value().name);
        }
        QCOMPARE(ids.size(), programs * attempts);
        QCOMPARE(names.size(), programs * attempts);
        QSet<QByteArray> lineIds;
        const QList<QByteArray> lines = journalLines(journalPath());
        QCOMPARE(lines.size(), programs * attempts);
        for (const QByteArray &line : lines)
            lineIds.insert(line.trimmed().split(',').last());
        QCOMPARE(lineIds.size(), programs * attempts);
        for (int n = 0; n < programs; ++n)
            QVERIFY(results::Outbox(folder->path(QStringLiteral("outbox-%1").arg(n)))
                        .pending()
                        .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDelivery)
#include "tst_delivery.moc"
