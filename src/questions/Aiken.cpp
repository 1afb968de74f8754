// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Aiken.h"
#include "Messages.h"

#include "OptionLabel.h"

#include <algorithm>
#include <array>
#include <optional>

namespace questions {

namespace {

// Reads questions in Aiken form line by line and writes them out again. readAiken() hands each
// trimmed line, with its 1-based number, to a Reader, which gathers one question at a time in
// m_pending. An ANSWER line closes that question, which then joins file.questions or leaves a
// finding that says why not. end() must follow the last line, or a question still open would
// vanish without a word. aikenText() goes the other way and uses the same ANSWER tag.
const QString answerTag = QStringLiteral("ANSWER:");

bool isAnswerLine(const QString &line)
{
    return line.startsWith(answerTag, Qt::CaseInsensitive);
}

// A question read up to its ANSWER line.
struct Pending
{
    // Where the question text began, counted from 1. Findings about the question point here, not
    // at its ANSWER line.
    int line = 0;
    QString text;
    int textLines = 1;
    QList<Labelled> options;
};

// The option the ANSWER line names, or why none.
std::optional<int> answered(const Pending &question, const QString &answer, QString &why)
{
    if (answer.isEmpty()) {
        why = Messages::tr("the ANSWER line names no option");
        return std::nullopt;
    }
    if (answer.size() > 1) {
        why = Messages::tr("\"ANSWER: %1\" is not one letter: a kurstest question has one "
                           "right answer")
                  .arg(answer);
        return std::nullopt;
    }
    // The letter as typed is tried against every option before its look-alike, so an exact label
    // wins. lookAlike() gives a null character where there is none, and the isNull() test keeps
    // that from matching a label.
    for (const QChar letter : {answer.at(0), lookAlike(answer.at(0))}) {
        for (qsizetype i = 0; i < question.options.size(); ++i)
            if (!letter.isNull() && question.options[i].label == letter)
                return static_cast<int>(i);
    }
    why = Messages::tr("\"ANSWER: %1\" names none of the options").arg(answer);
    return std::nullopt;
}

class Reader
{
public:
    QuestionFile file;

    void refuse(int line, const QString &reason) { file.findings.append(leftOut(line, reason)); }

    void finish(const QString &answer)
    {
        // m_pending must hold a question, which take() checks before the call. It is emptied
        // first, so that every return below leaves the reader ready for the next question.
        Pending question = std::move(*m_pending);
        m_pending.reset();
        if (question.options.size() != OptionCount) {
            refuse(question.line, Messages::tr("%1 options: a kurstest question has %2")
                                      .arg(question.options.size())
                                      .arg(OptionCount));
            return;
        }
        QString why;
        const std::optional<int> right = answered(question, answer, why);
        if (!right) {
            refuse(question.line, why);
            return;
        }
        if (question.textLines > 1)
            file.findings.append(
                warning(question.line, Messages::tr("the question takes %1 lines, and Aiken "
                                                    "wants one: they are joined with spaces")
                                           .arg(question.textLines)));
        Question taken;
        taken.text = question.text;
        for (int n = 0; n < OptionCount; ++n)
            taken.options[static_cast<std::size_t>(n)] = question.options[n].text;
        taken.right = right;
        file.questions.append(taken);
        // Kept in step with file.questions: the same index in both lists is the same question.
        file.lines.append(question.line);
    }

    void take(const QString &line, int number)
    {
        if (line.isEmpty())
            return; // blank lines between questions are optional, and mean nothing
        // Tested before the other cases, since an ANSWER line would otherwise be joined to the
        // question text or begin a new question.
        if (isAnswerLine(line)) {
            if (!m_pending)
                file.findings.append(error(number, Messages::tr("an ANSWER line without a "
                                                                "question")));
            else
                finish(line.mid(answerTag.size()).trimmed());
            return;
        }
        if (m_pending) {
            // Only an open question can take options: a line such as "A) text" with none pending
            // becomes question text itself.
            if (const std::optional<Labelled> option = labelled(line)) {
                m_pending->options.append(*option);
                return;
            }
            if (m_pending->options.isEmpty()) {
                m_pending->text += u' ' + line;
                ++m_pending->textLines;
                return;
            }
            refuse(m_pending->line, Messages::tr("no ANSWER line after its options"));
        }
        m_pending = Pending{number, line, 1, {}};
    }

    void end()
    {
        if (m_pending)
            refuse(m_pending->line, Messages::tr("no ANSWER line after its options"));
        m_pending.reset();
    }

private:
    std::optional<Pending> m_pending;
};

} // namespace

bool looksLikeAiken(const QStringList &lines)
{
    return std::any_of(lines.cbegin(), lines.cend(),
                       [](const QString &line) { return isAnswerLine(line.trimmed()); });
}

QuestionFile readAiken(const QStringList &lines)
{
    Reader reader;
    reader.file.format = Format::Aiken;
    for (qsizetype i = 0; i < lines.size(); ++i)
        reader.take(lines[i].trimmed(), static_cast<int>(i) + 1);
    reader.end();
    return reader.file;
}

QByteArray aikenText(const QList<Question> &questions)
{
    constexpr std::array<char, OptionCount> letters = {'A', 'B', 'C'};
    QString text;
    for (const Question &question : questions) {
        if (!question.right)
            continue;
        text += question.text + QStringLiteral("\r\n");
        for (std::size_t n = 0; n < letters.size(); ++n)
            text += QLatin1Char(letters[n]) + QStringLiteral(") ") + question.options[n] +
                    QStringLiteral("\r\n");
        // The right option is an index from 0, so 1 gives "ANSWER: B". The tag already carries its
        // colon.
        text += answerTag + u' ' + QLatin1Char(letters[static_cast<std::size_t>(*question.right)]) +
                QStringLiteral("\r\n\r\n");
    }
    return text.toUtf8();
}

} // namespace questions
