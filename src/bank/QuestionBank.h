// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "io/TextEncoding.h"
#include "io/TextFile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace bank {

inline constexpr int MaxQuestions = 50;

// The largest bank taken: more than 50 blocks of any sensible question ever needs, and
// little enough that a stray large file in the class folder cannot exhaust the memory.
inline constexpr qint64 MaxBankBytes = 16 * 1024 * 1024;

inline const QString workingCopyName = QStringLiteral("Quest.tmp");

// The SHA-256 of the file in hex, as BankSha256 has it; empty when it cannot be read or is
// larger than `limit`.
QString sha256Of(const QString &fileName, qint64 limit = MaxBankBytes);

// One question block: four lines of text in the bank's encoding, without their line ends.
struct TQuestion
{
    QByteArray Line1;
    QByteArray Line2;
    QByteArray Line3;
    QByteArray Line4;
};

// The course's bank in memory, its shuffled order and the working copy it is asked from.
// Arrays are 1-based, as bank positions are: entry 0 is never used.
class QuestionBank
{
public:
    std::array<TQuestion, MaxQuestions + 1> Questions{};
    std::array<qint32, MaxQuestions + 1> Order{};
    quint16 QuestionCount = 0;
    io::TextFile QuestFile;
    io::TextFile CopyFile;
    QByteArray ResultLine;               // the line last read; later the result text
    qint64 BankSizeLimit = MaxBankBytes; // a larger bank is refused, and no more is read
    // How the bank's lines are decoded for the window: told from the bank when it is read,
    // and kept for the attempt, since the working copy drops a UTF-8 byte-order mark.
    io::TextEncoding Encoding = io::TextEncoding::Windows1251;

    // Loading a bank in two steps, so the caller can mark the moment the file is open.
    // A failure in either leaves no file open and nothing of the bank in memory.
    void openBank(const QString &fileName);
    void readBank();

    // Both steps at once, for a program that proofs or edits the bank rather than asking it:
    // nothing when the window would load it, else why not (`message` in the words of the
    // error box, or a bank of more blocks than the program takes).
    struct LoadFailure
    {
        bool tooManyBlocks = false;
        QString message;
    };
    std::optional<LoadFailure> load(const QString &fileName);

    // Fills Order with a random permutation of 1..QuestionCount, seeding from the clock.
    void shuffle();

    // Writes the blocks in the order of Order to "Quest.tmp" and opens it for reading. The
    // blocks in memory are released afterwards, whether the copy was written or not: the
    // attempt reads them from the copy, and the next start loads the bank again.
    void writeWorkingCopy();

    // Reads the next four lines of the working copy; each line is handed to `put` as soon
    // as it is read (first = true for the block's first line).
    void readNextBlock(const std::function<void(const QByteArray &line, bool first)> &put);

    bool endOfWorkingCopy() { return QuestFile.eof(); }

    // The SHA-256 of the bank file as it was when last opened, in hex: which version of the
    // bank a record was taken from, as a bank position means something only for one
    // version. Empty when the file could not be read a second time to sum it.
    QString BankSha256;

private:
    void releaseQuestions();

    QString m_bankName;
};

} // namespace bank
