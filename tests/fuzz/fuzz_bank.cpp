// Any bytes as a bank: loading either refuses the bank with its words or stores at most 50
// blocks; the order is a permutation; the working copy reads back as the blocks in order.
// The bank's file names are relative, so this works in a scratch folder of its own: give
// the fuzzer absolute paths.

#include "bank/QuestionBank.h"
#include "io/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

const QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    static const bool entered = QDir::setCurrent(dir.path());
    if (!dir.isValid() || !entered)
        fail("no scratch folder");
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    scratch();
    {
        QFile bankFile(QStringLiteral("Quest.bse"));
        if (!bankFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            bankFile.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
            fail("cannot write the bank");
    }

    bank::QuestionBank bank;
    try {
        bank.openBank(QStringLiteral("Quest.bse"));
        bank.readBank();
    } catch (const platform::Exception &error) {
        if (error.message() != QStringLiteral("Too many questions in Quest.bse (at most 50)") ||
            bank.QuestionCount != bank::MaxQuestions || bank.QuestFile.isOpen())
            fail("unexpected refusal");
        return 0;
    }
    if (bank.QuestionCount > bank::MaxQuestions)
        fail("more than 50 blocks stored");

    bank.shuffle();
    bool seen[bank::MaxQuestions + 1] = {};
    for (int i = 1; i <= bank.QuestionCount; ++i) {
        const int p = bank.Order[i];
        if (p < 1 || p > bank.QuestionCount || seen[p])
            fail("order is not a permutation");
        seen[p] = true;
    }

    const auto questions = bank.Questions;
    bank.writeWorkingCopy();
    for (int i = 1; i <= bank.QuestionCount; ++i) {
        if (bank.endOfWorkingCopy())
            fail("working copy ends early");
        const bank::TQuestion &q = questions[bank.Order[i]];
        const QByteArray *expected[] = {&q.Line1, &q.Line2, &q.Line3, &q.Line4};
        int k = 0;
        bank.readNextBlock([&](const QByteArray &line, bool) {
            if (line != *expected[k++])
                fail("working copy differs from the blocks in order");
        });
    }
    if (!bank.endOfWorkingCopy())
        fail("working copy has more than the blocks");
    bank.QuestFile.close();
    return 0;
}
