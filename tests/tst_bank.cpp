#include "TestFolder.h"
#include "bank/QuestionBank.h"
#include "io/Errors.h"
#include "system/Random.h"

#include <QSet>
#include <QTest>

using bank::QuestionBank;

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(KURSTEST_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing fixture");
}

QStringList blocksOf(const QuestionBank &bank)
{
    QStringList blocks;
    for (int k = 1; k <= bank.QuestionCount; ++k) {
        const bank::TQuestion &q = bank.Questions[k];
        blocks.append(QString::fromLatin1(q.Line1 + '|' + q.Line2 + '|' + q.Line3 + '|' + q.Line4));
    }
    return blocks;
}

void load(QuestionBank &bank, const QString &name)
{
    bank.openBank(name);
    bank.readBank();
}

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

class TestBank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { platform::setSeedSource({}); }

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
        QTest::newRow("short last block gets empty lines")
            << fixture("short_last_block.bse") << list({"Q1|A1|B1|C1", "Q2|A2||"});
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
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bytes));
        QuestionBank bank;
        load(bank, QStringLiteral("Quest.bse"));
        QCOMPARE(blocksOf(bank), blocks);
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
        load(bank, QStringLiteral("Quest2.bse"));
        QCOMPARE(bank.QuestionCount, 3);
    }

    void refusesMoreThanFiftyBlocks()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest2.bse"), makeBank(51)));
        QuestionBank bank;
        bank.openBank(QStringLiteral("Quest2.bse"));
        try {
            bank.readBank();
            QFAIL("a bank of 51 blocks was taken");
        } catch (const platform::Exception &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Too many questions in Quest2.bse (at most 50)"));
        }
        QCOMPARE(bank.QuestionCount, bank::MaxQuestions);
        QVERIFY(!bank.QuestFile.isOpen());

        QVERIFY(folder.write(QStringLiteral("Quest2.bse"), makeBank(50)));
        load(bank, QStringLiteral("Quest2.bse"));
        QCOMPARE(bank.QuestionCount, 50);
        QCOMPARE(bank.Questions[50].Line4, QByteArray("Q50 line4"));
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
        bank.QuestionCount = static_cast<quint16>(count);
        QSet<QList<int>> orders;
        for (quint64 seed = 1; seed <= 200; ++seed) {
            platform::setSeedSource([seed] { return seed; });
            bank.shuffle();
            QVERIFY2(isPermutation(bank), qPrintable(QStringLiteral("seed %1").arg(seed)));
            orders.insert(QList<int>(bank.Order.begin() + 1, bank.Order.begin() + 1 + count));
        }
        // Not the same order every time: two blocks come both ways round.
        if (count >= 2)
            QVERIFY(orders.size() >= 2);
    }

    void shuffleIsSeededAtEveryCall()
    {
        QuestionBank bank;
        bank.QuestionCount = 20;
        platform::setSeedSource([] { return quint64(7); });
        bank.shuffle();
        const auto first = bank.Order;
        bank.shuffle();
        QCOMPARE(bank.Order, first);
    }

    // The working copy is a bank itself: the same blocks, in the shuffled order.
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
        bank.writeWorkingCopy();
        QVERIFY(bank.QuestFile.isOpenForReading());

        QByteArray expected;
        for (int i = 1; i <= bank.QuestionCount; ++i) {
            const bank::TQuestion &q = bank.Questions[bank.Order[i]];
            expected += q.Line1 + "\r\n" + q.Line2 + "\r\n" + q.Line3 + "\r\n" + q.Line4 + "\r\n";
        }
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")), expected);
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
        const QStringList blocks = blocksOf(bank);
        for (int i = 1; i <= bank.QuestionCount; ++i)
            inOrder.append(blocks[bank.Order[i] - 1]);
        QCOMPARE(read, inOrder);
        QCOMPARE(bank.ResultLine, QByteArray(bank.Questions[bank.Order[20]].Line4));
    }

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
        QVERIFY(QFile::link(folder.path(QStringLiteral("report.txt")),
                            folder.path(QStringLiteral("Quest.tmp"))));
        QuestionBank bank;
        load(bank, QStringLiteral("Quest.bse"));
        bank.shuffle();
        bank.writeWorkingCopy();
        QCOMPARE(folder.read(QStringLiteral("report.txt")), QByteArray("teacher's notes\r\n"));
        QVERIFY(!QFileInfo(folder.path(QStringLiteral("Quest.tmp"))).isSymLink());
        QCOMPARE(folder.read(QStringLiteral("Quest.tmp")).size(), makeBank(2).size());
        QCOMPARE(folder.read(QStringLiteral("Quest.bse")), makeBank(2));
    }
};

QTEST_GUILESS_MAIN(TestBank)
#include "tst_bank.moc"
