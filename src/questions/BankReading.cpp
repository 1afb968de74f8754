// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BankReading.h"
#include "Messages.h"

#include "OptionLabel.h"
#include "TextSource.h"
#include "bank/QuestionBank.h"

#include <QFileInfo>

namespace questions {

namespace {

// The option's text without its letter, ")" and one space.
QString optionText(const QString &line, int index, int number, QList<Finding> &findings)
{
    const QChar letter = scoring::letter(scoring::Options[static_cast<std::size_t>(index)]);
    const QString wanted = QString(letter) + u')';
    const QChar latin = lookAlike(letter); // "A" for "А"; none for "Б"
    const QString lookAlike = latin.isNull() ? QString() : QString(latin) + u')';
    QString text;
    // The Cyrillic label passes silently, the Latin look-alike with a warning. The isEmpty() test
    // matters because startsWith() accepts an empty prefix, which would let a letter without a
    // look-alike match any text.
    if (line.startsWith(wanted)) {
        text = line.mid(wanted.size());
    } else if (!lookAlike.isEmpty() && line.startsWith(lookAlike)) {
        text = line.mid(lookAlike.size());
        findings.append(warning(number, Messages::tr("option starts with a Latin \"%1\", not "
                                                     "the Cyrillic \"%2\": it is written back "
                                                     "with \"%2\"")
                                            .arg(lookAlike, wanted)));
    } else {
        findings.append(warning(number, Messages::tr("option does not start with \"%1\": the "
                                                     "line is kept whole, and written back "
                                                     "after \"%1 \"")
                                            .arg(wanted)));
        return line;
    }
    // One space belongs to the label; further ones are part of the option, so two spaces after ")"
    // leave one in the text.
    return text.startsWith(u' ') ? text.mid(1) : text;
}

} // namespace

std::optional<scoring::Course> courseOfBankName(const QString &fileName)
{
    // Folders are ignored: only the last part of the path is compared.
    const QString name = QFileInfo(fileName).fileName();
    for (const scoring::Course course : {scoring::Course::First, scoring::Course::Second})
        if (name.compare(scoring::courseFacts(course).bankFile, Qt::CaseInsensitive) == 0)
            return course;
    return std::nullopt;
}

io::Result<QuestionFile> openBank(const QString &fileName, scoring::Course course)
{
    if (const std::optional<QString> why = unreadable(fileName))
        return io::Failure{*why};
    bank::QuestionBank bank;
    // load() returns a value only on failure. Too many blocks gets its own wording with the limit
    // in it; other failures pass on the reader's message.
    if (const auto failure = bank.load(fileName)) {
        if (failure->tooManyBlocks)
            return io::Failure{Messages::tr("more than %1 blocks: the program refuses this "
                                            "bank")
                                   .arg(bank::MaxQuestions)};
        return io::Failure{Messages::tr("the program cannot read it: %1").arg(failure->message)};
    }
    if (bank.QuestionCount == 0)
        return io::Failure{Messages::tr("no question blocks")};

    QuestionFile file;
    file.format = Format::Bank;
    file.encoding = bank.Encoding;
    // Blocks are counted from 1 here, both as index into bank.Questions and as the position that
    // the course's key is asked about.
    for (int k = 1; k <= bank.QuestionCount; ++k) {
        const bank::TQuestion &block = bank.Questions[static_cast<std::size_t>(k)];
        const int first = 4 * (k - 1) + 1;
        const QByteArray *lines[] = {&block.Line1, &block.Line2, &block.Line3, &block.Line4};
        // The raw bytes are checked before they are decoded, and one bad line refuses the whole
        // file, not just its question.
        for (int n = 0; n < 4; ++n)
            if (const std::optional<QString> why = notText(*lines[n], first + n))
                return io::Failure{*why};
        Question question;
        question.text = io::decodeText(block.Line1, bank.Encoding);
        for (int n = 0; n < OptionCount; ++n)
            question.options[static_cast<std::size_t>(n)] = optionText(
                io::decodeText(*lines[n + 1], bank.Encoding), n, first + 1 + n, file.findings);
        // Without a key entry `right` stays unset, and the question is still added.
        if (const std::optional<scoring::Option> right = scoring::correctOption(course, k))
            question.right = static_cast<int>(*right);
        file.questions.append(question);
        file.lines.append(first);
    }
    return file;
}

} // namespace questions
