#include "TestFolder.h"
#include "io/Errors.h"
#include "io/TextFile.h"

#include <QTest>

#include <functional>

using platform::EInOutError;
using platform::TextFile;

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
        while (!file.eof()) {
            QByteArray line;
            file.read(line);
            file.readln();
            lines.append(line);
        }
        file.close();
        return lines;
    }

    static int codeOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const EInOutError &error) {
            return error.errorCode();
        }
        return 0;
    }

private Q_SLOTS:
    void readsLinesByTheFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("CR LF ends a line") << QByteArray("ab\r\ncd\r\n") << L{"ab", "cd"};
        QTest::newRow("LF alone ends a line") << QByteArray("ab\ncd\n") << L{"ab", "cd"};
        QTest::newRow("lone CR is dropped") << QByteArray("a\rb\r\nc\r\r\n") << L{"ab", "c"};
        QTest::newRow("last line without its end") << QByteArray("ab\r\ncd") << L{"ab", "cd"};
        QTest::newRow("empty file") << QByteArray() << L{};
        QTest::newRow("empty lines are lines") << QByteArray("\r\n\n\r\n") << L{"", "", ""};
        QTest::newRow("byte 26 cuts its line only") << QByteArray("ab\x1a"
                                                                  "cd\r\nef\r\n")
                                                    << L{"ab", "ef"};
        QTest::newRow("byte 26 at a line start ends the file") << QByteArray("ab\r\n\x1a"
                                                                             "cd\r\nef\r\n")
                                                               << L{"ab"};
        QTest::newRow("bytes above 127 pass unchanged") << QByteArray("\xC0\xE1\xE2\x00\xFF\r\n", 7)
                                                        << L{QByteArray("\xC0\xE1\xE2\x00\xFF", 5)};
    }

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
        const QByteArray longLine(200 * 1024 + 7, 'x');
        QByteArray bytes = longLine + "\r\n";
        bytes += QByteArray(64 * 1024 - bytes.size() % (64 * 1024) - 1, 'y') +
                 "\r\n";                             // CR last in a buffer
        bytes += "z\r" + QByteArray(64 * 1024, 'w'); // lone CR before a full buffer
        QVERIFY(folder.write(QStringLiteral("f.txt"), bytes));
        const QList<QByteArray> lines = readAll(QStringLiteral("f.txt"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], longLine);
        QCOMPARE(lines[1], QByteArray(64 * 1024 - (longLine.size() + 2) % (64 * 1024) - 1, 'y'));
        QCOMPARE(lines[2], "z" + QByteArray(64 * 1024, 'w'));
    }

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
        file.read(line);
        file.readln();
        QCOMPARE(line, QByteArray());
        file.close();
    }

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
        QCOMPARE(folder.read(QStringLiteral("out.txt")), QByteArray("\xC0\x1a\r\r\n\r\n", 7));
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("out.txt")});
    }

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
        QTest::newRow("open through a file as folder") << "reset notdir" << 3;
        QTest::newRow("open a folder") << "reset folder" << 5;
        QTest::newRow("create in a missing folder") << "rewrite missing" << 2;
        QTest::newRow("create over a folder") << "rewrite folder" << 5;
    }

    void failuresCarryTheirCodes()
    {
        QFETCH(QString, operation);
        QFETCH(int, code);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("plain"), "x\r\n"));
        QVERIFY(QDir().mkdir(QStringLiteral("folder")));
        {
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
                     file.assign(QStringLiteral("folder"));
                     file.rewrite();
                     file.close();
                 }},
            };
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
            QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("old\r\n"));
            // Abandoned without close, as when a handler stops at an error.
        }
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("old\r\n"));
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("copy")});
    }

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
        QVERIFY(!QFileInfo(folder.path(QStringLiteral("copy"))).isSymLink());
        QCOMPARE(folder.read(QStringLiteral("copy")), QByteArray("new\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
