#include "QuestionBank.h"

#include "io/Errors.h"
#include "system/Random.h"

#include <QFileInfo>

namespace bank {

void QuestionBank::openBank(const QString &fileName)
{
    QuestionCount = 0;
    // A working copy left open by an earlier attempt is closed first.
    if (QuestFile.isOpen())
        QuestFile.close();
    m_bankName = fileName;
    QuestFile.assign(fileName);
    QuestFile.reset();
}

void QuestionBank::readBank()
{
    platform::EncodingSniffer sniffer;
    while (!QuestFile.eof()) {
        if (QuestionCount == MaxQuestions) {
            QuestFile.close();
            throw platform::Exception(QStringLiteral("Too many questions in %1 (at most %2)")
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
}

void QuestionBank::shuffle()
{
    platform::randomize();
    for (int i = 1; i <= QuestionCount; ++i) {
        bool taken;
        do {
            Order[i] = static_cast<qint32>(platform::randomBelow(QuestionCount)) + 1;
            taken = false;
            for (int k = 1; k < i && !taken; ++k)
                taken = Order[k] == Order[i];
        } while (taken);
    }
}

void QuestionBank::writeWorkingCopy()
{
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
    CopyFile.close();
    QuestFile.assign(workingCopyName);
    QuestFile.reset();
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
