#include "ModalBox.h"
#include "Unit1/Unit1.h"
#include "WindowFixture.h"
#include "system/Timer.h"
#include "widgets/Panel.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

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

    // Root reads and writes whatever the file modes say, so as root those cases run this
    // program again, for that one test function, under an unprivileged user.
    void runUnprivileged(const char *function)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(QStringLiteral("/tmp"));
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QStringLiteral("--"),
                     QCoreApplication::applicationFilePath(), QLatin1String(function)});
        if (!child.waitForStarted())
            QSKIP("setpriv is missing: the unprivileged case cannot run as root");
        if (!child.waitForFinished(60000))
            child.kill();
        const QByteArray output = child.readAll();
        if (child.exitCode() == 126 || child.exitCode() == 127 ||
            output.contains("Permission denied"))
            QSKIP(qPrintable(QStringLiteral("the test program cannot run as an unprivileged user "
                                            "from this folder: %1")
                                 .arg(QString::fromLocal8Bit(output.trimmed()))));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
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
        if (geteuid() == 0) {
            runUnprivileged("bankUnreadable");
            return;
        }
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
        if (geteuid() == 0) {
            runUnprivileged("folderNotWritable");
            return;
        }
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
        form->grab(); // the band paints
        QCOMPARE(folder->read(QStringLiteral("Quest.bse")), bank);
        // One press per block, then the result.
        for (int n = 1; n < std::max(blocks, 1); ++n)
            QVERIFY(!pressAnswer());
        const auto result = pressAnswer();
        QVERIFY(result && !result->isErrorBox);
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
