// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MarkedText.h"
#include "Messages.h"

#include "OptionLabel.h"
#include "TextSource.h"

#include <array>
#include <optional>

namespace questions {

namespace {

// Tests the very first character, so callers trim the line beforehand.
bool isMarked(const QString &line)
{
    return line.startsWith(u'+') || line.startsWith(u'*');
}

// The options' labels are dropped only where they run in order, so that an option that
// happens to start like a label ("C. elegans") keeps its text.
void dropLabels(std::array<QString, OptionCount> &options)
{
    std::array<std::optional<Labelled>, OptionCount> labels;
    for (std::size_t n = 0; n < options.size(); ++n) {
        labels[n] = labelled(options[n]);
        // A label must stand at its own index and share the first label's alphabet. An option
        // without a label, or with one in no known alphabet, also ends here, as an empty optional
        // differs from n. Nothing has been changed by then: the options are written only after all
        // have passed.
        if (!labels[n] || labelIndex(labels[n]->label) != static_cast<int>(n) ||
            !sameLabelling(labels[n]->label, labels[0]->label))
            return;
    }
    for (std::size_t n = 0; n < options.size(); ++n)
        options[n] = labels[n]->text;
}

} // namespace

// Starts at the second line of each block, so a question's own text that begins with "*" does not
// count as a mark.
bool looksLikeMarkedText(const QStringList &lines)
{
    for (const Paragraph &block : paragraphs(lines))
        for (qsizetype i = 1; i < block.lines.size(); ++i)
            if (isMarked(block.lines[i].trimmed()))
                return true;
    return false;
}

// A block that cannot be used is reported at its first line and skipped, and reading goes on. The
// questions and lines lists grow together, so that lines[i] belongs to questions[i].
QuestionFile readMarkedText(const QStringList &lines)
{
    QuestionFile file;
    file.format = Format::MarkedText;
    const auto refuse = [&file](int line, const QString &reason) {
        file.findings.append(leftOut(line, reason));
    };
    for (const Paragraph &block : paragraphs(lines)) {
        QStringList options;
        for (qsizetype i = 1; i < block.lines.size(); ++i)
            options.append(block.lines[i].trimmed());
        if (options.size() != OptionCount) {
            refuse(block.line, Messages::tr("%1 options: a kurstest question has %2")
                                   .arg(options.size())
                                   .arg(OptionCount));
            continue;
        }
        QList<int> marked;
        Question question;
        question.text = block.lines.first().trimmed();
        for (int n = 0; n < OptionCount; ++n) {
            QString option = options[n];
            if (isMarked(option)) {
                marked.append(block.line + 1 + n);
                option = option.mid(1).trimmed();
                // With several marks the last would win, but such a block is refused below.
                question.right = n;
            }
            question.options[static_cast<std::size_t>(n)] = option;
        }
        if (marked.size() != 1) {
            QStringList at;
            for (const int line : marked)
                at.append(QString::number(line));
            refuse(block.line,
                   marked.isEmpty()
                       ? Messages::tr("no option marked right with + or *")
                       : Messages::tr("%1 options marked right (lines %2): a kurstest question "
                                      "has one right answer")
                             .arg(marked.size())
                             .arg(at.join(QStringLiteral(", "))));
            continue;
        }
        // Has to come after the marks are stripped, since "+Б) 8" does not start with its label.
        dropLabels(question.options);
        file.questions.append(question);
        file.lines.append(block.line);
    }
    return file;
}

} // namespace questions
