// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The attempt under way, kept beside the outbox as it runs: its state read back, and refused
// when damaged; the record made of it after a crash; and a program killed at any moment while
// it keeps answers, whose next start loses none of them and leaves nothing stray.

#include "ChildProcess.h"
#include "HelperChecks.h"
#include "results/Attempt.h"
#include "results/AttemptState.h"
#include "results/Delivery.h"
#include "results/KeptAttempts.h"
#include "results/Outbox.h"
#include "scoring/Scoring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QTimeZone moscow(3 * 3600);
const QDateTime startedAt(QDate(2026, 12, 15), QTime(9, 30, 0), moscow);
const QString sampleId = u"0123456789abcdef0123456789abcdef"_s;
const QString sampleName = u"Иванова Мария"_s;
const QString sampleSum = QString(64, u'a');

results::AttemptState sampleState()
{
    results::AttemptState state;
    results::Record &record = state.record;
    record.id = sampleId;
    record.name = sampleName;
    record.course = 1;
    record.started = startedAt;
    record.questions = 20;
    record.bank = {u"Quest.bse"_s, sampleSum, 20};
    record.answers = {{7, u'Б', 12.3}, {3, std::nullopt, 7}, {12, u'В', 0.5}};
    record.leftCount = 2;
    record.leftSeconds = 14.5;
    record.host = u"pc-07"_s;
    record.program = u"kurstest 0.1.0"_s;
    state.order = {7, 3, 12, 1, 20, 5, 9, 14, 2, 18, 11, 6, 16, 4, 19, 8, 13, 10, 17, 15};
    state.minutesLeft = 21;
    state.secondsLeft = 7;
    state.kept = startedAt.addSecs(533);
    state.folder = u"/mnt/class/results"_s;
    state.journal = u"/mnt/class/journal.csv"_s;
    return state;
}

// The reason it failed, for QCOMPARE to show; none when it was done.
template <typename T> std::optional<QString> failureOf(const io::Result<T> &result)
{
    return result.ok() ? std::nullopt : std::optional<QString>(result.failure().words);
}

// The sample state's JSON with `edit` made to it, as a damaged or forged file would have it.
QByteArray editedState(const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject object = QJsonDocument::fromJson(results::toJson(sampleState())).object();
    edit(object);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray editedPart(const QString &part, const std::function<void(QJsonObject &)> &edit)
{
    return editedState([&](QJsonObject &state) {
        QJsonObject object = state.value(part).toObject();
        edit(object);
        state.insert(part, object);
    });
}

QByteArray editedOrder(const std::function<void(QJsonArray &)> &edit)
{
    return editedState([&](QJsonObject &state) {
        QJsonArray order = state.value(u"order"_s).toArray();
        edit(order);
        state.insert(u"order"_s, order);
    });
}

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Every entry of a folder, hidden ones too: what a test compares with what should be there.
QStringList entries(const QString &folder)
{
    return sorted(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot));
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    HELPER_VERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    HELPER_COMPARE(file.write(bytes), bytes.size());
    return true;
}

qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A student's attempt as a child takes it: the order and each answer drawn from a seed, so
// that the parent, drawing the same, knows what was answered.
struct Plan
{
    QList<int> order;
    QList<results::Answer> answers; // one for each block, in the order asked
    QList<int> pauses;              // milliseconds before each answer
};

Plan planOf(quint32 seed, int longestPause)
{
    QRandomGenerator random(seed);
    Plan plan;
    for (int position = 1; position <= 20; ++position)
        plan.order.append(position);
    std::shuffle(plan.order.begin(), plan.order.end(), random);
    const std::optional<QChar> options[] = {u'А', u'Б', u'В', std::nullopt};
    for (const int position : std::as_const(plan.order)) {
        const double seconds = static_cast<double>(1 + random.bounded(600)) / 10.0;
        plan.answers.append({position, options[random.bounded(4)], seconds});
        plan.pauses.append(static_cast<int>(random.bounded(longestPause + 1)));
    }
    return plan;
}

// What a child tells the parent after each state it hands over: whose, with how many
// answers, and when by the steady clock, which the parent reads too.
struct Handed
{
    char id[32];
    qint32 answers;
    qint64 at;
};

// The window's part, in a child: an attempt kept through KeptAttempts at its start and after
// each answer, as TForm1::keepAttempt keeps it, each hand-over reported on `report`. With
// `settle`, each state is written before the next answer, so that a write can be picked
// by its number. Then the student thinks until the child is killed.
int takeAttempt(const QString &outbox, const QString &resultsFolder, const Plan &plan, int report,
                bool settle)
{
    results::KeptAttempts kept(outbox);
    results::Attempt attempt;
    attempt.begin(sampleName, 1, startedAt, {u"Quest.bse"_s, sampleSum, 20}, 20);
    QDateTime at = startedAt;
    const auto tell = [&](int answers) {
        Handed handed{};
        std::memcpy(handed.id, attempt.soFar(at).id.toLatin1().constData(), sizeof handed.id);
        handed.answers = answers;
        handed.at = steadyNanoseconds();
        return ::write(report, &handed, sizeof handed) == sizeof handed;
    };
    const auto keep = [&] {
        results::AttemptState state;
        state.kept = at;
        state.record = attempt.soFar(at);
        state.order = plan.order;
        const qint64 left = 30 * 60 - startedAt.secsTo(at);
        state.minutesLeft = static_cast<int>(left / 60);
        state.secondsLeft = static_cast<int>(left % 60);
        state.folder = resultsFolder;
        kept.keep(state);
        return (!settle || kept.flush(10s)) && tell(static_cast<int>(state.record.answers.size()));
    };
    // Its id first, for a kill before anything was kept.
    if (!tell(-1) || !keep())
        return 1;
    for (qsizetype i = 0; i < plan.answers.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(plan.pauses[i]));
        const results::Answer &answer = plan.answers[i];
        at = at.addMSecs(qRound64(answer.seconds * 1000));
        attempt.answer(answer.position, answer.option, at);
        if (!keep())
            return 1;
    }
    for (;;)
        ::pause();
}

// An attempt taken in a child and killed: its folders, what it was to answer, and what the
// child said it had handed over.
struct KilledAttempt
{
    QString outbox;
    QString results;
    Plan plan;
    QString id;
    QList<qint64> handedAt; // when the state with that many answers was handed over
    qint64 killedAt = 0;
    QByteArray unread; // a report read in part

    // The most answers handed over more than a second before the kill, which must all be
    // on the disk; -1 when none was.
    int answersSettled() const
    {
        int settled = -1;
        for (qsizetype answers = 0; answers < handedAt.size(); ++answers)
            if (handedAt[answers] < killedAt - 1'000'000'000)
                settled = static_cast<int>(answers);
        return settled;
    }

    // Takes in what the child has reported; false once nothing more can come.
    bool readReports(int fd)
    {
        char bytes[4096];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0)
            return n < 0 && errno == EINTR;
        unread.append(bytes, n);
        while (unread.size() >= qsizetype(sizeof(Handed))) {
            Handed handed;
            std::memcpy(&handed, unread.constData(), sizeof handed);
            unread.remove(0, sizeof handed);
            id = QString::fromLatin1(handed.id, sizeof handed.id);
            if (handed.answers == handedAt.size())
                handedAt.append(handed.at);
        }
        return true;
    }
};

// A round's folders under `root`, with the results folder made as the teacher makes it.
KilledAttempt prepared(const QString &root, int round, const Plan &plan)
{
    KilledAttempt attempt;
    const QDir folder(QFileInfo(root).canonicalFilePath());
    attempt.outbox = folder.filePath(u"outbox-%1"_s.arg(round));
    attempt.results = folder.filePath(u"results-%1"_s.arg(round));
    QDir().mkpath(attempt.outbox);
    QDir().mkpath(attempt.results);
    attempt.plan = plan;
    return attempt;
}

// What the next start makes of an attempt killed while it ran, and what it leaves: one
// interrupted record waiting in the outbox, whose answers are the plan's first, `atLeast` to
// `atMost` of them (-1: no record), beside its state marked recorded and nothing else; no
// second record at a second look; once delivered, the record alone in the results folder;
// and, with no resuming, nothing left in the outbox.
[[nodiscard]] bool recoversOnce(const KilledAttempt &attempt, int atLeast, int atMost)
{
    const QDateTime now = startedAt.addSecs(300);
    const results::KeptAttempts kept(attempt.outbox);
    const results::Outbox outbox(attempt.outbox);
    const results::Recovery recovery = results::recoverInterrupted(kept, outbox, true, now);
    HELPER_COMPARE(recovery.problems, QStringList());
    const QList<results::Parcel> waiting = outbox.pending();
    HELPER_VERIFY(waiting.size() <= 1);
    const int answered =
        waiting.isEmpty() ? -1 : static_cast<int>(waiting[0].record.answers.size());
    HELPER_VERIFY2(
        answered >= atLeast && answered <= atMost,
        qPrintable(u"a record of %1 answers (-1: none), %2 to %3 expected"_s.arg(answered)
                       .arg(atLeast)
                       .arg(atMost)));
    if (waiting.isEmpty()) {
        HELPER_COMPARE(recovery.recorded, QStringList());
        HELPER_COMPARE(entries(attempt.outbox), QStringList());
        HELPER_COMPARE(entries(attempt.results), QStringList());
        return true;
    }
    const results::Parcel &parcel = waiting[0];
    HELPER_COMPARE(recovery.recorded, QStringList{attempt.id});
    HELPER_COMPARE(parcel.record.id, attempt.id);
    HELPER_COMPARE(parcel.record.end, results::End::Interrupted);
    HELPER_COMPARE(parcel.folder, attempt.results);
    // The first answers made, in order and as made: none lost between them, none twice.
    for (int i = 0; i < answered; ++i) {
        const results::Answer &got = parcel.record.answers[i];
        const results::Answer &made = attempt.plan.answers[i];
        HELPER_COMPARE(got.position, made.position);
        HELPER_COMPARE(got.option, made.option);
        HELPER_COMPARE(got.seconds, made.seconds);
    }
    const io::Result<results::AttemptState> state =
        results::parseAttemptState(bytesOf(kept.pathOf(attempt.id)));
    HELPER_COMPARE(failureOf(state), std::nullopt);
    HELPER_COMPARE(state.value().recordFile, parcel.fileName);
    const QStringList left = sorted({attempt.id + u".state"_s, results::outboxFileName(parcel)});
    HELPER_COMPARE(entries(attempt.outbox), left);
    HELPER_COMPARE(entries(attempt.results), QStringList());

    const results::Recovery again = results::recoverInterrupted(kept, outbox, true, now);
    HELPER_COMPARE(again.recorded, QStringList());
    HELPER_COMPARE(again.problems, QStringList());
    HELPER_COMPARE(entries(attempt.outbox), left);

    const results::Round round = results::deliverWaiting(outbox);
    HELPER_COMPARE(round.problems, QStringList());
    HELPER_COMPARE(round.delivered, 1);
    HELPER_COMPARE(entries(attempt.results), QStringList{parcel.fileName});
    HELPER_COMPARE(bytesOf(QDir(attempt.results).filePath(parcel.fileName)),
                   results::toJson(parcel.record));
    results::recoverInterrupted(kept, outbox, false, now);
    HELPER_COMPARE(entries(attempt.outbox), QStringList());
    return true;
}

// Children still running when a test stops half-way are killed rather than left behind.
struct Children
{
    QList<pid_t> pids;
    ~Children()
    {
        for (const pid_t pid : std::as_const(pids)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    void ended(pid_t pid) { pids.removeOne(pid); }
};

} // namespace

class TestKeptAttempts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every field comes back as it was kept, a missing option and the breaks of an attempt
    // taken up before among them, and writing it again gives the same file.
    void stateReadBackAsKept_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("takenUpBefore");
        QTest::newRow("running, never cut short") << false << false;
        QTest::newRow("recorded when cut short, taken up once before") << true << true;
    }

    void stateReadBackAsKept()
    {
        QFETCH(bool, recorded);
        QFETCH(bool, takenUpBefore);
        results::AttemptState state = sampleState();
        if (takenUpBefore)
            state.record.interruptions = {{startedAt.addSecs(300), startedAt.addSecs(420)}};
        if (recorded)
            state.recordFile =
                results::recordFileName(results::interruptedRecord(state), u"pc-07"_s, 4242);
        const QByteArray json = results::toJson(state);
        const io::Result<results::AttemptState> read = results::parseAttemptState(json);
        QCOMPARE(failureOf(read), std::nullopt);
        const results::AttemptState &back = read.value();
        const results::Record &was = state.record;
        const results::Record &is = back.record;
        QCOMPARE(is.id, was.id);
        QCOMPARE(is.name, was.name);
        QCOMPARE(is.course, was.course);
        QCOMPARE(is.started, was.started);
        // Still running: the record ends when it is made, not when this state was kept.
        QVERIFY(!is.ended.isValid());
        QCOMPARE(is.questions, was.questions);
        QCOMPARE(is.bank.file, was.bank.file);
        QCOMPARE(is.bank.sha256, was.bank.sha256);
        QCOMPARE(is.bank.blocks, was.bank.blocks);
        QCOMPARE(is.answers.size(), was.answers.size());
        for (qsizetype i = 0; i < was.answers.size(); ++i) {
            QCOMPARE(is.answers[i].position, was.answers[i].position);
            QCOMPARE(is.answers[i].option, was.answers[i].option);
            QCOMPARE(is.answers[i].seconds, was.answers[i].seconds);
        }
        QCOMPARE(is.answers[1].option, std::nullopt);
        QCOMPARE(is.leftCount, was.leftCount);
        QCOMPARE(is.leftSeconds, was.leftSeconds);
        QCOMPARE(is.host, was.host);
        QCOMPARE(is.program, was.program);
        QCOMPARE(is.interruptions.size(), was.interruptions.size());
        for (qsizetype i = 0; i < was.interruptions.size(); ++i) {
            QCOMPARE(is.interruptions[i].from, was.interruptions[i].from);
            QCOMPARE(is.interruptions[i].to, was.interruptions[i].to);
        }
        QCOMPARE(back.order, state.order);
        QCOMPARE(back.minutesLeft, state.minutesLeft);
        QCOMPARE(back.secondsLeft, state.secondsLeft);
        QCOMPARE(back.kept, state.kept);
        QCOMPARE(back.folder, state.folder);
        QCOMPARE(back.journal, state.journal);
        QCOMPARE(back.recordFile, state.recordFile);
        QCOMPARE(back.isRecorded(), recorded);
        QCOMPARE(results::toJson(back), json);
    }

    // A state this program would never write is refused with what is wrong with it, and the
    // next start names it and leaves the file as it is: no record, nothing removed or renamed.
    void damagedStateIsNamedAndLeft_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileId"); // the id its file is named by
        QTest::addColumn<QString>("reason"); // a part of the reason given
        QTest::addColumn<bool>("readable");  // as JSON on its own, without its file name

        const QByteArray whole = results::toJson(sampleState());
        QTest::newRow("not JSON") << QByteArray("kurstest state\n") << sampleId << u"not JSON"_s
                                  << false;
        QTest::newRow("cut off half-way")
            << whole.left(whole.size() / 2) << sampleId << u"not JSON"_s << false;
        QTest::newRow("a JSON array")
            << QByteArray("[1, 2]") << sampleId << u"not a JSON object"_s << false;
        QTest::newRow("no format")
            << editedState([](QJsonObject &state) { state.remove(u"state"_s); }) << sampleId
            << u"not an attempt kept"_s << false;
        QTest::newRow("a newer format")
            << editedState([](QJsonObject &state) { state.insert(u"state"_s, 2); }) << sampleId
            << u"format 2, newer"_s << false;
        QTest::newRow("another attempt's, under this one's name")
            << whole << u"fedcba9876543210fedcba9876543210"_s << u"another attempt"_s << true;
        QTest::newRow("its record damaged")
            << editedPart(u"record"_s, [](QJsonObject &record) { record.insert(u"course"_s, 3); })
            << sampleId << u"its record"_s << false;
        QTest::newRow("order asks a block twice")
            << editedOrder([](QJsonArray &order) { order.replace(5, order.at(4)); }) << sampleId
            << u"order"_s << false;
        QTest::newRow("order shorter than the attempt")
            << editedOrder([](QJsonArray &order) { order.removeLast(); }) << sampleId
            << u"order has 19 blocks"_s << false;
        QTest::newRow("order past the blocks")
            << editedOrder([](QJsonArray &order) { order.replace(19, 21); }) << sampleId
            << u"order"_s << false;
        QTest::newRow("order not numbers")
            << editedOrder([](QJsonArray &order) { order.replace(10, u"11"_s); }) << sampleId
            << u"order"_s << false;
        QTest::newRow("answers not to the order's first blocks")
            << editedOrder([](QJsonArray &order) {
                   const QJsonValue first = order.at(0);
                   order.replace(0, order.at(3));
                   order.replace(3, first);
               })
            << sampleId << u"answers are not to the blocks in its order"_s << false;
        QTest::newRow("more answers than blocks")
            << editedPart(u"record"_s,
                          [](QJsonObject &record) {
                              QJsonArray answers = record.value(u"answers"_s).toArray();
                              while (answers.size() <= 20)
                                  answers.append(answers.at(0));
                              record.insert(u"answers"_s, answers);
                          })
            << sampleId << u"more answers than blocks"_s << false;
        QTest::newRow("countdown seconds past 59")
            << editedPart(u"clock"_s, [](QJsonObject &clock) { clock.insert(u"seconds"_s, 60); })
            << sampleId << u"countdown"_s << false;
        QTest::newRow("countdown below zero")
            << editedPart(u"clock"_s, [](QJsonObject &clock) { clock.insert(u"minutes"_s, -1); })
            << sampleId << u"countdown"_s << false;
        QTest::newRow("countdown longer than the course")
            << editedPart(u"clock"_s,
                          [](QJsonObject &clock) {
                              clock.insert(u"minutes"_s, 30);
                              clock.insert(u"seconds"_s, 1);
                          })
            << sampleId << u"countdown"_s << false;
        QTest::newRow("countdown in words") << editedPart(u"clock"_s, [](QJsonObject &clock) {
            clock.insert(u"minutes"_s, u"21"_s);
        }) << sampleId << u"countdown"_s << false;
        QTest::newRow("no time it was kept")
            << editedState([](QJsonObject &state) { state.remove(u"kept"_s); }) << sampleId
            << u"when it was kept"_s << false;
        QTest::newRow("no place for its record") << editedState([](QJsonObject &state) {
            state.insert(u"folder"_s, QString());
            state.insert(u"journal"_s, QString());
        }) << sampleId << u"no place for its record"_s
                                                 << false;
        QTest::newRow("its record's file named outside the folder")
            << editedState([](QJsonObject &state) {
                   state.insert(u"record_file"_s, u"../%1.json"_s.arg(sampleId));
               })
            << sampleId << u"record's file name"_s << false;
        QByteArray large = whole;
        large.insert(1, QByteArray(results::maxAttemptStateBytes, ' '));
        QTest::newRow("too large") << large << sampleId << u"too large"_s << false;
    }

    void damagedStateIsNamedAndLeft()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileId);
        QFETCH(QString, reason);
        QFETCH(bool, readable);
        const io::Result<results::AttemptState> read = results::parseAttemptState(bytes);
        if (readable) {
            QCOMPARE(failureOf(read), std::nullopt);
        } else {
            QVERIFY(!read.ok());
            QVERIFY2(read.failure().words.contains(reason), qPrintable(read.failure().words));
        }

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString outboxPath = root.filePath(u"outbox"_s);
        QVERIFY(QDir().mkpath(outboxPath));
        const QString name = fileId + u".state"_s;
        QVERIFY(writeFile(QDir(outboxPath).filePath(name), bytes));
        const results::KeptAttempts kept(outboxPath);
        const results::Outbox outbox(outboxPath);
        const results::Recovery recovery =
            results::recoverInterrupted(kept, outbox, false, startedAt.addSecs(600));
        QCOMPARE(recovery.recorded, QStringList());
        QCOMPARE(recovery.problems.size(), 1);
        QVERIFY2(recovery.problems[0].contains(name) && recovery.problems[0].contains(reason),
                 qPrintable(recovery.problems[0]));
        QCOMPARE(entries(outboxPath), QStringList{name});
        QCOMPARE(bytesOf(QDir(outboxPath).filePath(name)), bytes);
        QVERIFY(results::interruptedAttempts(kept, sampleName, 1).isEmpty());
    }

    // The record of an attempt cut short has the points and grade of the answers it has, by
    // its own course's key; the figures expected are worked out by hand.
    void interruptedRecordScoresItsAnswers_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("blank");
        QTest::addColumn<int>("pastTheKey"); // answered blocks at positions 21 on
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("grade");
        QTest::newRow("nothing answered") << 1 << 20 << 0 << 0 << 0 << 0 << 0 << u"2"_s;
        QTest::newRow("seventeen right: a five") << 1 << 20 << 17 << 3 << 0 << 0 << 34 << u"5"_s;
        QTest::newRow("sixteen right, two wrong, two blank: a four")
            << 1 << 20 << 16 << 2 << 2 << 0 << 32 << u"4"_s;
        QTest::newRow("fourteen right: still a four")
            << 1 << 20 << 14 << 0 << 0 << 0 << 28 << u"4"_s;
        QTest::newRow("thirteen right: a three") << 1 << 20 << 13 << 1 << 0 << 0 << 26 << u"3"_s;
        QTest::newRow("eleven right: still a three")
            << 1 << 20 << 11 << 0 << 0 << 0 << 22 << u"3"_s;
        QTest::newRow("ten right: a two") << 1 << 20 << 10 << 4 << 1 << 0 << 20 << u"2"_s;
        QTest::newRow("blank answers never count") << 1 << 20 << 0 << 0 << 20 << 0 << 0 << u"2"_s;
        QTest::newRow("second course by its own key")
            << 2 << 20 << 20 << 0 << 0 << 0 << 40 << u"5"_s;
        QTest::newRow("blocks past the key count for nothing")
            << 1 << 25 << 5 << 0 << 0 << 5 << 10 << u"2"_s;
    }

    void interruptedRecordScoresItsAnswers()
    {
        QFETCH(int, course);
        QFETCH(int, blocks);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, blank);
        QFETCH(int, pastTheKey);
        QFETCH(int, points);
        QFETCH(QString, grade);
        const auto &key =
            scoring::courseFacts(course == 1 ? scoring::Course::First : scoring::Course::Second)
                .key;
        results::AttemptState state = sampleState();
        state.record.course = course;
        state.minutesLeft = 10; // within either course's time
        state.record.questions = blocks;
        state.record.bank.blocks = blocks;
        state.record.answers.clear();
        state.order.clear();
        int position = 0;
        for (int n = 0; n < right + wrong + blank; ++n) {
            const scoring::Option keyed = key[static_cast<std::size_t>(position++)];
            std::optional<QChar> option;
            if (n < right)
                option = scoring::letter(keyed);
            else if (n < right + wrong)
                option =
                    scoring::letter(scoring::Options[(static_cast<std::size_t>(keyed) + 1) % 3]);
            state.record.answers.append({position, option, 3.0});
        }
        for (int n = 0; n < pastTheKey; ++n)
            state.record.answers.append({21 + n, u'А', 3.0});
        for (const results::Answer &answer : std::as_const(state.record.answers))
            state.order.append(answer.position);
        for (int p = 1; p <= blocks; ++p)
            if (!state.order.contains(p))
                state.order.append(p);

        const results::Record record = results::interruptedRecord(state);
        QCOMPARE(record.points, points);
        QCOMPARE(record.grade, grade);
        QCOMPARE(record.answered, right + wrong + blank + pastTheKey);
        QCOMPARE(record.end, results::End::Interrupted);
        QCOMPARE(record.ended, state.kept);
        QCOMPARE(record.answers.size(), state.record.answers.size());
        // Read back as kept, the state scores the same.
        const io::Result<results::AttemptState> read =
            results::parseAttemptState(results::toJson(state));
        QCOMPARE(failureOf(read), std::nullopt);
        QCOMPARE(results::interruptedRecord(read.value()).points, points);
    }

    void resumability_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("minutes"); // the countdown as kept
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("answered");
        QTest::addColumn<QString>("bankThen");
        QTest::addColumn<QString>("bankNow");
        QTest::addColumn<int>("age"); // seconds from the start to now
        QTest::addColumn<results::Resumable>("expected");
        const QString a = sampleSum;
        const QString b = QString(64, u'b');
        using results::Resumable;
        QTest::newRow("fresh") << 1 << 21 << 7 << 3 << a << a << 600 << Resumable::Yes;
        QTest::newRow("one second left") << 1 << 0 << 1 << 3 << a << a << 600 << Resumable::Yes;
        QTest::newRow("time ran out: 00:00")
            << 1 << 0 << 0 << 3 << a << a << 600 << Resumable::TimeRanOut;
        QTest::newRow("every block answered")
            << 1 << 21 << 7 << 20 << a << a << 600 << Resumable::AllAnswered;
        QTest::newRow("bank changed")
            << 1 << 21 << 7 << 3 << a << b << 600 << Resumable::BankChanged;
        QTest::newRow("bank never summed")
            << 1 << 21 << 7 << 3 << QString() << QString() << 600 << Resumable::BankChanged;
        QTest::newRow("thirty minutes and half an hour after the start")
            << 1 << 21 << 7 << 3 << a << a << 3600 << Resumable::Yes;
        QTest::newRow("a second later: too old")
            << 1 << 21 << 7 << 3 << a << a << 3601 << Resumable::TooOld;
        QTest::newRow("second course, twenty minutes and half an hour after")
            << 2 << 15 << 0 << 3 << a << a << 3000 << Resumable::Yes;
        QTest::newRow("second course, a second later: too old")
            << 2 << 15 << 0 << 3 << a << a << 3001 << Resumable::TooOld;
        QTest::newRow("clock set back before the start")
            << 1 << 21 << 7 << 3 << a << a << -1 << Resumable::TooOld;
    }

    void resumability()
    {
        QFETCH(int, course);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(int, answered);
        QFETCH(QString, bankThen);
        QFETCH(QString, bankNow);
        QFETCH(int, age);
        QFETCH(results::Resumable, expected);
        results::AttemptState state = sampleState();
        state.record.course = course;
        state.record.bank.sha256 = bankThen;
        state.minutesLeft = minutes;
        state.secondsLeft = seconds;
        state.record.answers.clear();
        for (int i = 0; i < answered; ++i)
            state.record.answers.append({state.order[i], u'Б', 4.0});
        QCOMPARE(results::resumability(state, bankNow, startedAt.addSecs(age)), expected);
    }

    // A state whose lock a running program holds is that program's attempt under way: it is
    // neither recorded nor offered, until the program is killed.
    void heldByARunningProgram()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        KilledAttempt attempt = prepared(root.path(), 0, planOf(1, 0));
        int report[2];
        QCOMPARE(::pipe(report), 0);
        Children children;
        const pid_t pid = child::start([&] {
            return takeAttempt(attempt.outbox, attempt.results, attempt.plan, report[1], true);
        });
        QVERIFY(pid > 0);
        children.pids.append(pid);
        ::close(report[1]);
        // Every answer written: the child is thinking, its state and lock in place.
        while (attempt.handedAt.size() < 21) {
            pollfd ready{report[0], POLLIN, 0};
            QVERIFY(::poll(&ready, 1, 20000) == 1);
            QVERIFY(attempt.readReports(report[0]));
        }
        const QString stateName = attempt.id + u".state"_s;
        const QStringList running = sorted({stateName, stateName + u".lock"_s});
        const QDateTime now = startedAt.addSecs(600);
        {
            const results::KeptAttempts kept(attempt.outbox);
            const results::Outbox outbox(attempt.outbox);
            const results::Recovery recovery = results::recoverInterrupted(kept, outbox, true, now);
            QCOMPARE(recovery.recorded, QStringList());
            QCOMPARE(recovery.problems, QStringList());
            QCOMPARE(entries(attempt.outbox), running);
            QVERIFY(results::interruptedAttempts(kept, sampleName, 1).isEmpty());
        }
        {
            results::KeptAttempts kept(attempt.outbox);
            QVERIFY(!kept.claim(attempt.id));
        }
        QCOMPARE(entries(attempt.outbox), running);

        ::kill(pid, SIGKILL);
        QVERIFY(child::killedBySigkill(child::wait(pid)));
        children.ended(pid);
        ::close(report[0]);
        const results::KeptAttempts kept(attempt.outbox);
        const results::Outbox outbox(attempt.outbox);
        const results::Recovery recovery = results::recoverInterrupted(kept, outbox, true, now);
        QCOMPARE(recovery.problems, QStringList());
        QCOMPARE(recovery.recorded, QStringList{attempt.id});
        const QList<results::Parcel> waiting = outbox.pending();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting[0].record.answers.size(), 20);
        QCOMPARE(entries(attempt.outbox), sorted({stateName, results::outboxFileName(waiting[0])}));
        // Offered to its own student alone, and recorded once however often the program looks.
        const QList<results::AttemptState> offered =
            results::interruptedAttempts(kept, sampleName, 1);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered[0].record.id, attempt.id);
        QCOMPARE(offered[0].recordFile, waiting[0].fileName);
        QVERIFY(results::interruptedAttempts(kept, sampleName, 2).isEmpty());
        QVERIFY(results::interruptedAttempts(kept, u"Иванов Пётр"_s, 1).isEmpty());
        const results::Recovery again = results::recoverInterrupted(kept, outbox, true, now);
        QCOMPARE(again.recorded, QStringList());
        QCOMPARE(outbox.pending().size(), 1);
        QCOMPARE(entries(attempt.outbox), sorted({stateName, results::outboxFileName(waiting[0])}));
    }

    // Killed after its record was kept and before its state went: the attempt ended, and its
    // record is the one in the outbox; the state goes without another.
    void stateOfAnAttemptRecordedGoes()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const KilledAttempt attempt = prepared(root.path(), 0, {});
        const results::KeptAttempts kept(attempt.outbox);
        const results::Outbox outbox(attempt.outbox);
        const results::AttemptState state = sampleState();
        QVERIFY(writeFile(kept.pathOf(sampleId), results::toJson(state)));
        results::Parcel parcel;
        parcel.record = results::interruptedRecord(state);
        parcel.record.end = results::End::Answers;
        parcel.record.ended = state.kept.addSecs(20);
        parcel.fileName = results::recordFileName(parcel.record, u"pc-07"_s, 4242);
        parcel.folder = attempt.results;
        QCOMPARE(failureOf(outbox.keep(parcel)), std::nullopt);
        const QByteArray parcelBytes = bytesOf(QDir(attempt.outbox).filePath(parcel.fileName));

        const results::Recovery recovery =
            results::recoverInterrupted(kept, outbox, true, startedAt.addSecs(600));
        QCOMPARE(recovery.recorded, QStringList());
        QCOMPARE(recovery.problems, QStringList());
        QCOMPARE(entries(attempt.outbox), QStringList{parcel.fileName});
        QCOMPARE(bytesOf(QDir(attempt.outbox).filePath(parcel.fileName)), parcelBytes);
    }

    // A recorded state stays while its record waits in the outbox; once the record is
    // delivered, it stays only for a student who may still take the attempt up.
    void recordedStateGoesOnceDelivered_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("stays");
        QTest::newRow("resuming off") << false << 21 << 600 << false;
        QTest::newRow("resumable: kept for its student") << true << 21 << 600 << true;
        QTest::newRow("its time ran out") << true << 0 << 600 << false;
        QTest::newRow("too old") << true << 21 << 3601 << false;
    }

    void recordedStateGoesOnceDelivered()
    {
        QFETCH(bool, resume);
        QFETCH(int, minutes);
        QFETCH(int, age);
        QFETCH(bool, stays);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const KilledAttempt attempt = prepared(root.path(), 0, {});
        const results::KeptAttempts kept(attempt.outbox);
        const results::Outbox outbox(attempt.outbox);
        results::AttemptState state = sampleState();
        state.minutesLeft = minutes;
        state.secondsLeft = 0;
        state.folder = attempt.results;
        state.journal.clear();
        QVERIFY(writeFile(kept.pathOf(sampleId), results::toJson(state)));
        const QString stateName = sampleId + u".state"_s;
        const QDateTime now = startedAt.addSecs(age);

        const results::Recovery recovery = results::recoverInterrupted(kept, outbox, resume, now);
        QCOMPARE(recovery.problems, QStringList());
        QCOMPARE(recovery.recorded, QStringList{sampleId});
        const QList<results::Parcel> waiting = outbox.pending();
        QCOMPARE(waiting.size(), 1);
        const QStringList both = sorted({stateName, results::outboxFileName(waiting[0])});
        QCOMPARE(entries(attempt.outbox), both);
        QCOMPARE(results::recoverInterrupted(kept, outbox, resume, now).recorded, QStringList());
        QCOMPARE(entries(attempt.outbox), both);

        const results::Round round = results::deliverWaiting(outbox);
        QCOMPARE(round.problems, QStringList());
        QCOMPARE(round.delivered, 1);
        QCOMPARE(entries(attempt.results), QStringList{waiting[0].fileName});
        const results::Recovery after = results::recoverInterrupted(kept, outbox, resume, now);
        QCOMPARE(after.recorded, QStringList());
        QCOMPARE(after.problems, QStringList());
        QCOMPARE(entries(attempt.outbox), stays ? QStringList{stateName} : QStringList());
    }

    // The attempt ended: its state goes with its lock, whatever was still being written, and
    // nothing of it handed over later comes back.
    void finishLeavesNoStateNorLock_data()
    {
        QTest::addColumn<int>("keeps");
        QTest::addColumn<bool>("written"); // each before finish()
        QTest::newRow("one state, written") << 1 << true;
        QTest::newRow("one state, just handed over") << 1 << false;
        QTest::newRow("a hundred states handed over at once") << 100 << false;
    }

    void finishLeavesNoStateNorLock()
    {
        QFETCH(int, keeps);
        QFETCH(bool, written);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString outbox = root.filePath(u"outbox"_s);
        results::KeptAttempts kept(outbox);
        results::AttemptState state = sampleState();
        const QList<results::Answer> answers = state.record.answers;
        for (int k = 0; k < keeps; ++k) {
            state.record.answers = answers.first(k % (answers.size() + 1));
            kept.keep(state);
        }
        if (written) {
            QVERIFY(kept.flush(10s));
            QCOMPARE(entries(outbox),
                     sorted({sampleId + u".state"_s, sampleId + u".state.lock"_s}));
        }
        kept.finish(sampleId);
        QCOMPARE(entries(outbox), QStringList());
        // Nothing is left to wait for: what still waited went with the attempt.
        QVERIFY(kept.flush(5s));
        QCOMPARE(kept.lastFailure(), std::nullopt);
        kept.keep(state);
        QVERIFY(kept.flush(5s));
        QCOMPARE(entries(outbox), QStringList());
    }

    // Of states handed over faster than they are written, the newest is on the disk once
    // flush() returns.
    void flushWritesTheNewest()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString outbox = root.filePath(u"outbox"_s);
        results::KeptAttempts kept(outbox);
        results::AttemptState state = sampleState();
        state.record.answers.clear();
        for (int answered = 0; answered < 20; ++answered) {
            state.record.answers.append({state.order[answered], u'В', 2.5});
            kept.keep(state);
        }
        QVERIFY(kept.flush(10s));
        QCOMPARE(bytesOf(kept.pathOf(sampleId)), results::toJson(state));
        QCOMPARE(kept.lastFailure(), std::nullopt);
        QCOMPARE(entries(outbox), sorted({sampleId + u".state"_s, sampleId + u".state.lock"_s}));
    }

    // A state that cannot be written is told, and flush() does not wait for it.
    void flushTellsOfAFailedWrite()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString outbox = root.filePath(u"outbox"_s);
        QVERIFY(writeFile(outbox, "a file where the folder should be\n"));
        results::KeptAttempts kept(outbox);
        kept.keep(sampleState());
        QVERIFY(kept.flush(10s));
        const std::optional<QString> failure = kept.lastFailure();
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(sampleId + u".state"_s), qPrintable(*failure));
        QCOMPARE(entries(root.path()), QStringList{u"outbox"_s});
    }

    // Killed at random moments while it answers and keeps each answer, the program loses no
    // answer it handed over more than a second before (the writes are that fast), records
    // none twice, and its next start leaves no file it should not.
    void killedAtRandomLosesNoAnswer()
    {
        const int rounds = qEnvironmentVariableIsSet("KURSTEST_KILL_ROUNDS")
                               ? qEnvironmentVariableIntValue("KURSTEST_KILL_ROUNDS")
                               : 200;
        const int atOnce = 12;
        QTemporaryDir root;
        QVERIFY(root.isValid());
        struct Running
        {
            int round = 0;
            pid_t pid = -1;
            int fd = -1;
            qint64 killAt = 0;
            KilledAttempt attempt;
        };
        QList<Running> running;
        Children children;
        int next = 0;
        int settledRounds = 0; // rounds that had something to keep a second before the kill
        int cutShort = 0;      // rounds killed before the last answer was handed over
        while (next < rounds || !running.isEmpty()) {
            while (next < rounds && running.size() < atOnce) {
                Running round;
                round.round = next++;
                const quint32 seed = 20261215 + static_cast<quint32>(round.round);
                round.attempt = prepared(root.path(), round.round, planOf(seed, 150));
                int report[2];
                QCOMPARE(::pipe(report), 0);
                const KilledAttempt &attempt = round.attempt;
                round.pid = child::start([&] {
                    return takeAttempt(attempt.outbox, attempt.results, attempt.plan, report[1],
                                       false);
                });
                QVERIFY(round.pid > 0);
                children.pids.append(round.pid);
                ::close(report[1]);
                round.fd = report[0];
                round.killAt =
                    steadyNanoseconds() + 1'000'000LL * QRandomGenerator(~seed).bounded(2000);
                running.append(std::move(round));
            }
            qint64 due = std::numeric_limits<qint64>::max();
            QList<pollfd> ready;
            for (const Running &round : std::as_const(running)) {
                due = std::min(due, round.killAt);
                ready.append({round.fd, POLLIN, 0});
            }
            const qint64 wait = std::max<qint64>(0, (due - steadyNanoseconds()) / 1'000'000 + 1);
            ::poll(ready.data(), static_cast<nfds_t>(ready.size()), static_cast<int>(wait));
            for (qsizetype i = 0; i < ready.size(); ++i)
                if (ready[i].revents & POLLIN)
                    running[i].attempt.readReports(running[i].fd);
            for (qsizetype i = running.size() - 1; i >= 0; --i) {
                Running &round = running[i];
                if (round.killAt > steadyNanoseconds())
                    continue;
                round.attempt.killedAt = steadyNanoseconds();
                ::kill(round.pid, SIGKILL);
                const std::optional<int> status = child::wait(round.pid);
                children.ended(round.pid);
                while (round.attempt.readReports(round.fd)) {
                }
                ::close(round.fd);
                const QString which =
                    u"round %1: %2 answers handed over, the state of %3 more than a second "
                    u"before the kill (-1: none)"_s.arg(round.round)
                        .arg(round.attempt.handedAt.size() - 1)
                        .arg(round.attempt.answersSettled());
                QVERIFY2(child::killedBySigkill(status), qPrintable(which));
                const int settled = round.attempt.answersSettled();
                QVERIFY2(recoversOnce(round.attempt, settled, 20), qPrintable(which));
                settledRounds += settled >= 0 ? 1 : 0;
                cutShort += round.attempt.handedAt.size() < 21 ? 1 : 0;
                running.removeAt(i);
            }
        }
        // The kills fell where they should: mid-attempt, and late enough to hold to the second.
        QVERIFY2(settledRounds >= rounds / 4, qPrintable(QString::number(settledRounds)));
        QVERIFY2(cutShort >= rounds / 4, qPrintable(QString::number(cutShort)));
    }

    // Killed at the system calls of one state's write that matter (ptrace stops the writing
    // thread there), the next start records the state on the disk before it, or the new one
    // once it has its name, and nothing of the write is left: no hidden file, no lock.
    void killedWhileWritingAState_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("write");   // which state, from 1: the one kept at the start
        QTest::addColumn<int>("answers"); // of the record made; -1 for none
        QTest::newRow("first state, at its fsync") << u"fsync"_s << 1 << -1;
        QTest::newRow("first state, written, before its rename") << u"fsynced"_s << 1 << -1;
        QTest::newRow("first state, at its rename") << u"rename"_s << 1 << -1;
        QTest::newRow("first state, at the folder's sync") << u"folder sync"_s << 1 << 0;
        QTest::newRow("sixth state, at its fsync") << u"fsync"_s << 6 << 4;
        QTest::newRow("sixth state, written, before its rename") << u"fsynced"_s << 6 << 4;
        QTest::newRow("sixth state, at its rename") << u"rename"_s << 6 << 4;
        QTest::newRow("sixth state, at the folder's sync") << u"folder sync"_s << 6 << 5;
    }

    void killedWhileWritingAState()
    {
        QFETCH(QString, moment);
        QFETCH(int, write);
        QFETCH(int, answers);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        KilledAttempt attempt = prepared(root.path(), 0, planOf(static_cast<quint32>(write), 0));
        int report[2];
        QCOMPARE(::pipe(report), 0);
        int stateSyncs = 0;
        int folderSyncs = 0;
        int renames = 0;
        bool inChosenSync = false;
        bool killed = false;
        const auto status = child::trace(
            [&] {
                return takeAttempt(attempt.outbox, attempt.results, attempt.plan, report[1], true);
            },
            [&](const child::Syscall &call) {
                if (call.number == SYS_fsync && call.entering) {
                    const bool ofFolder = child::fdTarget(call.pid, call.args[0]) == attempt.outbox;
                    const int nth = ofFolder ? ++folderSyncs : ++stateSyncs;
                    const QLatin1String sync(ofFolder ? "folder sync" : "fsync");
                    inChosenSync =
                        nth == write && (moment == sync || (!ofFolder && moment == u"fsynced"_s));
                    killed = inChosenSync && moment == sync;
                } else if (call.number == SYS_fsync) {
                    killed = inChosenSync && moment == u"fsynced"_s;
                } else if (call.entering && child::isRename(call.number)) {
                    killed = ++renames == write && moment == u"rename"_s;
                }
                return killed ? child::Action::Kill : child::Action::Go;
            },
            30, child::Threads::All);
        ::close(report[1]);
        while (attempt.readReports(report[0])) {
        }
        ::close(report[0]);
        if (child::exitedWith(status, child::untraceable))
            QSKIP("this system lets no process trace another");
        QVERIFY(killed);
        QVERIFY(child::killedBySigkill(status));
        // The write was where the row says: the state before it is kept, and a rename cut
        // short leaves the new state under its hidden name.
        QCOMPARE(attempt.handedAt.size(), write - 1);
        if (moment == QLatin1String("rename"))
            QCOMPARE(entries(attempt.outbox)
                         .filter(QRegularExpression(u"^\\.[0-9a-f]{32}\\.state\\.[0-9a-z]+$"_s))
                         .size(),
                     1);
        QVERIFY(recoversOnce(attempt, answers, answers));
    }
};

QTEST_GUILESS_MAIN(TestKeptAttempts)
#include "tst_keptattempts.moc"
