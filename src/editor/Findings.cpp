// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Findings.h"

#include "check/BankCheck.h"

namespace editor {

namespace {

using questions::OptionCount;

QString kind(bool error)
{
    return error ? QStringLiteral("ошибка") : QStringLiteral("замечание");
}

// `letter` is a zero-based index into scoring::Options and is not checked here, so the caller must
// pass one in range.
QString letterAt(int letter)
{
    return QString(scoring::letter(scoring::Options[static_cast<std::size_t>(letter)]));
}

// "А", "А или Б", "А, Б или В".
QString lettersWords(const QList<scoring::Option> &letters, const QString &last)
{
    QStringList names;
    for (const scoring::Option option : letters)
        names.append(QString(scoring::letter(option)));
    // An empty list gives an empty string and a single letter stands alone; the code below needs
    // at least two names, one to go before `last` and one after it.
    if (names.size() < 2)
        return names.join(QString());
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + u' ' + last + u' ' +
           names.last();
}

// Question indices count from 0 and need `fromIndex` to become the numbers the teacher sees; key
// positions already count from 1. With it, {0, 2, 4} becomes "1, 3 и 5".
QString numbers(const QList<int> &values, bool fromIndex)
{
    QStringList names;
    for (const int value : values)
        names.append(QString::number(fromIndex ? value + 1 : value));
    if (names.size() < 2)
        return names.join(QString());
    return names.first(names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") +
           names.last();
}

QString courseGenitive(scoring::Course course)
{
    return course == scoring::Course::First ? QStringLiteral("первого") : QStringLiteral("второго");
}

// Why a question can take none of `letters`, as the key fit tells it: no right option, the
// right one pinned elsewhere, or a wrong one pinned at each of them.
QString blockedWords(const questions::Question &question, const QList<scoring::Option> &letters)
{
    // This test comes first because the code below dereferences `right`.
    if (!question.right)
        return QStringLiteral("не отмечен верный ответ");
    const auto right = static_cast<std::size_t>(*question.right);
    if (question.pinned[right])
        return QStringLiteral("верный ответ закреплён за буквой %1, а нужна %2")
            .arg(letterAt(*question.right), lettersWords(letters, QStringLiteral("или")));
    // Reached by elimination: the right option exists and is free to move, so pinned wrong options
    // must hold the letters. They are joined with «и» because every one of them is taken, while
    // above any one would do, hence «или».
    return letters.size() == 1 ? QStringLiteral("за буквой %1 закреплён неверный ответ")
                                     .arg(lettersWords(letters, QStringLiteral("и")))
                               : QStringLiteral("за буквами %1 закреплены неверные ответы")
                                     .arg(lettersWords(letters, QStringLiteral("и")));
}

QString partName(int line, const std::array<int, OptionCount> &order)
{
    if (line == 0)
        return QStringLiteral("Текст вопроса");
    return QStringLiteral("Вариант %1").arg(order[static_cast<std::size_t>(line - 1)] + 1);
}

int firstLineAt(int position)
{
    return 4 * (position - 1) + 1;
}

} // namespace

QString questionCount(qsizetype n)
{
    // Holds the last two digits, not the tens digit. 11 to 14 must be tested before the last
    // digit: 11 and 112 take «вопросов», though 21 takes «вопрос» and 22 «вопроса».
    const qsizetype tens = n % 100;
    const qsizetype ones = n % 10;
    const char16_t *word = (tens >= 11 && tens <= 14) ? u"вопросов"
                           : ones == 1                ? u"вопрос"
                           : (ones >= 2 && ones <= 4) ? u"вопроса"
                                                      : u"вопросов";
    return QString::number(n) + u' ' + QString::fromUtf16(word);
}

QString courseName(scoring::Course course)
{
    return course == scoring::Course::First ? QStringLiteral("Первый курс")
                                            : QStringLiteral("Второй курс");
}

QList<Note> questionNotes(const Fitted &fitted, int index, io::TextEncoding encoding)
{
    const int first = firstLineAt(fitted.position(index));
    QList<Note> notes;
    for (const check::Finding &finding : check::checkBlock(fitted.lines(index), first, encoding))
        notes.append(Note{finding.error,
                          QStringLiteral("%1, %2: %3")
                              .arg(partName(finding.line - first, fitted.order(index)),
                                   kind(finding.error), finding.message),
                          index});
    return notes;
}

QStringList conflictWords(const questions::Conflict &conflict, const QuestionSet &set)
{
    const bool one = conflict.positions.size() == 1;
    // Ends in a comma, to be finished below by who could stand there: "позиции 2 и 5 ждут верный
    // ответ под буквой А, …".
    QString first =
        QStringLiteral("ключ %1 курса не подходит: %2 %3 %4 верный ответ под буквой %5, ")
            .arg(courseGenitive(set.course),
                 one ? QStringLiteral("позиция") : QStringLiteral("позиции"),
                 numbers(conflict.positions, false),
                 one ? QStringLiteral("ждёт") : QStringLiteral("ждут"),
                 lettersWords(conflict.letters, QStringLiteral("или")));
    if (conflict.able.isEmpty())
        first += QStringLiteral("а так не может встать ни один вопрос");
    else
        first += QStringLiteral("а так могут встать только %1 (%2)")
                     .arg(questionCount(conflict.able.size()), numbers(conflict.able, true));
    QStringList words{first};
    // One more string for each blocked question, after the summary.
    for (const int q : conflict.blocked)
        words.append(QStringLiteral("вопрос %1: %2")
                         .arg(q + 1)
                         .arg(blockedWords(set.questions.at(q), conflict.letters)));
    return words;
}

QList<Note> setNotes(const QuestionSet &set, const Fitted &fitted, io::TextEncoding encoding)
{
    QList<Note> notes;
    const int count = static_cast<int>(set.questions.size());
    for (const check::Finding &finding : check::checkBlockCount(count))
        notes.append(
            Note{finding.error,
                 QStringLiteral("Банк, %1: %2").arg(kind(finding.error), finding.message)});
    if (const std::optional<questions::Conflict> &conflict = fitted.conflict()) {
        // These notes keep `question` at -1, even where the words name a single question, since
        // the conflict belongs to the whole set.
        for (const QString &words : conflictWords(*conflict, set))
            notes.append(Note{true, QStringLiteral("Банк, ошибка: ") + words});
    } else {
        // Unscored positions are reported only when the key fits, and as remarks, not errors. The
        // questions' own notes further down are added in both cases.
        for (int q = 0; q < count; ++q)
            if (!fitted.scored(q))
                notes.append(Note{false,
                                  QStringLiteral("Вопрос %1, замечание: встанет на позицию %2, "
                                                 "после %3 позиций ключа: ответ на него не "
                                                 "оценивается")
                                      .arg(q + 1)
                                      .arg(fitted.position(q))
                                      .arg(scoring::KeyedPositions),
                                  q});
    }
    for (int q = 0; q < count; ++q)
        for (Note note : questionNotes(fitted, q, encoding)) {
            // The part name now falls mid-sentence, so its first letter is lowered: "Текст
            // вопроса, ошибка: …" becomes "Вопрос 2, текст вопроса, ошибка: …". front() needs a
            // non-empty text, which questionNotes() ensures by opening with the part name. The
            // number is filled in before the text, so a "%1" inside the message stays as written.
            note.text = QStringLiteral("Вопрос %1, %2")
                            .arg(q + 1)
                            .arg(note.text.front().toLower() + note.text.mid(1));
            notes.append(note);
        }
    return notes;
}

} // namespace editor
