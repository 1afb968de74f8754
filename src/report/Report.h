// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "results/Record.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace report {

// A block answered wrongly, or not at all, by one student.
struct WrongAnswer
{
    int position = 0;            // in the bank
    std::optional<QChar> chosen; // u'А', u'Б', u'В', or none
    QChar right;                 // the key's option
    QString firstLine;           // the question's first line, when the bank was found
    bool reached = true;         // false: the time ran out or the window closed before it
};

// One attempt as the report shows it: from a record, with every answer, or from a line of
// a journal, with the totals only.
struct Sitting
{
    QString id; // may be empty for an old journal line
    QString name;
    int course = 1;
    QDateTime started; // invalid when unknown (journal lines)
    QDateTime ended;
    results::End end = results::End::Answers;
    int points = 0;
    QString grade;
    int answered = 0;
    int questions = 0;
    std::optional<double> usedSeconds; // ended - started, less the breaks
    std::optional<int> leftCount;      // how often the window was left, and for how long
    std::optional<double> leftSeconds;
    QString host;
    QString bankSha256;
    bool detailed = false; // true for a record: its answers are known
    // The breaks of an attempt that was taken up again after a crash or a power cut, in
    // order; only a record has them.
    QList<results::Interruption> interruptions;
    // In bank order; only for a detailed sitting, and of a class larger than a page lists,
    // only for the attempts it lists (attemptsOnPage, those that ended last).
    QList<WrongAnswer> wrong;
    // The file it was read from (", строка N" for a journal line), to name it by.
    QString source;
    // What does not add up, in words for the teacher: the points and grade shown are the
    // report's own, worked out from the answers, and a note says what the record claimed.
    QStringList notes;
    // Its place among the attempts of one name and course, which are shown together.
    int attempt = 1;
    int attemptsOfName = 1;
};

// An attempt the report could not count, shown apart with the reason: its bank is another
// course's, or another record has its id with other contents.
struct Apart
{
    Sitting sitting; // as the file claims it
    QString reason;
};

// How many chose each option on a block; "none" counts both an empty answer and a block
// the time ran out before.
struct OptionCounts
{
    int a = 0, b = 0, v = 0, none = 0;
};

// One option of a question as the class took it ("нет ответа" among them): who chose it in
// the lower, middle and upper third of the class by the rest of the test, and how choosing
// it goes with that rest.
struct OptionRow
{
    std::optional<QChar> option; // u'А', u'Б', u'В'; none for no answer
    bool key = false;            // the key's option
    int chosen = 0;
    // Per cent of each third who chose it, lower, middle, upper; none for an empty third.
    std::array<std::optional<double>, 3> thirds;
    std::optional<double> restCorrelation; // point-biserial, -1 to 1
};

// One bank position of one bank version.
struct ItemRow
{
    int position = 0;
    QString firstLine;        // empty when the bank was not found
    std::optional<QChar> key; // none past the keyed positions: never scored
    OptionCounts chosen;
    std::optional<double> facility, discrimination, efficiency;
    QList<OptionRow> options; // А, Б, В, then no answer; empty when never scored
    // A distractor that the class's strongest students take instead of the key, by the
    // rule in the teacher's guide.
    std::optional<QChar> likelyRight;
    std::optional<double> alphaIfDeleted; // the CIC without this question, in per cent
    std::optional<double> medianSeconds;  // on this question, of the records' answers
    QStringList flags; // plain words for the teacher, and why a figure is missing
};

// The attempts of one course taken from one version of its bank, and its questions.
struct BankGroup
{
    int course = 1;
    QString sha256;   // empty when the records did not say
    QString bankFile; // "Quest.bse" or "Quest2.bse", as the records name it
    int blocks = 0;
    bool bankFound = false; // its text was found, so the questions have their first lines
    int attempts = 0;
    std::optional<double> mean, standardDeviation, internalConsistency;
    QString consistencyReading;          // what the CIC means, in words
    std::optional<double> standardError; // of measurement of the total, in points
    QString standardErrorReading;        // how to read it, «±3 балла»
    std::optional<double> medianSeconds; // of the finished attempts' running time
    QStringList notes;                   // e.g. too few attempts to trust
    QList<ItemRow> items;                // by position
};

// A file that could not be read, and why.
struct Skipped
{
    QString file;
    QString reason;
};

struct Report
{
    // In the order they ended, except that each later attempt of one name and course comes
    // right after that student's first.
    QList<Sitting> sittings;
    QList<Apart> apart;
    QList<BankGroup> groups; // by course, then by the first attempt from each version
    QStringList notes;       // about the whole class, e.g. that only journals were read
    QList<Skipped> skipped;
    QStringList inputs; // what was read, as named
};

// What the analysis keeps of a record: its course, bank version, the option given at each
// position and its seconds, so that a year of records need not stay in memory whole.
class AnswerSheet
{
public:
    static constexpr int maxPositions = 50; // a bank's blocks

    explicit AnswerSheet(const results::Record &record);

    QString id;
    int course = 1;
    QString sha256, bankFile;
    int blocks = 0;                    // the bank's, or the last position answered if later
    qint64 endedMsecs = 0;             // since the epoch
    bool interrupted = false;          // and not taken up again: its answers enter no statistics
    std::optional<double> usedSeconds; // its running time, as Sitting::usedSeconds

    bool reached(int position) const { return given(position) != notReached; }
    std::optional<QChar> option(int position) const
    {
        const char16_t c = given(position);
        return c == notReached || c == noOption ? std::nullopt : std::optional<QChar>(QChar(c));
    }
    // The seconds spent on the block, to the tenth; none where it was not reached.
    std::optional<double> seconds(int position) const
    {
        return reached(position)
                   ? std::optional<double>(m_tenths[static_cast<std::size_t>(position)] / 10.0)
                   : std::nullopt;
    }

private:
    static constexpr char16_t notReached = 0, noOption = 1;
    char16_t given(int position) const
    {
        return position >= 1 && position <= maxPositions
                   ? m_given[static_cast<std::size_t>(position)]
                   : notReached;
    }
    std::array<char16_t, maxPositions + 1> m_given{};
    // Records give tenths; a block longer than 6553.5 s, more than any test lasts (the
    // reading refuses such a record), is kept as that.
    std::array<quint16, maxPositions + 1> m_tenths{};
};

// The attempts one page lists: a school's year is some 100,000, and a page of them all is
// 100 to 170 MB, which a browser takes minutes to draw.
inline constexpr qsizetype attemptsOnPage = 1000;

// How an attempt ended, in the words the report uses.
QString endWords(results::End end);
// The same with its breaks, when it had any: "время вышло; продолжена после перерыва 4:10".
QString endWords(const Sitting &sitting);

// The breaks' length in all, in seconds.
qint64 breakSeconds(const QList<results::Interruption> &breaks);
// The seconds the attempt ran from `started` to `ended`: the breaks are left out, as the
// countdown stood still through them.
double runningSeconds(const QDateTime &started, const QDateTime &ended,
                      const QList<results::Interruption> &breaks);
// The breaks' times on the teacher's clock (`zone`, or local time when invalid),
// "10:12:05–10:16:15; 10:20:00–10:21:30", the first `shown` of them and how many more.
QString breakTimes(const QList<results::Interruption> &breaks, const QTimeZone &zone = {},
                   qsizetype shown = std::numeric_limits<qsizetype>::max());

// Whether the attempt counts in the grade distribution, the points and the analysis of the
// questions: one that was interrupted and not taken up again was never finished, and its
// grade is only that of the answers it had, so it is shown in the class table alone.
inline bool finished(results::End end)
{
    return end != results::End::Interrupted;
}

// Finished attempts per grade, "5" down to "2".
std::array<int, 4> gradeCounts(const Report &report);

// The first lines of the questions of the banks that were found, by the bank's SHA-256;
// entry 0 is the first block.
using BankTexts = QHash<QString, QStringList>;

// Works out what the records say: a group for each course and bank version with its
// statistics and flags, and for each record's sitting the blocks it got wrong. `report`
// holds the sittings already, the records' among them, found by id.
void analyse(Report &report, const QList<results::Record> &records, const BankTexts &banks);
void analyse(Report &report, const std::vector<AnswerSheet> &sheets, const BankTexts &banks);

// The plain words for the flags and readings, shared with the tests.
namespace words {
inline const QString almostNoOne =
    QStringLiteral("почти никто не ответил: проверьте ключ и вопрос");
inline const QString tooEasy = QStringLiteral("слишком лёгкий");
inline const QString strongerWorse = QStringLiteral(
    "сильные студенты отвечают хуже слабых: вероятно, неверный ключ или два верных варианта");
inline const QString doubtful = QStringLiteral("сомнительный вопрос");
inline const QString likelyRight = QStringLiteral(
    "вероятно, верный ответ — %1 (его выбирают сильные студенты): проверьте ключ или вопрос");
inline const QString slowQuestion = QStringLiteral(
    "на него уходит намного больше времени, чем на другие: возможно, он слишком длинный или "
    "неясный");
inline const QString neverScored = QStringLiteral("никогда не засчитывается");
inline const QString noOneReached = QStringLiteral("никто не дошёл до этого вопроса");
inline const QString fewAttempts = QStringLiteral("мало попыток, выводы ненадёжны");
inline const QString satisfactory = QStringLiteral("удовлетворительно");
inline const QString unreliable = QStringLiteral("тест в целом ненадёжен");
inline const QString borderline = QStringLiteral("на грани: проверьте вопросы с отметками");
inline const QString interrupted =
    QStringLiteral("Прерванных и не продолженных попыток: %1 (в таблице класса — «прервана»). "
                   "Их оценки — за ответы до перерыва: в распределение оценок, баллы и разбор "
                   "вопросов они не вошли.");
inline const QString totalsOnly =
    QStringLiteral("Прочитаны только журналы: в них одни итоги. Разбор вопросов строится по папке "
                   "результатов (kurstest --results).");
} // namespace words

} // namespace report
