// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTML report as a teacher sees it: opened in Chromium, whose DOM is read back, and
// printed by it to PDF, whose pages and text poppler reads.

#include "HelperChecks.h"
#include "report/Html.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

using report::BankGroup;
using report::ItemRow;
using report::Report;
using report::Sitting;

namespace {

// Holds the characters HTML gives a meaning to: angle brackets, an ampersand and double quotes. It
// is compared after textOf() has stripped tags and decoded entities, so a page that let the name
// through unescaped would lose its b tags there and no longer match.
const QString hostileName = QStringLiteral("<b>Ann</b> & \"Bob\"");
// Shared by item 7 of the first bank group and by Ann's wrong answer to question 7 in
// classReport(), so the same characters are checked in a table cell and in the list of errors.
const QString hostileLine = QStringLiteral("Что верно: 2 < 3 & 5 > 4?");
// Negative figures are expected with U+2212, not with the keyboard's hyphen: a discrimination of
// -12.5 has to read as this sign followed by 12,5.
const QString minus = QStringLiteral("\u2212");

// A time on the fixtures' common day, with a fixed offset of 3 hours given in seconds.
// initTestCase() sets the process to the same offset, so at(10, 42) is expected on the page
// unchanged, as 15.12.2026 10:42; the fixtures that need a conversion build their QDateTime
// themselves.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 15), QTime(hour, minute), QTimeZone(3 * 3600));
}

// Builds a complete, ordinary attempt of 20 questions and 20 minutes that ended at the given time;
// the fixtures then change what they want to be different. The fields that depend on each other
// are not tied together: whoever changes usedSeconds or the end afterwards has to keep started in
// step by hand.
Sitting sitting(const QString &name, int course, const QDateTime &ended, int points,
                const char *grade, results::End end)
{
    Sitting s;
    // The id is the first 16 bytes of the UTF-8 name written as 32 hex digits. The same name gives
    // the same id, which remarksReport() relies on for its copied record, and long names with a
    // common start share one too: "Студент 0001" and "Студент 0002" have their first 16 bytes in
    // common.
    s.id = QString::fromLatin1(name.toUtf8().toHex().left(32));
    s.name = name;
    s.course = course;
    s.ended = ended;
    // 1200 seconds before the end, the same span as usedSeconds below, which the class table shows
    // as 20:00.
    s.started = ended.addSecs(-1200);
    s.usedSeconds = 1200;
    s.end = end;
    s.points = points;
    s.grade = QString::fromLatin1(grade);
    s.answered = 20;
    s.questions = 20;
    // Zero is a known count and is shown as 0. An attempt about which nothing is known has the
    // optional reset instead, as Petrov's has, and is shown with a dash.
    s.leftCount = 0;
    s.leftSeconds = 0;
    // Marks a record that has its answers question by question. The list of errors takes such
    // attempts if they have wrong answers; Petrov, where this is false, must not appear there.
    s.detailed = true;
    return s;
}

// One row of a question's option table. No letter means the row of those who gave no answer. The
// thirds run from the weak through the middle to the strong, in per cent; a third without a value
// stands for an empty one and is expected as a dash with no bar, unlike 0, which is printed as
// 0,0.
report::OptionRow option(std::optional<QChar> letter, bool key, int chosen,
                         std::array<std::optional<double>, 3> thirds, std::optional<double> r)
{
    return {letter, key, chosen, thirds, r};
}

// One question's row with its counts and its three main figures. The counts are in the order А, Б,
// В, no answer, so {0, 2, 0, 1} means two took Б and one left it blank. A missing f, d or de is
// expected as a dash. The median time, the reliability without the item and the options stay unset
// until the caller fills them.
ItemRow item(int position, const QString &firstLine, std::optional<QChar> key,
             report::OptionCounts chosen, std::optional<double> f, std::optional<double> d,
             std::optional<double> de, const QStringList &flags = {})
{
    ItemRow row;
    row.position = position;
    row.firstLine = firstLine;
    row.key = key;
    row.chosen = chosen;
    row.facility = f;
    row.discrimination = d;
    row.efficiency = de;
    row.flags = flags;
    return row;
}

// A small class: course 1 from a known bank version, course 2 from one the records did
// not name, a journal line, and text typed to look like markup.
Report classReport()
{
    Report r;
    // The page is expected to show the first 12 digits, 9f86d081884c. The course 1 sittings and
    // the first bank group carry the same value, and those sittings have the group's median time
    // printed beside their own.
    const QString sha =
        QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

    Sitting orlova =
        sitting(QStringLiteral("Орлова Анна"), 1, at(10, 42), 36, "5", results::End::Answers);
    orlova.host = QStringLiteral("class-pc-07");
    // 1126 seconds are 18 minutes and 46 seconds, expected as 18:46. The two departures from the
    // window below, 14.2 seconds in total, are expected as "2 раза, 00:14", with the fraction
    // dropped.
    orlova.usedSeconds = 1126;
    orlova.leftCount = 2;
    orlova.leftSeconds = 14.2;
    // An entry is the position, the option chosen, the right one and the question's first line.
    // Nothing chosen reads as "нет ответа", so question 12 is listed as unanswered, while question
    // 15 names both options.
    orlova.wrong = {{12, std::nullopt, u'Б', QStringLiteral("Сколько дней в неделе?")},
                    {15, u'В', u'А', QStringLiteral("Сколько месяцев в году?")}};

    Sitting ann = sitting(hostileName, 1, at(10, 50), 14, "2", results::End::Time);
    // Text that already looks like an entity. The page has to escape its ampersand once more for
    // the reader to see pc&amp;1; a page that copied it as it stands would show pc&1.
    ann.host = QStringLiteral("pc&amp;1");
    ann.answered = 12;
    // The last value of the second entry says the question was not shown. With it false, an empty
    // choice reads as "вопрос не показан" and not as "нет ответа": time ran out before Ann got
    // there.
    ann.wrong = {{7, u'А', u'В', hostileLine},
                 {9, std::nullopt, u'Б', QStringLiteral("Сколько будет 3 · 3?"), false}};

    Sitting petrov =
        sitting(QStringLiteral("Петров Пётр"), 2, at(11, 5), 28, "4", results::End::Closed);
    // From here on Petrov's record is cut down to what a journal line knows. The id, the start,
    // the time used and the departures are emptied, and the table must show dashes for the time
    // and the window, while points, grade and the 15 answers stay known.
    petrov.id.clear();
    petrov.started = {};
    petrov.usedSeconds.reset();
    petrov.leftCount.reset();
    petrov.leftSeconds.reset();
    petrov.answered = 15;
    petrov.detailed = false;

    // A name with what QString::arg() would take for its own placeholder.
    Sitting sidorova =
        sitting(QStringLiteral("Сидорова Мария %2"), 2, at(11, 20), 24, "3", results::End::Answers);
    // The question's text is empty, as when the bank's text was not found. The line of errors then
    // goes straight from the number to the choice: "№ 3 — выбран: Б; верно: А".
    sidorova.wrong = {{3, u'Б', u'А', QString()}};

    // Full points and no wrong answers: a detailed attempt that still must not be listed among the
    // errors. Its 40 points also fill the last of the 21 columns of the points chart.
    Sitting kim = sitting(QStringLiteral("Ким Юна"), 1, at(11, 30), 40, "5", results::End::Answers);
    kim.host = QStringLiteral("<script>alert(1)</script>");
    // The sittings are copied into the report below, so the version has to be set before that.
    // Petrov and Sidorova are left without one, to go with the second group, whose version is
    // unknown.
    for (Sitting *s : {&orlova, &ann, &kim})
        s->bankSha256 = sha;
    r.sittings = {orlova, ann, petrov, sidorova, kim};

    // The figures are typed in, not computed, but they agree with the three sittings: 36, 14 and
    // 40 average 30; the squared deviations 36, 256 and 100 sum to 392, and 392 / 2 = 196 gives a
    // deviation of 14. Changing the points of a course 1 sitting means changing these and the
    // expected texts.
    BankGroup first;
    first.course = 1;
    first.sha256 = sha;
    first.bankFile = QStringLiteral("Quest.bse");
    first.blocks = 22;
    first.bankFound = true;
    first.attempts = 3;
    first.mean = 30;
    first.standardDeviation = 14;
    // Expected as 61,2 on the page, and the mark against which the items' own reliability is
    // judged: 70.04 without item 7 is higher and gets an arrow, 61.2 without item 12 is equal to
    // the tenth and gets none.
    first.internalConsistency = 61.24;
    first.consistencyReading = QStringLiteral("приемлемо для зачёта");
    // Follows from the two figures above: 14 times the square root of 1 - 0.6124 is about 8.72.
    // The page shows it to a tenth, 8,7, after the reading in whole points.
    first.standardError = 8.72;
    first.standardErrorReading = QStringLiteral("±9 баллов");
    // 1150 seconds read as 19:10. None of the sittings took exactly that long, so the median in
    // brackets cannot be confused with a student's own time.
    first.medianSeconds = 1150;
    first.notes = {QStringLiteral("Меньше 10 попыток: цифры по вопросам ненадёжны.")};
    // The counts of every row sum to the group's three attempts, and F follows from the count at
    // the key: three of three is 100, two is 66.67, one is 33.33. Position 21 has no key and so no
    // F, although its options were chosen.
    first.items = {
        item(1, QStringLiteral("Столица России?"), u'А', {3, 0, 0, 0}, 100, {}, {},
             {QStringLiteral("все ответили верно")}),
        item(7, hostileLine, u'В', {1, 0, 2, 0}, 66.67, -12.5, -20,
             {QStringLiteral("D отрицательная: проверьте ключ"),
              QStringLiteral("слишком мало попыток")}),
        item(12, QStringLiteral("Сколько дней в неделе?"), u'Б', {0, 2, 0, 1}, 66.67, 33.33, 41.66),
        item(15, QStringLiteral("Сколько месяцев в году?"), u'А', {1, 1, 1, 0}, 33.33, 0, 0),
        item(21, QStringLiteral("Дополнительный вопрос"), std::nullopt, {1, 1, 1, 0}, {}, {}, {},
             {QStringLiteral("после 20-го: не оценивается")}),
    };
    // Medians of items are expected in whole seconds: 12.4 becomes 12, and the 95.5 given to item
    // 7 below becomes 96.
    first.items[0].medianSeconds = 12.4;
    // The strong take А where the key says В, and the test is the more reliable without it.
    ItemRow &seven = first.items[1];
    // The page marks this value with an arrow because it exceeds the 61.24 of the whole test; the
    // expected cell is "70,0 ↑".
    seven.alphaIfDeleted = 70.04;
    seven.medianSeconds = 95.5;
    // Names an option that is not the key. The option table must then call its row "А — верный?",
    // while В keeps the name of the key.
    seven.likelyRight = u'А';
    // The key's row is the one with true, and its count of 2 matches the item's own counts. The
    // middle third of Б has no value, to check a dash and an empty bar among ordinary zeros.
    seven.options = {option(u'А', false, 1, {0, 0, 100}, 0.5),
                     option(u'Б', false, 0, {0, std::nullopt, 0}, std::nullopt),
                     option(u'В', true, 2, {100, 100, 0}, -0.5),
                     option(std::nullopt, false, 0, {0, 0, 0}, std::nullopt)};
    // As reliable without it as with it, to the tenth shown: not marked.
    ItemRow &twelve = first.items[2];
    twelve.alphaIfDeleted = 61.2;
    twelve.medianSeconds = 40;
    twelve.options = {option(u'А', false, 0, {0, 0, 0}, std::nullopt),
                      option(u'Б', true, 2, {0, 100, 100}, 0.866),
                      option(u'В', false, 0, {0, 0, 0}, std::nullopt),
                      option(std::nullopt, false, 1, {100, 0, 0}, -0.866)};
    // Index 4 is position 21. It has a reliability figure but no options, so its cell shows 58,3
    // without an arrow and it gets no option table.
    first.items[4].alphaIfDeleted = 58.3;

    // Left without a version hash, deviation, consistency, error and median, so the page must say
    // the version is unknown and show dashes. Its single attempt and the mean of 24 are
    // Sidorova's; Petrov's journal line has no answers to analyse.
    BankGroup second;
    second.course = 2;
    second.bankFile = QStringLiteral("Quest2.bse");
    second.blocks = 20;
    second.attempts = 1;
    second.mean = 24;
    second.notes = {QStringLiteral("Одна попытка: разброс не вычисляется.")};
    // An F of zero is a real figure and must be printed as 0,0, not as the dash of an unknown one.
    // The one choice counted, Б against the key А, is Sidorova's wrong answer to question 3.
    second.items = {item(3, QString(), u'А', {0, 1, 0, 0}, 0, {}, {})};
    r.groups = {first, second};

    r.notes = {QStringLiteral("Из журнала известны только итоги.")};
    // Pairs of a file's name and the reason it was skipped. The ampersand in the name has to come
    // out as typed.
    r.skipped = {{QStringLiteral("broken & bad.json"), QStringLiteral("не JSON: строка 1")}};
    r.inputs = {QStringLiteral("results"), QStringLiteral("journal.csv")};
    return r;
}

// A large class on a full bank: too long for one page, as a teacher of several groups
// gets it.
Report largeClass()
{
    Report r;
    BankGroup group;
    group.course = 1;
    group.sha256 = QString(64, u'a');
    group.bankFile = QStringLiteral("Quest.bse");
    group.blocks = 22;
    group.bankFound = true;
    // Three letters and a remainder by 3 give every position a key without a table of them:
    // position 1 has Б, 2 has В, 3 has А, and then again.
    const QList<QChar> options{u'А', u'Б', u'В'};
    for (int position = 1; position <= 22; ++position) {
        // The bank has 22 blocks but the key covers 20. Positions 21 and 22 get no key and no
        // figures, and below they get the flag that says they are not graded.
        const bool keyed = position <= 20;
        const QChar key = options.at(position % 3);
        // The counts 30, 20, 15 and 5 make up the 70 attempts. D is three times the position less
        // 20, so it runs from -17 at position 1 to 40 at position 20.
        ItemRow row = item(position, QStringLiteral("Вопрос %1 о чём-то из курса?").arg(position),
                           keyed ? std::optional<QChar>(key) : std::nullopt, {30, 20, 15, 5},
                           keyed ? std::optional<double>(40 + position) : std::nullopt,
                           keyed ? std::optional<double>(position * 3 - 20) : std::nullopt,
                           keyed ? std::optional<double>(position * 4 - 25) : std::nullopt);
        // The second test repeats the formula of D: it is negative for positions 1 to 6, where 6
        // gives -2, and positive from 7 on. If one formula changes, the other has to follow, or
        // the flags no longer match the figures.
        if (!keyed)
            row.flags = {QStringLiteral("после 20-го: не оценивается")};
        else if (position * 3 < 20)
            row.flags = {QStringLiteral("D отрицательная: проверьте ключ")};
        group.items.append(row);
    }
    // Seventy attempts, one ending each minute from 10:00, make the class table longer than a
    // page, which longTableRepeatsItsHeader() needs.
    for (int i = 0; i < 70; ++i) {
        // Even numbers from 0 to 40, starting over every 21 students: i = 20 has 40 points and i =
        // 21 has 0 again.
        const int points = 2 * (i % 21);
        // Grades change at 34, 28 and 22 points. Since the points are even, i = 17 is the first
        // with a 5, i = 14 the first with a 4 and i = 11 the first with a 3.
        const int grade = points >= 34 ? 5 : points >= 28 ? 4 : points >= 22 ? 3 : 2;
        // The array made from the grade is a temporary that lives until this whole statement ends.
        // That is long enough, as sitting() turns the characters into a QString of its own before
        // it returns.
        Sitting s = sitting(QStringLiteral("Студент %1").arg(i + 1, 2, 10, QLatin1Char('0')), 1,
                            at(10, 0).addSecs(60 * i), points,
                            QByteArray::number(grade).constData(), results::End::Answers);
        s.bankSha256 = group.sha256;
        // Every fourth position from 1 + i % 3, fewer for those with more points. For i = 0, with
        // no points, these are 1, 5, 9, 13 and 17; with 40 points the bound is i % 3, below the
        // start, and nothing is wrong. The limit of 20 keeps out the positions that have no key.
        for (int position = 1 + i % 3; position <= 20 - points / 2 + i % 3 && position <= 20;
             position += 4)
            s.wrong.append({position, options.at((position + 1) % 3), options.at(position % 3),
                            group.items.at(position - 1).firstLine});
        r.sittings.append(s);
    }
    group.attempts = 70;
    group.mean = 20;
    group.standardDeviation = 12.1;
    group.internalConsistency = 78;
    group.consistencyReading = QStringLiteral("хорошая согласованность");
    r.groups = {group};
    r.inputs = {QStringLiteral("results")};
    return r;
}

// The time the report was made is handed to htmlReport() as an argument, so the page reads
// "Составлен 16.12.2026 09:30." whenever the tests are run.
const QDateTime made(QDate(2026, 12, 16), QTime(9, 30), QTimeZone(3 * 3600));

// A class where one student sat twice, records do not add up, the computers' clocks keep
// other zones than the teacher's (Moscow, as the tests set it), and two files were kept apart.
Report remarksReport()
{
    Report r;
    Sitting first =
        sitting(QStringLiteral("Орлова Анна"), 1, at(10, 42), 22, "3", results::End::Answers);
    // The number of the attempt and how many the name has are set by hand here. They are what
    // makes the page add "попытка 1 из 2" to the name; the other sittings leave them alone and
    // show the bare name.
    first.attempt = 1;
    first.attemptsOfName = 2;
    // A source without any note: the remarks cell of this row is expected empty, so the file's
    // name must appear beside remarks and not by itself.
    first.source = QStringLiteral("orlova-1.json");
    first.wrong = {{4, u'А', u'Б', QStringLiteral("Сколько ног у паука?")}};
    // Five hours east: 14:10 there is 12:10 in Moscow.
    Sitting second = sitting(QStringLiteral("Орлова Анна"), 1,
                             QDateTime(QDate(2026, 12, 15), QTime(14, 10), QTimeZone(5 * 3600)), 38,
                             "5", results::End::Answers);
    second.attempt = 2;
    second.attemptsOfName = 2;
    second.source = QStringLiteral("orlova-2.json");
    // With a note present, the source is expected after it in brackets: "(файл orlova-2.json)".
    second.notes = {QStringLiteral("баллы в записи: 40, по ответам: 38 — запись изменена?")};
    second.wrong = {{9, u'В', u'А', QStringLiteral("Сколько лап у кошки?")}};
    // Written in UTC before midnight: 02:30 on the next day in Moscow.
    Sitting night = sitting(QStringLiteral("Ночная Сова"), 2,
                            QDateTime(QDate(2026, 12, 14), QTime(23, 30), QTimeZone::utc()), 30,
                            "4", results::End::Answers);
    night.source = QStringLiteral("night.json");
    // Two notes have to be joined by a semicolon, with the file named once after the last.
    night.notes = {QStringLiteral("первая заметка"), QStringLiteral("вторая заметка")};
    night.wrong = {{2, std::nullopt, u'В', QStringLiteral("Сколько крыльев у мухи?")}};
    // Taken up again after a break of 4:10, from 10:50 to 10:54:10: the time is without it.
    Sitting resumed =
        sitting(QStringLiteral("Юрьев Лев"), 1, at(11, 10), 30, "4", results::End::Answers);
    // A break from 10:50:00 to 10:54:10 is 250 seconds, shown as 4:10. The start and end of the
    // sitting stay as they were, so the break has to be taken off the time used separately.
    resumed.interruptions = {{at(10, 50), at(10, 54).addSecs(10)}};
    // 950 seconds, expected as 15:50.
    resumed.usedSeconds = 1200 - 250;
    resumed.wrong = {{6, u'Б', u'В', QStringLiteral("Сколько ног у жука?")}};
    // Cut short after five answers, and never taken up again.
    Sitting cut =
        sitting(QStringLiteral("Ян Ира"), 1, at(11, 15), 10, "2", results::End::Interrupted);
    // Questions 1 to 5 were answered, so the sixth is the first not reached. It is entered below
    // as not shown, which must read differently from a question left blank.
    cut.answered = 5;
    cut.wrong = {{6, std::nullopt, u'В', QStringLiteral("Сколько ног у жука?"), false}};
    r.sittings = {first, second, night, resumed, cut};

    // An attempt kept out of the class, with the reason. 03:05 at four hours west is 07:05 UTC and
    // 10:05 in Moscow, still the same day.
    report::Apart other{sitting(QStringLiteral("Ким Юна"), 2,
                                QDateTime(QDate(2026, 12, 15), QTime(3, 5), QTimeZone(-4 * 3600)),
                                40, "5", results::End::Answers),
                        QStringLiteral("банк другого курса")};
    other.sitting.source = QStringLiteral("kim.json");
    // The name is the first sitting's, and sitting() derives the id from the name, so both records
    // really have one id. The 40 points against 22 are the other contents the reason speaks of.
    report::Apart copy{
        sitting(QStringLiteral("Орлова Анна"), 1, at(10, 42), 40, "5", results::End::Answers),
        QStringLiteral("тот же id, что у Орлова Анна, но другое содержимое")};
    copy.sitting.source = QStringLiteral("orlova-1 (copy).json");
    r.apart = {other, copy};
    r.inputs = {QStringLiteral("results")};
    return r;
}

// 06:30 UTC is 09:30 in Moscow.
const QDateTime madeInUtc(QDate(2026, 12, 16), QTime(6, 30), QTimeZone::utc());

// U+202E RIGHT-TO-LEFT OVERRIDE, left open: what follows it in the same paragraph is shown
// right to left, the report's own words too, unless the student's text is isolated.
const QString reversing(QChar(0x202e));

// Every text a student or a file's name supplies, with a reversing mark left open in it.
Report reversingReport()
{
    // Each mark is placed in a text that the page follows with words of its own, such as the
    // number of the attempt, the choice, the file in brackets or the bank version.
    // directionMarksStayInside() looks for those following words in the printed text.
    Report r;
    const QString name = QStringLiteral("Злой") + reversing + QStringLiteral("Иван");
    Sitting first = sitting(name, 1, at(10, 20), 20, "2", results::End::Answers);
    first.attempt = 1;
    first.attemptsOfName = 2;
    first.wrong = {
        {3, u'А', u'Б', QStringLiteral("Вопрос") + reversing + QStringLiteral("перевёрнут")}};
    Sitting second = sitting(name, 1, at(10, 42), 36, "5", results::End::Answers);
    second.attempt = 2;
    second.attemptsOfName = 2;
    second.host = QStringLiteral("pc") + reversing + QStringLiteral("-7");
    // The note carries a mark as well as the file's name after it, so both the word "(файл"
    // between them and what surrounds it are put to the test.
    second.notes = {QStringLiteral("тот же id, что у ") + reversing + QStringLiteral("Злой")};
    second.source = reversing + QStringLiteral("злой.json");
    r.sittings = {first, second};

    BankGroup group;
    group.course = 1;
    group.sha256 =
        QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    // The page prints the version right after this name in the same heading, which is where an
    // open mark would turn the digits round.
    group.bankFile = QStringLiteral("Quest") + reversing + QStringLiteral(".bse");
    group.blocks = 20;
    group.attempts = 2;
    r.groups = {group};

    report::Apart apart{
        sitting(reversing + QStringLiteral("Анна"), 2, at(11, 0), 40, "5", results::End::Answers),
        QStringLiteral("банк другого курса")};
    apart.sitting.source = QStringLiteral("a") + reversing + QStringLiteral(".json");
    r.apart = {apart};
    r.skipped = {{QStringLiteral("файл") + reversing + QStringLiteral(".json"),
                  QStringLiteral("не JSON: строка 1")}};
    r.inputs = {QStringLiteral("results") + reversing};
    return r;
}

// A text too long for any column: a start to find it by, then one letter and no space.
const QString longStart = QStringLiteral("НачалоТекста");
// 10,012 characters: 12 of the start and 10,000 times one letter. The start has no Ж in it, so
// counting that letter in the PDF counts the filler alone. It is built from longStart, which
// therefore has to be defined first.
const QString longText = longStart + QString(10000, u'Ж');

// The places longTextReport() can put the long text into. The values travel through the test data
// as int and also number the files written, so each case has a page and a PDF of its own.
enum class LongField { Name, Host, Note, Question, BankFile, Source, SkippedFile };

// A small class with `longText` in one of the places a student's text is shown.
Report longTextReport(LongField field)
{
    // Everything is filled with short values first, then one field is replaced, and the parts are
    // copied into the report at the end. A change made to them after that copying would not reach
    // the page.
    Report r;
    Sitting s =
        sitting(QStringLiteral("Орлова Анна"), 1, at(10, 42), 36, "5", results::End::Answers);
    s.host = QStringLiteral("pc-1");
    s.wrong = {{4, u'А', u'Б', QStringLiteral("Сколько ног у паука?")}};
    BankGroup group;
    group.course = 1;
    group.sha256 = QString(64, u'a');
    group.bankFile = QStringLiteral("Quest.bse");
    group.blocks = 20;
    group.attempts = 1;
    group.bankFound = true;
    // The same question as in the sitting's wrong answer, but a separate copy of its text.
    // LongField::Question replaces the one in the errors and leaves this one short, which is why
    // the long text is expected once.
    group.items = {item(4, QStringLiteral("Сколько ног у паука?"), u'Б', {1, 0, 0, 0}, 0, {}, {})};
    report::Apart apart{
        sitting(QStringLiteral("Ким Юна"), 2, at(11, 0), 40, "5", results::End::Answers),
        QStringLiteral("банк другого курса")};
    apart.sitting.source = QStringLiteral("kim.json");
    // There is no default branch, so that a compiler warning about unhandled enumerators can point
    // here when a place is added to LongField.
    switch (field) {
    case LongField::Name:
        // The name is expected twice in print: in the class table and in the heading of the
        // student's errors.
        s.name = longText;
        break;
    case LongField::Host:
        s.host = longText;
        break;
    case LongField::Note:
        s.notes = {longText};
        break;
    case LongField::Question:
        s.wrong.first().firstLine = longText;
        break;
    case LongField::BankFile:
        group.bankFile = longText;
        break;
    case LongField::Source:
        // Set on the attempt kept apart, whose table has a column for the file. In the class table
        // a source is shown beside a note, and this fixture's sitting has none.
        apart.sitting.source = longText;
        break;
    case LongField::SkippedFile:
        // The list of skipped files is otherwise empty in this fixture, so the long name is its
        // single entry.
        r.skipped = {{longText, QStringLiteral("не JSON: строка 1")}};
        break;
    }
    r.sittings = {s};
    r.groups = {group};
    r.apart = {apart};
    r.inputs = {QStringLiteral("results")};
    return r;
}

// A class of `count` attempts, one wrong answer each, in the order the report keeps them:
// by their end, but the first student's second attempt, the last to end, comes right after
// the first. `versions` bank versions of 50 blocks, the later ones attempted more.
Report bigClass(int count, int versions = 1, int skipped = 0, int apart = 0)
{
    Report r;
    const QDateTime start = at(8, 0);
    for (int i = 0; i < count; ++i) {
        // The second entry repeats the first student. Its end is count minutes after the start,
        // while the last of the others ends at count - 1, so it sits near the front of the list
        // although it ended last. Taking the tail of the list is then not the same as taking the
        // latest attempts.
        const bool second = i == 1;
        // Names are padded to four digits and follow the index: i = 2 is "Студент 0003". There is
        // no 0002, since that entry bears the first student's name.
        Sitting s =
            sitting(QStringLiteral("Студент %1").arg(second ? 1 : i + 1, 4, 10, QLatin1Char('0')),
                    1, start.addSecs(60 * (second ? count : i)), 30, "4", results::End::Answers);
        if (i < 2) {
            s.attempt = i + 1;
            s.attemptsOfName = 2;
        }
        // One wrong answer each, so that every attempt gets a heading among the errors and their
        // number can be compared with the number of attempts.
        s.wrong = {{1, u'А', u'Б', QStringLiteral("Первый вопрос")}};
        r.sittings.append(s);
    }
    for (int v = 0; v < versions; ++v) {
        // The version's number in hex, padded to 64 digits, makes the hashes differ. Version v has
        // v + 1 attempts, so the most attempted come last: of 100 versions the first 60 have 1 + 2
        // + ... + 60 = 1830 attempts together. These counts are independent of the sittings above.
        BankGroup group;
        group.course = 1;
        group.sha256 = QStringLiteral("%1").arg(v, 64, 16, QLatin1Char('0'));
        group.blocks = 50;
        group.attempts = v + 1;
        for (int position = 1; position <= 50; ++position)
            group.items.append(item(position, QString(), u'А', {1, 0, 0, 0}, 100, {}, {}));
        r.groups.append(group);
    }
    // Numbered from 0, so of 1,500 files the first 1,000 end with bad-999.json.
    for (int i = 0; i < skipped; ++i)
        r.skipped.append({QStringLiteral("bad-%1.json").arg(i), QStringLiteral("не JSON")});
    // Numbered from 1 and ending a minute apart in the same order, so the latest 1,000 of 1,500
    // begin with "Чужой 0501".
    for (int i = 0; i < apart; ++i) {
        report::Apart a{sitting(QStringLiteral("Чужой %1").arg(i + 1, 4, 10, QLatin1Char('0')), 2,
                                start.addSecs(60 * i), 40, "5", results::End::Answers),
                        QStringLiteral("банк другого курса")};
        r.apart.append(a);
    }
    r.inputs = {QStringLiteral("results")};
    return r;
}

// Works on its own copy and undoes the escaping of text and attributes. A no-break space, as an
// entity or as the character, becomes a plain one, so expected strings can be typed with ordinary
// spaces.
QString decoded(QString text)
{
    // The ampersand has to be decoded last. Were it first, a typed &lt;, written on the page as
    // &amp;lt;, would turn into &lt; and then into a bracket nobody typed.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QChar(0xa0), u' ')
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The text a reader sees in a piece of the serialized DOM: each block on a line of its
// own, tags gone, entities decoded, spaces collapsed.
QString textOf(QString html)
{
    // The contents of these elements go as well as their tags, since a title inside a chart is not
    // text on the page. The word boundary keeps head from matching header, and the lazy match
    // stops at the first closing tag of the same name.
    static const QRegularExpression hidden(QStringLiteral("<(head|style|title)\\b.*?</\\1>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Tags that end a line of text. Those not listed, such as strong or span, vanish without a
    // trace, so "Б" in bold and the words after it stay on one line. The boundary after the name
    // keeps p from matching path.
    static const QRegularExpression block(
        QStringLiteral("</?(p|li|ul|td|th|tr|h\\d|div|table|figure|figcaption|section|text|svg)"
                       "\\b[^>]*>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // The order matters: hidden elements are found by their tags, block tags become line breaks
    // before the general pattern can swallow them, and entities are decoded only afterwards, or a
    // name typed as <b>Ann</b> would be removed as markup.
    html.remove(hidden).replace(block, QStringLiteral("\n")).remove(tag);
    QStringList lines;
    // Splitting also happens at line breaks in the HTML source itself, so a paragraph written over
    // two source lines gives two entries here. Empty lines are dropped, so consecutive entries are
    // consecutive visible blocks.
    for (const QString &line : decoded(html).split(u'\n')) {
        if (!line.simplified().isEmpty())
            lines.append(line.simplified());
    }
    return lines.join(u'\n');
}

// The rows of the table with this id, each with its class and its cells, as raw HTML.
struct Row
{
    // Empty when the row has no class attribute.
    QString cssClass;
    QStringList cells;
};

// Row 0 is the header if the table has one, which is why callers ask for more than one row or
// subtract one. A table that is not there gives an empty list and no error. The patterns expect id
// to be the table's single attribute and class the row's, and the first closing tag ends the
// table, so a nested table would cut it short.
QList<Row> rowsOf(const QString &dom, const QString &id)
{
    const QRegularExpression table(QStringLiteral("<table id=\"%1\">(.*?)</table>").arg(id),
                                   QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral("<tr(?: class=\"([^\"]*)\")?>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    // Takes header and data cells alike; the back reference makes a th end at its own closing tag.
    // The boundary keeps thead from being read as a cell.
    static const QRegularExpression cell(QStringLiteral("<t([dh])\\b[^>]*>(.*?)</t\\1>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QList<Row> rows;
    const QString body = table.match(dom).captured(1);
    for (const QRegularExpressionMatch &r : row.globalMatch(body)) {
        Row parsed{r.captured(1), {}};
        for (const QRegularExpressionMatch &c : cell.globalMatch(r.captured(2)))
            parsed.cells.append(c.captured(2));
        rows.append(parsed);
    }
    return rows;
}

// Turns cells into plain text, with the blocks inside one cell joined by a space: a name with the
// attempt under it becomes "Орлова Анна попытка 1 из 2". The contents stay raw in Row because some
// checks need the tags, such as bold on the key.
QStringList texts(const QStringList &cells)
{
    QStringList out;
    for (const QString &c : cells)
        out.append(textOf(c).replace(u'\n', u' '));
    return out;
}

} // namespace

// Pages go from a fixture through htmlReport() into a file, then through Chromium to a DOM or a
// PDF, and from the PDF through poppler to text, words or page sizes. initTestCase() does this for
// three shared fixtures and keeps the results in members that the checks read without changing;
// other checks make their own files in the same directory or read the bytes of the page directly.
// The helpers return true at their end, so a slot wraps each call in QVERIFY to stop at a failure.
class TestReportHtml : public QObject
{
    Q_OBJECT

private:
    // Holds the pages, the PDFs and Chromium's profiles, and is removed with the test object. File
    // names in it must differ between tests, or one would overwrite the other's page.
    QTemporaryDir m_dir;
    // Numbers the browser's runs, to give each its own profile directory.
    int m_runs = 0;
    QByteArray m_page; // the fixture's page as written
    QString m_dom;     // as Chromium rendered it
    QString m_pdf;     // as Chromium printed it
    QString m_remarksDom;
    // A path, like m_pdf; the text is extracted again by each check that needs it.
    QString m_reversingPdf;

    // Fails with what to install when a tool the checks need is missing.
    static bool present(const char *path, const char *name, const char *package)
    {
        const QFileInfo tool(QString::fromLocal8Bit(path));
        HELPER_VERIFY2(tool.isFile() && tool.isExecutable(),
                       qPrintable(QStringLiteral("no %1 was found when the build was configured "
                                                 "(%2): install Debian's %3 package (tools/test "
                                                 "does) and configure the build again")
                                      .arg(QLatin1String(name), QString::fromLocal8Bit(path),
                                           QLatin1String(package))));
        return true;
    }

    // Runs a tool to its end and succeeds only on a normal exit with code 0. The standard output
    // is handed back if out is given and otherwise left alone; the end of the error output goes
    // into the failure message.
    static bool run(const char *program, const QStringList &arguments, QByteArray *out)
    {
        QProcess process;
        process.start(QString::fromLocal8Bit(program), arguments);
        // False after 60 seconds, but also when the program could not be started at all, so the
        // message about not finishing covers both.
        const bool finished = process.waitForFinished(60000);
        if (!finished)
            process.kill();
        // Gives a killed process up to 5 seconds to end before its error output is read and the
        // object goes away. For one that has already finished it returns at once, and its result
        // is of no interest.
        process.waitForFinished(5000);
        // The last 2,000 bytes: a browser can write a lot there, and the reason for a failure
        // tends to stand at the end.
        const QByteArray errors = process.readAllStandardError().right(2000);
        HELPER_VERIFY2(
            finished, qPrintable(QStringLiteral("%1 did not finish in 60 s: %2")
                                     .arg(QLatin1String(program), QString::fromLocal8Bit(errors))));
        HELPER_VERIFY2(
            process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            qPrintable(QStringLiteral("%1 failed: %2")
                           .arg(QLatin1String(program), QString::fromLocal8Bit(errors))));
        if (out)
            *out = process.readAllStandardOutput();
        return true;
    }

    // Headless Chromium on the page, with a profile of its own each time and no network.
    bool chromium(const QString &page, const QStringList &what, QByteArray *out)
    {
        HELPER_VERIFY(present(KURSTEST_CHROMIUM, "chromium", "chromium"));
        // A fresh directory for each run, so that no settings, cache or lock of an earlier browser
        // can affect this one.
        const QString profile = m_dir.filePath(QStringLiteral("profile-%1").arg(++m_runs));
        // Switches common to rendering and printing. Running without the sandbox lets Chromium
        // start where it otherwise refuses, such as for root in a container; the rest switch off
        // the first-run steps and the background traffic. What is to be done with the page follows
        // from the caller.
        QStringList arguments{
            QStringLiteral("--headless"),
            QStringLiteral("--no-sandbox"),
            QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-quic"),
            QStringLiteral("--no-first-run"),
            QStringLiteral("--disable-background-networking"),
            QStringLiteral("--disable-component-update"),
            QStringLiteral("--disable-sync"),
            QStringLiteral("--user-data-dir=") + profile,
        };
        arguments += what;
        // As a file URL, in which characters special to URLs are encoded, and not as a bare path.
        arguments.append(QUrl::fromLocalFile(page).toString());
        return run(KURSTEST_CHROMIUM, arguments, out);
    }

    bool writePage(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        HELPER_VERIFY(file.open(QIODevice::WriteOnly));
        // A short write fails here and not later as a strange page. The file is closed when the
        // function returns, which also flushes it, so Chromium reads the whole of it.
        HELPER_COMPARE(file.write(bytes), bytes.size());
        return true;
    }

    // What comes back is the tree Chromium built from the page, written out again as HTML, so
    // markup errors the parser repaired show up as it repaired them. The text is still escaped and
    // needs textOf() or decoded().
    bool renderDom(const QString &name, QString *dom)
    {
        QByteArray out;
        HELPER_VERIFY(chromium(m_dir.filePath(name), {QStringLiteral("--dump-dom")}, &out));
        *dom = QString::fromUtf8(out);
        // An exit code of 0 does not prove that anything was printed, so the closing tag is looked
        // for.
        HELPER_VERIFY2(dom->contains(QLatin1String("</html>")), "Chromium printed no page");
        return true;
    }

    // Chromium's own header and footer are switched off, since the date, title and address it
    // would print in the margins would mix with the text the checks read.
    bool printPdf(const QString &name, const QString &pdf)
    {
        HELPER_VERIFY(chromium(
            m_dir.filePath(name),
            {QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + pdf},
            nullptr));
        // QFileInfo gives a size of 0 for a file that does not exist, so this covers a missing PDF
        // and an empty one.
        HELPER_VERIFY2(QFileInfo(pdf).size() > 0, "Chromium wrote no PDF");
        return true;
    }

    static bool pdfText(const QString &pdf, QString *text, int page = 0)
    {
        HELPER_VERIFY(present(KURSTEST_PDFTOTEXT, "pdftotext", "poppler-utils"));
        QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"),
                              QStringLiteral("UTF-8")};
        // Page 0, the default, means the whole document. Otherwise the same number as first and
        // last page limits the output to that one.
        if (page > 0)
            arguments += {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                          QString::number(page)};
        QByteArray out;
        // The dash as the output file makes pdftotext write to standard output, where run() picks
        // the text up. The -layout option keeps the cells of a table row on one line.
        HELPER_VERIFY(
            run(KURSTEST_PDFTOTEXT, arguments + QStringList{pdf, QStringLiteral("-")}, &out));
        *text = QString::fromUtf8(out);
        return true;
    }

    // The words poppler finds on each page, with where each ends on the right.
    struct Word
    {
        int page = 0;
        // In points from the left edge of the page, the same unit as the page width from
        // pdfWords().
        double right = 0;
        QString text;
    };

    // Collects the words in the order of the output. The width returned is that of the last page,
    // which is enough because the caller has already checked with onA4() that the pages have one
    // size.
    static bool pdfWords(const QString &pdf, QList<Word> *words, double *pageWidth)
    {
        HELPER_VERIFY(present(KURSTEST_PDFTOTEXT, "pdftotext", "poppler-utils"));
        QByteArray out;
        HELPER_VERIFY(
            run(KURSTEST_PDFTOTEXT, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, &out));
        // One pattern for two kinds of tags: a page fills the first group, a word the second and
        // third. Matching both in one pass keeps their order, so each word gets the number of the
        // page tag that came before it.
        static const QRegularExpression tag(QStringLiteral(
            "<page width=\"([\\d.]+)\"|<word xMin=\"[\\d.-]+\" "
            "yMin=\"[\\d.-]+\" xMax=\"([\\d.-]+)\" yMax=\"[\\d.-]+\">([^<]*)</word>"));
        int page = 0;
        for (const QRegularExpressionMatch &m : tag.globalMatch(QString::fromUtf8(out))) {
            if (m.capturedLength(1) > 0) {
                ++page;
                *pageWidth = m.captured(1).toDouble();
            } else {
                // The output is XHTML, so the word has its entities decoded, like text from the
                // page.
                words->append({page, m.captured(2).toDouble(), decoded(m.captured(3))});
            }
        }
        // No page found means the output did not look as expected. Without this a caller would get
        // an empty list and could take it for a page where no word sticks out.
        HELPER_VERIFY(page > 0);
        return true;
    }

    // Every page of the PDF is A4, 595 x 842 points.
    static bool onA4(const QString &pdf, int *pages)
    {
        HELPER_VERIFY(present(KURSTEST_PDFINFO, "pdfinfo", "poppler-utils"));
        QByteArray out;
        HELPER_VERIFY(run(KURSTEST_PDFINFO, {pdf}, &out));
        static const QRegularExpression count(QStringLiteral("^Pages:\\s+(\\d+)"),
                                              QRegularExpression::MultilineOption);
        *pages = count.match(QString::fromUtf8(out)).captured(1).toInt();
        HELPER_VERIFY(*pages > 0);
        // Without a page range pdfinfo reports the size of the first page; with one it prints a
        // line for each page in it. That is why the number of pages has to be found first, by a
        // run of its own.
        HELPER_VERIFY(run(KURSTEST_PDFINFO,
                          {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QString::number(*pages), pdf},
                          &out));
        static const QRegularExpression size(
            QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
            QRegularExpression::MultilineOption);
        int sized = 0;
        for (const QRegularExpressionMatch &m : size.globalMatch(QString::fromUtf8(out))) {
            ++sized;
            // A4 is 595.28 by 841.89 points; a point and a half leaves room for rounding to whole
            // pixels or points and still tells it from Letter, which is 612 by 792.
            HELPER_VERIFY2(std::abs(m.captured(1).toDouble() - 595) <= 1.5 &&
                               std::abs(m.captured(2).toDouble() - 842) <= 1.5,
                           qPrintable(QStringLiteral("page %1 is %2 x %3 pt, not A4")
                                          .arg(sized)
                                          .arg(m.captured(1), m.captured(2))));
        }
        // Every page must have been measured. If the wording of the size lines did not match the
        // pattern, the loop would check nothing and pass.
        HELPER_COMPARE(sized, *pages);
        return true;
    }

private Q_SLOTS:
    // The fixture is rendered and printed once; the checks below read what came out.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The teacher's clock, three hours east of UTC as the fixtures' records are; the
        // report shows every time on it.
        qputenv("TZ", "MSK-3");
        // Makes the C library take up the changed variable.
        tzset();
        m_page = report::htmlReport(classReport(), made);
        QVERIFY(writePage(QStringLiteral("report.html"), m_page));
        QVERIFY(renderDom(QStringLiteral("report.html"), &m_dom));
        m_pdf = m_dir.filePath(QStringLiteral("report.pdf"));
        QVERIFY(printPdf(QStringLiteral("report.html"), m_pdf));

        // Made from the UTC form of the same moment, so that the line about when the report was
        // made also has a conversion to get right.
        QVERIFY(writePage(QStringLiteral("remarks.html"),
                          report::htmlReport(remarksReport(), madeInUtc)));
        QVERIFY(renderDom(QStringLiteral("remarks.html"), &m_remarksDom));
        QVERIFY(writePage(QStringLiteral("reversing.html"),
                          report::htmlReport(reversingReport(), made)));
        m_reversingPdf = m_dir.filePath(QStringLiteral("reversing.pdf"));
        QVERIFY(printPdf(QStringLiteral("reversing.html"), m_reversingPdf));
    }

    // One file that needs nothing else: no script, no style sheet, picture or font to fetch.
    void pageStandsAlone()
    {
        // Reads the bytes as htmlReport() wrote them and not the DOM, which Chromium may have
        // completed with tags the page lacked.
        const QString page = QString::fromUtf8(m_page);
        QVERIFY(page.startsWith(QLatin1String("<!DOCTYPE html>")));
        QVERIFY(page.contains(QLatin1String("<html lang=\"ru\">")));
        QVERIFY(page.contains(QLatin1String("<meta charset=\"utf-8\">")));
        QVERIFY(page.contains(QLatin1String("@page { size: A4;")));
        // Kim's computer is named like a script tag, yet the search for one finds nothing as long
        // as the name is escaped, because its bracket is then written as an entity.
        for (const char *fetch : {"<script", "<link", "<img", "src=", "url(", "@import"})
            QVERIFY2(!page.contains(QLatin1String(fetch), Qt::CaseInsensitive), fetch);
        // The namespace of the charts looks like an address but is a mere identifier that no
        // browser fetches. It is taken out first, so that any other http on the page is caught.
        const QString withoutSvgNamespace =
            QString(page).remove(QLatin1String("xmlns=\"http://www.w3.org/2000/svg\""));
        QVERIFY(!withoutSvgNamespace.contains(QLatin1String("http")));
    }

    // What the teacher reads on the rendered page, as typed and as written.
    void renderedText_data()
    {
        QTest::addColumn<QString>("shown");
        const auto row = [](const char *name, const QString &shown) {
            QTest::newRow(name) << shown;
        };
        row("title", QStringLiteral("Отчёт по тесту"));
        row("when it was made", QStringLiteral("Составлен 16.12.2026 09:30."));
        row("an input read", QStringLiteral("journal.csv"));
        row("a skipped file and why", QStringLiteral("broken & bad.json — не JSON: строка 1"));
        row("a note on the class", QStringLiteral("Из журнала известны только итоги."));
        row("class heading", QStringLiteral("Класс"));
        row("attempts in the class", QStringLiteral("5 попыток."));
        row("markup typed as a name", hostileName);
        row("entity typed as a host name", QStringLiteral("pc&amp;1"));
        row("script typed as a host name", QStringLiteral("<script>alert(1)</script>"));
        row("a known bank version", QStringLiteral("1 курс · Quest.bse · версия 9f86d081884c"));
        row("an unknown bank version",
            QStringLiteral("2 курс · Quest2.bse · версия банка неизвестна"));
        row("test figures",
            QStringLiteral("Попыток: 3 · Средний балл: 30,0 · Стандартное отклонение: 14,0 · "
                           "CIC: 61,2 % — приемлемо для зачёта"));
        row("test figures that cannot be computed",
            QStringLiteral("Попыток: 1 · Средний балл: 24,0 · Стандартное отклонение: — · "
                           "CIC: —"));
        row("the error of measurement, with its reading",
            QStringLiteral("Ошибка измерения: ±9 баллов (8,7) — на столько балл студента может "
                           "случайно отличаться"));
        // The line break at the end is part of the expected text: nothing may follow the dash,
        // such as the explanation that goes with a known error.
        row("the error of measurement that cannot be computed",
            QStringLiteral("Ошибка измерения: —\n"));
        row("the median time of a bank version",
            QStringLiteral("· Медиана времени попытки: 19:10\n"));
        row("the median time unknown", QStringLiteral("CIC: — · Медиана времени попытки: —\n"));
        row("a note on a bank version",
            QStringLiteral("Меньше 10 попыток: цифры по вопросам ненадёжны."));
        row("markup in a question", hostileLine);
        row("errors heading", QStringLiteral("Ошибки по студентам"));
        row("grade chart caption", QStringLiteral("Распределение оценок"));
    }

    void renderedText()
    {
        QFETCH(QString, shown);
        // The expected string can be any part of the page's visible text. A break in it means the
        // next block, so the strings without one have to stand within a single line.
        const QString text = textOf(m_dom);
        QVERIFY2(text.contains(shown), qPrintable(shown));
    }

    // Cells of a row as rendered: figures with one decimal and the decimal comma, "—" for
    // what is unknown, the key's option in bold with a tick, flagged rows marked.
    void tableRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("keyCell"); // -1: no option is the key
        QTest::addColumn<bool>("flagged");
        // The time is Orlova's 1126 seconds beside the group's 1150. An empty last cell means
        // there are no remarks.
        QTest::newRow("a record with the window left twice")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Орлова Анна"),
                           QStringLiteral("class-pc-07"),
                           QStringLiteral("1"),
                           QStringLiteral("15.12.2026 10:42"),
                           QStringLiteral("36"),
                           QStringLiteral("5"),
                           QStringLiteral("20 из 20"),
                           QStringLiteral("18:46 (медиана 19:10)"),
                           QStringLiteral("2 раза, 00:14"),
                           QStringLiteral("до конца"),
                           QString()}
            << -1 << false;
        QTest::newRow("a hostile name, time up")
            << QStringLiteral("class")
            << QStringList{hostileName,
                           QStringLiteral("pc&amp;1"),
                           QStringLiteral("1"),
                           QStringLiteral("15.12.2026 10:50"),
                           QStringLiteral("14"),
                           QStringLiteral("2"),
                           QStringLiteral("12 из 20"),
                           QStringLiteral("20:00 (медиана 19:10)"),
                           QStringLiteral("0"),
                           QStringLiteral("время вышло"),
                           QString()}
            << -1 << false;
        QTest::newRow("a journal line knows no time or window")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Петров Пётр"),
                           QStringLiteral("—"),
                           QStringLiteral("2"),
                           QStringLiteral("15.12.2026 11:05"),
                           QStringLiteral("28"),
                           QStringLiteral("4"),
                           QStringLiteral("15 из 20"),
                           QStringLiteral("—"),
                           QStringLiteral("—"),
                           QStringLiteral("окно закрыто"),
                           QString()}
            << -1 << false;
        // Sidorova's time is known but her group has no median, so the cell shows 20:00 without
        // brackets.
        QTest::newRow("a bank version with no median time")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Сидорова Мария %2"),
                           QStringLiteral("—"),
                           QStringLiteral("2"),
                           QStringLiteral("15.12.2026 11:20"),
                           QStringLiteral("24"),
                           QStringLiteral("3"),
                           QStringLiteral("20 из 20"),
                           QStringLiteral("20:00"),
                           QStringLiteral("0"),
                           QStringLiteral("до конца"),
                           QString()}
            << -1 << false;
        // The cells are position, text, F, D, a second index, reliability without the item, median
        // time, then А, Б, В, no answer, and the flags. The key В is therefore cell 9, with А at 7
        // and Б at 8.
        QTest::newRow("flagged item with a negative D, key В")
            << QStringLiteral("items-1")
            << QStringList{QStringLiteral("7"),
                           hostileLine,
                           QStringLiteral("66,7"),
                           minus + QStringLiteral("12,5"),
                           minus + QStringLiteral("20,0"),
                           QStringLiteral("70,0 ↑"),
                           QStringLiteral("96"),
                           QStringLiteral("1"),
                           QStringLiteral("0"),
                           QStringLiteral("2 ✓"),
                           QStringLiteral("0"),
                           QStringLiteral("D отрицательная: проверьте ключ; слишком мало "
                                          "попыток")}
            << 9 << true;
        QTest::newRow("item with no D, key А")
            << QStringLiteral("items-1")
            << QStringList{QStringLiteral("1"),     QStringLiteral("Столица России?"),
                           QStringLiteral("100,0"), QStringLiteral("—"),
                           QStringLiteral("—"),     QStringLiteral("—"),
                           QStringLiteral("12"),    QStringLiteral("3 ✓"),
                           QStringLiteral("0"),     QStringLiteral("0"),
                           QStringLiteral("0"),     QStringLiteral("все ответили верно")}
            << 7 << true;
        QTest::newRow("plain item, key Б, one without an answer")
            << QStringLiteral("items-1")
            << QStringList{QStringLiteral("12"),   QStringLiteral("Сколько дней в неделе?"),
                           QStringLiteral("66,7"), QStringLiteral("33,3"),
                           QStringLiteral("41,7"), QStringLiteral("61,2"),
                           QStringLiteral("40"),   QStringLiteral("0"),
                           QStringLiteral("2 ✓"),  QStringLiteral("0"),
                           QStringLiteral("1"),    QString()}
            << 8 << false;
        // With three options, chance gives a third, 33.3 per cent. The F of this item is 33.33, so
        // it gets the words "≈ наугад" in its cell, but that is no flag and the row stays
        // unmarked.
        QTest::newRow("F near what guessing gives")
            << QStringLiteral("items-1")
            << QStringList{QStringLiteral("15"),
                           QStringLiteral("Сколько месяцев в году?"),
                           QStringLiteral("33,3 ≈ наугад"),
                           QStringLiteral("0,0"),
                           QStringLiteral("0,0"),
                           QStringLiteral("—"),
                           QStringLiteral("—"),
                           QStringLiteral("1 ✓"),
                           QStringLiteral("1"),
                           QStringLiteral("1"),
                           QStringLiteral("0"),
                           QString()}
            << 7 << false;
        QTest::newRow("past the keyed positions")
            << QStringLiteral("items-1")
            << QStringList{QStringLiteral("21"), QStringLiteral("Дополнительный вопрос"),
                           QStringLiteral("—"),  QStringLiteral("—"),
                           QStringLiteral("—"),  QStringLiteral("58,3"),
                           QStringLiteral("—"),  QStringLiteral("1"),
                           QStringLiteral("1"),  QStringLiteral("1"),
                           QStringLiteral("0"),  QStringLiteral("после 20-го: не оценивается")}
            << -1 << true;
        // The number in the table's id is the place of the group in the report, from 1: here the
        // second. The empty first line of the question shows as a dash, and the key's count is 0
        // with its tick all the same.
        QTest::newRow("bank text not found, F of zero")
            << QStringLiteral("items-2")
            << QStringList{QStringLiteral("3"), QStringLiteral("—"),   QStringLiteral("0,0"),
                           QStringLiteral("—"), QStringLiteral("—"),   QStringLiteral("—"),
                           QStringLiteral("—"), QStringLiteral("0 ✓"), QStringLiteral("1"),
                           QStringLiteral("0"), QStringLiteral("0"),   QString()}
            << 7 << false;
    }

    void tableRows()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, cells);
        QFETCH(int, keyCell);
        QFETCH(bool, flagged);
        const QList<Row> rows = rowsOf(m_dom, table);
        QVERIFY2(rows.size() > 1, qPrintable(table));
        // The header must have as many columns as the expected row, so a column added to the page
        // fails here until the expected rows are extended.
        QCOMPARE(texts(rows.first().cells).size(), cells.size()); // the header's columns
        // The row is looked up by its first cell, and the first that fits is taken. Expected rows
        // of one table therefore need first cells that differ.
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row &row) {
            return !row.cells.isEmpty() && texts(row.cells).first() == cells.first();
        });
        QVERIFY2(found != rows.end(), qPrintable(cells.first()));
        QCOMPARE(texts(found->cells), cells);
        QCOMPARE(found->cssClass == QLatin1String("flagged"), flagged);
        // Bold and a tick on the key, and on nothing else: not colour alone.
        for (int i = 0; i < found->cells.size(); ++i) {
            const QString &c = found->cells.at(i);
            // Both marks have to be there for a cell to count as the key's. With keyCell at -1 no
            // index matches, so no cell may carry them.
            const bool marked = c.contains(QLatin1String("<strong>")) && c.contains(u'✓');
            QVERIFY2(marked == (i == keyCell), qPrintable(QStringLiteral("cell %1").arg(i)));
        }
    }

    // Each option of a question in a table of its own: who chose it in each third, its r,
    // the key's row in bold and named, a distractor the strong take named, and three bars as
    // tall as the thirds' shares, drawn without a script.
    void optionTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<bool>("key");
        // Written with a decimal point, as CSS needs it, while the cells beside them use the
        // comma. The order is weak, middle, strong.
        QTest::addColumn<QStringList>("bars"); // heights in per cent, "none" for an empty third
        QTest::newRow("the key, taken by the middle and the strong")
            << QStringLiteral("options-1-12")
            << QStringList{QStringLiteral("Б — ключ"),
                           QStringLiteral("2"),
                           QStringLiteral("0,0"),
                           QStringLiteral("100,0"),
                           QStringLiteral("100,0"),
                           QStringLiteral("0,87"),
                           QString()}
            << true
            << QStringList{QStringLiteral("0.0"), QStringLiteral("100.0"), QStringLiteral("100.0")};
        QTest::newRow("no answer, from the weak")
            << QStringLiteral("options-1-12")
            << QStringList{QStringLiteral("нет ответа"),
                           QStringLiteral("1"),
                           QStringLiteral("100,0"),
                           QStringLiteral("0,0"),
                           QStringLiteral("0,0"),
                           minus + QStringLiteral("0,87"),
                           QString()}
            << false
            << QStringList{QStringLiteral("100.0"), QStringLiteral("0.0"), QStringLiteral("0.0")};
        QTest::newRow("a distractor the strong take")
            << QStringLiteral("options-1-7")
            << QStringList{QStringLiteral("А — верный?"),
                           QStringLiteral("1"),
                           QStringLiteral("0,0"),
                           QStringLiteral("0,0"),
                           QStringLiteral("100,0"),
                           QStringLiteral("0,50"),
                           QString()}
            << false
            << QStringList{QStringLiteral("0.0"), QStringLiteral("0.0"), QStringLiteral("100.0")};
        QTest::newRow("the key the strong leave")
            << QStringLiteral("options-1-7")
            << QStringList{QStringLiteral("В — ключ"),
                           QStringLiteral("2"),
                           QStringLiteral("100,0"),
                           QStringLiteral("100,0"),
                           QStringLiteral("0,0"),
                           minus + QStringLiteral("0,50"),
                           QString()}
            << true
            << QStringList{QStringLiteral("100.0"), QStringLiteral("100.0"), QStringLiteral("0.0")};
        // The middle third has no value: a dash in its cell and "none" for its bar, next to thirds
        // where the share is known to be zero and the bar has a height of 0.0.
        QTest::newRow("an empty third, r not computed")
            << QStringLiteral("options-1-7")
            << QStringList{QStringLiteral("Б"),
                           QStringLiteral("0"),
                           QStringLiteral("0,0"),
                           QStringLiteral("—"),
                           QStringLiteral("0,0"),
                           QStringLiteral("—"),
                           QString()}
            << false
            << QStringList{QStringLiteral("0.0"), QStringLiteral("none"), QStringLiteral("0.0")};
    }

    void optionTables()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, cells);
        QFETCH(bool, key);
        QFETCH(QStringList, bars);
        const QList<Row> rows = rowsOf(m_dom, table);
        QCOMPARE(rows.size(), 5); // the header, А, Б, В, no answer
        QCOMPARE(texts(rows.first().cells).size(), cells.size());
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row &row) {
            return !row.cells.isEmpty() && texts(row.cells).first() == cells.first();
        });
        QVERIFY2(found != rows.end(), qPrintable(cells.first()));
        QCOMPARE(texts(found->cells), cells);
        QCOMPARE(found->cssClass == QLatin1String("key"), key);
        // A bar is either a span with a height in per cent or one with the class none. The space
        // and the semicolon are optional, so the style may be spelled either way.
        static const QRegularExpression bar(
            QStringLiteral("<span (?:style=\"height: ?([\\d.]+)%;?\"|class=\"(none)\")>"));
        QStringList heights;
        // One of the two groups is filled in each match, so heights ends up with a number or the
        // word none for every bar, in their order on the page.
        for (const QRegularExpressionMatch &m : bar.globalMatch(found->cells.last()))
            heights.append(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        QCOMPARE(heights, bars);
        // The bars repeat figures that stand in the cells before them, so screen readers are told
        // to skip them.
        QVERIFY(found->cells.last().contains(QLatin1String("aria-hidden=\"true\"")));
    }

    // Only a question with options gets a table of them: one past the key, or whose options
    // were not worked out, has none.
    void optionTablesOnlyWhereKnown()
    {
        static const QRegularExpression id(QStringLiteral("<table id=\"(options-[^\"]+)\""));
        QStringList tables;
        for (const QRegularExpressionMatch &m : id.globalMatch(m_dom))
            tables.append(m.captured(1));
        // Items 7 and 12 are the two given options in classReport(), and they must come in the
        // order of their positions.
        QCOMPARE(tables,
                 (QStringList{QStringLiteral("options-1-7"), QStringLiteral("options-1-12")}));
        // One heading for the whole page: the second group has no item with options, so it must
        // not get an empty section.
        QCOMPARE(m_dom.count(QStringLiteral("<h3>Варианты ответов</h3>")), 1);
    }

    // Each detailed attempt with wrong answers: the questions, what was chosen and what was
    // right; attempts known from a journal only, or with nothing wrong, are not listed.
    void errorsByStudent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines"); // empty: not listed
        QTest::newRow("two wrong, one unanswered")
            << QStringLiteral("Орлова Анна")
            << QStringList{QStringLiteral("Орлова Анна — 1 курс, 15.12.2026 10:42, 36 баллов, "
                                          "оценка 5"),
                           QStringLiteral("№ 12. Сколько дней в неделе? — нет ответа; верно: Б"),
                           QStringLiteral("№ 15. Сколько месяцев в году? — выбран: В; верно: "
                                          "А")};
        // The two entries differ in the shown flag of the fixture: question 7 was answered
        // wrongly, question 9 never came up before the time ran out, which the heading mentions
        // too.
        QTest::newRow("hostile name and question text, a block not shown")
            << hostileName
            << QStringList{hostileName + QStringLiteral(" — 1 курс, 15.12.2026 10:50, 14 баллов, "
                                                        "оценка 2, время вышло"),
                           QStringLiteral("№ 7. ") + hostileLine +
                               QStringLiteral(" — выбран: А; верно: В"),
                           QStringLiteral("№ 9. Сколько будет 3 · 3? — вопрос не показан; "
                                          "верно: Б")};
        QTest::newRow("bank text not found, a placeholder-like name")
            << QStringLiteral("Сидорова Мария %2")
            << QStringList{QStringLiteral("Сидорова Мария %2 — 2 курс, 15.12.2026 11:20, "
                                          "24 балла, оценка 3"),
                           QStringLiteral("№ 3 — выбран: Б; верно: А")};
        QTest::newRow("journal line") << QStringLiteral("Петров Пётр") << QStringList();
        QTest::newRow("nothing wrong") << QStringLiteral("Ким Юна") << QStringList();
    }

    void errorsByStudent()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        static const QRegularExpression errors(
            QStringLiteral("<section id=\"errors\">(.*?)</section>"),
            QRegularExpression::DotMatchesEverythingOption);
        const QString section = errors.match(m_dom).captured(1);
        // If the section were missing, the captured text would be empty, and the cases that expect
        // a student not to be listed would pass for nothing. The heading proves that it was found.
        QVERIFY(section.contains(QStringLiteral("Ошибки по студентам")));
        const QStringList shown = textOf(section).split(u'\n');
        if (lines.isEmpty()) {
            QVERIFY(std::none_of(shown.begin(), shown.end(),
                                 [&](const QString &line) { return line.contains(name); }));
            return;
        }
        // The heading has to equal a whole line, so a word too many at its end fails as well. The
        // lines of errors must then follow directly, in the order of the record.
        const qsizetype heading = shown.indexOf(lines.first());
        QVERIFY2(heading >= 0, qPrintable(lines.first()));
        QCOMPARE(shown.mid(heading, lines.size()), lines);
    }

    // Each chart: an image for screen readers, that says its numbers, with bars as tall as
    // their counts and its axes named.
    void charts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QStringList>("axes");
        QTest::newRow("grades") << 0
                                << QStringLiteral(
                                       "Распределение оценок: оценка 5 — 2 попытки; оценка 4 — 1 "
                                       "попытка; оценка 3 — 1 попытка; оценка 2 — 1 попытка.")
                                << QList<int>{2, 1, 1, 1}
                                << QStringList{QStringLiteral("Оценка"), QStringLiteral("Попыток")};
        // One column for every 2 points from 0 to 40 makes 21, filled with zeros. The points of
        // the five sittings are halved to get their column: 14 goes to 7 and 40 to 20.
        QList<int> points(21);
        for (int p : {14, 24, 28, 36, 40})
            points[p / 2] = 1;
        QTest::newRow("points")
            << 1
            << QStringLiteral("Баллы, столбец на каждые 2 балла от 0 до 40: 14 баллов — 1 "
                              "попытка; 24 балла — 1 попытка; 28 баллов — 1 попытка; 36 баллов "
                              "— 1 попытка; 40 баллов — 1 попытка; на остальных столбцах "
                              "попыток нет.")
            << points << QStringList{QStringLiteral("Баллы"), QStringLiteral("Попыток")};
    }

    void charts()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, axes);
        static const QRegularExpression svg(QStringLiteral("<svg\\b([^>]*)>(.*?)</svg>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        QList<QRegularExpressionMatch> charts;
        for (const QRegularExpressionMatch &m : svg.globalMatch(m_dom))
            charts.append(m);
        QCOMPARE(charts.size(), 2);
        const QString attributes = charts.at(index).captured(1);
        const QString inside = charts.at(index).captured(2);
        QVERIFY(attributes.contains(QLatin1String("role=\"img\"")));
        static const QRegularExpression aria(QStringLiteral("aria-label=\"([^\"]*)\""));
        // The label and the title inside the chart must say the same. Both are escaped on the
        // page, so they are decoded before they are compared.
        QCOMPARE(decoded(aria.match(attributes).captured(1)), label);
        static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"));
        QCOMPARE(decoded(title.match(inside).captured(1)), label);

        // Bars are told by their class, so other rectangles in the drawing do not count. A column
        // without attempts still has a bar, of height 0, since the number of bars must equal the
        // number of counts.
        static const QRegularExpression bar(
            QStringLiteral("<rect class=\"bar\"[^>]*\\bheight=\"([\\d.]+)\""));
        QList<double> heights;
        for (const QRegularExpressionMatch &m : bar.globalMatch(inside))
            heights.append(m.captured(1).toDouble());
        QCOMPARE(heights.size(), counts.size());
        // The height of one attempt, worked out from the highest bar: in the grade chart that is
        // the first bar's height divided by 2. The test so depends on the proportions and not on
        // the size of the drawing.
        const double unit =
            heights.at(counts.indexOf(*std::max_element(counts.begin(), counts.end()))) /
            *std::max_element(counts.begin(), counts.end());
        // Guards the loop below: with every height at 0 the unit would be 0 too, and all the bars
        // would seem right.
        QVERIFY(unit > 10);
        // Each bar has to be its count times the unit, give or take 0.2 for heights rounded when
        // written.
        for (int i = 0; i < counts.size(); ++i)
            QVERIFY2(std::abs(heights.at(i) - counts.at(i) * unit) < 0.2,
                     qPrintable(QStringLiteral("bar %1").arg(i)));
        // textOf() drops the chart's title, so an axis name found here is drawn on the chart and
        // not just mentioned in its description.
        const QStringList shown = textOf(inside).split(u'\n');
        for (const QString &axis : axes)
            QVERIFY2(shown.contains(axis), qPrintable(axis));
    }

    void printedOnA4()
    {
        int pages = 0;
        QVERIFY(onA4(m_pdf, &pages));
        QVERIFY(pages >= 1);
    }

    // The printed text is real text, Cyrillic included, not pictures of it.
    void printedText_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::newRow("title") << QStringLiteral("Отчёт по тесту");
        QTest::newRow("errors heading") << QStringLiteral("Ошибки по студентам");
        QTest::newRow("unknown bank version") << QStringLiteral("версия банка неизвестна");
        QTest::newRow("hostile name") << hostileName;
        QTest::newRow("a chart's axis") << QStringLiteral("Попыток");
        QTest::newRow("key mark") << QStringLiteral("2 ✓");
        // The score by chance with three options, which the page has to explain near the F column.
        QTest::newRow("chance beside F") << QStringLiteral("набрали бы 33,3");
        QTest::newRow("F near chance") << QStringLiteral("≈ наугад");
        QTest::newRow("options heading") << QStringLiteral("Варианты ответов");
        QTest::newRow("a likely right answer") << QStringLiteral("А — верный?");
        QTest::newRow("the error of measurement") << QStringLiteral("Ошибка измерения: ±9 баллов");
        QTest::newRow("a student's time beside the median") << QStringLiteral("(медиана 19:10)");
    }

    void printedText()
    {
        QFETCH(QString, printed);
        QString text;
        QVERIFY(pdfText(m_pdf, &text));
        // Spaces are the layout's guess from where the glyphs stand: left out on both sides.
        static const QRegularExpression space(QStringLiteral("\\s+"));
        // The white space goes from a copy of the expected text and from the PDF's text, so a
        // phrase broken over two lines is found too.
        QVERIFY2(text.remove(space).contains(QString(printed).remove(space)), qPrintable(printed));
    }

    // A class table longer than a page goes on to the next with its header again.
    void longTableRepeatsItsHeader()
    {
        QVERIFY(writePage(QStringLiteral("long.html"), report::htmlReport(largeClass(), made)));
        const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(printPdf(QStringLiteral("long.html"), pdf));
        int pages = 0;
        QVERIFY(onA4(pdf, &pages));
        QVERIFY2(pages >= 2, "the long class fitted on one page");
        QString first, second;
        QVERIFY(pdfText(pdf, &first, 1));
        QVERIFY(pdfText(pdf, &second, 2));
        // Shows that the column's title is printed as this word at all, so its absence from the
        // second page would mean the header was not repeated.
        QVERIFY(first.contains(QStringLiteral("Компьютер")));
        QVERIFY2(second.contains(QStringLiteral("Студент")), "the table did not go on");
        // On failure the start of the second page is printed, where the header should have been.
        QVERIFY2(second.contains(QStringLiteral("Компьютер")), qPrintable(second.left(400)));
    }

    // No attempts at all: the page still opens and says so.
    void noAttempts()
    {
        // A default Report has no inputs, sittings or groups, which is why the line of what was
        // read ends in a dash.
        QVERIFY(writePage(QStringLiteral("empty.html"), report::htmlReport(Report(), made)));
        QString dom;
        QVERIFY(renderDom(QStringLiteral("empty.html"), &dom));
        const QStringList shown = textOf(dom).split(u'\n');
        for (const char *line : {"Отчёт по тесту", "Прочитано: —", "Класс", "Попыток нет.",
                                 "Ошибки по студентам", "Нет попыток с ответами по вопросам."})
            QVERIFY2(shown.contains(QString::fromUtf8(line)), line);
        // Nothing to count means no charts and no tables, not empty ones.
        QVERIFY(!dom.contains(QLatin1String("<svg")));
        QVERIFY(!dom.contains(QLatin1String("<table")));
    }

    // The rows of a class where a student sat twice and records do not add up, and of the
    // attempts kept apart: the attempt by the name, what does not add up with the file to
    // look into, and every time on the teacher's clock, whatever the record's own offset.
    void remarksAndAttempts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("cells");
        // The fixture's sittings have no computer name, so the second cell of the class rows is a
        // dash.
        const QString dash = QStringLiteral("—");
        QTest::newRow("first of two attempts")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Орлова Анна попытка 1 из 2"),
                           dash,
                           QStringLiteral("1"),
                           QStringLiteral("15.12.2026 10:42"),
                           QStringLiteral("22"),
                           QStringLiteral("3"),
                           QStringLiteral("20 из 20"),
                           QStringLiteral("20:00"),
                           QStringLiteral("0"),
                           QStringLiteral("до конца"),
                           QString()};
        // The record says 14:10 at five hours east; the page must show the same moment as 12:10.
        QTest::newRow("second of two, a note and its file, written five hours east")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Орлова Анна попытка 2 из 2"),
                           dash,
                           QStringLiteral("1"),
                           QStringLiteral("15.12.2026 12:10"),
                           QStringLiteral("38"),
                           QStringLiteral("5"),
                           QStringLiteral("20 из 20"),
                           QStringLiteral("20:00"),
                           QStringLiteral("0"),
                           QStringLiteral("до конца"),
                           QStringLiteral("баллы в записи: 40, по ответам: 38 — запись изменена? "
                                          "(файл orlova-2.json)")};
        // 23:30 UTC on the 14th falls on the next day in Moscow, so the date has to be converted
        // along with the time.
        QTest::newRow("two notes, written in UTC before midnight")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Ночная Сова"),
                           dash,
                           QStringLiteral("2"),
                           QStringLiteral("15.12.2026 02:30"),
                           QStringLiteral("30"),
                           QStringLiteral("4"),
                           QStringLiteral("20 из 20"),
                           QStringLiteral("20:00"),
                           QStringLiteral("0"),
                           QStringLiteral("до конца"),
                           QStringLiteral("первая заметка; вторая заметка (файл night.json)")};
        // The time used, 15:50, and the break of 4:10 add up to the 20 minutes between start and
        // end. The break is described in the cell about how the attempt ended, not among the
        // remarks.
        QTest::newRow("taken up again after a break")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Юрьев Лев"),
                           dash,
                           QStringLiteral("1"),
                           QStringLiteral("15.12.2026 11:10"),
                           QStringLiteral("30"),
                           QStringLiteral("4"),
                           QStringLiteral("20 из 20"),
                           QStringLiteral("15:50"),
                           QStringLiteral("0"),
                           QStringLiteral("продолжена после перерыва 4:10 (10:50:00–10:54:10)"),
                           QString()};
        // Five of 20 answered, and the time stays at the 20:00 that sitting() gave it.
        QTest::newRow("interrupted, not taken up again")
            << QStringLiteral("class")
            << QStringList{QStringLiteral("Ян Ира"),
                           dash,
                           QStringLiteral("1"),
                           QStringLiteral("15.12.2026 11:15"),
                           QStringLiteral("10"),
                           QStringLiteral("2"),
                           QStringLiteral("5 из 20"),
                           QStringLiteral("20:00"),
                           QStringLiteral("0"),
                           QStringLiteral("прервана"),
                           QString()};
        // This table has fewer columns than the class: name, course, end, points, grade, file and
        // reason.
        QTest::newRow("kept apart: another course's bank, written four hours west")
            << QStringLiteral("apart")
            << QStringList{QStringLiteral("Ким Юна"),
                           QStringLiteral("2"),
                           QStringLiteral("15.12.2026 10:05"),
                           QStringLiteral("40"),
                           QStringLiteral("5"),
                           QStringLiteral("kim.json"),
                           QStringLiteral("банк другого курса")};
        QTest::newRow("kept apart: the same id with other contents")
            << QStringLiteral("apart")
            << QStringList{QStringLiteral("Орлова Анна"),
                           QStringLiteral("1"),
                           QStringLiteral("15.12.2026 10:42"),
                           QStringLiteral("40"),
                           QStringLiteral("5"),
                           QStringLiteral("orlova-1 (copy).json"),
                           QStringLiteral("тот же id, что у Орлова Анна, но другое содержимое")};
    }

    void remarksAndAttempts()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, cells);
        const QList<Row> rows = rowsOf(m_remarksDom, table);
        QVERIFY2(rows.size() > 1, qPrintable(table));
        QCOMPARE(texts(rows.first().cells).size(), cells.size());
        // The two attempts of one name are told apart by the number in the first cell. The copy
        // kept apart has the bare name, but it is looked for in another table.
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row &row) {
            return !row.cells.isEmpty() && texts(row.cells).first() == cells.first();
        });
        QVERIFY2(found != rows.end(), qPrintable(cells.first()));
        QCOMPARE(texts(found->cells), cells);
    }

    // The page's own lines about them: when it was made and each heading of a student's
    // errors on the teacher's clock, and the section of attempts not counted.
    void remarksText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("made in UTC, shown on the teacher's clock")
            << QStringLiteral("Составлен 16.12.2026 09:30.");
        QTest::newRow("errors of an attempt written five hours east")
            << QStringLiteral("Орлова Анна — 1 курс, 15.12.2026 12:10, 38 баллов, оценка 5, "
                              "попытка 2 из 2");
        QTest::newRow("errors of an attempt written in UTC before midnight")
            << QStringLiteral("Ночная Сова — 2 курс, 15.12.2026 02:30, 30 баллов, оценка 4");
        QTest::newRow("errors of an attempt taken up again")
            << QStringLiteral("Юрьев Лев — 1 курс, 15.12.2026 11:10, 30 баллов, оценка 4, "
                              "продолжена после перерыва 4:10");
        QTest::newRow("errors of an interrupted attempt")
            << QStringLiteral("Ян Ира — 1 курс, 15.12.2026 11:15, 10 баллов, оценка 2, прервана");
        QTest::newRow("a block an interrupted attempt never reached")
            << QStringLiteral("№ 6. Сколько ног у жука? — вопрос не показан; верно: В");
        QTest::newRow("the section of attempts kept apart") << QStringLiteral("Не вошли в отчёт");
        QTest::newRow("how many were kept apart")
            << QStringLiteral("Не посчитаны ни в классе, ни в разборе вопросов: 2 попытки. "
                              "Баллы и оценка — как в файле.");
    }

    void remarksText()
    {
        QFETCH(QString, line);
        const QStringList shown = textOf(m_remarksDom).split(u'\n');
        // The expected text must be a whole line. The headings of errors therefore also show that
        // nothing more, such as a note, is added after the grade or the attempt.
        QVERIFY2(shown.contains(line), qPrintable(line));
    }

    // The charts count finished attempts: the one interrupted is in the class table alone.
    void chartsLeaveOutTheInterrupted()
    {
        static const QRegularExpression label(
            QStringLiteral("<svg\\b[^>]*aria-label=\"([^\"]*)\""));
        QStringList labels;
        for (const QRegularExpressionMatch &m : label.globalMatch(m_remarksDom))
            labels.append(decoded(m.captured(1)));
        QCOMPARE(labels.size(), 2);
        // Of the five sittings one has a 5, two have a 4 and one a 3. The single 2 belongs to the
        // attempt cut short, so that grade must show zero.
        QCOMPARE(labels.at(0),
                 QStringLiteral("Распределение оценок: оценка 5 — 1 попытка; оценка 4 — 2 "
                                "попытки; оценка 3 — 1 попытка; оценка 2 — 0 попыток."));
        // 10 points are the interrupted attempt's alone, so their mention would mean it was
        // counted. The 30 points are shared by two finished attempts and must be counted twice.
        QVERIFY2(!labels.at(1).contains(QStringLiteral("10 баллов")), qPrintable(labels.at(1)));
        QVERIFY2(labels.at(1).contains(QStringLiteral("30 баллов — 2 попытки")),
                 qPrintable(labels.at(1)));
    }

    // A direction mark left open in a student's text stays inside it: the report's words
    // after it still read left to right on the printed page, as poppler finds the glyphs
    // from left to right.
    void directionMarksStayInside_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::newRow("the attempt after a name") << QStringLiteral("попытка 2 из 2");
        QTest::newRow("a heading of errors after a name")
            << QStringLiteral("— 1 курс, 15.12.2026 10:20, 20 баллов, оценка 2, попытка 1 из 2");
        QTest::newRow("the choice after a question's line")
            << QStringLiteral("— выбран: А; верно: Б");
        // The bracket and the word stand between the note and the file's name, both of which have
        // a mark in them.
        QTest::newRow("the file after a note naming a student") << QStringLiteral("(файл");
        QTest::newRow("the bank version after its file's name")
            << QStringLiteral("· версия 9f86d081884c");
        QTest::newRow("why a file was skipped, after its name")
            << QStringLiteral("— не JSON: строка 1");
        QTest::newRow("why an attempt was kept apart") << QStringLiteral("банк другого курса");
    }

    void directionMarksStayInside()
    {
        QFETCH(QString, printed);
        QString text;
        QVERIFY(pdfText(m_reversingPdf, &text));
        // Spaces as above; the direction marks poppler copies out, the student's and its
        // own, are no glyphs and stand nowhere.
        static const QRegularExpression unseen(
            QStringLiteral("[\\s\\x{200e}\\x{200f}\\x{202a}-\\x{202e}\\x{2066}-\\x{2069}]+"));
        // Were a mark to leak out of the student's text, the report's words after it would be laid
        // out backwards and their letters would come from poppler in another order, so the phrase
        // would not be found.
        QVERIFY2(text.remove(unseen).contains(QString(printed).remove(unseen)),
                 qPrintable(printed));
    }

    // A text of 10,000 letters and no space, wherever a student can put it, is printed
    // whole as far as the page keeps it, wrapped within the page: none of it cut off at the
    // right edge, and what comes after it, such as the table's later columns, still printed
    // (Chromium leaves out what would fall beyond the edge).
    void longTextWraps_data()
    {
        QTest::addColumn<int>("field");
        // The number of times the text is expected in print, which the count of letters is
        // multiplied by.
        QTest::addColumn<int>("copies");    // how often the page shows it
        QTest::addColumn<QString>("after"); // a word of the report's own printed after it
        // This is the title of the class table's last column. If a long cell pushed the table
        // beyond the edge, the last column would be the first to go.
        QTest::newRow("name") << int(LongField::Name) << 2 << QStringLiteral("Замечания");
        QTest::newRow("computer") << int(LongField::Host) << 1 << QStringLiteral("Замечания");
        QTest::newRow("note") << int(LongField::Note) << 1 << QStringLiteral("Замечания");
        QTest::newRow("question's line in the errors")
            << int(LongField::Question) << 1 << QStringLiteral("верно:");
        QTest::newRow("bank file in a heading")
            << int(LongField::BankFile) << 1 << QStringLiteral("версия");
        QTest::newRow("file of an attempt kept apart")
            << int(LongField::Source) << 1 << QStringLiteral("Причина");
        // A word of the reason that follows the file's name, here taken from the fixture.
        QTest::newRow("skipped file")
            << int(LongField::SkippedFile) << 1 << QStringLiteral("JSON:");
    }

    void longTextWraps()
    {
        QFETCH(int, field);
        QFETCH(int, copies);
        QFETCH(QString, after);
        const QString name = QStringLiteral("long-%1").arg(field);
        QVERIFY(writePage(name + QStringLiteral(".html"),
                          report::htmlReport(longTextReport(LongField(field)), made)));
        const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
        QVERIFY(printPdf(name + QStringLiteral(".html"), pdf));
        int pages = 0;
        QVERIFY(onA4(pdf, &pages));
        QList<Word> words;
        double width = 0;
        QVERIFY(pdfWords(pdf, &words, &width));

        // The page keeps the first 4,000 characters of a text and says it cut the rest.
        const qsizetype kept = 4000 - longStart.size();
        qsizetype letters = 0;
        bool printedAfter = false;
        for (const Word &word : words) {
            // Half a point is allowed for rounding. A word that ends further right than the page
            // is wide would be cut off on paper.
            QVERIFY2(word.right <= width + 0.5,
                     qPrintable(QStringLiteral("page %1: %2 ends at %3 of %4")
                                    .arg(word.page)
                                    .arg(word.text.left(40))
                                    .arg(word.right)
                                    .arg(width)));
            // Wrapping breaks the text into many pieces, so the letters are added up over all
            // words and pages instead of looking for the text itself.
            letters += word.text.count(u'Ж');
            // The word has to stand alone: if it were run together with the text before it, it
            // would not be equal.
            printedAfter = printedAfter || word.text == after;
        }
        QCOMPARE(letters, kept * copies);
        QVERIFY2(printedAfter, qPrintable(after));
        QString text;
        QVERIFY(pdfText(pdf, &text));
        static const QRegularExpression space(QStringLiteral("\\s+"));
        // The note gives the original length, 10,012, which counts the start as well. The spaces
        // are removed since the line may be broken anywhere in the narrow column.
        QVERIFY(text.remove(space).contains(QStringLiteral("(обрезано:всего10012знаков)")));
    }

    // What a page of a large class holds: every attempt up to 1,000, beyond that the 1,000
    // that ended last (charts and figures still of all); each student's errors printed open
    // up to 100, folded beyond; the questions of the most attempted bank versions up to
    // 2,000 rows; the first 1,000 files skipped. Each time with a line that says so.
    void pageBounded_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("versions");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("apart");
        QTest::addColumn<int>("classRows");
        QTest::addColumn<int>("apartRows");
        QTest::addColumn<int>("folded");          // headings of errors folded
        QTest::addColumn<QString>("grades");      // attempts of grade 4 in the chart
        QTest::addColumn<QStringList>("present"); // first cells of rows, table ids, lines
        QTest::addColumn<QStringList>("absent");

        // The line expected when attempts were left out. It is also among the absent texts of the
        // smaller classes, so it must not appear where nothing was cut.
        const QString capped = QStringLiteral(
            "Здесь, в таблице и в ошибках по студентам, — 1000 попыток, окончившихся "
            "последними; все попытки — в книге XLSX, на листе «Класс». Графики и разбор "
            "вопросов — по всем попыткам.");
        const QString first = QStringLiteral("Студент 0001 попытка 1 из 2");
        const QString again = QStringLiteral("Студент 0001 попытка 2 из 2");
        QTest::newRow("100 attempts with errors, printed open")
            << 100 << 1 << 0 << 0 << 100 << 0 << 0 << QStringLiteral("100 попыток")
            << QStringList{first, again} << QStringList{capped};
        // One more than the limit folds every student's errors, not just those beyond the first
        // hundred.
        QTest::newRow("101 attempts with errors, folded")
            << 101 << 1 << 0 << 0 << 101 << 0 << 101 << QStringLiteral("101 попытка")
            << QStringList{first, again} << QStringList{capped};
        QTest::newRow("1,000 attempts, all of them")
            << 1000 << 1 << 0 << 0 << 1000 << 0 << 1000 << QStringLiteral("1000 попыток")
            << QStringList{first, again, QStringLiteral("Студент 0003")} << QStringList{capped};
        // By time of ending, the first attempt and "Студент 0003" are the earliest two of 1,002
        // and drop out. The second attempt of student 0001 stays although it is second in the
        // list, because it ended last.
        QTest::newRow("1,002 attempts, the 1,000 that ended last")
            << 1002 << 1 << 0 << 0 << 1000 << 0 << 1000 << QStringLiteral("1002 попытки")
            << QStringList{again, QStringLiteral("Студент 0004"), QStringLiteral("Студент 1002"),
                           QStringLiteral("1002 попытки."), capped}
            << QStringList{first, QStringLiteral("Студент 0003")};
        // 19,000 drop out: the first attempt and students 0003 to 19001. The chart's figure is
        // sought in the raw page, where the thousands are set apart by a no-break space; the lines
        // of text have been decoded and have a plain one.
        QTest::newRow("20,000 attempts")
            << 20000 << 1 << 0 << 0 << 1000 << 0 << 1000 << QStringLiteral("20\u00a0000 попыток")
            << QStringList{again, QStringLiteral("Студент 20000"), QStringLiteral("Студент 19002"),
                           QStringLiteral("20 000 попыток."), capped}
            << QStringList{first, QStringLiteral("Студент 19001")};
        // 2,000 rows at 50 to a version make 40 versions. The most attempted are numbers 61 to
        // 100, and the ids keep their place in the report; the 60 left out have 1830 attempts
        // between them.
        QTest::newRow("100 bank versions of 50 blocks, the 40 most attempted")
            << 10 << 100 << 0 << 0 << 10 << 0 << 0 << QStringLiteral("10 попыток")
            << QStringList{QStringLiteral("items-61"), QStringLiteral("items-100"),
                           QStringLiteral("Ещё 60 версий банка (1830 попыток) — без разбора "
                                          "здесь: он в книге XLSX, на листах «Вопросы» и "
                                          "«Тест».")}
            << QStringList{QStringLiteral("items-1"), QStringLiteral("items-60")};
        // Files are kept from the front of the list, unlike attempts, where the latest are kept.
        QTest::newRow("1,500 files skipped, the first 1,000")
            << 10 << 1 << 1500 << 0 << 10 << 0 << 0 << QStringLiteral("10 попыток")
            << QStringList{QStringLiteral("bad-999.json — не JSON"), QStringLiteral("и ещё 500")}
            << QStringList{QStringLiteral("bad-1000.json — не JSON")};
        QTest::newRow("1,500 attempts kept apart, the 1,000 that ended last")
            << 10 << 1 << 0 << 1500 << 10 << 1000 << 0 << QStringLiteral("10 попыток")
            << QStringList{QStringLiteral("Чужой 0501"), QStringLiteral("Чужой 1500"),
                           QStringLiteral("Здесь — 1000 попыток, окончившихся последними; все "
                                          "— в книге XLSX, на листе «Не вошли».")}
            << QStringList{QStringLiteral("Чужой 0500")};
    }

    void pageBounded()
    {
        QFETCH(int, attempts);
        QFETCH(int, versions);
        QFETCH(int, skipped);
        QFETCH(int, apart);
        QFETCH(int, classRows);
        QFETCH(int, apartRows);
        QFETCH(int, folded);
        QFETCH(QString, grades);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        const Report r = bigClass(attempts, versions, skipped, apart);
        // The page is read as written, without Chromium, which a case of 20,000 attempts does not
        // need. The patterns of rowsOf() and textOf() fit this form as well.
        const QString page = QString::fromUtf8(report::htmlReport(r, made));
        const QList<Row> people = rowsOf(page, QStringLiteral("class"));
        const QList<Row> others = rowsOf(page, QStringLiteral("apart"));
        QCOMPARE(people.size() - 1, classRows);
        // Without attempts kept apart there is no such table and the list is empty, so taking off
        // the header gives -1, which is raised to 0. The sizes are signed, so the subtraction does
        // not wrap round.
        QCOMPARE(std::max<qsizetype>(others.size() - 1, 0), apartRows);
        QCOMPARE(page.count(QLatin1String("<details")), folded);
        // The grade chart counts every attempt, shown or not.
        QVERIFY2(page.contains(QStringLiteral("оценка 4 — ") + grades), qPrintable(grades));

        // Gathers the first cells of both tables, the lines of visible text and the ids of the
        // tables into one list. It is searched for whole entries, so "items-1" is not found by way
        // of "items-100", and one column of expected strings can name any of the three.
        QStringList found;
        for (const QList<Row> *rows : {&people, &others})
            for (const Row &row : *rows)
                if (!row.cells.isEmpty())
                    found.append(texts(row.cells).first());
        found += textOf(page).split(u'\n');
        static const QRegularExpression id(QStringLiteral("<table id=\"([^\"]+)\""));
        for (const QRegularExpressionMatch &m : id.globalMatch(page))
            found.append(m.captured(1));
        for (const QString &want : present)
            QVERIFY2(found.contains(want), qPrintable(want));
        for (const QString &unwanted : absent)
            QVERIFY2(!found.contains(unwanted), qPrintable(unwanted));
    }

    // The page of a year's attempts is no larger than that of 1,000.
    void pageSizeBounded()
    {
        // Both pages hold 1,000 attempts, so a hundred times more of them may change little but
        // the figures. A tenth more is allowed, for longer names and numbers.
        const qsizetype thousand = report::htmlReport(bigClass(1000), made).size();
        const qsizetype year = report::htmlReport(bigClass(100000), made).size();
        QVERIFY2(year < thousand * 11 / 10,
                 qPrintable(QStringLiteral("%1 bytes against %2").arg(year).arg(thousand)));
    }
};

// Runs the slots with a QCoreApplication and no display, as the pages are drawn by Chromium in a
// process of its own. The moc file is included after it because the class with Q_OBJECT is defined
// in this source and not in a header.
QTEST_GUILESS_MAIN(TestReportHtml)
#include "tst_reporthtml.moc"
