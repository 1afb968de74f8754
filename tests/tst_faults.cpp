// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChildProcess.h"
#include "ModalBox.h"
#include "Rounds.h"
#include "Unit1/Unit1.h"
#include "Unprivileged.h"
#include "WindowFixture.h"
#include "system/Clock.h"
#include "system/Timer.h"
#include "widgets/Panel.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A bank of `blocks` blocks whose lines are `lineSize` bytes long: "Q<k> line<n>" and
// padding, so that writing its working copy takes many writes.
QByteArray bankOfLongLines(int blocks, int lineSize)
{
    QByteArray bytes;
    for (int k = 1; k <= blocks; ++k)
        for (int n = 1; n <= 4; ++n) {
            QByteArray line = "Q" + QByteArray::number(k) + " line" + QByteArray::number(n);
            bytes += line.leftJustified(lineSize, '.') + "\r\n";
        }
    return bytes;
}

// A file of `size` bytes that starts with `head` and is zeros after it, without writing them.
bool writeSparse(const QString &name, const QByteArray &head, qint64 size)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(head) == head.size() && file.resize(size);
}

// Whether a descriptor of the traced child is open on the file that `target` describes,
// whatever name the file has or had.
bool openOn(pid_t pid, quint64 fd, const struct stat &target)
{
    struct stat st;
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/fd/" + QByteArray::number(fd);
    return ::stat(link.constData(), &st) == 0 && st.st_dev == target.st_dev &&
           st.st_ino == target.st_ino;
}

#define SKIP_UNLESS_TRACED(status)                                                                 \
    do {                                                                                           \
        if (child::exitedWith(status, child::untraceable))                                         \
            QSKIP("this system lets no process trace another");                                    \
    } while (false)

} // namespace

// Banks that are missing, unreadable or malformed, and a working copy that cannot be
// written: the student sees the error box, and nothing on disk is lost or torn.
class TestFaults : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    // The state a failed start leaves: rules up, name panel still there, no clock.
    [[nodiscard]] bool stoppedStart(const std::optional<SeenBox> &box, const QString &text)
    {
        HELPER_VERIFY(box.has_value());
        HELPER_VERIFY(box->isErrorBox);
        HELPER_COMPARE(box->text, text);
        HELPER_VERIFY(form->Panel2->isVisible());
        HELPER_VERIFY(form->Panel1->isVisible());
        HELPER_VERIFY(!form->Timer1->enabled());
        return true;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(openWindow());
        form->Edit1->setText(QStringLiteral("Студент"));
        QVERIFY(folder->write(QStringLiteral("Quest.tmp"), "old copy\r\n"));
    }

    void cleanup()
    {
        if (folder)
            QFile::setPermissions(folder->path(QStringLiteral(".")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(closeWindow());
    }

    void bankIsAFolder()
    {
        QVERIFY(QDir().mkdir(QStringLiteral("Quest.bse")));
        QVERIFY(stoppedStart(pressStart(), QStringLiteral("File access denied.")));
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
    }

    void bankUnreadable()
    {
        if (ranUnprivileged())
            return;
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(2)));
        QVERIFY(QFile::setPermissions(QStringLiteral("Quest.bse"), QFileDevice::Permissions()));
        QVERIFY(stoppedStart(pressStart(), QStringLiteral("File access denied.")));
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
        QVERIFY(QFile::setPermissions(QStringLiteral("Quest.bse"),
                                      QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(folder->read(QStringLiteral("Quest.bse")), makeBank(2));
    }

    void folderNotWritable()
    {
        if (ranUnprivileged())
            return;
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(2)));
        const QStringList before = folder->entries();
        QVERIFY(QFile::setPermissions(folder->path(QStringLiteral(".")),
                                      QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(stoppedStart(pressStart(), QStringLiteral("File access denied.")));
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
        QCOMPARE(folder->entries(), before);
    }

    // The disk fills up while the working copy is written: the old copy stays whole and no
    // part of the new one is left behind.
    void diskFullKeepsTheOldCopy()
    {
        const QByteArray bank = makeBank(40);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), bank));
        const QStringList before = folder->entries();
        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = static_cast<rlim_t>(bank.size() / 2);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto box = pressStart();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(stoppedStart(box, QStringLiteral("Disk full.")));
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
        QCOMPARE(folder->entries(), before);
        QCOMPARE(folder->read(QStringLiteral("Quest.bse")), bank);
    }

    void hostileBanksStartCleanly_data()
    {
        QTest::addColumn<QByteArray>("bank");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QString>("bandStart");
        QTest::newRow("10 MB in one line")
            << QByteArray(10 * 1024 * 1024, 'x') << 1 << "xxxxxxxxxx";
        QTest::newRow("only byte 26") << QByteArray(1000, '\x1a') << 0 << "\r\r\r\r";
        QTest::newRow("NUL bytes") << QByteArray(1000, '\0') << 1 << "\r\r\r";
        QTest::newRow("line ends only") << QByteArray("\r\n\n\r\r\n\n") << 1 << "\r\r\r\r";
    }

    void hostileBanksStartCleanly()
    {
        QFETCH(QByteArray, bank);
        QFETCH(int, blocks);
        QFETCH(QString, bandStart);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), bank));
        QVERIFY(!pressStart().has_value());
        QCOMPARE(form->Bank.QuestionCount, blocks);
        QVERIFY(!form->Panel1->isVisible());
        QVERIFY(form->Label3->caption().startsWith(bandStart));
        window->grab(); // the band paints
        QCOMPARE(folder->read(QStringLiteral("Quest.bse")), bank);
        // One press per block, then the result.
        for (int n = 1; n < std::max(blocks, 1); ++n)
            QVERIFY(!pressAnswer());
        const auto result = pressAnswer();
        QVERIFY(result && !result->isErrorBox);
    }

    // A bank that is no regular file is refused at once: a pipe never holds the window in
    // open(), a device is never read.
    void bankIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "fifo";
        QTest::newRow("a link to /dev/zero") << "/dev/zero";
        QTest::newRow("a link to /dev/null") << "/dev/null";
        QTest::newRow("a socket") << "socket";
    }

    void bankIsNoRegularFile()
    {
        QFETCH(QString, kind);
        int socketFd = -1;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo("Quest.bse", 0644), 0);
        } else if (kind == QLatin1String("socket")) {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(socketFd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strcpy(address.sun_path, "Quest.bse");
            QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        } else {
            QVERIFY(QFile::link(kind, QStringLiteral("Quest.bse")));
        }
        const QStringList before = folder->entries();
        QElapsedTimer clock;
        clock.start();
        // Should the start ever wait on the pipe again, the test ends here instead of hanging.
        ::alarm(30);
        const auto box = pressStart();
        ::alarm(0);
        if (socketFd >= 0)
            ::close(socketFd);
        QVERIFY(stoppedStart(box, QStringLiteral("File access denied.")));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
        QCOMPARE(folder->entries(), before);
        const auto answer = pressAnswer();
        QVERIFY(answer && answer->isErrorBox);
        QCOMPARE(answer->text, QStringLiteral("I/O error 104."));
    }

    // A bank over 16 MB is refused before it is read; one of exactly 16 MB is taken. The
    // files are sparse: two blocks, byte 26 to end the bank, and zeros that are never read.
    void bankSizeLimit_data()
    {
        QTest::addColumn<bool>("firstCourse");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refusal");
        const qint64 mb16 = 16 * 1024 * 1024;
        QTest::newRow("first course, 16 MB and a byte")
            << true << mb16 + 1 << "Quest.bse is too large (at most 16 MB)";
        QTest::newRow("second course, 16 MB and a byte")
            << false << mb16 + 1 << "Quest2.bse is too large (at most 16 MB)";
        QTest::newRow("first course, exactly 16 MB") << true << mb16 << "";
    }

    void bankSizeLimit()
    {
        QFETCH(bool, firstCourse);
        QFETCH(qint64, size);
        QFETCH(QString, refusal);
        const QString name =
            firstCourse ? QStringLiteral("Quest.bse") : QStringLiteral("Quest2.bse");
        QVERIFY(writeSparse(name, makeBank(2) + '\x1a', size));
        const QStringList before = folder->entries();
        (firstCourse ? form->RadioButton1 : form->RadioButton2)->click();
        const auto box = pressStart();
        QCOMPARE(QFileInfo(name).size(), size);
        if (refusal.isEmpty()) {
            QVERIFY(!box.has_value());
            QCOMPARE(form->Bank.QuestionCount, 2);
            QVERIFY(form->Label3->caption().startsWith(u'Q'));
            return;
        }
        QVERIFY(box && box->isErrorBox);
        QCOMPARE(box->text, refusal);
        QVERIFY(form->Panel1->isVisible());
        QVERIFY(!form->Timer1->enabled());
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
        QCOMPARE(folder->entries(), before);
    }

    // Whatever stops a start half-way, no file stays open: the answer button finds no working
    // copy, exactly as before any start, and does not read on in the bank.
    void failedStartLeavesNoFileOpen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("box");
        QTest::newRow("51 blocks") << "51 blocks"
                                   << "Too many questions in Quest.bse (at most 50)";
        QTest::newRow("too large") << "too large"
                                   << "Quest.bse is too large (at most 16 MB)";
        // The kernel refuses to read the unmapped first page of a process's memory.
        QTest::newRow("read error") << "read error"
                                    << "I/O error 5 (Input/output error)";
    }

    void failedStartLeavesNoFileOpen()
    {
        QFETCH(QString, fault);
        QFETCH(QString, box);
        if (fault == QLatin1String("51 blocks"))
            QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(51)));
        else if (fault == QLatin1String("too large"))
            QVERIFY(writeSparse(QStringLiteral("Quest.bse"), makeBank(3), 17 * 1024 * 1024));
        else
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QStringLiteral("Quest.bse")));
        const QStringList before = folder->entries();
        const auto seen = pressStart();
        QVERIFY(seen && seen->isErrorBox);
        QCOMPARE(seen->text, box);
        QVERIFY(!form->Bank.QuestFile.isOpen());
        QVERIFY(!form->Bank.CopyFile.isOpen());
        for (int press = 0; press < 2; ++press) {
            const auto answer = pressAnswer();
            QVERIFY(answer && answer->isErrorBox);
            QCOMPARE(answer->text, QStringLiteral("I/O error 104."));
        }
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
        QCOMPARE(folder->entries(), before);
    }

    // A bank that grows after the start opened it is read up to 16 MB only. The start runs
    // in a child that stands still at its first read of the bank while the bank grows.
    void growingBankIsReadUpTo16MB()
    {
        const qint64 mb16 = 16 * 1024 * 1024;
        // Block 2's first line runs to the 16 MB mark; byte 26 cuts its text short, so the
        // zeros are skipped, not kept.
        QVERIFY(writeSparse(QStringLiteral("Quest.bse"), makeBank(1) + "Q2 line1\x1a", mb16));
        const QString bankPath = folder->path(QStringLiteral("Quest.bse"));
        bool grown = false;
        const auto status = child::trace(
            [this] {
                QTest::mouseClick(form->Button1, Qt::LeftButton);
                return int(form->Bank.QuestionCount);
            },
            [&](const child::Syscall &call) {
                if (!grown && call.entering && call.number == SYS_read &&
                    child::fdTarget(call.pid, call.args[0]) == bankPath) {
                    QFile bank(bankPath);
                    grown =
                        bank.open(QIODevice::Append) &&
                        bank.write("\r\nQ2 line2\r\nQ2 line3\r\nQ2 line4\r\n" + makeBank(3)) > 0;
                }
                return child::Action::Go;
            });
        SKIP_UNLESS_TRACED(status);
        QVERIFY(grown);
        QVERIFY(child::exitedWith(status, 2));
        const QByteArray copy = folder->read(QStringLiteral("Quest.tmp"));
        QCOMPARE(copy.count("\r\n"), 8);
        QVERIFY(copy.contains("\r\nQ2 line1\r\n\r\n\r\n\r\n") ||
                copy.startsWith("Q2 line1\r\n\r\n\r\n\r\n"));
        QVERIFY(!copy.contains("Q2 line2"));
        QVERIFY(QFileInfo(bankPath).size() > mb16);
        QCOMPARE(folder->entries(),
                 (QStringList{QStringLiteral("Quest.bse"), QStringLiteral("Quest.tmp")}));
    }

    // The program killed while it writes the working copy, at several moments: the old copy
    // stays byte for byte and no new file is left in the folder.
    void killedWhileWritingTheCopy_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("right after the new copy was created") << "created";
        QTest::newRow("after part of it was written") << "part";
        QTest::newRow("after all of it was written, before it is closed") << "all";
    }

    void killedWhileWritingTheCopy()
    {
        QFETCH(QString, moment);
        const QByteArray bank = bankOfLongLines(40, 2000);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), bank));
        const QStringList before = folder->entries();
        std::array<quint64, 6> entered{};
        qint64 copyFd = -1;
        int writes = 0;
        bool killed = false;
        const auto status = child::trace(
            [this] {
                QTest::mouseClick(form->Button1, Qt::LeftButton);
                return 0;
            },
            [&](const child::Syscall &call) {
                if (call.entering)
                    entered = call.args;
                // The new copy: the first file this start opens for writing in the folder.
                const bool created = copyFd < 0 && !call.entering && call.number == SYS_openat &&
                                     (entered[2] & O_ACCMODE) != O_RDONLY && call.result >= 0 &&
                                     child::fdTarget(call.pid, quint64(call.result))
                                         .startsWith(folder->path(QString()));
                if (created)
                    copyFd = call.result;
                if (!call.entering && call.number == SYS_write && copyFd >= 0 &&
                    entered[0] == quint64(copyFd) && call.result > 0)
                    ++writes;
                if ((moment == QLatin1String("created") && created) ||
                    (moment == QLatin1String("part") && writes == 1) ||
                    (moment == QLatin1String("all") && call.entering && call.number == SYS_fsync &&
                     copyFd >= 0 && call.args[0] == quint64(copyFd))) {
                    killed = true;
                    return child::Action::Kill;
                }
                return child::Action::Go;
            });
        SKIP_UNLESS_TRACED(status);
        QVERIFY(killed);
        QVERIFY(child::killedBySigkill(status));
        if (moment != QLatin1String("created"))
            QVERIFY2(writes >= (moment == QLatin1String("all") ? 3 : 1),
                     qPrintable(QString::number(writes)));
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), QByteArray("old copy\r\n"));
        QCOMPARE(folder->entries(), before);
        QCOMPARE(folder->read(QStringLiteral("Quest.bse")), bank);
    }

    // Two windows in one class folder, the second starting while the first is between
    // naming its copy and putting it in place, or right after: each asks its own blocks in
    // its own order, and no file is left behind. The first runs in a child that stands
    // still while this process starts the second.
    void twoWindowsInOneFolder_data()
    {
        QTest::addColumn<bool>("afterRename");
        QTest::newRow("the other starts before this copy replaces Quest.tmp") << false;
        QTest::newRow("the other starts right after this copy replaced Quest.tmp") << true;
    }

    void twoWindowsInOneFolder()
    {
        QFETCH(bool, afterRename);
        QByteArray second;
        for (int k = 1; k <= 20; ++k)
            for (int n = 1; n <= 4; ++n)
                second += "R" + QByteArray::number(k) + " line" + QByteArray::number(n) + "\r\n";
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(20)));
        QVERIFY(folder->write(QStringLiteral("Quest2.bse"), second));
        bool otherStarted = false;
        const auto status = child::trace(
            [this] {
                form->RadioButton1->click();
                QTest::mouseClick(form->Button1, Qt::LeftButton);
                bank::QuestionBank &bank = form->Bank;
                if (bank.QuestionCount != 20)
                    return 1;
                // The band holds the first block; the rest is read as the answers would.
                QString band = form->Label3->caption();
                for (int i = 1; i <= bank.QuestionCount; ++i) {
                    if (i > 1) {
                        band.clear();
                        bank.readNextBlock([&](const QByteArray &line, bool) {
                            band += QString::fromLatin1(line) + u'\r';
                        });
                    }
                    QString expected;
                    for (int n = 1; n <= 4; ++n)
                        expected += QStringLiteral("Q%1 line%2\r").arg(bank.Order[i]).arg(n);
                    if (band != expected)
                        return 3;
                }
                return bank.endOfWorkingCopy() ? 0 : 4;
            },
            [&](const child::Syscall &call) {
                if (!otherStarted && child::isRename(call.number) && call.entering != afterRename)
                    otherStarted = startAttempt(QStringLiteral("Другой"), false);
                return child::Action::Go;
            });
        SKIP_UNLESS_TRACED(status);
        QVERIFY(otherStarted);
        QVERIFY2(!child::exitedWith(status, 3), "the first window read blocks not its own");
        QVERIFY(child::exitedWith(status, 0));
        // This window asks the second course's blocks in its own order, to the result.
        for (int i = 1; i <= form->Bank.QuestionCount; ++i) {
            QString expected;
            for (int n = 1; n <= 4; ++n)
                expected += QStringLiteral("R%1 line%2\r").arg(form->Bank.Order[i]).arg(n);
            QCOMPARE(form->Label3->caption(), expected);
            const auto box = pressAnswer();
            QCOMPARE(box.has_value(), i == form->Bank.QuestionCount);
        }
        QCOMPARE(folder->entries(),
                 (QStringList{QStringLiteral("Quest.bse"), QStringLiteral("Quest.tmp"),
                              QStringLiteral("Quest2.bse")}));
        // The copy renamed last is the one in place.
        QVERIFY(folder->read(QStringLiteral("Quest.tmp")).startsWith(afterRename ? "R" : "Q"));
    }

    // A start killed after naming its new copy, before that replaced Quest.tmp, leaves it
    // behind; the next start removes it, so the folder holds what it held before. A copy
    // that a running start holds (locked, as each start holds its own) or a link named like
    // a copy stays.
    void nextStartRemovesOnlyLeftovers_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the copy of a start killed before its rename") << "killed" << true;
        QTest::newRow("a copy that a running start holds") << "held" << false;
        QTest::newRow("a link named like a copy") << "link" << false;
    }

    void nextStartRemovesOnlyLeftovers()
    {
        QFETCH(QString, left);
        QFETCH(bool, removed);
        const QByteArray bank = makeBank(5);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), bank));
        const QStringList before = folder->entries();
        const QString name = QStringLiteral(".Quest.tmp.k3x9");
        int holder = -1;
        if (left == QLatin1String("killed")) {
            bool killed = false;
            const auto status = child::trace(
                [this] {
                    QTest::mouseClick(form->Button1, Qt::LeftButton);
                    return 0;
                },
                [&](const child::Syscall &call) {
                    killed = call.entering && child::isRename(call.number);
                    return killed ? child::Action::Kill : child::Action::Go;
                });
            SKIP_UNLESS_TRACED(status);
            QVERIFY(killed);
            QVERIFY(child::killedBySigkill(status));
        } else if (left == QLatin1String("held")) {
            QVERIFY(folder->write(name, "theirs\r\n"));
            holder =
                ::open(QFile::encodeName(folder->path(name)).constData(), O_RDONLY | O_CLOEXEC);
            QVERIFY(holder >= 0);
            QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        } else {
            QVERIFY(QFile::link(folder->path(QStringLiteral("Quest.bse")), name));
        }
        const QStringList leftBehind = folder->entries();
        QCOMPARE(leftBehind.size(), before.size() + 1);
        QCOMPARE(
            leftBehind.filter(QRegularExpression(QStringLiteral("^\\.Quest\\.tmp\\.[0-9a-z]+$")))
                .size(),
            1);
        const auto box = pressStart();
        if (holder >= 0)
            ::close(holder);
        QVERIFY(!box.has_value());
        QCOMPARE(folder->entries(), removed ? before : leftBehind);
        QByteArray copy;
        for (int i = 1; i <= form->Bank.QuestionCount; ++i)
            for (int n = 1; n <= 4; ++n)
                copy += "Q" + QByteArray::number(form->Bank.Order[i]) + " line" +
                        QByteArray::number(n) + "\r\n";
        QCOMPARE(form->Bank.QuestionCount, 5);
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), copy);
        QCOMPARE(folder->read(QStringLiteral("Quest.bse")), bank);
        if (left == QLatin1String("held"))
            QCOMPARE(folder->read(name), QByteArray("theirs\r\n"));
    }

    // The working copy fails to close when the attempt ends, as a network share may report
    // a lost read only then: the record is kept and reaches the journal all the same, the
    // result shows, and then the failure. The ending runs in a child whose close() of the
    // copy is made to fail with EIO.
    void copyThatFailsToCloseLosesNoRecord_data()
    {
        QTest::addColumn<bool>("byTime");
        QTest::addColumn<QString>("line");
        QTest::newRow("by the last answer") << false << "Студент,1,0,2,1,1,answers,";
        QTest::newRow("at time-up") << true << "Студент,1,0,2,0,1,time,";
    }

    void copyThatFailsToCloseLosesNoRecord()
    {
        QFETCH(bool, byTime);
        QFETCH(QString, line);
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(1)));
        QVERIFY(startAttempt(QStringLiteral("Студент")));
        QTemporaryDir outbox;
        QTemporaryDir notes; // what the child saw
        QVERIFY(outbox.isValid() && notes.isValid());
        struct stat copy;
        QCOMPARE(::stat("Quest.tmp", &copy), 0);
        bool closing = false;
        bool closed = false;
        bool failed = false;
        const auto status = child::trace(
            [&] {
                window->sendResultsTo(outbox.path(), {}, QStringLiteral("results.csv"));
                QSignalSpy rounds(window->Results, &results::Post::roundEnded);
                bool reported = false;
                const QList<SeenBox> boxes = runAndCloseBoxes([&] {
                    if (byTime) {
                        form->Clock.MinutesLeft = 0;
                        form->Clock.SecondsLeft = 1;
                        sys::setSecondSource(
                            [&] { return quint16((form->Clock.LastSecond + 1) % 60); });
                        Q_EMIT form->Timer1->timeout();
                    } else {
                        QTest::mouseClick(form->Button2, Qt::LeftButton);
                    }
                    reported = waitForDelivery(outbox.path(), rounds);
                });
                if (!reported)
                    return 3;
                QStringList seen;
                for (const SeenBox &box : boxes)
                    seen.append((box.isErrorBox ? QStringLiteral("error: ") : QString()) +
                                box.text);
                QFile file(notes.filePath(QStringLiteral("boxes")));
                if (!file.open(QIODevice::WriteOnly) || file.write(seen.join(u'\n').toUtf8()) < 0)
                    return 2;
                return form->Bank.QuestFile.isOpen() ? 1 : 0;
            },
            [&](const child::Syscall &call) {
                if (call.entering) {
                    closing =
                        !closed && call.number == SYS_close && openOn(call.pid, call.args[0], copy);
                } else if (closing) {
                    closing = false;
                    closed = true;
                    failed = child::failCall(call.pid, EIO);
                }
                return child::Action::Go;
            });
        SKIP_UNLESS_TRACED(status);
        QVERIFY(closed);
        if (!failed)
            QSKIP("the test cannot make a system call fail on this processor");
        QVERIFY(child::exitedWith(status, 0));
        QFile seen(notes.filePath(QStringLiteral("boxes")));
        QVERIFY(seen.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(seen.readAll()).split(u'\n'),
                 (QStringList{scoring::composeResult(QStringLiteral("Студент"), 0),
                              QStringLiteral("error: I/O error 5 (Input/output error)")}));
        QVERIFY(QString::fromUtf8(folder->read(QStringLiteral("results.csv"))).contains(line));
        QVERIFY(results::Outbox(outbox.path()).pending().isEmpty());
    }

    void bankRemovedBetweenAttempts()
    {
        QVERIFY(folder->write(QStringLiteral("Quest.bse"), makeBank(1)));
        QVERIFY(!pressStart().has_value());
        QVERIFY(pressAnswer());
        const QByteArray copy = folder->read(QStringLiteral("Quest.tmp"));
        QVERIFY(QFile::remove(QStringLiteral("Quest.bse")));
        form->Button3Click();
        const auto box = pressStart();
        QVERIFY(box && box->isErrorBox);
        QCOMPARE(box->text, QStringLiteral("File not found."));
        QVERIFY(form->Panel1->isVisible() && form->Panel2->isVisible());
        QCOMPARE(folder->read(QStringLiteral("Quest.tmp")), copy);
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
