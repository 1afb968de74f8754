// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HelperChecks.h"
#include "Unprivileged.h"
#include "io/OpenFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using io::Refusal;

namespace {

// The result must be used: callers wrap it in QVERIFY, so a test stops when its fixture could not
// be made instead of going on to test something else. A file already there is replaced.
[[nodiscard]] bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    HELPER_VERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    HELPER_COMPARE(file.write(bytes), bytes.size());
    return true;
}

// The marker tells a file that cannot be opened from an empty one, which gives an empty array.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    // Hidden names are listed so that a leftover dot file is noticed, and System brings in pipes
    // and links that lead nowhere. Without these flags the checks on what remains in a folder
    // could pass wrongly.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

// Every test builds its own temporary folder, opens it through io::OpenFolder and compares the
// outcome with what plain Qt or POSIX calls see on disk. Several of them change the folder between
// open() and the call under test, so that order matters.
class tst_OpenFolder : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readsTheFolderItOpened();
    void readsAnEntryByItsOwnBytes();
    void write_data();
    void write();
    void writeFailureLeavesNothing();
    void sharing_data();
    void sharing();
};

void tst_OpenFolder::read_data()
{
    // Names the kind of entry read() creates before it opens the folder. The expected refusal is
    // stored as an int, so the result is cast to int before comparing.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("a regular file")
        << u"file"_s << qint64(100) << int(Refusal::None) << QByteArray("{\"format\":1}");
    // The text is 12 bytes long, so a limit of 12 admits it. With 11, in the next row, the read is
    // refused and gives no bytes, not the first 11.
    QTest::newRow("exactly at the limit")
        << u"file"_s << qint64(12) << int(Refusal::None) << QByteArray("{\"format\":1}");
    QTest::newRow("one byte past the limit")
        << u"file"_s << qint64(11) << int(Refusal::TooLarge) << QByteArray();
    QTest::newRow("an empty file")
        << u"empty"_s << qint64(10) << int(Refusal::None) << QByteArray();
    // The target can be read, so the refusal comes from the entry being a link and not from what
    // it leads to.
    QTest::newRow("a link to a readable file")
        << u"link"_s << qint64(100) << int(Refusal::Link) << QByteArray();
    QTest::newRow("a link to the terminal")
        << u"tty"_s << qint64(100) << int(Refusal::Link) << QByteArray();
    // A plain blocking open of a pipe for reading waits until a writer appears, so a reader that
    // did that would hang here instead of returning NotRegular.
    QTest::newRow("a pipe with no writer")
        << u"fifo"_s << qint64(100) << int(Refusal::NotRegular) << QByteArray();
    QTest::newRow("a folder") << u"folder"_s << qint64(100) << int(Refusal::NotRegular)
                              << QByteArray();
    QTest::newRow("nothing there")
        << u"missing"_s << qint64(100) << int(Refusal::Missing) << QByteArray();
    // "../outside" does lead to an existing file beside the folder, so Missing shows that the name
    // itself is refused and not that the file was absent.
    QTest::newRow("a name with a path in it")
        << u"path"_s << qint64(100) << int(Refusal::Missing) << QByteArray();
}

void tst_OpenFolder::read()
{
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Stands next to the opened folder, not in it: it is the target of the "link" row and the file
    // that the "path" row tries to reach.
    QVERIFY(put(dir.filePath(u"outside"_s), "the teacher's"));
    const QString folderPath = dir.filePath(u"res"_s);
    QVERIFY(QDir().mkpath(folderPath));
    const QString entry = folderPath + u"/x.json"_s;
    QString name = u"x.json"_s;
    if (kind == u"file")
        QVERIFY(put(entry, "{\"format\":1}"));
    else if (kind == u"empty")
        QVERIFY(put(entry, {}));
    else if (kind == u"link")
        QVERIFY(QFile::link(dir.filePath(u"outside"_s), entry));
    else if (kind == u"tty")
        QVERIFY(QFile::link(u"/dev/tty"_s, entry));
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(entry));
    else if (kind == u"path")
        name = u"../outside"_s;

    io::OpenFolder folder;
    QCOMPARE(folder.open(folderPath), 0);
    const io::EntryRead read = folder.read(name, limit);
    QTEST(int(read.refusal), "refusal");
    QTEST(read.bytes, "bytes");
}

// Once open, the folder is the one read, whatever its name comes to mean.
void tst_OpenFolder::readsTheFolderItOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath(u"res"_s)));
    QVERIFY(QDir().mkpath(dir.filePath(u"elsewhere"_s)));
    QVERIFY(put(dir.filePath(u"res/a.json"_s), "real"));
    QVERIFY(put(dir.filePath(u"elsewhere/a.json"_s), "forged"));
    io::OpenFolder folder;
    QCOMPARE(folder.open(dir.filePath(u"res"_s)), 0);
    // From here on the opened folder is called "moved", and "res" is a link to "elsewhere". Code
    // that looked the path up again would list, read and write in the wrong folder.
    QVERIFY(QDir(dir.path()).rename(u"res"_s, u"moved"_s));
    QVERIFY(QFile::link(dir.filePath(u"elsewhere"_s), dir.filePath(u"res"_s)));

    long long error = 0;
    const std::optional<QList<io::FolderEntry>> listed = folder.entries(error);
    QVERIFY(listed);
    // Both folders hold one file named a.json, so the listing cannot tell them apart; the contents
    // read below do.
    QCOMPARE(listed->size(), 1);
    QCOMPARE(listed->front().name, u"a.json"_s);
    QCOMPARE(folder.read(u"a.json"_s, 100).bytes, QByteArray("real"));
    QCOMPARE(folder.write(u"r.html"_s, "report").refusal, Refusal::None);
    // The report has to land in the renamed folder, and the next check shows that none went to the
    // one now reached as "res".
    QCOMPARE(contents(dir.filePath(u"moved/r.html"_s)), QByteArray("report"));
    QCOMPARE(entries(dir.filePath(u"elsewhere"_s)), QStringList{u"a.json"_s});
}

// A name that is no UTF-8 reads as text with a replacement character, which another file
// may bear for real: each entry is read by its own bytes.
void tst_OpenFolder::readsAnEntryByItsOwnBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folderPath = QFile::encodeName(dir.path());
    // Uses the system calls because a QString cannot carry the byte 0xFF through to the file name.
    // If open fails, close(-1) fails too and the lambda returns false.
    const auto make = [&](const QByteArray &name, const QByteArray &bytes) {
        const int fd = ::open((folderPath + '/' + name).constData(), O_WRONLY | O_CREAT, 0600);
        const bool written =
            fd >= 0 && ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
        return ::close(fd) == 0 && written;
    };
    QVERIFY(make("\xff.json", "the student's own"));
    // These three bytes are the UTF-8 form of U+FFFD, the replacement character that 0xFF turns
    // into when decoded. As text, both files therefore have the same name.
    QVERIFY(make("\xef\xbf\xbd.json", "another file"));
    io::OpenFolder folder;
    QCOMPARE(folder.open(dir.path()), 0);
    long long error = 0;
    const std::optional<QList<io::FolderEntry>> listed = folder.entries(error);
    QVERIFY(listed);
    QStringList read;
    // Passes the entry and not its name: looking up the shared text name would give "another file"
    // twice and never the student's.
    for (const io::FolderEntry &entry : *listed)
        read.append(QString::fromUtf8(folder.read(entry, 100).bytes));
    // A folder lists its entries in no fixed order, so the texts are sorted before the comparison.
    read.sort();
    QCOMPARE(read, (QStringList{u"another file"_s, u"the student's own"_s}));
}

void tst_OpenFolder::write_data()
{
    // What already stands at the target name when write() is called.
    QTest::addColumn<QString>("standing");
    QTest::addColumn<int>("refusal");

    QTest::newRow("nothing there") << u"nothing"_s << int(Refusal::None);
    QTest::newRow("the last report") << u"file"_s << int(Refusal::None);
    QTest::newRow("a link to the teacher's file") << u"link"_s << int(Refusal::Link);
    // Following this link would create a new file outside the folder, so a target that does not
    // exist is no reason to accept it.
    QTest::newRow("a link to nowhere") << u"dangling"_s << int(Refusal::Link);
    QTest::newRow("a folder") << u"folder"_s << int(Refusal::NotRegular);
    QTest::newRow("another user's file") << u"theirs"_s << int(Refusal::NotOurs);
}

void tst_OpenFolder::write()
{
    QFETCH(QString, standing);
    QFETCH(int, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plan = dir.filePath(u"plan.odt"_s);
    QVERIFY(put(plan, "the teacher's plan"));
    // Set explicitly so that the later mode check does not depend on the umask of whoever runs the
    // tests.
    QVERIFY(::chmod(QFile::encodeName(plan).constData(), 0644) == 0);
    const QString folderPath = dir.filePath(u"res"_s);
    QVERIFY(QDir().mkpath(folderPath));
    const QString target = folderPath + u"/отчёт.html"_s;
    if (standing == u"file") {
        QVERIFY(put(target, "old report"));
    } else if (standing == u"link") {
        QVERIFY(QFile::link(plan, target));
    } else if (standing == u"dangling") {
        QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), target));
    } else if (standing == u"folder") {
        QVERIFY(QDir().mkpath(target));
    } else if (standing == u"theirs") {
        // Skips this one row; the others run for any user.
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QVERIFY(put(target, "theirs"));
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
    }

    io::OpenFolder folder;
    QCOMPARE(folder.open(folderPath), 0);
    const io::EntryWrite written = folder.write(u"отчёт.html"_s, "the report");
    QCOMPARE(int(written.refusal), refusal);
    // Whatever stood there, the teacher's file keeps its contents and its mode, and nothing
    // but the target's own name is left in the folder.
    QCOMPARE(contents(plan), QByteArray("the teacher's plan"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(plan).constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions together with the set-id and
    // sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    // Checked for refused and accepted writes alike, so a temporary file left by either would show
    // as a second entry.
    QCOMPARE(entries(folderPath), QStringList{u"отчёт.html"_s});
    if (refusal == int(Refusal::None)) {
        QCOMPARE(contents(target), QByteArray("the report"));
        // lstat looks at the entry itself: stat would follow a link and report its target as a
        // regular file.
        QCOMPARE(::lstat(QFile::encodeName(target).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        // The report must give its group and others no permission at all.
        QCOMPARE(st.st_mode & 0077, mode_t(0));
    }
}

// A file that cannot be written in whole leaves the old one and no hidden copy.
void tst_OpenFolder::writeFailureLeavesNothing()
{
    if (::geteuid() == 0) {
        // Root writes into a read-only folder: the case runs as an unprivileged user.
        QString skipped;
        // Does the work for the root case, so the test returns afterwards without running the rest
        // as root. A non-empty text is the reason it could not be run.
        QVERIFY(runUnprivileged(skipped));
        if (!skipped.isEmpty())
            QSKIP(qPrintable(skipped));
        return;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(put(dir.filePath(u"отчёт.html"_s), "old"));
    io::OpenFolder folder;
    QCOMPARE(folder.open(dir.path()), 0);
    // Done after open(), so that the failure comes from write(). The folder can still be read and
    // searched, but no name can be added or replaced in it.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0500) == 0);
    const io::EntryWrite written = folder.write(u"отчёт.html"_s, "new");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    // The folder is writable again before any check, since a failing check leaves the function at
    // once and QTemporaryDir could not then remove the file inside.
    QCOMPARE(written.refusal, Refusal::System);
    QCOMPARE(written.systemError, (long long)EACCES);
    QCOMPARE(entries(dir.path()), QStringList{u"отчёт.html"_s});
    QCOMPARE(contents(dir.filePath(u"отчёт.html"_s)), QByteArray("old"));
}

void tst_OpenFolder::sharing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("othersWrite");

    QTest::newRow("the teacher's alone") << 0700 << false;
    QTest::newRow("readable by all") << 0755 << false;
    // The digits 33 let group and others create and enter but not list, and the leading 1 is the
    // sticky bit. Being writable by others is what counts, even though they cannot read the
    // folder.
    QTest::newRow("a class's results folder") << 01733 << true;
    QTest::newRow("writable by all") << 0777 << true;
}

void tst_OpenFolder::sharing()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // QTemporaryDir makes a folder private to its owner, so each row sets its mode before the
    // folder is opened.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), static_cast<mode_t>(mode)) == 0);
    io::OpenFolder folder;
    QCOMPARE(folder.open(dir.path()), 0);
    const io::Sharing sharing = folder.sharing();
    QTEST(sharing.othersWrite, "othersWrite");
    // Whether the temporary folder lies on a network depends on the machine, so no row fixes that
    // value; just the rule that either condition makes the folder shared is checked.
    QCOMPARE(sharing.shared(), sharing.othersWrite || sharing.network);
}

// A core application is enough, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_OpenFolder)
#include "tst_openfolder.moc"
