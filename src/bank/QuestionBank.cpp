// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuestionBank.h"

#include "io/Errors.h"
#include "system/Random.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace bank {

namespace {

// "16 MB" for a whole number of megabytes, as the limit normally is; bytes otherwise.
QString sizeText(qint64 bytes)
{
    constexpr qint64 megabyte = 1024 * 1024;
    if (bytes >= megabyte && bytes % megabyte == 0)
        return QStringLiteral("%1 MB").arg(bytes / megabyte);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

// Summed as a second read of the file, apart from the reading of its lines.
QString sha256Of(const QString &fileName, qint64 limit)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

void QuestionBank::openBank(const QString &fileName)
{
    QuestionCount = 0;
    releaseQuestions();
    // A working copy left open by an earlier attempt is closed first.
    if (QuestFile.isOpen())
        QuestFile.close();
    m_bankName = fileName;
    QuestFile.assign(fileName);
    QuestFile.reset();
    if (QuestFile.sizeAtOpen() > BankSizeLimit) {
        QuestFile.abandon();
        throw io::Exception(QStringLiteral("%1 is too large (at most %2)")
                                .arg(QFileInfo(fileName).fileName(), sizeText(BankSizeLimit)));
    }
    // A bank that grows while it is read is read up to the limit only.
    QuestFile.limitReading(BankSizeLimit);
    BankSha256 = sha256Of(fileName, BankSizeLimit);
}

std::optional<QuestionBank::LoadFailure> QuestionBank::load(const QString &fileName)
{
    try {
        openBank(fileName);
        readBank();
    } catch (const io::Exception &failure) {
        // The reader refuses the bank at the block past the last it takes.
        return LoadFailure{QuestionCount == MaxQuestions, io::errorBoxText(failure.message())};
    }
    return std::nullopt;
}

void QuestionBank::readBank()
{
    io::EncodingSniffer sniffer;
    try {
        while (!QuestFile.eof()) {
            if (QuestionCount == MaxQuestions) {
                QuestFile.close();
                throw io::Exception(QStringLiteral("Too many questions in %1 (at most %2)")
                                        .arg(QFileInfo(m_bankName).fileName())
                                        .arg(MaxQuestions));
            }
            TQuestion &question = Questions[++QuestionCount];
            for (QByteArray *line :
                 {&question.Line1, &question.Line2, &question.Line3, &question.Line4}) {
                QuestFile.read(*line);
                QuestFile.readln();
                sniffer.feed(*line);
            }
        }
        Encoding = sniffer.encoding();
        QuestFile.close();
    } catch (...) {
        // Out of memory or a read error half-way: the answer button must not go on
        // reading the bank as if it were the working copy.
        QuestFile.abandon();
        releaseQuestions();
        throw;
    }
}

void QuestionBank::shuffle()
{
    sys::randomize();
    for (int i = 1; i <= QuestionCount; ++i) {
        bool taken;
        do {
            Order[i] = static_cast<qint32>(sys::randomBelow(QuestionCount)) + 1;
            taken = false;
            for (int k = 1; k < i && !taken; ++k)
                taken = Order[k] == Order[i];
        } while (taken);
    }
}

void QuestionBank::writeWorkingCopy()
{
    try {
        CopyFile.assign(workingCopyName);
        CopyFile.rewrite();
        for (int i = 1; i <= QuestionCount; ++i) {
            const TQuestion &question = Questions[Order[i]];
            for (const QByteArray *line :
                 {&question.Line1, &question.Line2, &question.Line3, &question.Line4}) {
                CopyFile.write(*line);
                CopyFile.writeln();
            }
        }
        // Read back through the copy just written, not by its name: another program in
        // the same folder may replace "Quest.tmp" at any moment.
        CopyFile.closeAndReset(QuestFile);
    } catch (...) {
        CopyFile.abandon();
        QuestFile.abandon();
        releaseQuestions();
        throw;
    }
    releaseQuestions();
}

void QuestionBank::releaseQuestions()
{
    for (TQuestion &question : Questions)
        question = TQuestion();
}

void QuestionBank::readNextBlock(const std::function<void(const QByteArray &, bool)> &put)
{
    for (int k = 0; k < 4; ++k) {
        QuestFile.read(ResultLine);
        QuestFile.readln();
        put(ResultLine, k == 0);
    }
}

} // namespace bank
