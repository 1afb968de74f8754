// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the file layer does through each operating system's own calls: the text file, the
// journal, Windows-1251 and the editor's save of a bank. Written with Qt alone, so that it runs the
// same on Linux and, built for Windows, under Windows or Wine, where the other file-layer suites
// cannot go.

#include "TestFolder.h"
#include "io/Errors.h"
#include "io/TextFile.h"
#include "io/Win1251.h"
#include "questions/BankWriting.h"
#include "results/Journal.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTimeZone>

#include <functional>

using io::EInOutError;
using io::TextFile;

class TestSystemFiles : public QObject
{
    Q_OBJECT

private:
    static QList<QByteArray> readAll(TextFile &file)
    {
        QList<QByteArray> lines;
        while (!file.eof()) {
            QByteArray line;
            file.read(line);
            file.readln();
            lines.append(line);
        }
        return lines;
    }

    static void writeAll(TextFile &file, const QList<QByteArray> &lines)
    {
        for (const QByteArray &line : lines) {
            file.write(line);
            file.writeln();
        }
    }

    // Qt's own converter for Windows-1251, ICU's, which the program used on Linux before the
    // system's: absent from a Qt built without ICU.
    static bool qtConvertsWin1251() { return QStringDecoder("windows-1251").isValid(); }

    static QString qtFromWin1251(const QByteArray &bytes)
    {
        QStringDecoder decoder("windows-1251");
        return decoder.decode(bytes);
    }

    static QByteArray qtToWin1251(const QString &text)
    {
        QStringEncoder encoder("windows-1251");
        return encoder.encode(text);
    }

    // UTF-16 units for a failure message, unpaired surrogates included.
    static QByteArray unitsOf(const QString &text)
    {
        QByteArray units;
        for (const QChar c : text)
            units +=
                "U+" + QByteArray::number(c.unicode(), 16).toUpper().rightJustified(4, '0') + ' ';
        return units.isEmpty() ? QByteArrayLiteral("nothing") : units.trimmed();
    }

    static QByteArray bytesOf(const QByteArray &bytes)
    {
        return bytes.isEmpty() ? QByteArrayLiteral("nothing") : bytes.toHex(' ');
    }

    // The error an operation raised: its code and message, or code 0 when none.
    static std::pair<int, QString> failureOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const EInOutError &error) {
            return {error.errorCode(), error.message()};
        }
        return {0, QString()};
    }

private Q_SLOTS:
    void writeAndReadBack_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("no lines") << QList<QByteArray>();
        QTest::newRow("one empty line") << QList<QByteArray>{QByteArray()};
        QTest::newRow("Windows-1251 bytes") << QList<QByteArray>{
            "\xC2\xEE\xEF\xF0\xEE\xF1 1", "\xC0) \xE4\xE0", "\xC1) \xED\xE5\xF2"};
        // Longer than one buffer of reads and of writes.
        QTest::newRow("a line of 200,000 bytes")
            << QList<QByteArray>{QByteArray(200000, 'x'), "after"};
        QList<QByteArray> many;
        for (int i = 0; i < 5000; ++i)
            many.append("line " + QByteArray::number(i));
        QTest::newRow("5,000 lines") << many;
    }

    // The file holds exactly the lines with CR LF, and nothing else is left in the folder.
    void writeAndReadBack()
    {
        QFETCH(QList<QByteArray>, lines);
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QString name = folder.path(QStringLiteral("Quest.tmp"));
        TextFile out;
        out.assign(name);
        out.rewrite();
        writeAll(out, lines);
        out.close();

        QByteArray expected;
        for (const QByteArray &line : lines)
            expected += line + "\r\n";
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), expected);
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("Quest.tmp")});

        TextFile in;
        in.assign(name);
        in.reset();
        QCOMPARE(in.sizeAtOpen(), qint64(expected.size()));
        QCOMPARE(readAll(in), lines);
        in.close();
    }

    // Until close() the target keeps its old contents; thrown away, the new ones leave no
    // trace.
    void replacingIsAllOrNothing_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("closed: new contents") << true;
        QTest::newRow("abandoned: old contents") << false;
    }

    void replacingIsAllOrNothing()
    {
        QFETCH(bool, keep);
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray old = "Old line\r\n";
        QVERIFY(folder.write(QStringLiteral("Quest.tmp"), old));
        TextFile out;
        out.assign(folder.path(QStringLiteral("Quest.tmp")));
        out.rewrite();
        writeAll(out, {QByteArray(100000, 'n')});
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), old);
        if (keep)
            out.close();
        else
            out.abandon();
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")),
                 keep ? QByteArray(100000, 'n') + "\r\n" : old);
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("Quest.tmp")});
    }

    // The reader gets what was written, through the file still open, and may replace it
    // again at the next start.
    void closeAndResetReadsWhatWasWritten()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QString name = folder.path(QStringLiteral("Quest.tmp"));
        for (int round = 1; round <= 2; ++round) {
            TextFile out;
            TextFile in;
            out.assign(name);
            out.rewrite();
            const QList<QByteArray> lines = {"round " + QByteArray::number(round), "end"};
            writeAll(out, lines);
            out.closeAndReset(in);
            QVERIFY(!out.isOpen());
            QVERIFY(in.isOpenForReading());
            QCOMPARE(readAll(in), lines);
            in.close();
        }
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("Quest.tmp")});
    }

    // Another window of the program still reading the working copy, from its own start or
    // from the one that wrote it, does not stop a new start from replacing it; the reader
    // goes on with the old contents.
    void replacingWhileAnotherReads_data()
    {
        QTest::addColumn<bool>("readerWroteIt");
        QTest::newRow("reader opened the file") << false;
        QTest::newRow("reader wrote the file") << true;
    }

    void replacingWhileAnotherReads()
    {
        QFETCH(bool, readerWroteIt);
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QString name = folder.path(QStringLiteral("Quest.tmp"));
        const QList<QByteArray> old = {"old 1", "old 2", "old 3"};
        TextFile reader;
        if (readerWroteIt) {
            TextFile first;
            first.assign(name);
            first.rewrite();
            writeAll(first, old);
            first.closeAndReset(reader);
        } else {
            QVERIFY(folder.write(QStringLiteral("Quest.tmp"), "old 1\r\nold 2\r\nold 3\r\n"));
            reader.assign(name);
            reader.reset();
        }
        QByteArray line;
        reader.read(line);
        reader.readln();
        QCOMPARE(line, old.first());

        TextFile writer;
        writer.assign(name);
        writer.rewrite();
        writeAll(writer, {"new"});
        const auto [code, message] = failureOf([&] { writer.close(); });
        QCOMPARE(message, QString());
        QCOMPARE(code, 0);

        QCOMPARE(readAll(reader), old.mid(1));
        reader.close();
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), QByteArray("new\r\n"));
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("Quest.tmp")});
    }

    // The editor saving over a bank that another program holds open, as a text editor holds
    // the file it shows. Windows may refuse to replace a file opened without leave to delete
    // it: then the save says why and leaves the bank as it was, with no backup made of it.
    // Replaced, the bank has the new text, the backup the old, and the holder still reads
    // what it opened.
    void savingOverABankHeldOpen()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), "old\r\n"));
        QFile holder(folder.path(QStringLiteral("Quest.bse")));
        QVERIFY(holder.open(QIODevice::ReadOnly));

        const io::Status saved =
            questions::writeBank(folder.path(QStringLiteral("Quest.bse")), "new\r\n");
        if (!saved.ok()) {
            QVERIFY2(saved.failure().words.contains(u"Quest.bse"),
                     qPrintable(saved.failure().words));
            QCOMPARE(folder.read(QStringLiteral("Quest.bse")), QByteArray("old\r\n"));
            QCOMPARE(folder.entries(), QStringList{QStringLiteral("Quest.bse")});
#ifdef Q_OS_WIN
            return;
#else
            QFAIL(qPrintable(u"a bank held open is replaced here: "_qs + saved.failure().words));
#endif
        }
        QCOMPARE(folder.read(QStringLiteral("Quest.bse")), QByteArray("new\r\n"));
        QCOMPARE(folder.read(QStringLiteral("Quest.bse.bak")), QByteArray("old\r\n"));
        QCOMPARE(holder.readAll(), QByteArray("old\r\n"));
        holder.close();
        QCOMPARE(folder.entries(),
                 (QStringList{QStringLiteral("Quest.bse"), QStringLiteral("Quest.bse.bak")}));
    }

    // A rewrite first removes what a writer of the same file killed before its rename left,
    // and only that: a name tempName() never makes, or a folder, stays.
    void rewriteRemovesOnlyLeftovers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a leftover") << ".Quest.tmp.k3x9" << false << true;
        QTest::newRow("a leftover with the largest number")
            << ".Quest.tmp.1z141z3" << false << true;
        QTest::newRow("a number past 32 bits") << ".Quest.tmp.1z141z4" << false << false;
        QTest::newRow("capital letters") << ".Quest.tmp.K3X9" << false << false;
        QTest::newRow("more after the number") << ".Quest.tmp.k3x9.bak" << false << false;
        QTest::newRow("another file's leftover") << ".Quest.bse.k3x9" << false << false;
        QTest::newRow("a folder") << ".Quest.tmp.k3x9" << true << false;
    }

    void rewriteRemovesOnlyLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        QFETCH(bool, removed);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.tmp"), "old\r\n"));
        const QStringList before = folder.entries();
        if (isFolder)
            QVERIFY(QDir(folder.path(QString())).mkdir(name));
        else
            QVERIFY(folder.write(name, "left\r\n"));
        const QStringList planted = folder.entries();
        QCOMPARE(planted.size(), before.size() + 1);
        TextFile out;
        out.assign(folder.path(QStringLiteral("Quest.tmp")));
        out.rewrite();
        QCOMPARE(folder.entries().contains(name), !removed);
        writeAll(out, {"new"});
        out.close();
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), QByteArray("new\r\n"));
        QCOMPARE(folder.entries(), removed ? before : planted);
        if (!removed && !isFolder)
            QCOMPARE(folder.read(name), QByteArray("left\r\n"));
    }

    void openFailuresReadAsWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("forWriting");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing bank") << "Quest.bse" << false << 2 << "File not found";
        QTest::newRow("folder read") << "folder" << false << 5 << "File access denied";
        QTest::newRow("folder replaced") << "folder" << true << 5 << "File access denied";
    }

    void openFailuresReadAsWords()
    {
        QFETCH(QString, name);
        QFETCH(bool, forWriting);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path(QString())).mkdir(QStringLiteral("folder")));
        TextFile file;
        file.assign(folder.path(name));
        const auto failure = failureOf([&] {
            if (forWriting) {
                file.rewrite();
                file.close();
            } else {
                file.reset();
            }
        });
        QCOMPARE(failure.first, code);
        QCOMPARE(failure.second, message);
        QVERIFY(!file.isOpen());
        // Nothing made on the way is left behind.
        QCOMPARE(folder.entries(), QStringList{QStringLiteral("folder")});
        QVERIFY(QDir(folder.path(QStringLiteral("folder"))).isEmpty());
    }

    static results::Record journalRecord(const QString &name, const QString &id)
    {
        results::Record record;
        record.id = id;
        record.name = name;
        record.course = 2;
        record.ended = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5), QTimeZone(3 * 3600));
        record.end = results::End::Time;
        record.points = 18;
        record.grade = QStringLiteral("2");
        record.answered = 14;
        record.questions = 20;
        return record;
    }

    // The first record of a new journal brings the byte-order mark and the header; later
    // ones go after it, whole, in order, and a record delivered again goes in once. A
    // journal of the previous version keeps its eight columns, and cannot tell a record
    // delivered again.
    void journalAppendsRecords_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("added");
        const QByteArray first = "2026-12-15T09:30:05+03:00,\xD0\x90,2,18,2,14,20,time";
        const QByteArray second = "2026-12-15T09:30:05+03:00,\xD0\x91,2,18,2,14,20,time";
        const QByteArray firstId = "0123456789abcdef0123456789abcdef";
        const QByteArray secondId = "fedcba9876543210fedcba9876543210";
        QTest::newRow("new journal")
            << QByteArray()
            << "\xEF\xBB\xBFtime,name,course,points,grade,answered,questions,ended,id\r\n" + first +
                   ',' + firstId + "\r\n" + second + ',' + secondId + "\r\n";
        const QByteArray eight = "time,name,course,points,grade,answered,questions,ended\r\n";
        QTest::newRow("journal without ids")
            << eight << first + "\r\n" + second + "\r\n" + first + "\r\n";
    }

    void journalAppendsRecords()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, added);
        TestFolder folder;
        QVERIFY(folder.isValid());
        if (!before.isEmpty())
            QVERIFY(folder.write(QStringLiteral("results.csv"), before));
        const QString name = folder.path(QStringLiteral("results.csv"));
        const QString firstId = QStringLiteral("0123456789abcdef0123456789abcdef");
        const QString secondId = QStringLiteral("fedcba9876543210fedcba9876543210");
        for (const results::Record &record : {journalRecord(QStringLiteral("А"), firstId),
                                              journalRecord(QStringLiteral("Б"), secondId),
                                              journalRecord(QStringLiteral("А"), firstId)}) {
            const io::Status status = results::appendToJournal(name, record);
            QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.failure().words));
        }
        QCOMPARE(folder.read(QStringLiteral("results.csv")), before + added);
    }

    // An attempt sent interrupted, interrupted again with more answers and then ended keeps
    // one line: the longer second one appended and the first made blank, the last written
    // over the second, padded.
    void journalReplacesAnInterruptedLine()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QString name = folder.path(QStringLiteral("results.csv"));
        const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
        results::Record first = journalRecord(QStringLiteral("А"), id);
        first.end = results::End::Interrupted;
        results::Record second = first;
        first.answered = 1;
        first.points = 0;
        for (const results::Record &record :
             {first, second, journalRecord(QStringLiteral("А"), id)}) {
            const io::Status status = results::appendToJournal(name, record);
            QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.failure().words));
        }
        const QByteArray firstLine =
            "2026-12-15T09:30:05+03:00,\xD0\x90,2,0,2,1,20,interrupted," + id.toLatin1();
        QCOMPARE(folder.read(QStringLiteral("results.csv")),
                 "\xEF\xBB\xBFtime,name,course,points,grade,answered,questions,ended,id\r\n" +
                     QByteArray(firstLine.size(), ' ') + "\r\n" +
                     "2026-12-15T09:30:05+03:00,\xD0\x90,2,18,2,14,20,time," + id.toLatin1() +
                     QByteArray(7, ' ') + "\r\n");
    }

    void journalRefusesAFolder()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path(QString())).mkdir(QStringLiteral("results.csv")));
        const io::Status status = results::appendToJournal(
            folder.path(QStringLiteral("results.csv")), journalRecord(QStringLiteral("А"), {}));
        QVERIFY(!status.ok());
        const QString &words = status.failure().words;
        QVERIFY2(!words.isEmpty() && !words.endsWith(u'.'), qPrintable(words));
    }

    // Every defined byte is one character and comes back as itself; the Russian letters are
    // where Windows-1251 puts them.
    void win1251RoundTrip()
    {
        QVERIFY(io::win1251Available());
        for (int byte = 0; byte < 256; ++byte) {
            if (byte == 0x98) // the one byte Windows-1251 leaves undefined
                continue;
            const QByteArray bytes(1, static_cast<char>(byte));
            const QString text = io::fromWin1251(bytes);
            QCOMPARE(text.size(), 1);
            QCOMPARE(io::toWin1251(text), bytes);
            if (byte < 0x80)
                QCOMPARE(text.at(0).unicode(), char16_t(byte));
            if (byte >= 0xC0)
                QCOMPARE(text.at(0).unicode(), char16_t(u'\u0410' + (byte - 0xC0)));
        }
        QCOMPARE(io::fromWin1251("\xA8\xB8"), QStringView(u"\u0401\u0451"));
    }

    void win1251MarksWhatItLacks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QStringLiteral("\u4E2D");
        QTest::newRow("Greek") << QStringLiteral("\u03A9");
        QTest::newRow("emoji, a surrogate pair") << QStringLiteral("\U0001F600");
    }

    void win1251MarksWhatItLacks()
    {
        QFETCH(QString, text);
        const QString line = QStringLiteral("\u0416") + text + u'.';
        const QByteArray bytes = io::toWin1251(line);
        QVERIFY(bytes.startsWith("\xC6"));
        QVERIFY(bytes.endsWith('.'));
        QVERIFY(io::fromWin1251(bytes) != line);
    }

    // Every byte reads as Qt's converter read it, 0x98 included, and the text goes back to
    // the same bytes as through Qt's: banks show and convert as they always have.
    void win1251BytesAsQtConvertedThem()
    {
        if (!qtConvertsWin1251())
            QSKIP("this Qt has no converter of its own for Windows-1251 to compare with");
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte) {
            const QByteArray bytes(1, static_cast<char>(byte));
            all += bytes;
            const QString text = io::fromWin1251(bytes);
            const QString expected = qtFromWin1251(bytes);
            QVERIFY2(text == expected, ("byte 0x" + bytesOf(bytes) + " reads as " + unitsOf(text) +
                                        ", Qt read it as " + unitsOf(expected))
                                           .constData());
            const QByteArray back = io::toWin1251(text);
            const QByteArray expectedBack = qtToWin1251(expected);
            QVERIFY2(back == expectedBack,
                     ("byte 0x" + bytesOf(bytes) + " goes back as " + bytesOf(back) +
                      ", through Qt as " + bytesOf(expectedBack))
                         .constData());
        }
        QCOMPARE(io::fromWin1251(all), qtFromWin1251(all));
        QCOMPARE(io::toWin1251(qtFromWin1251(all)), all);
    }

    // Every character, each alone, is written as Qt's converter wrote it: the code page's
    // own, SUB for one it lacks, nothing for an invisible one it lacks.
    void win1251CharactersAsQtConvertedThem()
    {
        if (!qtConvertsWin1251())
            QSKIP("this Qt has no converter of its own for Windows-1251 to compare with");
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // Alone, even half a surrogate pair.
            const QString text =
                c < 0x10000 ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1);
            const QByteArray bytes = io::toWin1251(text);
            const QByteArray expected = qtToWin1251(text);
            if (bytes != expected)
                QFAIL(("U+" + QByteArray::number(quint32(c), 16).toUpper().rightJustified(4, '0') +
                       " is written as " + bytesOf(bytes) + ", Qt wrote " + bytesOf(expected))
                          .constData());
        }
    }

    void win1251TextAsQtConvertedIt_data()
    {
        QTest::addColumn<QString>("text");
        const QChar high(char16_t(0xD83D));
        const QChar low(char16_t(0xDE00));
        QTest::newRow("Russian and Latin") << QStringLiteral("Ёлка, tree: №1 — 5 €");
        QTest::newRow("U+0098 between letters") << QStringLiteral("\u0416\u0098\u0416");
        QTest::newRow("NUL between letters") << QStringLiteral("\u0416") + QChar(0) + u'.';
        QTest::newRow("surrogate pair the code page lacks")
            << QStringLiteral("\u0416") + high + low + u'.';
        QTest::newRow("high surrogate alone, between letters")
            << QStringLiteral("\u0416") + high + u'.';
        QTest::newRow("high surrogate alone, at the end") << QStringLiteral("\u0416") + high;
        QTest::newRow("two high surrogates") << QString(high) + high + u'.';
        QTest::newRow("low surrogate alone") << QStringLiteral("\u0416") + low + u'.';
        QTest::newRow("byte-order mark first") << QStringLiteral("\uFEFF\u0416.");
        QTest::newRow("zero-width joiner between letters") << QStringLiteral("\u0416\u200D\u0416");
        QTest::newRow("invisible and visible characters it lacks")
            << QStringLiteral("\u200B\u4E2D\u034F\u03A9\uFE0F.");
    }

    // Text with characters the code page lacks, in the places a line may have them.
    void win1251TextAsQtConvertedIt()
    {
        if (!qtConvertsWin1251())
            QSKIP("this Qt has no converter of its own for Windows-1251 to compare with");
        QFETCH(QString, text);
        const QByteArray bytes = io::toWin1251(text);
        const QByteArray expected = qtToWin1251(text);
        QVERIFY2(bytes == expected, (unitsOf(text) + " is written as " + bytesOf(bytes) +
                                     ", Qt wrote " + bytesOf(expected))
                                        .constData());
        QCOMPARE(io::fromWin1251(bytes), qtFromWin1251(bytes));
    }

    // A bank saved by a Linux editor: LF alone ends a line too.
    void linesEndingInLineFeedAlone()
    {
        TestFolder folder;
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), "first\n\xCF\xF0\xE8\r\nlast\n"));
        TextFile in;
        in.assign(folder.path(QStringLiteral("Quest.bse")));
        in.reset();
        QCOMPARE(readAll(in), (QList<QByteArray>{"first", "\xCF\xF0\xE8", "last"}));
        in.close();
        QCOMPARE(failureOf([&] { in.close(); }).first, io::ioFileNotOpen);
    }
};

QTEST_GUILESS_MAIN(TestSystemFiles)
#include "tst_systemfiles.moc"
