// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ChildProcess.h"
#include "TestFolder.h"
#include "io/Errors.h"
#include "io/TextFile.h"

#include <QDeadlineTimer>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>

using io::EInOutError;
using io::TextFile;

// Checks how TextFile splits lines, reports failures and replaces files, working on real files
// inside a TestFolder. The class keeps no state between tests; bare names such as "f.txt" are
// expected to resolve inside the TestFolder, so one has to be alive before a helper runs. Reading
// goes assign, reset, then read and readln while eof() is false, then close; writing goes assign,
// rewrite, write, and close, which puts the new contents under the name. Cases that could block,
// must be killed or need a changed kernel run in a child process, and the parent judges them by
// how the child ended.
class TestTextFile : public QObject
{
    Q_OBJECT

private:
    // Reads the file as the bank loader does: read a line, skip to the next, until eof.
    static QList<QByteArray> readAll(const QString &name)
    {
        TextFile file;
        file.assign(name);
        file.reset();
        QList<QByteArray> lines;
        // eof() is asked before the first read, so an empty file gives an empty list and not one
        // empty line.
        while (!file.eof()) {
            QByteArray line;
            file.read(line);
            file.readln();
            lines.append(line);
        }
        file.close();
        return lines;
    }

    // Runs the operation and turns a thrown EInOutError into its code. No error gives 0, so a test
    // that expects a code also fails when the operation succeeds.
    static int codeOf(const std::function<void()> &operation)
    {
        // Only EInOutError is caught; an exception of another type passes through to the caller.
        try {
            operation();
        } catch (const EInOutError &error) {
            return error.errorCode();
        }
        return 0;
    }

    // The lines of a file read with at most `limit` bytes taken.
    static QList<QByteArray> readLimited(const QString &name, qint64 limit)
    {
        TextFile file;
        file.assign(name);
        file.reset();
        // The limit has to be in place before the first eof(): with a limit of 0 the loop must not
        // run even once, though the file holds data.
        file.limitReading(limit);
        QList<QByteArray> lines;
        while (!file.eof()) {
            QByteArray line;
            file.read(line);
            file.readln();
            lines.append(line);
        }
        file.close();
        return lines;
    }

    // Counts this process's open descriptors by listing its entries in /proc. The listing itself
    // holds one open, so the number is only good for comparing two calls, where that extra one
    // cancels out.
    static int openDescriptors()
    {
        // QDir::System is needed because descriptors of pipes, sockets and deleted files show up
        // as links to nothing QDir can find, which it would otherwise leave out.
        return int(QDir(QStringLiteral("/proc/self/fd"))
                       .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                       .size());
    }

    // Writes `bytes` to `name` as the program writes its working copy.
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        // The bytes go out as given, so the caller supplies the line ends.
        TextFile file;
        file.assign(name);
        file.rewrite();
        file.write(bytes);
        file.close();
    }

    // The line "new" on its way to the file "copy", not yet closed.
    static void startWritingNew(TextFile &file)
    {
        // The file is left open so that the caller decides between close() and abandon(). Closed,
        // it holds "new\r\n", 5 bytes.
        file.assign(QStringLiteral("copy"));
        file.rewrite();
        file.write("new");
        file.writeln();
    }

#if defined(__x86_64__)
    // Makes the kernel answer as a file system without unnamed files does: openat() with
    // O_TMPFILE fails with EOPNOTSUPP. For a child: 0, or the exit status that says why not.
    static int refuseUnnamedFiles()
    {
        // Each jump skips one instruction or none. Another architecture, or a call other than
        // openat, falls on an ALLOW at once. For openat the flags in the third argument are masked
        // with O_TMPFILE and compared with the whole of it, because O_TMPFILE contains the
        // O_DIRECTORY bit: opening a folder leaves a nonzero but unequal value and is still
        // allowed.
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_STMT(BPF_ALU | BPF_AND | BPF_K, O_TMPFILE),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, O_TMPFILE, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        // An unprivileged process may install a filter only after it has given up gaining
        // privileges, so the order of the two calls matters. Neither step can be undone, which is
        // why this may run only in a child.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return 10;
        // Tries the filter out, since a test that relies on it would otherwise use unnamed files
        // and pass without reaching the hidden file code.
        if (::open(".", O_TMPFILE | O_RDWR, 0600) >= 0 || errno != EOPNOTSUPP)
            return 11;
        return 0;
    }
#endif

private Q_SLOTS:
    // Qt Test pairs this with readsLinesByTheFormat() by the _data suffix and runs that slot once
    // for each row.
    void readsLinesByTheFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("CR LF ends a line") << QByteArray("ab\r\ncd\r\n") << L{"ab", "cd"};
        QTest::newRow("LF alone ends a line") << QByteArray("ab\ncd\n") << L{"ab", "cd"};
        // The first line loses a CR in its middle, giving "ab"; the second has two CRs before its
        // LF, and both vanish.
        QTest::newRow("lone CR is dropped") << QByteArray("a\rb\r\nc\r\r\n") << L{"ab", "c"};
        QTest::newRow("last line without its end") << QByteArray("ab\r\ncd") << L{"ab", "cd"};
        QTest::newRow("empty file") << QByteArray() << L{};
        QTest::newRow("empty lines are lines") << QByteArray("\r\n\n\r\n") << L{"", "", ""};
        // The literal is split after \x1a because a hex escape takes all hex digits that follow,
        // and "cd" would become part of it. Here the byte comes after text: "cd" is lost, but
        // reading goes on with "ef".
        QTest::newRow("byte 26 cuts its line only") << QByteArray("ab\x1a"
                                                                  "cd\r\nef\r\n")
                                                    << L{"ab", "ef"};
        QTest::newRow("byte 26 at a line start ends the file") << QByteArray("ab\r\n\x1a"
                                                                             "cd\r\nef\r\n")
                                                               << L{"ab"};
        // The sizes are given because the data holds a zero byte, at which a plain literal would
        // be cut short.
        QTest::newRow("bytes above 127 pass unchanged") << QByteArray("\xC0\xE1\xE2\x00\xFF\r\n", 7)
                                                        << L{QByteArray("\xC0\xE1\xE2\x00\xFF", 5)};
    }

    // A row passes only if the number of lines and the bytes of each one match, so a spurious
    // empty last line fails as well.
    void readsLinesByTheFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("f.txt"), bytes));
        QCOMPARE(readAll(QStringLiteral("f.txt")), lines);
    }

    // Line ends and long lines that straddle the reader's buffer.
    void readsAcrossBufferEdges()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // 204807 bytes, more than three times 64 KiB, so this one line has to be put together from
        // several buffers.
        const QByteArray longLine(200 * 1024 + 7, 'x');
        QByteArray bytes = longLine + "\r\n";
        // With its CR LF the long line takes 204809 bytes, 8201 past a multiple of 65536. Adding
        // 65536 - 8201 - 1 = 57334 letters brings the size to 262143, so the CR is the last byte
        // of the fourth 64 KiB block and the LF the first of the fifth.
        bytes += QByteArray(64 * 1024 - bytes.size() % (64 * 1024) - 1, 'y') +
                 "\r\n";                             // CR last in a buffer
        bytes += "z\r" + QByteArray(64 * 1024, 'w'); // lone CR before a full buffer
        QVERIFY(folder.write(QStringLiteral("f.txt"), bytes));
        const QList<QByteArray> lines = readAll(QStringLiteral("f.txt"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], longLine);
        // Repeats the sum from above: longLine.size() + 2 is what bytes held when the y line was
        // measured. A CR or LF mishandled at the edge would show as a longer line or an extra one.
        QCOMPARE(lines[1], QByteArray(64 * 1024 - (longLine.size() + 2) % (64 * 1024) - 1, 'y'));
        QCOMPARE(lines[2], "z" + QByteArray(64 * 1024, 'w'));
    }

    // Reading past the end is no error: it gives an empty line, and readln() there is harmless
    // too.
    void readingAtTheEndGivesEmptyLines()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("f.txt"), "only"));
        TextFile file;
        file.assign(QStringLiteral("f.txt"));
        file.reset();
        QByteArray line;
        file.read(line);
        file.readln();
        QCOMPARE(line, QByteArray("only"));
        QVERIFY(file.eof());
        // The variable still holds "only", so this also shows that read() replaces the old text
        // even when there is nothing to read.
        file.read(line);
        file.readln();
        QCOMPARE(line, QByteArray());
        file.close();
    }

    // Text is written byte for byte and only writeln() adds CR LF, so bytes that mean something to
    // the reader, such as 26 and a lone CR, reach the file unchanged.
    void writesBytesWithCrLf()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        TextFile file;
        file.assign(QStringLiteral("out.txt"));
        file.rewrite();
        file.write(QByteArray("\xC0\x1a\r", 3));
        file.writeln();
        file.writeln();
        file.close();
        // Three bytes of text, their CR LF, then the CR LF of an empty line: 7 bytes.
        QCOMPARE(folder.read(QStringLiteral("out.txt")), QByteArray("\xC0\x1a\r\r\n\r\n", 7));
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("out.txt")});
    }

    // The state errors differ by what was asked: 102 without a name, 103 for closing, 104 for
    // reading or eof(), 105 for writing. The rest come from the file system.
    void failuresCarryTheirCodes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("code");
        QTest::newRow("open before binding") << "unbound reset" << 102;
        QTest::newRow("create before binding") << "unbound rewrite" << 102;
        QTest::newRow("close a closed file") << "close closed" << 103;
        QTest::newRow("eof of a closed file") << "eof closed" << 104;
        QTest::newRow("read a closed file") << "read closed" << 104;
        QTest::newRow("read a file open for writing") << "read output" << 104;
        QTest::newRow("write a closed file") << "write closed" << 105;
        QTest::newRow("write a file open for reading") << "write input" << 105;
        QTest::newRow("open a missing file") << "reset missing" << 2;
        // A regular file used as a folder gives 3, while a folder that does not exist gives 2, the
        // same as a missing file.
        QTest::newRow("open through a file as folder") << "reset notdir" << 3;
        QTest::newRow("open a folder") << "reset folder" << 5;
        QTest::newRow("create in a missing folder") << "rewrite missing" << 2;
        QTest::newRow("create over a folder") << "rewrite folder" << 5;
    }

    // The rows name operations by text, and the map below turns that text into calls on one fresh
    // TextFile.
    void failuresCarryTheirCodes()
    {
        QFETCH(QString, operation);
        QFETCH(int, code);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("plain"), "x\r\n"));
        QVERIFY(QDir().mkdir(QStringLiteral("folder")));
        {
            // The inner block ends the life of the file before the folder is checked, since
            // cleaning up after an unfinished write is part of what is tested.
            TextFile file;
            QByteArray line;
            const QMap<QString, std::function<void()>> operations = {
                {QStringLiteral("unbound reset"), [&] { file.reset(); }},
                {QStringLiteral("unbound rewrite"), [&] { file.rewrite(); }},
                {QStringLiteral("close closed"),
                 [&] {
                     file.assign(QStringLiteral("plain"));
                     file.close();
                 }},
                {QStringLiteral("eof closed"),
                 [&] {
                     file.assign(QStringLiteral("plain"));
                     file.eof();
                 }},
                {QStringLiteral("read closed"),
                 [&] {
                     file.assign(QStringLiteral("plain"));
                     file.read(line);
                 }},
                {QStringLiteral("read output"),
                 [&] {
                     // This file is never closed, so "new" must not appear in the folder once the
                     // object is gone.
                     file.assign(QStringLiteral("new"));
                     file.rewrite();
                     file.read(line);
                 }},
                {QStringLiteral("write closed"),
                 [&] {
                     file.assign(QStringLiteral("plain"));
                     file.writeln();
                 }},
                {QStringLiteral("write input"),
                 [&] {
                     file.assign(QStringLiteral("plain"));
                     file.reset();
                     file.write("x");
                 }},
                {QStringLiteral("reset missing"),
                 [&] {
                     file.assign(QStringLiteral("none"));
                     file.reset();
                 }},
                {QStringLiteral("reset notdir"),
                 [&] {
                     file.assign(QStringLiteral("plain/x"));
                     file.reset();
                 }},
                {QStringLiteral("reset folder"),
                 [&] {
                     file.assign(QStringLiteral("folder"));
                     file.reset();
                 }},
                {QStringLiteral("rewrite missing"),
                 [&] {
                     file.assign(QStringLiteral("no/x"));
                     file.rewrite();
                 }},
                {QStringLiteral("rewrite folder"),
                 [&] {
                     // The sequence runs through close(), so the row holds whether the folder is
                     // refused at rewrite() or only when the name is replaced.
                     file.assign(QStringLiteral("folder"));
                     file.rewrite();
                     file.close();
                 }},
            };
            // Without this check a misspelt row would fetch an empty function, whose call throws
            // something codeOf() does not catch.
            QVERIFY(operations.contains(operation));
            QCOMPARE(codeOf(operations.value(operation)), code);
        }
        // Once the file is gone, nothing new is left behind in the folder.
        QCOMPARE(folder.entries(),
                 (QStringList{QStringLiteral("folder"), QStringLiteral("plain")}));
    }

    // The target changes only when the new contents are complete.
    void rewriteReplacesOnlyAtClose()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("copy"), "old\r\n"));
        {
            TextFile file;
            file.assign(QStringLiteral("copy"));
            file.rewrite();
            file.write("new");
            // While the writer is open, a reader of the name still gets the old contents.
            QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("old\r\n"));
            // Abandoned without close, as when a handler stops at an error.
        }
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("old\r\n"));
        // No half-written file may stay behind beside the target.
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("copy")});
    }

    // Only a regular file is read; anything else is refused at once, without waiting on a
    // pipe's writer or reading a device that never ends, and leaves no descriptor open.
    void refusesWhatIsNoRegularFile_data()
    {
        // Three values are handled by name in the test; the ones that start with /dev/ are used as
        // the target of a link.
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe with no writer") << "fifo";
        QTest::newRow("a link to /dev/zero") << "/dev/zero";
        QTest::newRow("a link to /dev/null") << "/dev/null";
        QTest::newRow("a link to the terminal device") << "/dev/tty";
        QTest::newRow("a socket") << "socket";
        QTest::newRow("a folder") << "folder";
    }

    // Puts something other than a regular file under the name "bank", then has a child try to open
    // it and report the error code as its exit status.
    void refusesWhatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        TestFolder folder;
        QVERIFY(folder.isValid());
        int socketFd = -1;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo("bank", 0644), 0);
        } else if (kind == QLatin1String("socket")) {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(socketFd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The short relative name fits the small fixed array sun_path, which a full path to
            // the folder might not.
            std::strcpy(address.sun_path, "bank");
            QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(QStringLiteral("bank")));
        } else {
            QVERIFY(QFile::link(kind, QStringLiteral("bank")));
        }
        const QStringList before = folder.entries();
        // In a child, so that an open() that blocks fails the test instead of hanging it.
        const pid_t pid = child::start([] {
            // Counted before the TextFile is used, so that a descriptor left open by the failed
            // reset() shows as a difference.
            const int descriptors = openDescriptors();
            TextFile file;
            file.assign(QStringLiteral("bank"));
            const int code = codeOf([&] { file.reset(); });
            // 200 lies apart from the error codes expected in this class and still fits an exit
            // status, which keeps only 8 bits.
            if (file.isOpen() || openDescriptors() != descriptors)
                return 200;
            return code;
        });
        QVERIFY(pid > 0);
        // At most 10 seconds are allowed; no value means the child did not end in time. The socket
        // is closed before the checks, since a failing check returns from the function.
        const std::optional<int> status = child::wait(pid, 10);
        if (socketFd >= 0)
            ::close(socketFd);
        QVERIFY2(status.has_value(), "opening the file did not come back within 10 s");
        QVERIFY2(!child::exitedWith(status, 200), "the refused file stayed open");
        // An exit status of 0 would mean that reset() accepted the file, and it fails here.
        QVERIFY(child::exitedWith(status, io::ioAccessDenied));
        // Refusing must not consume, replace or add anything in the folder.
        QCOMPARE(folder.entries(), before);
    }

    // Reading ends after the limit as if the file ended there, wherever it falls.
    void limitEndsTheData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        const QByteArray two("ab\r\ncd\r\n");
        QTest::newRow("no limit reached") << two << qint64(100) << L{"ab", "cd"};
        QTest::newRow("limit at the end") << two << qint64(two.size()) << L{"ab", "cd"};
        // Five bytes are "ab\r\nc", so the second line is cut to "c" and still counts as a line.
        QTest::newRow("limit inside a line") << two << qint64(5) << L{"ab", "c"};
        // Three bytes are "ab\r": the CR at the end is dropped like any lone one, and no empty
        // line follows.
        QTest::newRow("limit between CR and LF") << two << qint64(3) << L{"ab"};
        QTest::newRow("limit right after a line end") << two << qint64(4) << L{"ab"};
        QTest::newRow("limit zero") << two << qint64(0) << L{};
        const QByteArray longLine(64 * 1024 + 10, 'x');
        // The limit falls 5 bytes into the second 64 KiB, so it must count the bytes taken over
        // all buffers, not within the current one.
        QTest::newRow("limit past the first buffer, inside a long line")
            << longLine + "\r\nnext\r\n"
            << qint64(64 * 1024 + 5) << L{QByteArray(64 * 1024 + 5, 'x')};
        // The limit uses up exactly 64 KiB, so the reader must not fetch more to look for the line
        // end; "zz" would show that it did.
        QTest::newRow("limit right after the first buffer")
            << QByteArray(64 * 1024, 'y') + "zz\r\n"
            << qint64(64 * 1024) << L{QByteArray(64 * 1024, 'y')};
    }

    void limitEndsTheData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(QList<QByteArray>, lines);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("f.txt"), bytes));
        QCOMPARE(readLimited(QStringLiteral("f.txt"), limit), lines);
    }

    // A file that grows after it was opened gives no more than the limit.
    void limitHoldsWhileTheFileGrows()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // 7 + 71680 = 71687 bytes, more than one 64 KiB buffer, so the tail can still be unread
        // when the file grows.
        const QByteArray start = "first\r\n" + QByteArray(70 * 1024, 'a');
        QVERIFY(folder.write(QStringLiteral("f.txt"), start));
        TextFile file;
        file.assign(QStringLiteral("f.txt"));
        file.reset();
        QCOMPARE(file.sizeAtOpen(), qint64(start.size()));
        // The size comes from the opened file, so what is appended later cannot raise the limit.
        file.limitReading(file.sizeAtOpen());
        QFile grow(folder.path(QStringLiteral("f.txt")));
        QVERIFY(grow.open(QIODevice::Append));
        // The addition starts with text rather than a line end, so a reader that went on would
        // join "bbb" to the last line.
        QCOMPARE(grow.write("bbb\r\nmore\r\n"), qint64(11));
        grow.close();
        QList<QByteArray> lines;
        while (!file.eof()) {
            QByteArray line;
            file.read(line);
            file.readln();
            lines.append(line);
        }
        file.close();
        QCOMPARE(lines, (QList<QByteArray>{"first", QByteArray(70 * 1024, 'a')}));
    }

    // A line that grew across buffers keeps little more room than its text, however much of
    // the file follows it.
    void longLinesKeepLittleRoom_data()
    {
        QTest::addColumn<int>("lineSize");
        QTest::addColumn<int>("lines");
        QTest::newRow("70 KB lines, many of them") << 70 * 1024 << 40;
        // 65537 bytes: the line needs a second buffer for a single byte, where growing by doubling
        // would waste the most.
        QTest::newRow("a line of one buffer and a byte") << 64 * 1024 + 1 << 8;
        QTest::newRow("a line of 1 MB before much more") << 1024 * 1024 << 3;
        // 65533 bytes and CR LF make 65535, so the first 64 KiB also holds one byte of the next
        // line.
        QTest::newRow("a line just short of a buffer") << 64 * 1024 - 3 << 8;
    }

    // Keeps all lines alive, as a caller that stores the whole file does, and checks the room each
    // one holds.
    void longLinesKeepLittleRoom()
    {
        QFETCH(int, lineSize);
        QFETCH(int, lines);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QByteArray bytes;
        // Neighbouring lines use different letters.
        for (int k = 0; k < lines; ++k)
            bytes += QByteArray(lineSize, char('a' + k % 26)) + "\r\n";
        QVERIFY(folder.write(QStringLiteral("f.txt"), bytes));
        TextFile file;
        file.assign(QStringLiteral("f.txt"));
        file.reset();
        QList<QByteArray> kept;
        while (!file.eof()) {
            QByteArray line;
            file.read(line);
            file.readln();
            // QByteArray shares its data on copying, so the kept line has the very buffer, and the
            // spare room, that read() left it with.
            kept.append(line);
        }
        file.close();
        QCOMPARE(kept.size(), lines);
        for (const QByteArray &line : kept) {
            QCOMPARE(line.size(), lineSize);
            // An eighth of the line and 4 KiB may be spare: 65537 bytes allow 65537 + 8192 + 4096
            // = 77825, while a buffer doubled to 131072 would fail.
            QVERIFY2(line.capacity() <= line.size() + line.size() / 8 + 4096,
                     qPrintable(QStringLiteral("%1 bytes of room for a line of %2")
                                    .arg(line.capacity())
                                    .arg(line.size())));
        }
    }

    // What closeAndReset() hands on is the copy that was written, even after another writer
    // replaced the name.
    void readerKeepsItsOwnCopy()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        TextFile writer;
        TextFile reader;
        writer.assign(QStringLiteral("copy"));
        writer.rewrite();
        writer.write("mine");
        writer.writeln();
        // Ends the writing and gives the new file to the reader in one step, without a moment in
        // which another writer could slip in between closing and opening by name.
        writer.closeAndReset(reader);
        QVERIFY(!writer.isOpen());
        QVERIFY(reader.isOpenForReading());
        // "mine" and its CR LF.
        QCOMPARE(reader.sizeAtOpen(), qint64(6));
        // Replaces the name while the reader is open and has read nothing yet, so a reader that
        // looked the name up again would get "theirs".
        writeFile(QStringLiteral("copy"), "theirs\r\n");
        QByteArray line;
        reader.read(line);
        QCOMPARE(line, QByteArray("mine"));
        reader.readln();
        QVERIFY(reader.eof());
        reader.close();
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("theirs\r\n"));
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("copy")});
    }

    // A writer killed at any moment before close() leaves the folder as it was: the old file
    // whole and no new entry. The child is killed by the parent once it has reached the
    // moment, and the parent checks how much of the new file the disk held then.
    void killedWriterLeavesTheFolderAsItWas_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("onDiskAtLeast");
        // A minimum of 0 still demands something: the size starts at -1 and stays there if no open
        // file of the child is found in the folder.
        QTest::newRow("after rewrite") << 0 << 0;
        // Half of the data may still sit in the writer's own buffer, so only 50 of the 100 KiB
        // must have reached the file.
        QTest::newRow("after some data was flushed") << 100 * 1024 << 50 * 1024;
        QTest::newRow("after all writes, before close") << 300 * 1024 << 250 * 1024;
    }

    void killedWriterLeavesTheFolderAsItWas()
    {
        QFETCH(int, written);
        QFETCH(int, onDiskAtLeast);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("copy"), "old\r\n"));
        const QStringList before = folder.entries();
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t pid = child::start([&] {
            TextFile file;
            file.assign(QStringLiteral("copy"));
            file.rewrite();
            // 1022 bytes and CR LF make 1024, so the row with 100 * 1024 writes exactly 100 lines.
            const QByteArray line(1022, 'n');
            for (int sent = 0; sent < written; sent += line.size() + 2) {
                file.write(line);
                file.writeln();
            }
            // The byte tells the parent that the moment is reached. The child then sleeps without
            // closing the file, so that only the kill ends it.
            if (::write(ready[1], "!", 1) != 1)
                return 1;
            for (;;)
                ::pause();
        });
        QVERIFY(pid > 0);
        ::close(ready[1]);
        pollfd waitReady{ready[0], POLLIN, 0};
        char byte = 0;
        // The parent has closed its own writing end, so a child that ends early closes the last
        // one: poll() wakes, read() gives 0, and the test fails without waiting the full 20
        // seconds.
        const bool reached = ::poll(&waitReady, 1, 20000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        // The new file, open in the child: unnamed, so nothing in the folder shows it.
        qint64 onDisk = -1;
        // This has to happen before the kill, since the entries vanish with the process.
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString &fd :
             fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = child::fdTarget(pid, fd.toULongLong());
            // Picks out the file being written by its place in the folder; the pipe and other
            // descriptors have targets elsewhere.
            if (target.startsWith(folder.path(QString()))) {
                struct stat st;
                if (::stat(qPrintable(fds.filePath(fd)), &st) == 0)
                    onDisk = st.st_size;
            }
        }
        ::kill(pid, SIGKILL);
        // The child is ended and waited for before the first check on what was seen, because a
        // failing check returns and would leave it sleeping forever.
        QVERIFY(child::killedBySigkill(child::wait(pid)));
        QVERIFY(reached);
        QVERIFY2(onDisk >= onDiskAtLeast, qPrintable(QString::number(onDisk)));
        QCOMPARE(folder.entries(), before);
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("old\r\n"));
    }

    // Where the file system has no unnamed files, the new contents go to a hidden file
    // beside the target, which close() renames, and which another writer's start must not
    // take for a leftover. The child makes the kernel answer as such a file system does.
    void writesThroughAHiddenFileWithoutUnnamedFiles()
    {
#if defined(__x86_64__)
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("copy"), "old\r\n"));
        const pid_t pid = child::start([&] {
            // The filter has to be in place before the writer starts, so that its attempt at an
            // unnamed file is refused. The child passes 10 or 11 on as its own exit status.
            if (const int problem = refuseUnnamedFiles())
                return problem;
            TextFile file;
            startWritingNew(file);
            const QStringList during = folder.entries();
            // Exactly two entries are allowed: the old file under its name and one whose name
            // contains ".copy.".
            if (during.size() != 2 || !during.contains(QStringLiteral("copy")) ||
                !during.filter(QStringLiteral(".copy.")).size())
                return 12;
            // A second writer of the same file, starting meanwhile, leaves this one alone.
            TextFile other;
            // rewrite() is where a writer could clear leftovers away, and abandon() must remove
            // only its own file. Comparing the entries afterwards covers both.
            other.assign(QStringLiteral("copy"));
            other.rewrite();
            other.abandon();
            if (folder.entries() != during)
                return 13;
            file.close();
            return 0;
        });
        QVERIFY(pid > 0);
        const std::optional<int> status = child::wait(pid);
        QVERIFY(status.has_value());
        // Each status has its own message, since a check made inside the child could not report to
        // the parent's test run.
        QVERIFY2(!child::exitedWith(status, 10), "the kernel takes no system call filter");
        QVERIFY2(!child::exitedWith(status, 11), "the filter did not refuse unnamed files");
        QVERIFY2(!child::exitedWith(status, 12), "no hidden file while writing");
        QVERIFY2(!child::exitedWith(status, 13), "a second writer removed the hidden file");
        QVERIFY(child::exitedWith(status, 0));
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("new\r\n"));
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("copy")});
#else
        QSKIP("the system call filter here is written for x86-64");
#endif
    }

    // A network share whose answer to a create was lost may make the hidden file and then,
    // asked again, refuse its name as taken. The writer goes on under another name; the file
    // made for it must not stay behind, whether the new contents are kept or thrown away.
    // The child's first create of a hidden file is made to look refused.
    void refusedCreateLeavesNoHiddenFile_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("closed") << true;
        QTest::newRow("abandoned") << false;
    }

    void refusedCreateLeavesNoHiddenFile()
    {
#if defined(__x86_64__)
        QFETCH(bool, kept);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("copy"), "old\r\n"));
        // These two live in the parent, where the second function watches the child's system
        // calls: creating marks a matching call between its entry and its return, and refused
        // records that one was failed.
        bool creating = false;
        bool refused = false;
        const auto status = child::trace(
            [&] {
                if (const int problem = refuseUnnamedFiles())
                    return problem;
                TextFile file;
                startWritingNew(file);
                if (kept)
                    file.close();
                else
                    file.abandon();
                return 0;
            },
            [&](const child::Syscall &call) {
                if (call.entering) {
                    // Matches only a create that insists on a new name, with both flags set, and
                    // only until one has been refused; the writer's next attempt must succeed.
                    creating = !refused && call.number == SYS_openat &&
                               (call.args[2] & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
                } else if (creating) {
                    // A create that failed by itself leaves refused false, so the next one is
                    // tried instead.
                    creating = false;
                    // The file is made; the child is told the name was taken.
                    refused = call.result >= 0 && child::failCall(call.pid, EEXIST);
                }
                return child::Action::Go;
            });
        if (child::exitedWith(status, child::untraceable))
            QSKIP("this system lets no process trace another");
        QVERIFY2(!child::exitedWith(status, 10), "the kernel takes no system call filter");
        QVERIFY2(!child::exitedWith(status, 11), "the filter did not refuse unnamed files");
        // Without this the test could pass though no create was ever interfered with.
        QVERIFY(refused);
        QVERIFY(child::exitedWith(status, 0));
        // The folder must hold "copy" alone in both rows; only its contents tell a kept file from
        // an abandoned one.
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray(kept ? "new\r\n" : "old\r\n"));
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("copy")});
#else
        QSKIP("the system call filter here is written for x86-64");
#endif
    }

    // close() replaces the name itself: a link found there gives way to a new regular file, and
    // the file it points to keeps its contents.
    void rewriteReplacesAPlantedLinkNotItsTarget()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("precious"), "keep me\r\n"));
        QVERIFY(QFile::link(folder.path(QStringLiteral("precious")),
                            folder.path(QStringLiteral("copy"))));
        TextFile file;
        file.assign(QStringLiteral("copy"));
        file.rewrite();
        file.write("new");
        file.writeln();
        file.close();
        QCOMPARE(folder.read(QStringLiteral("precious")), QByteArray("keep me\r\n"));
        // Checked apart from the contents, because writing through the link would also make "copy"
        // read as "new".
        QVERIFY(!QFileInfo(folder.path(QStringLiteral("copy"))).isSymLink());
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("new\r\n"));
    }
};

// Runs the slots with a core application only, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
