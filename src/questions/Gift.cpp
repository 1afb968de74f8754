// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Gift.h"
#include "Messages.h"

#include "TextSource.h"

#include <QRegularExpression>

#include <optional>

namespace questions {

namespace {

// Reads multiple-choice questions in GIFT form and writes them out again. readGift() passes each
// paragraph to Reader::take(), which cuts it into title, text and braces, while choices() splits
// the braces into answers. All of that works on Units, characters that remember whether a
// backslash stood before them, so structure must be looked for before plain() drops that mark.
// These characters serve both directions: scanned() accepts a backslash before them, and
// giftEscaped() puts one there. What is no multiple-choice question with one right answer is
// refused with a reason.
const QString specials = QStringLiteral("~=#{}:\\");

// One character of a question as GIFT reads it: an escaped one has no special meaning.
struct Unit
{
    QChar c;
    bool escaped = false;
};
using Units = QList<Unit>;

// Resolves backslashes once, so that later steps need not look back. "a\=b" gives three units, the
// middle one an escaped "=", and "\n" gives an escaped line break. A backslash before any other
// character, or at the very end, stays as an ordinary character.
Units scanned(const QString &raw)
{
    Units units;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\\' && i + 1 < raw.size()) {
            const QChar next = raw.at(i + 1);
            if (specials.contains(next)) {
                units.append(Unit{next, true});
                ++i;
                continue;
            }
            if (next == u'n') {
                units.append(Unit{u'\n', true});
                ++i;
                continue;
            }
        }
        units.append(Unit{c, false});
    }
    return units;
}

// An index outside the list is simply false, so callers may look at the next unit without checking
// the length first.
bool isSpecial(const Units &units, qsizetype i, QChar c)
{
    return i >= 0 && i < units.size() && units[i].c == c && !units[i].escaped;
}

// Steps over escaped characters and gives -1 if none is left. Starting past the end is allowed and
// finds nothing.
qsizetype findSpecial(const Units &units, QChar c, qsizetype from)
{
    for (qsizetype i = from; i < units.size(); ++i)
        if (isSpecial(units, i, c))
            return i;
    return -1;
}

// The escape marks are lost here: an escaped "=" and a special one look the same afterwards.
QString plain(const Units &units)
{
    QString text;
    for (const Unit &unit : units)
        text += unit.c;
    return text;
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(QStringLiteral("//"));
}

// Line breaks, from the file or from \n, become spaces: a bank line holds none.
QString oneLine(const QString &text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    return line.trimmed();
}

// What Moodle's editor leaves in a [html] question: tags, and the entities of text.
QString withoutHtml(const QString &html)
{
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
    QString text = html;
    // Breaks go before the other tags and leave a space; removed with the rest, "one<br>two" would
    // run together as "onetwo".
    text.replace(breaks, QStringLiteral(" "));
    // Tags go before entities are decoded. In the other order "&lt;b&gt;", which is text meant to
    // be seen, would turn into a tag and be removed.
    text.remove(tags);
    QRegularExpressionMatch match;
    while ((match = numeric.match(text)).hasMatch()) {
        const char32_t c = match.captured(1).toUInt();
        text.replace(match.capturedStart(), match.capturedLength(), QString::fromUcs4(&c, 1));
    }
    // "&amp;" comes last, so that "&amp;lt;" ends as "&lt;" and is not decoded a second time into
    // "<".
    const std::pair<const char16_t *, const char16_t *> entities[] = {
        {u"&lt;", u"<"},   {u"&gt;", u">"},   {u"&quot;", u"\""},
        {u"&apos;", u"'"}, {u"&nbsp;", u" "}, {u"&amp;", u"&"}};
    for (const auto &[entity, character] : entities)
        text.replace(QString::fromUtf16(entity), QString::fromUtf16(character));
    return text;
}

// The kind of answers a pair of braces holds when they are not multiple choice.
std::optional<QString> otherKind(const Units &answers)
{
    const QString text = plain(answers).trimmed();
    if (text.isEmpty())
        return Messages::tr("an essay question ({}): not multiple choice");
    qsizetype first = 0;
    // The text is known not to be blank here, so a unit that is no space exists and the loop stops
    // inside the list.
    while (answers[first].c.isSpace())
        ++first;
    if (isSpecial(answers, first, u'#'))
        return Messages::tr("a numeric question ({#…}): not multiple choice");
    // The pattern must cover the whole content of the braces, with feedback after "#" allowed,
    // even over several lines: "T#Well done" is true/false, while "=T ~F ~N" is not.
    static const QRegularExpression trueFalse(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    if (trueFalse.match(text).hasMatch())
        return Messages::tr("a true/false question ({T} or {F}): not multiple choice");
    for (qsizetype i = 0; i + 1 < answers.size(); ++i)
        if (isSpecial(answers, i, u'-') && isSpecial(answers, i + 1, u'>'))
            return Messages::tr("a matching question (->): not multiple choice");
    return std::nullopt;
}

struct Answer
{
    // Set for an answer that began with "=", clear for one that began with "~".
    bool right = false;
    // What follows the marker up to the next one, still with any weight and feedback, which
    // choices() deals with later.
    Units units;
};

class Reader
{
public:
    QuestionFile file;

    void refuse(int line, const QString &reason) { file.findings.append(leftOut(line, reason)); }

    // Works through the paragraph from left to right and yields one question at most. Each refusal
    // returns at once, so a question left out is reported with one reason, at the paragraph's
    // first line.
    void take(const Paragraph &chunk)
    {
        // Joined into one text, because a title, a question or its answers may run over several
        // lines. The breaks turn into spaces in oneLine().
        const QString joined = chunk.lines.join(u'\n');
        if (joined.trimmed().startsWith(QStringLiteral("$CATEGORY:")))
            return; // where Moodle files the questions: nothing of a bank's
        const Units units = scanned(joined);
        qsizetype at = 0;
        while (at < units.size() && units[at].c.isSpace())
            ++at;
        if (isSpecial(units, at, u':') && isSpecial(units, at + 1, u':')) {
            const qsizetype close = titleEnd(units, at + 2);
            if (close < 0) {
                refuse(chunk.line, Messages::tr("its title has no closing \"::\""));
                return;
            }
            // titleEnd() gives the first colon of the closing pair, so 2 more passes both. In
            // "::T::Q" the pair closes at 3 and the question starts at 5.
            at = close + 2;
        }
        // Searched only after the title, so a brace in the title is not taken for the start of the
        // answers.
        const qsizetype open = findSpecial(units, u'{', at);
        if (open < 0) {
            refuse(chunk.line, Messages::tr("no answers in braces: a description, not a "
                                            "question"));
            return;
        }
        const qsizetype close = findSpecial(units, u'}', open + 1);
        if (close < 0) {
            refuse(chunk.line, Messages::tr("the \"{\" of its answers is never closed"));
            return;
        }
        if (findSpecial(units, u'{', close + 1) >= 0) {
            refuse(chunk.line, Messages::tr("more than one set of answers in braces"));
            return;
        }
        // The text around the braces has no structure left to find and becomes a plain string. The
        // answers stay units, since choices() must still tell a marker from an escaped character.
        QString before = plain(units.mid(at, open - at)).trimmed();
        const QString after = plain(units.mid(close + 1)).trimmed();
        const Units answers = units.mid(open + 1, close - open - 1);
        // Asked before choices(), which would refuse these kinds too but with a misleading reason:
        // "{#5}" would be reported as text before the first answer.
        if (const std::optional<QString> kind = otherKind(answers)) {
            refuse(chunk.line, *kind);
            return;
        }
        bool html = false;
        // A format name counts only at the very start of the text. Each of the four is cut off,
        // but only html changes how the text is cleaned.
        static const QRegularExpression textFormat(
            QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"));
        if (const QRegularExpressionMatch match = textFormat.match(before); match.hasMatch()) {
            html = match.captured(1) == u"html";
            before = before.mid(match.capturedLength());
        }
        // Handed to choices() as well, so that the options are cleaned in the same way as the
        // question.
        const auto text = [html](const QString &raw) {
            return oneLine(html ? withoutHtml(raw) : raw);
        };
        std::optional<Question> question = choices(chunk.line, answers, text);
        if (!question)
            return;
        // Text after the braces makes a gap to fill: "Water boils at {…} degrees" becomes "Water
        // boils at _____ degrees".
        question->text =
            text(after.isEmpty() ? before : before + QStringLiteral(" _____ ") + after);
        // Tested after cleaning, so a question made of nothing but tags is refused as well.
        if (question->text.isEmpty()) {
            refuse(chunk.line, Messages::tr("no question text"));
            return;
        }
        if (!after.isEmpty())
            file.findings.append(warning(chunk.line, Messages::tr("the answers stand inside "
                                                                  "the question: it shows "
                                                                  "_____ in their place")));
        if (html)
            file.findings.append(
                warning(chunk.line, Messages::tr("an [html] question: its tags are dropped")));
        file.questions.append(*question);
        file.lines.append(chunk.line);
    }

private:
    // Only two unescaped colons in a row end a title; a single colon inside it does not.
    static qsizetype titleEnd(const Units &units, qsizetype from)
    {
        for (qsizetype i = from; i + 1 < units.size(); ++i)
            if (isSpecial(units, i, u':') && isSpecial(units, i + 1, u':'))
                return i;
        return -1;
    }

    // Each unescaped "=" or "~" opens a new answer, and the units after it belong to that answer.
    // Gives nothing once a refusal is recorded, so the caller only has to return. `text` is the
    // caller's cleaning function, applied to each option.
    template <typename Text>
    std::optional<Question> choices(int line, const Units &units, const Text &text)
    {
        QList<Answer> answers;
        for (qsizetype i = 0; i < units.size(); ++i) {
            if (isSpecial(units, i, u'=') || isSpecial(units, i, u'~')) {
                answers.append(Answer{units[i].c == u'=', {}});
                continue;
            }
            // Blanks before the first marker are layout and are skipped. Anything else there
            // belongs to no answer.
            if (answers.isEmpty()) {
                if (units[i].c.isSpace())
                    continue;
                refuse(line, Messages::tr("text before its first answer, which must start "
                                          "with = or ~"));
                return std::nullopt;
            }
            answers.last().units.append(units[i]);
        }
        const auto rights = std::count_if(answers.cbegin(), answers.cend(),
                                          [](const Answer &a) { return a.right; });
        // There is at least one answer here, as otherKind() turned away blank braces and the loop
        // refused other text without a marker. Otherwise 0 == 0 would pass for a short-answer
        // question.
        if (rights == answers.size()) {
            refuse(line, Messages::tr("a short-answer question (only = answers): not "
                                      "multiple choice"));
            return std::nullopt;
        }
        if (rights != 1) {
            refuse(line, rights == 0 ? Messages::tr("no right answer (=)")
                                     : Messages::tr("%1 right answers (=): a kurstest question "
                                                    "has one")
                                           .arg(rights));
            return std::nullopt;
        }
        // The count must be right before the loop below, which uses each answer's position as an
        // index into the fixed set of options.
        if (answers.size() != OptionCount) {
            refuse(line, Messages::tr("%1 answers: a kurstest question has %2")
                             .arg(answers.size())
                             .arg(OptionCount));
            return std::nullopt;
        }
        Question question;
        bool feedback = false;
        for (qsizetype n = 0; n < answers.size(); ++n) {
            Units answer = answers[n].units;
            const qsizetype start = [&] {
                qsizetype s = 0;
                while (s < answer.size() && answer[s].c.isSpace())
                    ++s;
                return s;
            }();
            // A percent sign is a weight only as the first character that is no blank: "~%50%Oslo"
            // is refused, while "~50%" is an ordinary option.
            if (isSpecial(answer, start, u'%')) {
                refuse(line, Messages::tr("answer weights (%…%): a kurstest question has one "
                                          "right answer and no part marks"));
                return std::nullopt;
            }
            // Cut while the escape marks are still there: "Paris#Right!" becomes "Paris", but
            // "C\#" keeps its "#".
            if (const qsizetype hash = findSpecial(answer, u'#', 0); hash >= 0) {
                feedback = true;
                answer = answer.first(hash);
            }
            question.options[static_cast<std::size_t>(n)] = text(plain(answer));
            if (answers[n].right)
                question.right = static_cast<int>(n);
        }
        if (feedback)
            file.findings.append(warning(line, Messages::tr("feedback dropped: a bank has none")));
        return question;
    }
};

} // namespace

bool looksLikeGift(const QStringList &lines)
{
    // Split into paragraphs exactly as readGift() does it, so that both judge the same text. One
    // telling paragraph is enough.
    for (const Paragraph &chunk : paragraphs(lines, isComment)) {
        const Units units = scanned(chunk.lines.join(u'\n'));
        qsizetype first = 0;
        while (first < units.size() && units[first].c.isSpace())
            ++first;
        // A title at the start of a paragraph tells at once, whatever follows it.
        if (isSpecial(units, first, u':') && isSpecial(units, first + 1, u':'))
            return true;
        // Braces that open on GIFT's answers, not the braces of a program in a question:
        // "{}" and "->" are C++ as much as GIFT, so they do not tell.
        for (qsizetype open = findSpecial(units, u'{', 0); open >= 0;
             open = findSpecial(units, u'{', open + 1)) {
            // The first character in the braces that is no blank decides, so "{ =a" counts as much
            // as "{=a".
            qsizetype next = open + 1;
            while (next < units.size() && units[next].c.isSpace())
                ++next;
            for (const QChar c : {u'=', u'~', u'#'})
                if (isSpecial(units, next, c))
                    return true;
            // Stricter than the test in otherKind(): capitals only and no feedback, as a lone word
            // in braces is weak evidence.
            static const QRegularExpression trueFalse(QStringLiteral("^\\s*(T|F|TRUE|FALSE)\\s*$"));
            const qsizetype close = findSpecial(units, u'}', open + 1);
            // Also false when no closing brace was found, since `close` is then -1.
            if (close > open &&
                trueFalse.match(plain(units.mid(open + 1, close - open - 1))).hasMatch())
                return true;
        }
    }
    return false;
}

QuestionFile readGift(const QStringList &lines)
{
    Reader reader;
    reader.file.format = Format::Gift;
    for (const Paragraph &chunk : paragraphs(lines, isComment))
        reader.take(chunk);
    return reader.file;
}

QString giftEscaped(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        // The backslash is among the specials and gets doubled. A question that shows the two
        // characters "\n" is thus written as "\\n" and read back unchanged, not as a line break.
        if (specials.contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QByteArray giftText(const QList<Question> &questions)
{
    QString text;
    for (const Question &question : questions) {
        // Without a right option only "~" answers would be written, which choices() refuses on
        // reading.
        if (!question.right)
            continue;
        text += giftEscaped(question.text) + QStringLiteral(" {\r\n");
        // The marker is added outside giftEscaped(), because it must keep its special meaning.
        // With the right option at index 1 the three lines start with "~", "=" and "~".
        for (int n = 0; n < OptionCount; ++n)
            text += (n == *question.right ? u'=' : u'~') +
                    giftEscaped(question.options[static_cast<std::size_t>(n)]) +
                    QStringLiteral("\r\n");
        // The blank line ends the paragraph, so that the next question is read as one of its own.
        text += QStringLiteral("}\r\n\r\n");
    }
    return text.toUtf8();
}

} // namespace questions
