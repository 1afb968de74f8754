// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AddressSpace.h"
#include "Sanitizers.h"
#include "TestFolder.h"
#include "bank/QuestionBank.h"
#include "io/Errors.h"
#include "system/Random.h"

#include <QSet>
#include <QTest>

#include <malloc.h>
#include <new>
#include <optional>

using bank::QuestionBank;

namespace {

// An unreadable fixture yields the text "missing fixture" rather than no bytes. That text loads as
// one block, so the row that expects an empty bank fails too instead of passing by accident.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(KURSTEST_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing fixture");
}

// Works from the blocks in memory, so it has to run before writeWorkingCopy() releases them.
// Questions counts from 1 and the returned list from 0: block k is at index k - 1. Latin-1 turns
// every byte into one character, so 8-bit text compares byte for byte.
QStringList blocksOf(const QuestionBank &bank)
{
    QStringList blocks;
    for (int k = 1; k <= bank.QuestionCount; ++k) {
        const bank::TQuestion &q = bank.Questions[k];
        blocks.append(QString::fromLatin1(q.Line1 + '|' + q.Line2 + '|' + q.Line3 + '|' + q.Line4));
    }
    return blocks;
}

// Exceptions from either step pass through to the caller. Tests that must act between opening and
// reading, or tell the two apart, make the two calls themselves.
void load(QuestionBank &bank, const QString &name)
{
    bank.openBank(name);
    bank.readBank();
}

// Nothing of a bank is held in memory.
bool released(const QuestionBank &bank)
{
    // Goes over the whole array, not just up to QuestionCount, since a failed load may have filled
    // entries the count does not show. isNull() is stricter than isEmpty(): a line that was loaded
    // empty can be empty without being null.
    for (const bank::TQuestion &q : bank.Questions)
        if (!q.Line1.isNull() || !q.Line2.isNull() || !q.Line3.isNull() || !q.Line4.isNull())
            return false;
    return true;
}

#if !defined(KURSTEST_ASAN)
// Bytes that malloc has handed out and not had back, large mapped blocks included.
qint64 heapInUse()
{
    // Blocks that malloc maps separately are counted in hblkhd and not in uordblks, so a line of
    // several megabytes would go unseen without the sum.
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<qint64>(heap.uordblks + heap.hblkhd);
}
#endif

// A file of `size` bytes that starts with `head` and is zeros after it, without writing them.
bool writeSparse(const QString &name, const QByteArray &head, qint64 size)
{
    QFile file(name);
    // resize() extends the file past `head` with a hole that reads as zeros, so even the row of
    // four times 16 MB costs almost no writing. A failure at any step makes the result false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(head) == head.size() && file.resize(size);
}

// The blocks of the working copy, read through the bank as the attempt reads them.
QStringList workingCopyBlocks(QuestionBank &bank)
{
    // Joins lines with '|' as blocksOf() does, so the two lists compare directly. It reads on from
    // the copy's current position and leaves it at the end.
    QStringList blocks;
    while (!bank.endOfWorkingCopy()) {
        QByteArray block;
        bank.readNextBlock([&](const QByteArray &line, bool first) {
            block += (first ? QByteArray() : QByteArray("|")) + line;
        });
        blocks.append(QString::fromLatin1(block));
    }
    return blocks;
}

// QuestionCount values, all within 1 to QuestionCount and none repeated, must cover the whole
// range, so no separate check for absent numbers is needed. With a count of 3, the order 2, 3, 2
// fails at its third entry. A count of 0 passes.
bool isPermutation(const QuestionBank &bank)
{
    QSet<int> seen;
    for (int i = 1; i <= bank.QuestionCount; ++i) {
        const int p = bank.Order[i];
        if (p < 1 || p > bank.QuestionCount || seen.contains(p))
            return false;
        seen.insert(p);
    }
    return true;
}

} // namespace

// Takes QuestionBank through an attempt: openBank() and readBank() load the blocks, shuffle()
// fills Order, writeWorkingCopy() writes "Quest.tmp" in that order and frees the blocks, and
// readNextBlock() hands the lines back until endOfWorkingCopy(). What a test wants to compare from
// memory must therefore be collected before the copy is written. The tests that touch files work
// in a TestFolder of their own and use bare file names. The other tests set QuestionCount by hand
// and look at the shuffle alone.
class TestBank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, also when a check has ended the test early, so a
    // fixed seed does not carry over into the next one.
    void cleanup() { sys::setSeedSource({}); }

    void loadsBlocks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("blocks");
        auto list = [](std::initializer_list<const char *> items) {
            QStringList l;
            for (const char *item : items)
                l.append(QString::fromLatin1(item));
            return l;
        };
        QTest::newRow("empty file: no blocks") << fixture("empty.bse") << QStringList();
        QTest::newRow("two blocks")
            << fixture("two_blocks.bse") << list({"Q1|A1|B1|C1", "Q2|A2|B2|C2"});
        QTest::newRow("last line without its end loses nothing")
            << fixture("no_final_line_end.bse") << list({"Q1|A1|B1|C1", "Q2|A2|B2|C2"});
        // The last block has two of its four lines; the other two load as empty, which shows as
        // the two bars at the end of "Q2|A2||".
        QTest::newRow("short last block gets empty lines")
            << fixture("short_last_block.bse") << list({"Q1|A1|B1|C1", "Q2|A2||"});
        // One empty line is enough to open a block: it becomes Line1, and the other three lines
        // are filled in empty, giving "|||".
        QTest::newRow("empty line after the last block starts one more")
            << fixture("empty_line_after_last_block.bse") << list({"Q1|A1|B1|C1", "|||"});
        QTest::newRow("byte 26 where a block would start ends the bank")
            << fixture("byte26_at_block_start.bse") << list({"Q1|A1|B1|C1"});
        QTest::newRow("byte 26 inside a line cuts that line only")
            << fixture("byte26_inside_line.bse") << list({"Q1|A1|B1|C1"});
        QTest::newRow("LF line ends, lone CR dropped")
            << fixture("lf_and_lone_cr.bse") << list({"Q1|A1|B1|C1"});
    }

    void loadsBlocks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, blocks);
        // The bank is opened by a bare name, so the test relies on this folder being the current
        // directory for as long as the object lives.
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bytes));
        QuestionBank bank;
        load(bank, QStringLiteral("Quest.bse"));
        QCOMPARE(blocksOf(bank), blocks);
        // QuestFile later serves to read the working copy, so the bank itself has to be closed
        // once it is loaded.
        QVERIFY(!bank.QuestFile.isOpen());
    }

    // A second load holds only its own bank's blocks.
    void reloadKeepsNothingOfTheLastBank()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), makeBank(20)));
        QVERIFY(folder.write(QStringLiteral("Quest2.bse"), makeBank(3)));
        QuestionBank bank;
        load(bank, QStringLiteral("Quest.bse"));
        QCOMPARE(bank.QuestionCount, 20);
        // The same object is loaded again with a smaller bank. A count that was not reset would
        // give 23, and one that was not lowered would stay at 20.
        load(bank, QStringLiteral("Quest2.bse"));
        QCOMPARE(bank.QuestionCount, 3);
    }

    void refusesMoreThanFiftyBlocks()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest2.bse"), makeBank(51)));
        QuestionBank bank;
        // Opened outside the try block, so that the refusal checked below can come from readBank()
        // alone.
        bank.openBank(QStringLiteral("Quest2.bse"));
        try {
            bank.readBank();
            QFAIL("a bank of 51 blocks was taken");
        } catch (const io::Exception &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Too many questions in Quest2.bse (at most 50)"));
        }
        // The refusal comes at the 51st block, after 50 were counted, and the count stays there.
        // QuestionCount by itself therefore does not tell whether a load succeeded.
        QCOMPARE(bank.QuestionCount, bank::MaxQuestions);
        QVERIFY(!bank.QuestFile.isOpen());

        // The limit is inclusive, and the object can be used again after a refusal. Reading
        // Questions[50] also checks that the last block lands in the last 1-based slot.
        QVERIFY(folder.write(QStringLiteral("Quest2.bse"), makeBank(50)));
        load(bank, QStringLiteral("Quest2.bse"));
        QCOMPARE(bank.QuestionCount, 50);
        QCOMPARE(bank.Questions[50].Line4, QByteArray("Q50 line4"));
    }

    // A bank above the limit is refused before anything of it is read, and its file is
    // closed; a bank of exactly the limit loads.
    void refusesABankAboveTheLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("refusal");
        const qint64 mb16 = bank::MaxBankBytes;
        // An empty refusal means the bank must load. The rows pair a size one byte over the limit
        // with a size exactly at it, and cover both wordings of the limit, in bytes and in MB.
        QTest::newRow("a byte over a small limit") << "Quest.bse" << qint64(1001) << qint64(1000)
                                                   << "Quest.bse is too large (at most 1000 bytes)";
        QTest::newRow("at a small limit") << "Quest.bse" << qint64(1000) << qint64(1000) << "";
        QTest::newRow("second course, a byte over 16 MB")
            << "Quest2.bse" << mb16 + 1 << mb16 << "Quest2.bse is too large (at most 16 MB)";
        QTest::newRow("first course, far over 16 MB")
            << "Quest.bse" << 4 * mb16 << mb16 << "Quest.bse is too large (at most 16 MB)";
        QTest::newRow("exactly 16 MB") << "Quest.bse" << mb16 << mb16 << "";
    }

    void refusesABankAboveTheLimit()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(QString, refusal);
        TestFolder folder;
        QVERIFY(folder.isValid());
        // Two blocks, then byte 26 where a third would start: the rest is never looked at.
        QVERIFY(writeSparse(name, makeBank(2) + '\x1a', size));
        QuestionBank bank;
        // Checks the default before the row's own limit replaces it. The limit has to be set
        // before load(), which does the size check.
        QCOMPARE(bank.BankSizeLimit, bank::MaxBankBytes);
        bank.BankSizeLimit = limit;
        QString message;
        try {
            load(bank, name);
        } catch (const io::Exception &error) {
            message = error.message();
        }
        // The message stays empty when nothing is thrown, so this one comparison covers both the
        // refused and the accepted rows.
        QCOMPARE(message, refusal);
        QVERIFY(!bank.QuestFile.isOpen());
        // Unlike the refusal of a 51st block, a refusal by size leaves the count at 0, since no
        // block was read.
        QCOMPARE(bank.QuestionCount, refusal.isEmpty() ? 2 : 0);
        QCOMPARE(QFileInfo(name).size(), size);
    }

    // Bytes added after the bank was opened are read up to the limit only.
    void readsAGrowingBankUpToTheLimit()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // One whole block, one whole line, and a second line broken off after "Q2 li". With the
        // limit set to exactly this length, the file passes when it is opened and the read must
        // stop in the middle of that line.
        const QByteArray start = makeBank(1) + "Q2 line1\r\nQ2 li";
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), start));
        QuestionBank bank;
        bank.BankSizeLimit = start.size();
        bank.openBank(QStringLiteral("Quest.bse"));
        // The file grows between openBank() and readBank(), which is why load() is not used here.
        // Read to its real end, the bank would have five blocks: the first, the completed second
        // and three more.
        QFile grow(QStringLiteral("Quest.bse"));
        QVERIFY(grow.open(QIODevice::Append));
        QVERIFY(grow.write("ne2\r\nQ2 line3\r\nQ2 line4\r\n" + makeBank(3)) > 0);
        grow.close();
        bank.readBank();
        QCOMPARE(blocksOf(bank), (QStringList{QStringLiteral("Q1 line1|Q1 line2|Q1 line3|Q1 line4"),
                                              QStringLiteral("Q2 line1|Q2 li||")}));
    }

    // A load that fails half-way leaves no file open and nothing of the bank in memory, so
    // that nothing can go on reading the bank as if it were the working copy.
    void failedLoadLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("51 blocks") << "51 blocks"
                                   << "Too many questions in Quest.bse (at most 50)";
        QTest::newRow("too large") << "too large"
                                   << "Quest.bse is too large (at most 100 bytes)";
        // The kernel refuses to read the unmapped first page of a process's memory.
        QTest::newRow("read error") << "read error"
                                    << "I/O error 5 (Input/output error)";
        QTest::newRow("out of memory") << "out of memory"
                                       << "Out of memory";
    }

    void failedLoadLeavesNothingBehind()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QuestionBank bank;
        // An attempt under way, with its working copy open.
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), makeBank(3)));
        load(bank, QStringLiteral("Quest.bse"));
        bank.shuffle();
        bank.writeWorkingCopy();
        QVERIFY(bank.QuestFile.isOpenForReading());
        // Kept to show at the end that the failed load left the copy on disk as it was.
        const QByteArray copy = folder.read(QStringLiteral("Quest.tmp"));

        // Optional, so that just one branch sets the cap and reset() can lift it before the
        // checks, which need memory themselves.
        std::optional<AddressSpaceCap> cap;
        if (fault == QLatin1String("51 blocks")) {
            QVERIFY(folder.write(QStringLiteral("Quest.bse"), makeBank(51)));
        } else if (fault == QLatin1String("too large")) {
            QVERIFY(folder.write(QStringLiteral("Quest.bse"), makeBank(10)));
            bank.BankSizeLimit = 100;
        } else if (fault == QLatin1String("read error")) {
            // QFile::link() does not replace an existing file, so the bank has to go first.
            QVERIFY(QFile::remove(QStringLiteral("Quest.bse")));
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), QStringLiteral("Quest.bse")));
        } else {
#if defined(KURSTEST_ASAN)
            QSKIP("AddressSanitizer reserves address space that a limit on it would break");
#else
            // A long line whose room cannot be had once the address space is capped.
            QVERIFY(folder.write(QStringLiteral("Quest.bse"),
                                 makeBank(2) + QByteArray(12 * 1024 * 1024, 'x')));
            // Set after the file is written, so that the cap bears on the load and not on the
            // preparation. At 12 MB the line is under the 16 MB limit, so the load fails for want
            // of memory and not for size. The two whole blocks before it are already loaded by
            // then and must be released as well.
            cap.emplace(4 * 1024 * 1024);
            QVERIFY(cap->isCapped());
#endif
        }
        QString seen;
        try {
            load(bank, QStringLiteral("Quest.bse"));
        } catch (const io::Exception &error) {
            // Bank and file errors carry their own text. std::bad_alloc has none to compare, so a
            // fixed text stands for it below.
            seen = error.message();
        } catch (const std::bad_alloc &) {
            seen = QStringLiteral("Out of memory");
        }
        cap.reset();
        QCOMPARE(seen, message);
        QVERIFY(!bank.QuestFile.isOpen());
        QVERIFY(!bank.CopyFile.isOpen());
        QVERIFY(released(bank));
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), copy);
    }

    // Loading holds about the bank's size and no more, however its lines fall; a finished
    // attempt and a failed load hold nothing of it.
    void memoryFollowsTheBankSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fails");
        QByteArray manyLines;
        // 120 lines at four to a block make 30 blocks, about 8.4 MB in all. Each line takes 70002
        // bytes with its CR and LF.
        for (int k = 0; k < 120; ++k)
            manyLines += QByteArray(70 * 1000, char('a' + k % 26)) + "\r\n";
        QTest::newRow("one line of 6 MB") << QByteArray(6 * 1024 * 1024, 'x') << false;
        QTest::newRow("120 lines of 70 KB") << manyLines << false;
        // 84 more lines make 204, which is 51 blocks. The total of 14,280,408 bytes is still under
        // 16 MB, so the bank is refused for its number of blocks, after 50 of them have been held
        // in memory.
        QTest::newRow("51 blocks of 70 KB lines, refused")
            << manyLines + manyLines.left(84 * 70002) << true;
    }

    void memoryFollowsTheBankSize()
    {
#if defined(KURSTEST_ASAN)
        QSKIP("AddressSanitizer keeps freed memory aside: malloc's figures mean nothing there");
#else
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fails);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bytes));
        const qint64 size = bytes.size();
        // What reading the copy back should add up to: line ends are not handed over, and lines
        // filled in empty add nothing. Both figures are taken before `bytes` is emptied.
        const qint64 text = size - bytes.count('\r') - bytes.count('\n');
        bytes = QByteArray();
        constexpr qint64 slack = 512 * 1024;
        QuestionBank bank;
        // Taken before openBank(), so that everything the bank allocates from then on counts
        // against it.
        const qint64 before = heapInUse();
        bank.openBank(QStringLiteral("Quest.bse"));
        if (fails) {
            // The blocks read before the refusal must be gone as soon as the exception is out,
            // with the bank object still alive.
            QVERIFY_THROWS_EXCEPTION(io::Exception, bank.readBank());
            QVERIFY(heapInUse() - before < slack);
            return;
        }
        bank.readBank();
        const qint64 held = heapInUse() - before;
        // For the 6 MB line this allows 6,291,456 + 786,432 + 524,288 = 7,602,176 bytes, so a
        // buffer grown by doubling to 8 MB would fail.
        QVERIFY2(held <= size + size / 8 + slack,
                 qPrintable(QStringLiteral("%1 bytes held for a bank of %2").arg(held).arg(size)));
        // The lower bound shows that the figures do see the bank's text; without it a measurement
        // that missed the large blocks would pass the check above.
        QVERIFY(held >= size - slack);
        bank.shuffle();
        bank.writeWorkingCopy();
        qint64 readBack = 0;
        while (!bank.endOfWorkingCopy())
            bank.readNextBlock([&](const QByteArray &line, bool) { readBack += line.size(); });
        QCOMPARE(readBack, text);
        bank.QuestFile.close();
        // ResultLine still holds the last line read, so it is dropped before the heap is measured
        // again.
        bank.ResultLine = QByteArray();
        QVERIFY2(heapInUse() - before < slack,
                 qPrintable(QStringLiteral("%1 bytes still held").arg(heapInUse() - before)));
#endif
    }

    // Two programs in one class folder: each asks its own blocks in its own order, whatever
    // the other wrote to "Quest.tmp" since, and neither leaves a file behind.
    void twoBanksInOneFolderKeepTheirOwnCopies()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QByteArray second;
        // The "S" tells these blocks from those of makeBank(), so a block read from the wrong copy
        // shows in the comparison.
        for (int k = 1; k <= 30; ++k)
            second += "S" + QByteArray::number(k) + " question\r\nA\r\nB\r\nC\r\n";
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), makeBank(30)));
        QVERIFY(folder.write(QStringLiteral("Quest2.bse"), second));
        QuestionBank first;
        QuestionBank other;
        QStringList expected[2];
        int index = 0;
        for (auto [bank, name, seed] : {std::tuple{&first, QStringLiteral("Quest.bse"), 11},
                                        std::tuple{&other, QStringLiteral("Quest2.bse"), 12}}) {
            // A structured binding cannot be captured by its bare name in C++17, hence the capture
            // with an initializer.
            sys::setSeedSource([seed = seed] { return quint64(seed); });
            load(*bank, name);
            bank->shuffle();
            const QStringList blocks = blocksOf(*bank);
            // Order holds 1-based block numbers and `blocks` counts from 0. The list is built here
            // because the next call frees the blocks.
            for (int i = 1; i <= bank->QuestionCount; ++i)
                expected[index].append(blocks[bank->Order[i] - 1]);
            bank->writeWorkingCopy();
            ++index;
        }
        // Read after both copies were written, so the first bank must still see its own blocks
        // although "Quest.tmp" now names the other's.
        QCOMPARE(workingCopyBlocks(first), expected[0]);
        QCOMPARE(workingCopyBlocks(other), expected[1]);
        first.QuestFile.close();
        other.QuestFile.close();
        QCOMPARE(folder.entries(),
                 (QStringList{QStringLiteral("Quest.bse"), QStringLiteral("Quest.tmp"),
                              QStringLiteral("Quest2.bse")}));
        // The name belongs to the last writer. Turning every bar into a line end rebuilds the
        // file, which works because no block contains a bar of its own.
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")),
                 expected[1].join(u'|').replace(u'|', QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }

    void shuffleIsAPermutation_data()
    {
        QTest::addColumn<int>("count");
        for (int count : {0, 1, 2, 20, 50})
            QTest::addRow("%d blocks", count) << count;
    }

    void shuffleIsAPermutation()
    {
        QFETCH(int, count);
        QuestionBank bank;
        // shuffle() needs the count alone, so no bank is loaded.
        bank.QuestionCount = static_cast<quint16>(count);
        QSet<QList<int>> orders;
        for (quint64 seed = 1; seed <= 200; ++seed) {
            sys::setSeedSource([seed] { return seed; });
            bank.shuffle();
            QVERIFY2(isPermutation(bank), qPrintable(QStringLiteral("seed %1").arg(seed)));
            // Slot 0 of Order is not part of the order, so the range starts one further on.
            orders.insert(QList<int>(bank.Order.begin() + 1, bank.Order.begin() + 1 + count));
        }
        // Not the same order every time: two blocks come both ways round.
        if (count >= 2)
            QVERIFY(orders.size() >= 2);
    }

    // The same seed must give the same order twice. A generator that ran on from the first call,
    // or a shuffle that started from the previous order instead of a fixed one, would in general
    // give another.
    void shuffleIsSeededAtEveryCall()
    {
        QuestionBank bank;
        bank.QuestionCount = 20;
        sys::setSeedSource([] { return quint64(7); });
        bank.shuffle();
        const auto first = bank.Order;
        bank.shuffle();
        QCOMPARE(bank.Order, first);
    }

    // The working copy is a bank itself: the same blocks, in the shuffled order. The blocks
    // in memory are released once it is written.
    void workingCopyListsBlocksInOrder()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray bytes =
            makeBank(19) + "\xC0\xC1\r\nx\r\n"; // a short 20th block, 8-bit text
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bytes));
        QuestionBank bank;
        load(bank, QStringLiteral("Quest.bse"));
        bank.shuffle();
        const QStringList blocks = blocksOf(bank);
        QByteArray expected;
        for (int i = 1; i <= bank.QuestionCount; ++i) {
            const bank::TQuestion &q = bank.Questions[bank.Order[i]];
            expected += q.Line1 + "\r\n" + q.Line2 + "\r\n" + q.Line3 + "\r\n" + q.Line4 + "\r\n";
        }
        // Line4 of the block that is written last, copied while the blocks are still in memory. It
        // is compared with ResultLine once the whole copy has been read.
        const QByteArray lastLine = bank.Questions[bank.Order[20]].Line4;
        bank.writeWorkingCopy();
        QVERIFY(bank.QuestFile.isOpenForReading());
        // Releasing the blocks leaves QuestionCount and Order in place; the comparison at the end
        // still uses both.
        QCOMPARE(bank.QuestionCount, 20);
        for (const bank::TQuestion &q : bank.Questions)
            QVERIFY(q.Line1.isNull() && q.Line2.isNull() && q.Line3.isNull() && q.Line4.isNull());

        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), expected);
        // 20 blocks of four lines. The short block is written out with its two empty lines, so the
        // copy is regular even where the bank was not.
        QCOMPARE(expected.count("\r\n"), 80);

        QStringList read;
        while (!bank.endOfWorkingCopy()) {
            QByteArray block;
            bank.readNextBlock([&](const QByteArray &line, bool first) {
                block += (first ? QByteArray() : QByteArray("|")) + line;
            });
            read.append(QString::fromLatin1(block));
        }
        QStringList inOrder;
        for (int i = 1; i <= bank.QuestionCount; ++i)
            inOrder.append(blocks[bank.Order[i] - 1]);
        QCOMPARE(read, inOrder);
        QCOMPARE(bank.ResultLine, lastLine);
    }

    // The old text in "Quest.tmp" must be gone even though there is no block to write over it, and
    // the copy must be at its end at once.
    void emptyBankGivesEmptyWorkingCopy()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), QByteArray()));
        QVERIFY(folder.write(QStringLiteral("Quest.tmp"), "stale\r\n"));
        QuestionBank bank;
        load(bank, QStringLiteral("Quest.bse"));
        bank.shuffle();
        bank.writeWorkingCopy();
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), QByteArray());
        QVERIFY(bank.endOfWorkingCopy());
    }

    // A planted link named like the working copy does not redirect the write.
    void plantedLinkTargetStaysUntouched()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), makeBank(2)));
        QVERIFY(folder.write(QStringLiteral("report.txt"), "teacher's notes\r\n"));
        // Opening "Quest.tmp" for writing by name would follow this link and overwrite the report.
        QVERIFY(QFile::link(folder.path(QStringLiteral("report.txt")),
                            folder.path(QStringLiteral("Quest.tmp"))));
        QuestionBank bank;
        load(bank, QStringLiteral("Quest.bse"));
        bank.shuffle();
        bank.writeWorkingCopy();
        QCOMPARE(folder.read(QStringLiteral("report.txt")), QByteArray("teacher's notes\r\n"));
        QVERIFY(!QFileInfo(folder.path(QStringLiteral("Quest.tmp"))).isSymLink());
        // Just the size is compared, since the seed is not fixed here and the two blocks may come
        // in either order.
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")).size(), makeBank(2).size());
        QCOMPARE(folder.read(QStringLiteral("Quest.bse")), makeBank(2));
    }
};

// The tests open no window, so a QCoreApplication is enough and they run without a display.
QTEST_GUILESS_MAIN(TestBank)
#include "tst_bank.moc"
