// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The session ends, or the machine shuts down, while kurstest runs: the signals are taken
// as one request on the program's own thread; and the program itself, taken into an attempt
// by a driver preloaded into it, ends the attempt as when its window is closed, delivers the
// record, and ends by the signal it was sent, whatever box is open.

#include "HelperChecks.h"
#include "results/AttemptState.h"
#include "results/Record.h"
#include "results/Seat.h"
#include "system/SessionEnd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

volatile std::sig_atomic_t handledByTest = 0;
extern "C" void countSignal(int)
{
    handledByTest = handledByTest + 1;
}

// The action a signal has now.
struct sigaction actionOf(int signal)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action;
}

void setAction(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// A class folder with the sample banks, a results folder and a state folder for the
// outbox, all in one scratch folder.
class Classroom
{
public:
    QString classFolder() const { return m_root.filePath(QStringLiteral("class")); }
    QString resultsFolder() const { return m_root.filePath(QStringLiteral("results")); }
    QString stateHome() const { return m_root.filePath(QStringLiteral("state")); }
    QString outbox() const { return stateHome() + QStringLiteral("/kurstest/outbox"); }

    [[nodiscard]] bool make() const
    {
        HELPER_VERIFY(m_root.isValid());
        for (const QString &folder : {classFolder(), resultsFolder(), stateHome()})
            HELPER_VERIFY(QDir().mkpath(folder));
        for (const char *bank : {"Quest.bse", "Quest2.bse"}) {
            const QString name = QLatin1String(bank);
            HELPER_VERIFY(QFile::copy(QStringLiteral(KURSTEST_BANKS "/") + name,
                                      classFolder() + u'/' + name));
        }
        return true;
    }

    // Every name in the folder, hidden ones too, in sorted order.
    static QStringList entries(const QString &folder)
    {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

private:
    QTemporaryDir m_root;
};

} // namespace

class TestSessionEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // As a session starts a program, whatever this test was started with.
    void initTestCase()
    {
        for (const int signal : {SIGTERM, SIGHUP, SIGINT})
            setAction(signal, SIG_DFL);
    }

    // Whatever signals come, and however close together, the program is told once.
    void signalsAreOneRequest_data()
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("SIGTERM, as at a shutdown") << QList<int>{SIGTERM};
        QTest::newRow("SIGHUP, as from a closed terminal") << QList<int>{SIGHUP};
        QTest::newRow("SIGINT, as from Ctrl+C") << QList<int>{SIGINT};
        QTest::newRow("SIGTERM then SIGHUP, as a session's end sends them")
            << QList<int>{SIGTERM, SIGHUP};
        QTest::newRow("SIGTERM twice") << QList<int>{SIGTERM, SIGTERM};
    }

    void signalsAreOneRequest()
    {
        QFETCH(QList<int>, sent);
        sys::SessionEnd end;
        QSignalSpy requested(&end, &sys::SessionEnd::requested);
        for (const int signal : sent)
            QCOMPARE(::raise(signal), 0);
        QVERIFY(requested.wait(5000));
        // One more, once the program is ending, is the same request.
        QCOMPARE(::raise(sent.front()), 0);
        QTest::qWait(50);
        QCOMPARE(requested.size(), 1);
    }

    // Started with a signal ignored, as nohup starts a program, it stays ignored; the
    // others are caught all the same.
    void ignoredSignalStaysIgnored()
    {
        setAction(SIGHUP, SIG_IGN);
        {
            sys::SessionEnd end;
            QSignalSpy requested(&end, &sys::SessionEnd::requested);
            QCOMPARE(::raise(SIGHUP), 0);
            QTest::qWait(50);
            QCOMPARE(requested.size(), 0);
            QCOMPARE(::raise(SIGTERM), 0);
            QVERIFY(requested.wait(5000));
        }
        QVERIFY(actionOf(SIGHUP).sa_handler == SIG_IGN);
        setAction(SIGHUP, SIG_DFL);
    }

    // Once the object is gone each signal does again what it did before.
    void previousActionsComeBack()
    {
        const auto hangUp = actionOf(SIGHUP).sa_handler;
        const auto interrupt = actionOf(SIGINT).sa_handler;
        setAction(SIGTERM, countSignal);
        handledByTest = 0;
        {
            sys::SessionEnd end;
            QSignalSpy requested(&end, &sys::SessionEnd::requested);
            QCOMPARE(::raise(SIGTERM), 0);
            QVERIFY(requested.wait(5000));
            QCOMPARE(handledByTest, 0);
        }
        QCOMPARE(::raise(SIGTERM), 0);
        QCOMPARE(handledByTest, 1);
        setAction(SIGTERM, SIG_DFL);
        QVERIFY(actionOf(SIGHUP).sa_handler == hangUp);
        QVERIFY(actionOf(SIGINT).sa_handler == interrupt);
    }

    // The program itself, taken as far as `plan` by the driver and sent `sent`: it ends
    // within its courier's two seconds and a little, by a signal it was sent, and leaves the
    // record `end` ("" for none) with `answers` answers in the results folder beside its seat,
    // told closed, its outbox empty and no other file behind.
    void programEndsTheAttempt_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("answers");
        QTest::newRow("SIGTERM, one answer given")
            << QByteArray("answered") << QList<int>{SIGTERM} << QStringLiteral("closed") << 1;
        QTest::newRow("SIGHUP, one answer given")
            << QByteArray("answered") << QList<int>{SIGHUP} << QStringLiteral("closed") << 1;
        QTest::newRow("SIGINT, one answer given")
            << QByteArray("answered") << QList<int>{SIGINT} << QStringLiteral("closed") << 1;
        QTest::newRow("SIGTERM then SIGHUP at once, one answer given")
            << QByteArray("answered") << QList<int>{SIGTERM, SIGHUP} << QStringLiteral("closed")
            << 1;
        QTest::newRow("SIGTERM, the rules shown")
            << QByteArray("rules") << QList<int>{SIGTERM} << QStringLiteral("closed") << 0;
        // The attempt ended before its result showed, and was kept then.
        QTest::newRow("SIGTERM, the result box open")
            << QByteArray("result") << QList<int>{SIGTERM} << QStringLiteral("answers") << 20;
        QTest::newRow("SIGTERM, waiting for a student")
            << QByteArray("waiting") << QList<int>{SIGTERM} << QString() << 0;
    }

    void programEndsTheAttempt()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QList<int>, sent);
        QFETCH(QString, end);
        QFETCH(int, answers);
        Classroom room;
        QVERIFY(room.make());
        QProcess program;
        QVERIFY(startProgram(program, room, plan));
        QVERIFY(endsBy(program, sent));

        QCOMPARE(Classroom::entries(room.outbox()), QStringList());
        QCOMPARE(seatStates(room), QList<results::Seat::State>{results::Seat::State::Closed});
        const QStringList delivered = records(room);
        if (end.isEmpty()) {
            QCOMPARE(delivered, QStringList());
            QCOMPARE(Classroom::entries(room.classFolder()), QStringList({bank, secondBank}));
            return;
        }
        QCOMPARE(Classroom::entries(room.classFolder()), QStringList({bank, copy, secondBank}));
        QCOMPARE(delivered.size(), 1);
        const std::optional<results::Record> record = readRecord(room, delivered.front());
        QVERIFY(record);
        QCOMPARE(results::endWord(record->end), end);
        QCOMPARE(record->answers.size(), answers);
        QCOMPARE(record->answered, answers);
        if (plan == "answered")
            QCOMPARE(record->answers.front().option, std::optional<QChar>(u'Б'));
    }

    // Started again after a crash, the program asks whether to take the attempt up, and the
    // session ends before the student answers. The attempt cut short is recorded and its
    // state stays, free, to be taken up later; no new attempt is begun behind the box.
    void programEndsWithTheOfferOpen()
    {
        Classroom room;
        QVERIFY(room.make());
        {
            QProcess crashed;
            QVERIFY(startProgram(crashed, room, "answered"));
            QElapsedTimer waited;
            waited.start();
            while (!keptWithAnAnswer(room) && waited.elapsed() < 10000)
                QTest::qWait(10);
            QVERIFY(keptWithAnAnswer(room));
            crashed.kill();
            QVERIFY(crashed.waitForFinished(10000));
        }
        // Its state, beside the lock that the killed program held.
        const QStringList kept = Classroom::entries(room.outbox())
                                     .filter(QRegularExpression(QStringLiteral("\\.state$")));
        QCOMPARE(kept.size(), 1);

        QProcess program;
        QVERIFY(startProgram(program, room, "offered"));
        QVERIFY(endsBy(program, {SIGTERM}));

        QCOMPARE(Classroom::entries(room.outbox()), kept);
        QCOMPARE(seatStates(room), QList<results::Seat::State>{results::Seat::State::Closed});
        const QStringList delivered = records(room);
        QCOMPARE(delivered.size(), 1);
        const std::optional<results::Record> record = readRecord(room, delivered.front());
        QVERIFY(record);
        QCOMPARE(record->end, results::End::Interrupted);
        QCOMPARE(record->answers.size(), 1);
        QCOMPARE(Classroom::entries(room.classFolder()), QStringList({bank, copy, secondBank}));
    }

private:
    const QString bank = QStringLiteral("Quest.bse");
    const QString copy = QStringLiteral("Quest.tmp");
    const QString secondBank = QStringLiteral("Quest2.bse");

    // Starts kurstest in the class folder with its records sent to the results folder, and
    // waits for the driver to have taken it as far as `plan`.
    [[nodiscard]] static bool startProgram(QProcess &program, const Classroom &room,
                                           const QByteArray &plan)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), room.stateHome());
        environment.insert(QStringLiteral("KURSTEST_DRIVE"), QString::fromLatin1(plan));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KURSTEST_ATTEMPT_DRIVER));
        // Under AddressSanitizer its runtime would have to come first in the list of
        // libraries; the preloaded one does here.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (asan.isEmpty() ? QString() : asan + u':') +
                               QStringLiteral("verify_asan_link_order=0"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(room.classFolder());
        // Nothing blocked, as a session starts it.
        program.setChildProcessModifier([] {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
        });
        program.start(QStringLiteral(KURSTEST_PROGRAM),
                      {QStringLiteral("--results"), room.resultsFolder()});
        HELPER_VERIFY(program.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!program.canReadLine() && program.state() == QProcess::Running &&
               waited.elapsed() < 60000)
            program.waitForReadyRead(1000);
        HELPER_VERIFY2(program.readLine() == "ready\n", program.readAllStandardError().constData());
        return true;
    }

    // Sends the signals and sees the program end by one of them, within its courier's two
    // seconds and a little. Of signals waiting together the system hands over the lowest
    // first, whatever order they were sent in.
    [[nodiscard]] static bool endsBy(QProcess &program, const QList<int> &sent)
    {
        QElapsedTimer ending;
        ending.start();
        for (const int signal : sent)
            HELPER_COMPARE(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        HELPER_VERIFY(program.waitForFinished(10000));
        HELPER_VERIFY2(ending.elapsed() < 5000, qPrintable(QString::number(ending.elapsed())));
        HELPER_COMPARE(program.exitStatus(), QProcess::CrashExit);
        HELPER_VERIFY2(sent.contains(program.exitCode()), // the signal it ended by
                       qPrintable(QString::number(program.exitCode())));
        return true;
    }

    // What the results folder holds but the seats.
    static QStringList records(const Classroom &room)
    {
        QStringList names = Classroom::entries(room.resultsFolder());
        names.removeIf([](const QString &name) { return name.endsWith(results::seatSuffix); });
        return names;
    }

    // The states of the seats in the results folder; a seat that cannot be read is none.
    static QList<results::Seat::State> seatStates(const Classroom &room)
    {
        QList<results::Seat::State> states;
        for (const QString &name : Classroom::entries(room.resultsFolder())) {
            QFile file(room.resultsFolder() + u'/' + name);
            if (!name.endsWith(results::seatSuffix) || !file.open(QIODevice::ReadOnly))
                continue;
            const io::Result<results::Seat> seat = results::parseSeat(file.readAll());
            if (seat.ok())
                states.append(seat.value().state);
        }
        return states;
    }

    // A record delivered under a name of its own, read back.
    static std::optional<results::Record> readRecord(const Classroom &room, const QString &name)
    {
        if (!name.endsWith(QLatin1String(".json")) || name.startsWith(u'.'))
            return std::nullopt;
        QFile file(room.resultsFolder() + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        io::Result<results::Record> read = results::parseRecord(file.readAll());
        if (!read.ok() || read.value().name != QStringLiteral("Сигналов Семён"))
            return std::nullopt;
        return std::move(read).value();
    }

    // Whether the outbox keeps the attempt under way with its first answer.
    static bool keptWithAnAnswer(const Classroom &room)
    {
        for (const QString &name : Classroom::entries(room.outbox())) {
            QFile file(room.outbox() + u'/' + name);
            if (!name.endsWith(QLatin1String(".state")) || !file.open(QIODevice::ReadOnly))
                continue;
            const io::Result<results::AttemptState> state =
                results::parseAttemptState(file.readAll());
            if (state.ok() && state.value().record.answers.size() == 1)
                return true;
        }
        return false;
    }
};

QTEST_GUILESS_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
