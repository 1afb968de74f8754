// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a bank: loading either refuses the bank with its words or stores at most 50
// blocks; the order is a permutation; the working copy reads back as the blocks in order.
// The input's last byte also picks a size limit for the bank: below the input's size, the
// bank is refused before it is read; at or above it, the bank loads as it always did; or the
// bank is opened at the limit and grows past it before it is read, and then it loads as if
// it had ended at the limit.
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
#include <functional>
#include <optional>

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

void writeBank(const char *data, qint64 size, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QFile bankFile(QStringLiteral("Quest.bse"));
    if (!bankFile.open(QIODevice::WriteOnly | mode) || bankFile.write(data, size) != size)
        fail("cannot write the bank");
}

bool released(const bank::QuestionBank &bank)
{
    for (const bank::TQuestion &q : bank.Questions)
        if (!q.Line1.isNull() || !q.Line2.isNull() || !q.Line3.isNull() || !q.Line4.isNull())
            return false;
    return true;
}

// Loads Quest.bse; `afterOpen` runs between opening and reading. Empty when the bank was
// refused for holding too many blocks, after checking how the refusal left the bank.
std::optional<QStringList> load(bank::QuestionBank &bank, const std::function<void()> &afterOpen)
{
    try {
        bank.openBank(QStringLiteral("Quest.bse"));
        afterOpen();
        bank.readBank();
    } catch (const io::Exception &error) {
        if (error.message() != QStringLiteral("Too many questions in Quest.bse (at most 50)") ||
            bank.QuestionCount != bank::MaxQuestions || bank.QuestFile.isOpen() || !released(bank))
            fail("unexpected refusal");
        return std::nullopt;
    }
    if (bank.QuestionCount > bank::MaxQuestions)
        fail("more than 50 blocks stored");
    if (bank.QuestFile.isOpen())
        fail("bank left open after loading");
    QStringList blocks;
    for (int k = 1; k <= bank.QuestionCount; ++k) {
        const bank::TQuestion &q = bank.Questions[k];
        blocks.append(
            QString::fromLatin1(q.Line1 + '\n' + q.Line2 + '\n' + q.Line3 + '\n' + q.Line4));
    }
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    scratch();
    const auto *bytes = reinterpret_cast<const char *>(data);
    const qint64 total = static_cast<qint64>(size);
    const int pick = size > 0 ? data[size - 1] : 1;
    const int mode = pick % 3;
    const int amount = pick / 3; // 0..85

    bank::QuestionBank bank;
    if (mode == 0 && total > 0) {
        // Over the limit: refused by its size, with nothing read and nothing left open.
        bank.BankSizeLimit = total - 1 - amount % total;
        writeBank(bytes, total);
        try {
            bank.openBank(QStringLiteral("Quest.bse"));
            fail("a bank over the limit was opened");
        } catch (const io::Exception &error) {
            if (error.message() !=
                QStringLiteral("Quest.bse is too large (at most %1 bytes)").arg(bank.BankSizeLimit))
                fail("wrong words for a bank over the limit");
        }
        if (bank.QuestFile.isOpen() || bank.QuestionCount != 0 || !released(bank))
            fail("a refused bank left something behind");
        return 0;
    }

    std::optional<QStringList> blocks;
    if (mode == 2) {
        // Opened at the limit, then grown past it: loads as the bytes up to the limit alone.
        const qint64 cut = total * amount / 85;
        bank.BankSizeLimit = cut;
        writeBank(bytes, cut);
        blocks = load(bank, [&] { writeBank(bytes + cut, total - cut, QIODevice::Append); });
        bank::QuestionBank alone;
        writeBank(bytes, cut);
        if (load(alone, [] {}) != blocks)
            fail("a bank grown past the limit loads other than its first bytes");
    } else {
        // Within the limit: loads as it always did.
        bank.BankSizeLimit = total + amount;
        writeBank(bytes, total);
        blocks = load(bank, [] {});
    }
    if (!blocks)
        return 0;

    bank.shuffle();
    bool seen[bank::MaxQuestions + 1] = {};
    for (int i = 1; i <= bank.QuestionCount; ++i) {
        const int p = bank.Order[i];
        if (p < 1 || p > bank.QuestionCount || seen[p])
            fail("order is not a permutation");
        seen[p] = true;
    }

    bank.writeWorkingCopy();
    if (!released(bank))
        fail("blocks kept after the working copy was written");
    for (int i = 1; i <= bank.QuestionCount; ++i) {
        if (bank.endOfWorkingCopy())
            fail("working copy ends early");
        QByteArray block;
        bank.readNextBlock([&](const QByteArray &line, bool first) {
            block += (first ? QByteArray() : QByteArray("\n")) + line;
        });
        if (QString::fromLatin1(block) != blocks->at(bank.Order[i] - 1))
            fail("working copy differs from the blocks in order");
    }
    if (!bank.endOfWorkingCopy())
        fail("working copy has more than the blocks");
    bank.QuestFile.close();
    return 0;
}
