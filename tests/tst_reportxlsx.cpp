// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The workbook is read back by openpyxl, the way a spreadsheet program would read it: each
// cell's type, value and number format, the frozen header and the filters.

#include "report/Xlsx.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <string>

using report::BankGroup;
using report::ItemRow;
using report::Report;
using report::Sitting;

namespace {

// One cell as the reading script reports it. An empty cell has type "n" and a null value, which is
// what the rows of cells_data() expect where a figure is unknown. A default-made Cell, as
// QMap::value() returns for a missing coordinate, has an empty type and also a null value, so the
// two differ only by type.
struct Cell
{
    QString type; // openpyxl's data_type: 'n' number (or empty), 's' string, 'd' date, 'f' formula
    // A date arrives as ISO text without a zone, such as "2026-03-02T10:15:30", so only type and
    // isDate tell it from a string cell with the same characters.
    QJsonValue value;
    QString format;
    bool isDate = false;
};

// One sheet of a workbook read back in full. freeze is the cell at which the panes are frozen
// ("A2" keeps one header row in view) and filter is the range of the filter, such as "A1:R10".
struct Sheet
{
    QString name;
    QString freeze;
    QString filter;
    QMap<QString, Cell> cells; // by coordinate, "A1"
    // The highest row number among the cells read, header included. readBack() takes it from the
    // coordinate after its first character, so it holds only while the columns have one letter:
    // "R10" gives 10, but "AA10" would give 0.
    int rows = 0;
};

using Book = QList<Sheet>;

// Shared by fixture() and cells_data(), so that the name put in and the text expected back are the
// same string, quotes and equals sign included.
const QString hyperlink = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");

// A complete record with default values that fixture() then alters field by field. The id is the
// name, so two calls with one name give one id. The grade is text here, and the tests expect it in
// the sheet as a number where it is one.
Sitting sitting(const QString &name, int course, int points, const QString &grade)
{
    Sitting s;
    s.id = name;
    s.name = name;
    s.course = course;
    s.points = points;
    s.grade = grade;
    s.answered = points / 2;
    s.questions = 20;
    s.started = QDateTime(QDate(2026, 3, 2), QTime(6, 50), Qt::UTC);
    s.ended = QDateTime(QDate(2026, 3, 2), QTime(7, 15, 30), Qt::UTC);
    // 1,530 seconds, the whole span from 06:50:00 to 07:15:30, so the time used agrees with the
    // start and the end unless a caller changes one of them.
    s.usedSeconds = 25.5 * 60;
    s.leftCount = 0;
    s.leftSeconds = 0.0;
    s.host = QStringLiteral("pc-01");
    s.detailed = true;
    return s;
}

// One answer line of a question. An empty letter stands for "no answer". The thirds come in the
// order weak, middle, strong, which is the order of their columns, and an empty third or an empty
// r must come out as an empty cell, not as zero.
report::OptionRow option(std::optional<QChar> letter, bool key, int chosen,
                         std::array<std::optional<double>, 3> thirds, std::optional<double> r)
{
    return {letter, key, chosen, thirds, r};
}

// Sets only the key and the three main figures of a question. The first line, counts, flags,
// options, alphaIfDeleted and medianSeconds stay as ItemRow makes them, and the fixture fills in
// those that a test looks at.
ItemRow item(int position, std::optional<QChar> key, std::optional<double> facility,
             std::optional<double> discrimination, std::optional<double> efficiency)
{
    ItemRow row;
    row.position = position;
    row.key = key;
    row.facility = facility;
    row.discrimination = discrimination;
    row.efficiency = efficiency;
    return row;
}

// A class of six: one with every figure, hostile names, and one from a journal alone. Its
// first bank is known, with a figure that cannot be computed and a position past the key;
// the second came from records that did not name their bank's version.
Report fixture()
{
    // The order of the appends below is part of the tests: the entry at index i lands in sheet row
    // i + 2, under the header. The nine sittings fill rows 2 to 10 of the class sheet. Inserting
    // one in the middle shifts the coordinates in cells_data(), and adding one at the end changes
    // the filter range in sheets_data().
    Report report;
    Sitting anna = sitting(QStringLiteral("Щукина-Ёлкина Анна"), 1, 36, QStringLiteral("5"));
    anna.answered = 18;
    anna.usedSeconds = 742.0; // 12.37 minutes
    anna.leftCount = 2;
    // Two decimals on purpose for the rounding test: 7.26 must be stored as 7.3, and the 742
    // seconds above as 12.4 minutes.
    anna.leftSeconds = 7.26;
    anna.host = QStringLiteral("Кабинет-12");
    anna.attempt = 1;
    anna.attemptsOfName = 2;
    // Two notes that share one cell, joined by "; ". The second looks like a formula, so the
    // joined text must remain a string.
    anna.notes = {QStringLiteral("баллы в записи: 40, по ответам: 36 — запись изменена?"),
                  QStringLiteral("=1+1")};
    anna.source = QStringLiteral("anna.json");
    report.sittings.append(anna);

    // Lands in row 3. Both its name and its source begin with an equals sign, so two different
    // columns are tried with text that a spreadsheet could take for a formula. It sets no attempt
    // number, and its cells M3 and N3 are expected empty.
    Sitting link = sitting(hyperlink, 2, 20, QStringLiteral("2"));
    link.end = results::End::Time;
    link.source = QStringLiteral("=HYPERLINK(\"http://x\").json");
    report.sittings.append(link);
    Sitting plus = sitting(QStringLiteral("+7"), 1, 28, QStringLiteral("4"));
    plus.end = results::End::Closed;
    report.sittings.append(plus);
    report.sittings.append(sitting(QStringLiteral("-2"), 1, 22, QStringLiteral("3")));
    report.sittings.append(sitting(QStringLiteral("@A1"), 1, 30, QStringLiteral("4")));

    // Lands in row 7. The optional figures are reset rather than set to zero, because the sheet
    // has to tell "unknown" (an empty cell) from "none" (a 0). The end from sitting() is kept, so
    // C7 still holds a date.
    Sitting journal = sitting(QStringLiteral("Иванов Пётр"), 2, 24, QStringLiteral("3"));
    journal.id.clear();
    journal.started = {};
    journal.usedSeconds.reset();
    journal.leftCount.reset();
    journal.leftSeconds.reset();
    journal.host.clear();
    journal.detailed = false;
    journal.source = QStringLiteral("journal.csv, строка 3");
    report.sittings.append(journal);

    // The second attempt of the first: written five hours east of UTC, 08:20 there.
    Sitting again = sitting(QStringLiteral("Щукина-Ёлкина Анна"), 1, 40, QStringLiteral("5"));
    // 08:20 at UTC+5 is 03:20 UTC, and so 06:20 on the UTC+3 clock that initTestCase() sets. The
    // stored offset must therefore be converted, not dropped.
    again.ended = QDateTime(QDate(2026, 3, 3), QTime(8, 20), QTimeZone(5 * 3600));
    again.attempt = 2;
    again.attemptsOfName = 2;
    report.sittings.append(again);

    // Taken up again after two breaks, 4:10 and 2:20, then the time ran out; and one cut
    // short and never taken up.
    Sitting resumed = sitting(QStringLiteral("Юрьев Лев"), 1, 30, QStringLiteral("4"));
    resumed.end = results::End::Time;
    // The two breaks last 250 and 140 seconds, together 390, which gives "6:30" in the text of
    // column K and 6.5 in the minutes column Q. Their starts, 07:00 and 07:05 UTC, are listed as
    // 10:00:00 and 10:05:00.
    resumed.interruptions = {{QDateTime(QDate(2026, 3, 2), QTime(7, 0), Qt::UTC),
                              QDateTime(QDate(2026, 3, 2), QTime(7, 4, 10), Qt::UTC)},
                             {QDateTime(QDate(2026, 3, 2), QTime(7, 5), Qt::UTC),
                              QDateTime(QDate(2026, 3, 2), QTime(7, 7, 20), Qt::UTC)}};
    report.sittings.append(resumed);
    Sitting cut = sitting(QStringLiteral("Ян Ира"), 1, 10, QStringLiteral("2"));
    // Has no list of interruptions, so its column K is expected to hold the single word for an
    // interrupted sitting, with no count of breaks after it.
    cut.end = results::End::Interrupted;
    report.sittings.append(cut);

    // Kept apart: another course's bank, written at UTC+5; a journal line whose id another
    // record has, with no end known and a grade that is no grade.
    report::Apart other{sitting(QStringLiteral("@SUM(A1)"), 2, 40, QStringLiteral("5")),
                        QStringLiteral("банк другого курса")};
    // 12:15:30 at UTC+5 is 07:15:30 UTC, the moment that sitting() gives by default, so this row
    // must show the same 10:15:30 as those written in UTC.
    other.sitting.ended = QDateTime(QDate(2026, 3, 2), QTime(12, 15, 30), QTimeZone(5 * 3600));
    other.sitting.host = QStringLiteral("pc-09");
    other.sitting.source = QStringLiteral("-1.json");
    report.apart.append(other);
    // The record with gaps: no end, no computer, and a grade of "?". The first two must give empty
    // cells, while the grade has to be kept as text because it cannot become a number.
    report::Apart copy{sitting(QStringLiteral("Орлов Олег"), 1, 12, QStringLiteral("?")),
                       QStringLiteral("тот же id, что у Щукина-Ёлкина Анна, но другое "
                                      "содержимое")};
    copy.sitting.ended = {};
    copy.sitting.host.clear();
    copy.sitting.source = QStringLiteral("journal.csv, строка 7");
    report.apart.append(copy);

    // Each figure has more digits than its column shows, so the rounding is visible: a mean of
    // 29.333 becomes 29.3, 5.678 becomes 5.7, 71.249 becomes 71.2 and 3.214 becomes 3.2. The
    // median of 1,233 seconds is 20.55 minutes, a half that is expected to go up to 20.6.
    BankGroup known;
    known.course = 1;
    known.sha256 =
        QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    known.bankFile = QStringLiteral("Quest.bse");
    known.blocks = 21;
    known.bankFound = true;
    known.attempts = 4;
    known.mean = 29.0 + 1.0 / 3.0;
    known.standardDeviation = 5.678;
    known.internalConsistency = 71.249;
    known.consistencyReading = QStringLiteral("приемлемо");
    known.standardError = 3.214;
    known.standardErrorReading = QStringLiteral("±3 балла");
    known.medianSeconds = 1233; // 20.55 minutes
    // Row 2 of the questions sheet, with every figure present. The values round both ways: 66.667
    // to 66.7 and 52.97 to 53.0, but 45.04 to 45.0 and 68.04 to 68.0. The four counts in chosen
    // are for А, Б, В and no answer, in the order of the columns H to K.
    ItemRow first = item(1, u'А', 200.0 / 3.0, 45.04, 52.97);
    first.firstLine = QStringLiteral("Что такое «бит»?");
    first.chosen = {3, 1, 0, 1};
    first.alphaIfDeleted = 68.04;
    first.medianSeconds = 41.26;
    // These become rows 2 to 5 of the options sheet, in this order. The values of r cover a plain
    // rounding (0.6127 to 0.61), a negative one (-0.333 to -0.33), none at all, and an
    // exact-looking half (-0.005 to -0.01).
    first.options = {option(u'А', true, 3, {50, 100, 100}, 0.6127),
                     option(u'Б', false, 1, {50, 0, 0}, -1.0 / 3.0),
                     option(u'В', false, 0, {0, 0, 0}, std::nullopt),
                     option(std::nullopt, false, 1, {0, std::nullopt, 0}, -0.005)};
    known.items.append(first);
    // A question with a facility but no discrimination. It is given no options, and neither is the
    // next one, so they add nothing to the options sheet: the row after this bank's four options
    // already belongs to the second bank.
    ItemRow same = item(2, u'Б', 100.0, std::nullopt, std::nullopt);
    same.firstLine = QStringLiteral("=1+1");
    same.chosen = {0, 4, 0, 0};
    same.flags = QStringList{QStringLiteral("все ответили верно"),
                             QStringLiteral("D не считается: у всех одна отметка")};
    known.items.append(same);
    // Has a position but no key and no figures. Its row must still be written, with the position,
    // the first line and the flag, and with the cells of the missing figures empty.
    ItemRow extra = item(21, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    extra.firstLine = QStringLiteral("Вопрос сверх ключа");
    extra.flags = QStringList{QStringLiteral("не оценивается")};
    known.items.append(extra);
    report.groups.append(known);

    // Leaves sha256 unset, so the bank column is expected empty in the sheets of questions and
    // options. Its one question follows the three of the first bank, in row 5, and its four
    // options take rows 6 to 9.
    BankGroup unnamed;
    unnamed.course = 2;
    unnamed.bankFile = QStringLiteral("Quest2.bse");
    unnamed.blocks = 20;
    unnamed.attempts = 1;
    unnamed.notes = QStringList{QStringLiteral("мало попыток")};
    ItemRow wrong = item(1, u'В', 50.0, -12.34, -20.0);
    wrong.chosen = {1, 0, 1, 0};
    // The suggested answer А differs from the key В, so two of this question's options carry a
    // mark: row 6 as the likely right one and row 8 as the key.
    wrong.likelyRight = u'А';
    wrong.options = {option(u'А', false, 1, {0, 0, 100}, 0.5),
                     option(u'Б', false, 0, {0, 0, 0}, std::nullopt),
                     option(u'В', true, 1, {100, 0, 0}, -0.5),
                     option(std::nullopt, false, 0, {0, 0, 0}, std::nullopt)};
    unnamed.items.append(wrong);
    report.groups.append(unnamed);
    return report;
}

// Eighteen titles, hence columns A to R. The position of a title fixes the letter used for it in
// cells_data(), so a column added anywhere but at the end moves the coordinates there, and one
// added at the end still changes the filter ranges.
const QStringList classHeader = {QStringLiteral("Имя"),
                                 QStringLiteral("Курс"),
                                 QStringLiteral("Закончил"),
                                 QStringLiteral("Баллы"),
                                 QStringLiteral("Оценка"),
                                 QStringLiteral("Ответов засчитано"),
                                 QStringLiteral("Вопросов"),
                                 QStringLiteral("Время, мин"),
                                 QStringLiteral("Окно покидал, раз"),
                                 QStringLiteral("Вне окна, с"),
                                 QStringLiteral("Как закончил"),
                                 QStringLiteral("Компьютер"),
                                 QStringLiteral("Попытка"),
                                 QStringLiteral("Попыток всего"),
                                 QStringLiteral("Замечания"),
                                 QStringLiteral("Файл"),
                                 QStringLiteral("Перерывы, мин"),
                                 QStringLiteral("Перерывы")};
// Sixteen titles, columns A to P. The titles F and D are not the sheet columns of those letters:
// the figure titled F stands in column E and the one titled D in column F. rowsBeyondASheet()
// compares this same list with the header of the continuation sheet.
const QStringList questionsHeader = {
    QStringLiteral("Курс"),    QStringLiteral("Банк"),       QStringLiteral("Позиция"),
    QStringLiteral("Вопрос"),  QStringLiteral("F"),          QStringLiteral("D"),
    QStringLiteral("DE"),      QStringLiteral("А"),          QStringLiteral("Б"),
    QStringLiteral("В"),       QStringLiteral("нет ответа"), QStringLiteral("ключ"),
    QStringLiteral("отметка"), QStringLiteral("наугад"),     QStringLiteral("CIC без вопроса"),
    QStringLiteral("время, с")};
const QStringList optionsHeader = {
    QStringLiteral("Курс"),       QStringLiteral("Банк"),      QStringLiteral("Позиция"),
    QStringLiteral("Вопрос"),     QStringLiteral("Вариант"),   QStringLiteral("ключ"),
    QStringLiteral("Выбрали"),    QStringLiteral("Слабые, %"), QStringLiteral("Средние, %"),
    QStringLiteral("Сильные, %"), QStringLiteral("r")};
const QStringList testHeader = {QStringLiteral("Курс"),
                                QStringLiteral("Банк"),
                                QStringLiteral("Файл банка"),
                                QStringLiteral("Блоков"),
                                QStringLiteral("Попыток"),
                                QStringLiteral("Среднее"),
                                QStringLiteral("Ст. отклонение"),
                                QStringLiteral("CIC, %"),
                                QStringLiteral("Что значит"),
                                QStringLiteral("Замечания"),
                                QStringLiteral("Ошибка измерения, баллы"),
                                QStringLiteral("Как читать"),
                                QStringLiteral("Медиана времени, мин")};
const QStringList apartHeader = {
    QStringLiteral("Имя"),           QStringLiteral("Курс"),           QStringLiteral("Закончил"),
    QStringLiteral("Баллы в файле"), QStringLiteral("Оценка в файле"), QStringLiteral("Компьютер"),
    QStringLiteral("Файл"),          QStringLiteral("Почему не вошла")};
// In the order of the sheets in the workbook. sheets() compares the whole list, so an extra sheet,
// a missing one or a changed order fails.
const QStringList sheetNames = {QStringLiteral("Класс"), QStringLiteral("Вопросы"),
                                QStringLiteral("Варианты"), QStringLiteral("Тест"),
                                QStringLiteral("Не вошли")};

// Turns 0 into A and 17 into R. It holds for 0 to 25 only, as index 26 would give the character
// after Z; the widest sheet here has 18 columns.
QString column(int index)
{
    return QString(QChar(u'A' + index));
}

// Where a long text goes in the fixture.
enum class Field { Name, Question, Notes, Source };

// Puts the text where longTextCut() then looks for it. The coordinates in longTextCut_data()
// depend on the indexes here: sittings[3] is cell A5 of its sheet, items[1] of the first bank is
// D3, the notes of sittings[0] are O2 and apart[0] is G2. Change them together.
void set(Report *report, Field field, const QString &text)
{
    switch (field) {
    case Field::Name:
        report->sittings[3].name = text;
        break;
    case Field::Question:
        report->groups[0].items[1].firstLine = text;
        break;
    case Field::Notes:
        // Splits at the separator with which the notes are joined in the cell, so the joined cell
        // text equals the one passed in. A test can thus have two notes that fit a cell each but
        // not together.
        report->sittings[0].notes = text.split(QStringLiteral("; "));
        break;
    case Field::Source:
        report->apart[0].sitting.source = text;
        break;
    }
}

// A figure of /proc/self/status, in KiB.
long statusKiB(const char *field)
{
    // Finds the line that begins with the given name and reads the number after it; stol skips the
    // blanks before the number and stops at the unit. The name must include its colon, as in
    // "VmRSS:", or the number would not come next.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    // No such line, or the file could not be opened. A real figure is not negative, so -1 can be
    // told apart.
    return -1;
}

// Returns a pointer into the book, or null when no sheet has the name. It is good only as long as
// the book lives and its list is not changed.
const Sheet *findSheet(const Book &book, const QString &name)
{
    for (const Sheet &sheet : book)
        if (sheet.name == name)
            return &sheet;
    return nullptr;
}

} // namespace

// initTestCase() prepares the environment and makes two workbooks, which the tests of sheets,
// cells, formulas and figures only read. The other tests change the fixture or build a report of
// their own, and so make a workbook each. The time zone, the locale and the temporary folder are
// set for the whole process and hold for every test.
class TestReportXlsx : public QObject
{
    Q_OBJECT

private:
    // Holds the locale when one is made, the workbook being read and the writer's temporary
    // folder. It is deleted with the test object.
    QTemporaryDir m_work;
    QString m_tmp; // the writer's temporary folder: empty again after every workbook
    // The workbook of fixture(), read back once. The tests that share it must not change it, as
    // QtTest may run any one of them alone or after the others.
    Book m_full;
    // The workbook of a report with nothing in it, for the check that its sheets still have their
    // headers.
    Book m_empty;

    // A locale whose decimal point is a comma, made here when the system has none.
    bool commaLocale(QString *why)
    {
        // setlocale returns null and changes nothing when the locale is not installed, so the call
        // serves both as the test and as the switch. Only LC_NUMERIC is set; the other categories
        // are left as they are.
        if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
            const QString made = m_work.filePath(QStringLiteral("locale"));
            QDir().mkpath(made);
            QProcess localedef;
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                             QStringLiteral("UTF-8"), made + QStringLiteral("/ru_RU.UTF-8")});
            // The result of this wait is not what decides. Whether localedef was missing, failed
            // or succeeded shows in the second setlocale below, and its error output goes into the
            // message.
            localedef.waitForFinished(60000);
            // LOCPATH names the folder that holds the locales, not the locale itself, which is the
            // ru_RU.UTF-8 inside it. It has to be set before setlocale is tried again, since the C
            // library looks there only then.
            qputenv("LOCPATH", QFile::encodeName(made));
            if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
                *why = QStringLiteral("no ru_RU.UTF-8 locale, and localedef could not make one "
                                      "(install the locales package): ") +
                       QString::fromLocal8Bit(localedef.readAllStandardError());
                return false;
            }
        }
        return true;
    }

    // What read_xlsx.py prints for the workbook's bytes.
    bool read(const QByteArray &bytes, const QStringList &options, QJsonObject *json, QString *why)
    {
        // The macro comes from the build as a string literal and is empty when the configuration
        // found no interpreter. That is reported as a failure with a reason, so the tests do not
        // pass without having read a workbook.
        const QString python = QStringLiteral(KURSTEST_PYTHON3);
        if (python.isEmpty()) {
            *why = QStringLiteral("no python3 was found when the build was configured");
            return false;
        }
        // One name for every workbook: each read replaces the file of the one before, so two reads
        // must not overlap. It lies outside m_tmp, or tmpEmpty() would count it.
        const QString file = m_work.filePath(QStringLiteral("read.xlsx"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            *why = out.errorString();
            return false;
        }
        // The reader is another process and sees only what has reached the file. Without closing
        // first, the end of the workbook could still be in the buffer of QFile.
        out.close();
        QProcess reader;
        // The script comes first, then its options, then the file as the last argument.
        reader.start(python,
                     QStringList{QStringLiteral(KURSTEST_READ_XLSX)} + options + QStringList{file});
        // Up to four minutes, as the largest workbook has over a million rows. The wait also
        // returns false when the program could not be started, so a missing interpreter and a
        // timeout both end here, with errorString() to tell them apart.
        if (!reader.waitForFinished(240000) || reader.exitStatus() != QProcess::NormalExit) {
            *why = python + QStringLiteral(": ") + reader.errorString();
            return false;
        }
        // The script ran but refused the workbook or broke off. Its error output is passed on as
        // the reason, and its standard output is not parsed.
        if (reader.exitCode() != 0) {
            *why = QString::fromUtf8(reader.readAllStandardError());
            return false;
        }
        QJsonParseError parsed;
        const QJsonDocument document =
            QJsonDocument::fromJson(reader.readAllStandardOutput(), &parsed);
        if (parsed.error != QJsonParseError::NoError) {
            *why = QStringLiteral("read_xlsx.py printed no JSON: ") + parsed.errorString();
            return false;
        }
        *json = document.object();
        return true;
    }

    // The workbook as openpyxl reads it.
    bool readBack(const QByteArray &bytes, Book *book, QString *why)
    {
        // Reads into a local object first and clears the book only after that worked, so a failed
        // read leaves the caller's book as it was.
        QJsonObject json;
        if (!read(bytes, {}, &json, why))
            return false;
        book->clear();
        for (const QJsonValue &s : json.value(QStringLiteral("sheets")).toArray()) {
            const QJsonObject object = s.toObject();
            Sheet sheet;
            sheet.name = object.value(QStringLiteral("name")).toString();
            sheet.freeze = object.value(QStringLiteral("freeze")).toString();
            sheet.filter = object.value(QStringLiteral("filter")).toString();
            for (const QJsonValue &c : object.value(QStringLiteral("cells")).toArray()) {
                const QJsonObject o = c.toObject();
                const QString coordinate = o.value(QStringLiteral("cell")).toString();
                // The initialiser follows the order of the fields in Cell: type, value, format,
                // isDate. A field moved there has to be moved here as well.
                sheet.cells.insert(coordinate, {o.value(QStringLiteral("type")).toString(),
                                                o.value(QStringLiteral("value")),
                                                o.value(QStringLiteral("format")).toString(),
                                                o.value(QStringLiteral("is_date")).toBool()});
                sheet.rows = std::max(sheet.rows, coordinate.mid(1).toInt());
            }
            book->append(sheet);
        }
        return true;
    }

    // A workbook too large to read cell by cell: each sheet's name and extent, with its
    // rows when it has few.
    struct Shape
    {
        QString name;
        // The range the sheet covers, header included: "A1:R100001" means 18 columns and 100,000
        // rows of data.
        QString dimension;
        // The cells of each row from the left, the header first. The list is empty when the script
        // leaves the rows out.
        QList<QJsonArray> rows;
    };

    bool readShape(const QByteArray &bytes, QList<Shape> *shapes, QString *why)
    {
        // Asks the script for the short form, which spares both processes a JSON object for each
        // of a million rows' cells. The shapes are appended without clearing the list, so the
        // caller has to pass an empty one.
        QJsonObject json;
        if (!read(bytes, {QStringLiteral("--shape")}, &json, why))
            return false;
        for (const QJsonValue &s : json.value(QStringLiteral("sheets")).toArray()) {
            Shape shape{s[QStringLiteral("name")].toString(),
                        s[QStringLiteral("dimension")].toString(),
                        {}};
            for (const QJsonValue &row : s[QStringLiteral("rows")].toArray())
                shape.rows.append(row.toArray());
            shapes->append(shape);
        }
        return true;
    }

    // The workbook of `report`, made and read back; its writer's folder left empty.
    bool made(const Report &report, Book *book, QString *why)
    {
        // Checks three things in order: the writer returned bytes, it left its folder empty, and
        // the workbook can be read. The folder is looked at before the reader starts, because the
        // reader inherits the same TMPDIR and its files could be taken for the writer's.
        QString error;
        const QByteArray bytes = report::xlsxReport(report, &error);
        if (bytes.isEmpty()) {
            *why = error;
            return false;
        }
        if (!tmpEmpty()) {
            *why = QStringLiteral("the writer left files behind");
            return false;
        }
        return readBack(bytes, book, why);
    }

    bool tmpEmpty() const
    {
        // Hidden files are counted too, as a temporary file may have a name that begins with a
        // dot. The entries "." and ".." have to be left out, or no folder would ever be empty.
        return QDir(m_tmp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    // QtTest runs this before the tests and skips them all if it fails, so they can rely on both
    // books and on the environment.
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // Times are written on the teacher's clock: here three hours east of UTC.
        qputenv("TZ", "MSK-3");
        // POSIX counts the hours in TZ as positive to the west, which is why the zone three hours
        // east is written with a minus sign. tzset makes the C library take up the new value. From
        // here on, 07:15:30 UTC is expected as 10:15:30 in the sheets.
        tzset();
        // Under a locale with a decimal comma, as on a Russian desktop: the numbers in the
        // file must still be written with a point.
        QString why;
        QVERIFY2(commaLocale(&why), qPrintable(why));
        // Makes sure that the locale really has a comma. With a point, a writer that formats
        // numbers by the locale would pass unnoticed.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
        // The writer's own temporary files go here, to be seen gone.
        m_tmp = m_work.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        // Confirms that Qt took up TMPDIR. If it pointed elsewhere, tmpEmpty() would watch a
        // folder that nobody uses and would hold without showing anything.
        QCOMPARE(QDir::tempPath(), m_tmp);

        // Each report is paired with the book that receives it. Making and reading a workbook
        // means starting a Python process, so the two that most checks need are made once here.
        const std::pair<Report, Book *> reports[] = {{fixture(), &m_full}, {Report{}, &m_empty}};
        for (const auto &[report, book] : reports) {
            QString error;
            const QByteArray bytes = report::xlsxReport(report, &error);
            QVERIFY2(!bytes.isEmpty(), qPrintable(error));
            QVERIFY(tmpEmpty());
            QVERIFY2(readBack(bytes, book, &why), qPrintable(why));
        }
    }

    // Each filter must end at the last row of its table, which is one more than its entries: nine
    // sittings give R10, three and one questions P5, four and four options K9, two banks M3 and
    // two records kept apart H3. With an empty report only the header is left, so each range ends
    // in row 1.
    void sheets_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("filter");

        QTest::newRow("class") << true << QStringLiteral("Класс") << classHeader
                               << QStringLiteral("A1:R10");
        QTest::newRow("questions")
            << true << QStringLiteral("Вопросы") << questionsHeader << QStringLiteral("A1:P5");
        QTest::newRow("options") << true << QStringLiteral("Варианты") << optionsHeader
                                 << QStringLiteral("A1:K9");
        QTest::newRow("test") << true << QStringLiteral("Тест") << testHeader
                              << QStringLiteral("A1:M3");
        QTest::newRow("apart") << true << QStringLiteral("Не вошли") << apartHeader
                               << QStringLiteral("A1:H3");
        QTest::newRow("no sittings: class")
            << false << QStringLiteral("Класс") << classHeader << QStringLiteral("A1:R1");
        QTest::newRow("no sittings: questions")
            << false << QStringLiteral("Вопросы") << questionsHeader << QStringLiteral("A1:P1");
        QTest::newRow("no sittings: options")
            << false << QStringLiteral("Варианты") << optionsHeader << QStringLiteral("A1:K1");
        QTest::newRow("no sittings: test")
            << false << QStringLiteral("Тест") << testHeader << QStringLiteral("A1:M1");
        QTest::newRow("no sittings: apart")
            << false << QStringLiteral("Не вошли") << apartHeader << QStringLiteral("A1:H1");
    }

    // Each sheet in its place: one header row, frozen, and a filter over the whole table.
    void sheets()
    {
        QFETCH(bool, full);
        QFETCH(QString, sheet);
        QFETCH(QStringList, header);
        QFETCH(QString, filter);

        const Book &book = full ? m_full : m_empty;
        // The names are checked as a list before the sheet itself, and again for each data row, so
        // the order and the number of the sheets are covered for the full and the empty workbook
        // alike.
        QStringList names;
        for (const Sheet &s : book)
            names.append(s.name);
        QCOMPARE(names, sheetNames);
        const Sheet *found = findSheet(book, sheet);
        QVERIFY(found);
        QStringList titles;
        // Walks to the right along row 1 until a cell is missing, so the list of titles ends at
        // the first gap. The comparison with the header then catches a missing title as well as
        // one too many.
        for (int col = 0; found->cells.contains(column(col) + u'1'); ++col) {
            const Cell &cell = found->cells.value(column(col) + u'1');
            QCOMPARE(cell.type, QStringLiteral("s"));
            titles.append(cell.value.toString());
        }
        QCOMPARE(titles, header);
        QCOMPARE(found->freeze, QStringLiteral("A2"));
        QCOMPARE(found->filter, filter);
    }

    void cells_data()
    {
        // One row for each cell looked at: sheet, coordinate, type, value and number format. The
        // row number is the index in fixture() plus 2, and the column letter is the title's place
        // in the header lists, so a change to either has to be carried over here.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("format"); // empty: not checked

        const QString people = QStringLiteral("Класс");
        const QString items = QStringLiteral("Вопросы");
        const QString test = QStringLiteral("Тест");
        const QString general = QStringLiteral("General");
        const QString decimal = QStringLiteral("0.0");
        const QString date = QStringLiteral("dd.mm.yyyy hh:mm");
        const QString n = QStringLiteral("n");
        const QString s = QStringLiteral("s");
        const QString d = QStringLiteral("d");
        // What an empty cell must hold. Together with type "n" it tells an unknown figure from a
        // zero, which would be a number, and from an empty text, which would be a string.
        const QJsonValue none(QJsonValue::Null);

        // The columns' types, with the cell's coordinate as plain text.
        const auto add = [](const char *name, const QString &sheet, const char *cell,
                            const QString &type, const QJsonValue &value, const QString &format) {
            QTest::newRow(name) << sheet << QString::fromLatin1(cell) << type << value << format;
        };

        add("Cyrillic name, exact", people, "A2", s,
            QJsonValue(QStringLiteral("Щукина-Ёлкина Анна")), general);
        add("course is a number", people, "B2", n, QJsonValue(1), general);
        add("end on the teacher's clock", people, "C2", d,
            QJsonValue(QStringLiteral("2026-03-02T10:15:30")), date);
        add("points", people, "D2", n, QJsonValue(36), general);
        add("grade is a number", people, "E2", n, QJsonValue(5), general);
        add("answers counted", people, "F2", n, QJsonValue(18), general);
        add("questions", people, "G2", n, QJsonValue(20), general);
        // 742 / 60 is 12.3667. The value itself has to be 12.4, so the rounding happens before the
        // cell is written and is not left to the number format.
        add("minutes, one decimal", people, "H2", n, QJsonValue(12.4), decimal);
        add("window left, times", people, "I2", n, QJsonValue(2), general);
        add("outside, seconds", people, "J2", n, QJsonValue(7.3), decimal);
        add("ended by answers", people, "K2", s, QJsonValue(QStringLiteral("до конца")), general);
        add("Cyrillic host", people, "L2", s, QJsonValue(QStringLiteral("Кабинет-12")), general);
        add("=HYPERLINK name stays text", people, "A3", s, QJsonValue(hyperlink), general);
        add("ended by time", people, "K3", s, QJsonValue(QStringLiteral("время вышло")), general);
        add("+7 name stays text", people, "A4", s, QJsonValue(QStringLiteral("+7")), general);
        add("ended by closing", people, "K4", s, QJsonValue(QStringLiteral("окно закрыто")),
            general);
        add("-2 name stays text", people, "A5", s, QJsonValue(QStringLiteral("-2")), general);
        add("@A1 name stays text", people, "A6", s, QJsonValue(QStringLiteral("@A1")), general);
        add("journal: end known", people, "C7", d,
            QJsonValue(QStringLiteral("2026-03-02T10:15:30")), date);
        add("journal: minutes unknown", people, "H7", n, none, QString());
        add("journal: window count unknown", people, "I7", n, none, QString());
        add("journal: seconds outside unknown", people, "J7", n, none, QString());
        add("journal: no host", people, "L7", n, none, QString());
        add("first of two attempts", people, "M2", n, QJsonValue(1), general);
        add("of two", people, "N2", n, QJsonValue(2), general);
        // The separator "; " is expected between notes even after a question mark, and the second
        // note, "=1+1", comes through unchanged inside the text.
        add("notes, a formula-like one as text", people, "O2", s,
            QJsonValue(QStringLiteral("баллы в записи: 40, по ответам: 36 — запись изменена?; "
                                      "=1+1")),
            general);
        add("the file it came from", people, "P2", s, QJsonValue(QStringLiteral("anna.json")),
            general);
        add("one attempt: no number", people, "M3", n, none, QString());
        add("one attempt: no count", people, "N3", n, none, QString());
        add("a file named like a formula stays text", people, "P3", s,
            QJsonValue(QStringLiteral("=HYPERLINK(\"http://x\").json")), general);
        add("no notes: empty", people, "O3", n, none, QString());
        add("journal line as its file", people, "P7", s,
            QJsonValue(QStringLiteral("journal.csv, строка 3")), general);
        add("second attempt", people, "M8", n, QJsonValue(2), general);
        add("written at UTC+5, on the teacher's clock", people, "C8", d,
            QJsonValue(QStringLiteral("2026-03-03T06:20:00")), date);
        add("no breaks: no minutes", people, "Q8", n, none, QString());
        add("no breaks: none listed", people, "R8", n, none, QString());
        // Two facts in one cell: how the sitting ended in the end, and that it was resumed before
        // that. 4:10 and 2:20 add up to 6:30, which the next row expects as the number 6.5.
        add("resumed, then the time ran out", people, "K9", s,
            QJsonValue(QStringLiteral("время вышло; продолжена после 2 перерывов, всего 6:30")),
            general);
        add("the breaks in minutes, one decimal", people, "Q9", n, QJsonValue(6.5), decimal);
        add("the breaks on the teacher's clock", people, "R9", s,
            QJsonValue(QStringLiteral("10:00:00–10:04:10; 10:05:00–10:07:20")), general);
        add("interrupted", people, "K10", s, QJsonValue(QStringLiteral("прервана")), general);

        const QString apart = QStringLiteral("Не вошли");
        add("apart: a name like a formula stays text", apart, "A2", s,
            QJsonValue(QStringLiteral("@SUM(A1)")), general);
        add("apart: course", apart, "B2", n, QJsonValue(2), general);
        add("apart: end on the teacher's clock", apart, "C2", d,
            QJsonValue(QStringLiteral("2026-03-02T10:15:30")), date);
        add("apart: points as the file has them", apart, "D2", n, QJsonValue(40), general);
        add("apart: grade as the file has it", apart, "E2", n, QJsonValue(5), general);
        add("apart: computer", apart, "F2", s, QJsonValue(QStringLiteral("pc-09")), general);
        add("apart: a file named like a number stays text", apart, "G2", s,
            QJsonValue(QStringLiteral("-1.json")), general);
        add("apart: why", apart, "H2", s, QJsonValue(QStringLiteral("банк другого курса")),
            general);
        add("apart: end unknown", apart, "C3", n, none, QString());
        // Row 2 of the same column holds the grade "5" as a number. The type of this cell thus
        // depends on its text: what does not read as a grade stays as the file has it.
        add("apart: a grade that is no grade, as text", apart, "E3", s,
            QJsonValue(QStringLiteral("?")), general);
        add("apart: no computer", apart, "F3", n, none, QString());
        add("apart: a journal line", apart, "G3", s,
            QJsonValue(QStringLiteral("journal.csv, строка 7")), general);
        add("apart: the same id", apart, "H3", s,
            QJsonValue(QStringLiteral("тот же id, что у Щукина-Ёлкина Анна, но другое содержимое")),
            general);

        add("item course", items, "A2", n, QJsonValue(1), general);
        // The first 12 of the 64 digits, written as text. An identifier has to keep its leading
        // zero.
        add("bank: 12 hex digits, leading zero kept", items, "B2", s,
            QJsonValue(QStringLiteral("0123456789ab")), general);
        add("position", items, "C2", n, QJsonValue(1), general);
        add("first line, Cyrillic", items, "D2", s, QJsonValue(QStringLiteral("Что такое «бит»?")),
            general);
        add("F rounded to one decimal", items, "E2", n, QJsonValue(66.7), decimal);
        add("D rounded down", items, "F2", n, QJsonValue(45.0), decimal);
        add("DE rounded up", items, "G2", n, QJsonValue(53.0), decimal);
        add("chose А", items, "H2", n, QJsonValue(3), general);
        add("chose Б", items, "I2", n, QJsonValue(1), general);
        add("chose В, none", items, "J2", n, QJsonValue(0), general);
        add("no answer", items, "K2", n, QJsonValue(1), general);
        add("key А", items, "L2", s, QJsonValue(QStringLiteral("А")), general);
        add("no flags, empty", items, "M2", n, none, QString());
        add("a question line like a formula stays text", items, "D3", s,
            QJsonValue(QStringLiteral("=1+1")), general);
        add("F of 100", items, "E3", n, QJsonValue(100.0), decimal);
        add("D none: empty", items, "F3", n, none, QString());
        add("DE none: empty", items, "G3", n, none, QString());
        add("key Б", items, "L3", s, QJsonValue(QStringLiteral("Б")), general);
        QTest::newRow("why D is none")
            << items << "M3" << s
            << QJsonValue(QStringLiteral("все ответили верно; D не считается: у всех одна отметка"))
            << general;
        add("past the key: position", items, "C4", n, QJsonValue(21), general);
        add("past the key: F empty", items, "E4", n, none, QString());
        add("past the key: no key", items, "L4", n, none, QString());
        add("past the key: flag", items, "M4", s, QJsonValue(QStringLiteral("не оценивается")),
            general);
        // Row 5 is the question of the second bank, after three of the first. The bank column is
        // empty because that group has no sha256.
        add("unknown bank: empty", items, "B5", n, none, QString());
        add("bank not found: no first line", items, "D5", n, none, QString());
        add("negative D", items, "F5", n, QJsonValue(-12.3), decimal);
        add("key В", items, "L5", s, QJsonValue(QStringLiteral("В")), general);

        add("test: bank file", test, "C2", s, QJsonValue(QStringLiteral("Quest.bse")), general);
        add("test: attempts", test, "E2", n, QJsonValue(4), general);
        add("test: mean", test, "F2", n, QJsonValue(29.3), decimal);
        add("test: sd", test, "G2", n, QJsonValue(5.7), decimal);
        add("test: CIC", test, "H2", n, QJsonValue(71.2), decimal);
        add("test: reading", test, "I2", s, QJsonValue(QStringLiteral("приемлемо")), general);
        add("test: mean none, empty", test, "F3", n, none, QString());
        add("test: note", test, "J3", s, QJsonValue(QStringLiteral("мало попыток")), general);
        add("test: error of measurement, one decimal", test, "K2", n, QJsonValue(3.2), decimal);
        add("test: how to read it", test, "L2", s, QJsonValue(QStringLiteral("±3 балла")), general);
        // 1,233 seconds are 20.55 minutes, and the half goes up to 20.6.
        add("test: median time in minutes", test, "M2", n, QJsonValue(20.6), decimal);
        add("test: no error of measurement, empty", test, "K3", n, none, QString());
        add("test: no median time, empty", test, "M3", n, none, QString());

        // The fixture sets no such figure. One of three letters picked blindly is right in 100 / 3
        // = 33.33 percent of cases, shown as 33.3. The question without a key, in row 4, must have
        // none.
        add("item: chance beside F", items, "N2", n, QJsonValue(33.3), decimal);
        add("item: CIC without it", items, "O2", n, QJsonValue(68.0), decimal);
        add("item: median seconds", items, "P2", n, QJsonValue(41.3), decimal);
        add("item: CIC without it unknown, empty", items, "O3", n, none, QString());
        add("past the key: no chance", items, "N4", n, none, QString());

        const QString options = QStringLiteral("Варианты");
        const QString hundredths = QStringLiteral("0.00");
        add("options: course", options, "A2", n, QJsonValue(1), general);
        add("options: bank", options, "B2", s, QJsonValue(QStringLiteral("0123456789ab")), general);
        add("options: position", options, "C2", n, QJsonValue(1), general);
        add("options: first line", options, "D2", s, QJsonValue(QStringLiteral("Что такое «бит»?")),
            general);
        add("options: А", options, "E2", s, QJsonValue(QStringLiteral("А")), general);
        add("options: the key marked", options, "F2", s, QJsonValue(QStringLiteral("ключ")),
            general);
        add("options: chosen", options, "G2", n, QJsonValue(3), general);
        add("options: the weak third", options, "H2", n, QJsonValue(50.0), decimal);
        add("options: the middle third", options, "I2", n, QJsonValue(100.0), decimal);
        add("options: the strong third", options, "J2", n, QJsonValue(100.0), decimal);
        // r gets two decimals where the percentages get one, and its own number format with them.
        // Rows 2 to 5 are the options of the first question, and row 6 starts the second bank.
        add("options: r, two decimals", options, "K2", n, QJsonValue(0.61), hundredths);
        add("options: a distractor unmarked", options, "F3", n, none, QString());
        add("options: a negative r", options, "K3", n, QJsonValue(-0.33), hundredths);
        add("options: r not computed, empty", options, "K4", n, none, QString());
        add("options: no answer", options, "E5", s, QJsonValue(QStringLiteral("нет ответа")),
            general);
        add("options: an empty third, empty", options, "I5", n, none, QString());
        // -0.005 lies between 0.00 and -0.01 and is expected at the one farther from zero. A
        // writer that rounded halves up or to even would give 0 here.
        add("options: r, a half rounded away from zero", options, "K5", n, QJsonValue(-0.01),
            hundredths);
        add("options: unknown bank", options, "B6", n, none, QString());
        add("options: a likely right answer marked", options, "F6", s,
            QJsonValue(QStringLiteral("вероятно, верный")), general);
        add("options: the key the strong leave", options, "F8", s,
            QJsonValue(QStringLiteral("ключ")), general);
    }

    void cells()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        QFETCH(QString, type);
        QFETCH(QJsonValue, value);
        QFETCH(QString, format);

        const Sheet *found = findSheet(m_full, sheet);
        QVERIFY(found);
        // Asks for the cell before using it. A coordinate that is not there would otherwise yield
        // a default Cell, and the failure would speak of a wrong type instead of naming the
        // missing cell.
        QVERIFY2(found->cells.contains(cell), qPrintable(cell));
        const Cell &read = found->cells.value(cell);
        QCOMPARE(read.type, type);
        // The reader's own date flag must agree with the type: set for the "d" rows and for no
        // other.
        QCOMPARE(read.isDate, type == QStringLiteral("d"));
        if (value.isDouble()) {
            QVERIFY(read.value.isDouble());
            QCOMPARE(read.value.toDouble(), value.toDouble());
        } else {
            QCOMPARE(read.value, value);
        }
        if (!format.isEmpty())
            QCOMPARE(read.format, format);
    }

    // Nothing anywhere is a formula, whatever a student typed.
    void noFormulas()
    {
        // Covers each cell of each sheet in the full workbook, headers included, while
        // cells_data() names only some of them. The failure message gives the place in the form
        // sheet!A1.
        for (const Sheet &sheet : m_full)
            for (auto cell = sheet.cells.cbegin(); cell != sheet.cells.cend(); ++cell)
                QVERIFY2(cell->type != QStringLiteral("f"),
                         qPrintable(sheet.name + u'!' + cell.key()));
    }

    // Every figure of every question, not only the sampled ones: empty, or a number shown
    // with one decimal and holding no more.
    void figuresOneDecimal()
    {
        const Sheet *items = findSheet(m_full, QStringLiteral("Вопросы"));
        QVERIFY(items);
        // Header and four questions. Without this check, a sheet with too few rows would let the
        // loop below end early and prove nothing.
        QCOMPARE(items->rows, 5);
        int figures = 0;
        for (int row = 2; row <= items->rows; ++row) {
            for (const QString &col :
                 {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"),
                  QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("P")}) {
                const QString at = col + QString::number(row);
                const Cell cell = items->cells.value(at);
                // A missing coordinate gives a default Cell with a null value, so it is passed
                // over like an empty one. The count at the end makes up for that.
                if (cell.value.isNull())
                    continue;
                ++figures;
                QVERIFY2(cell.value.isDouble(), qPrintable(at));
                QCOMPARE(cell.type, QStringLiteral("n"));
                QCOMPARE(cell.format, QStringLiteral("0.0"));
                const double value = cell.value.toDouble();
                // Rounding to tenths must leave the number as it is: 12.4 stays 12.4, while a
                // stored 12.37 would become 12.4 and fail, even though the format "0.0" would
                // display both alike.
                QCOMPARE(std::round(value * 10.0) / 10.0, value);
            }
        }
        // Row 2 has six figures, row 3 two (F and chance), row 4 none and row 5 four (F, D, DE and
        // chance). A figure that went missing would be skipped as null above and is caught only by
        // this sum.
        QCOMPARE(figures, 12);
    }

    // A text longer than a cell holds (32,767 UTF-16 units) is cut, not refused: its start,
    // isolated so that its direction marks stay in it, then a mark of how long it was. What
    // fits is kept whole.
    void longTextCut_data()
    {
        // The expected length counts characters, with a no-break space between the groups of
        // digits. The word after it follows the Russian plural: 40,001 takes "знак", 40,002
        // "знака" and 40,000 "знаков", so the numbers in these rows also try the three forms.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("length"); // empty: kept whole
        QTest::addColumn<int>("least");      // characters kept at least
        const QString people = QStringLiteral("Класс"), items = QStringLiteral("Вопросы"),
                      apart = QStringLiteral("Не вошли");
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("name of 32,767 characters, whole")
            << people << "A5" << int(Field::Name) << QString(32767, u'ж') << QString() << 32767;
        QTest::newRow("name of 32,768 characters")
            << people << "A5" << int(Field::Name) << QString(32768, u'ж')
            << QStringLiteral("32\u00a0768 знаков") << 32700;
        // 1,048,576 / 5 is 209,715 in whole numbers; with one more, 209,716 words of five
        // characters make 1,048,580, which is just over 1 MiB and gives two separators in the
        // number.
        QTest::newRow("name of 1 MiB of words")
            << people << "A5" << int(Field::Name)
            << QStringLiteral("Анна ").repeated(1024 * 1024 / 5 + 1)
            << QStringLiteral("1\u00a0048\u00a0580 знаков") << 32700;
        QTest::newRow("question line of 40,000 characters")
            << items << "D3" << int(Field::Question) << QString(40000, u'ж')
            << QStringLiteral("40\u00a0000 знаков") << 32700;
        // 20,000 + 2 + 20,000 = 40,002 characters. Either note alone would fit, so the limit has
        // to be applied to the joined text.
        QTest::newRow("notes longer than a cell together")
            << people << "O2" << int(Field::Notes)
            << QString(20000, u'а') + QStringLiteral("; ") + QString(20000, u'б')
            << QStringLiteral("40\u00a0002 знака") << 32700;
        QTest::newRow("file of an attempt kept apart, 40,001 characters")
            << apart << "G2" << int(Field::Source) << QString(40001, u'ф')
            << QStringLiteral("40\u00a0001 знак") << 32700;
        // Each of these takes two UTF-16 units, so 16,384 of them are 32,768, one over the limit,
        // while the mark counts 16,384. The mark is 33 units long; with the opening isolate that
        // leaves 32,733 of 32,767, an odd number, so a cut at that place would halve a pair.
        QTest::newRow("16,384 characters beyond the BMP, the cut in a pair")
            << people << "A5" << int(Field::Name) << smile.repeated(16384)
            << QStringLiteral("16\u00a0384 знака") << 32700;
        // The two letters alone would not shift the cut against the pairs, but 16,386 takes
        // "знаков", one letter longer than "знака". That leaves 32,732 units, an even number, and
        // the cut falls between two pairs.
        QTest::newRow("two letters and 16,384 beyond the BMP, the cut between pairs")
            << people << "A5" << int(Field::Name) << QStringLiteral("ab") + smile.repeated(16384)
            << QStringLiteral("16\u00a0386 знаков") << 32700;
        // Seven characters typed take thirteen when written, so about 2,520 of them fit in 32,767,
        // some 17,600 characters of the original. The lower bound of 17,000 leaves room for the
        // mark.
        QTest::newRow("escapes typed, 35,000 characters")
            << people << "A5" << int(Field::Name) << QStringLiteral("_x0041_").repeated(5000)
            << QStringLiteral("35\u00a0000 знаков")
            << 17000; // each kept is written as "_x005F_x0041_", which libxlsxwriter counts
    }

    void longTextCut()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, length);
        QFETCH(int, least);

        Report report = fixture();
        set(&report, Field(field), text);
        Book book;
        QString why;
        QVERIFY2(made(report, &book, &why), qPrintable(why));
        const Sheet *found = findSheet(book, sheet);
        QVERIFY(found);
        const Cell read = found->cells.value(cell);
        QCOMPARE(read.type, QStringLiteral("s"));
        const QString shown = read.value.toString();
        // An empty length means the text fits, so it must come back exactly, without the isolate
        // or the mark. The checks below are for cut texts only.
        if (length.isEmpty()) {
            QCOMPARE(shown, text);
            return;
        }
        QVERIFY2(shown.size() <= 32767, qPrintable(QString::number(shown.size())));
        // The mark begins with U+2069, which closes the isolate that U+2068 opens at the start of
        // the cell. Both must survive the cut, or the direction of the kept text would reach into
        // the mark.
        const QString mark = QStringLiteral("\u2069… (обрезано: всего %1)").arg(length);
        QVERIFY2(shown.startsWith(QChar(0x2068)), qPrintable(shown.left(20)));
        QVERIFY2(shown.endsWith(mark), qPrintable(shown.right(60)));
        // Takes off the one opening character and the mark, which leaves the part of the original
        // that was kept. It must be a beginning of the text, unaltered, and no shorter than the
        // bound for this row.
        const QString kept = shown.mid(1, shown.size() - 1 - mark.size());
        QVERIFY(text.startsWith(kept));
        QVERIFY2(kept.size() >= least, qPrintable(QString::number(kept.size())));
        // A high surrogate at the end would be the first half of a pair whose second half was cut
        // off. The length check before it also ensures that there is a last character to look at.
        QVERIFY(!kept.back().isHighSurrogate());
    }

    // A name is read back as it was typed, and what XML cannot carry becomes U+FFFD rather
    // than a file no spreadsheet opens.
    void textAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // For the names that must come back unchanged, so input and expectation cannot drift
        // apart. The rows written out below are those where a character is replaced.
        const auto same = [](const char *row, const QString &name) {
            QTest::newRow(row) << name << name;
        };
        // XML 1.0 does not allow U+0001 and U+001B, but the workbook format has an escape for
        // them, _xHHHH_. They are therefore expected back, unlike the characters further down.
        same("control characters", QStringLiteral("a\u0001b\u001bc\td\ne"));
        // These look like that escape but were typed as they stand. Written without escaping the
        // underscore, "_x0041_" would be read back as "A", and "_x005F_x0042_" as "_x0042_".
        same("typed as a spreadsheet's escapes", QStringLiteral("_x0041_ и _x005F_x0042_"));
        same("spaces around", QStringLiteral("  Анна  "));
        same("a character beyond the BMP", QStringLiteral("Юна \U0001F600"));
        QTest::newRow("U+0000") << QStringLiteral("x") + QChar(0) + QStringLiteral("y")
                                << QStringLiteral("x\ufffdy");
        QTest::newRow("U+FFFF") << QStringLiteral("x\uffffy") << QStringLiteral("x\ufffdy");
        QTest::newRow("U+FFFE") << QStringLiteral("x\ufffey") << QStringLiteral("x\ufffdy");
        // Half of a surrogate pair is not a character and cannot be encoded in UTF-8. Exactly one
        // U+FFFD takes its place, and the letters on both sides stay.
        QTest::newRow("a lone high surrogate")
            << QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y")
            << QStringLiteral("x\ufffdy");
        QTest::newRow("a lone low surrogate")
            << QStringLiteral("x") + QChar(0xdc00) + QStringLiteral("y")
            << QStringLiteral("x\ufffdy");
    }

    void textAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        Report report = fixture();
        // The same name goes into the first row of two sheets, since the class and the records
        // kept apart are separate tables. It is cell A2 in both.
        report.sittings[0].name = name;
        report.apart[0].sitting.name = name;
        Book book;
        QString why;
        QVERIFY2(made(report, &book, &why), qPrintable(why));
        for (const char *title : {"Класс", "Не вошли"}) {
            const Sheet *sheet = findSheet(book, QString::fromUtf8(title));
            QVERIFY2(sheet, title);
            const Cell read = sheet->cells.value(QStringLiteral("A2"));
            QCOMPARE(read.type, QStringLiteral("s"));
            QCOMPARE(read.value.toString(), shown);
        }
    }

    // Values a record can claim that a spreadsheet cannot show as such: a date before its
    // calendar starts or after 9999 is kept as text; a figure that is not finite leaves
    // the cell empty.
    void oddValues_data()
    {
        QTest::addColumn<QDate>("ended"); // of the first attempt, at 10:00 in Moscow
        QTest::addColumn<double>("outside");
        QTest::addColumn<double>("used");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonValue>("value");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // For the rows about dates: the two figures stay at the ordinary values of the fixture,
        // and the cell is always C2. The text form has the same layout as the date format, day
        // first, so 31.12.1899 10:00 reads like its neighbours.
        const auto ended = [](const char *row, QDate date, const char *type, const QString &value) {
            QTest::newRow(row) << date << 7.26 << 742.0 << QStringLiteral("C2")
                               << QString::fromLatin1(type) << QJsonValue(value);
        };
        ended("ended in 1899", QDate(1899, 12, 31), "s", QStringLiteral("31.12.1899 10:00"));
        // The two accepted dates are the first and the last that may be real dates; the rows next
        // to them are one day outside, at 31 December 1899 and 1 January 10000, and become text.
        ended("ended on 1 January 1900, the first day a spreadsheet shows", QDate(1900, 1, 1), "d",
              QStringLiteral("1900-01-01T10:00:00"));
        ended("ended on 31 December 9999", QDate(9999, 12, 31), "d",
              QStringLiteral("9999-12-31T10:00:00"));
        ended("ended in 10000", QDate(10000, 1, 1), "s", QStringLiteral("01.01.10000 10:00"));
        QTest::newRow("an infinite time outside the window")
            << QDate(2026, 3, 2) << inf << 742.0 << QStringLiteral("J2") << QStringLiteral("n")
            << QJsonValue(QJsonValue::Null);
        QTest::newRow("minutes that are not a number")
            << QDate(2026, 3, 2) << 7.26 << nan << QStringLiteral("H2") << QStringLiteral("n")
            << QJsonValue(QJsonValue::Null);
    }

    void oddValues()
    {
        QFETCH(QDate, ended);
        QFETCH(double, outside);
        QFETCH(double, used);
        QFETCH(QString, cell);
        QFETCH(QString, type);
        QFETCH(QJsonValue, value);
        Report report = fixture();
        // The fixed offset of three hours equals the zone set in initTestCase(), so 10:00 is
        // expected as 10:00 and the conversion cannot move a date across the limit.
        report.sittings[0].ended = QDateTime(ended, QTime(10, 0), QTimeZone(3 * 3600));
        report.sittings[0].leftSeconds = outside;
        report.sittings[0].usedSeconds = used;
        Book book;
        QString why;
        QVERIFY2(made(report, &book, &why), qPrintable(why));
        const Sheet *people = findSheet(book, QStringLiteral("Класс"));
        QVERIFY(people);
        const Cell read = people->cells.value(cell);
        QCOMPARE(read.type, type);
        // The values here are texts or null, so they can be compared directly, without the detour
        // through doubles that cells() takes.
        QCOMPARE(read.value, value);
    }

    // A year's 100,000 attempts are written a row at a time: the workbook holds them all,
    // and making it takes little memory beyond the report's own.
    void yearInLittleMemory()
    {
        Report report;
        constexpr int attempts = 100000;
        report.sittings.reserve(attempts);
        for (int i = 0; i < attempts; ++i) {
            // Courses alternate between 1 and 2 and the points run through the even numbers from 0
            // to 40, while each name and file is different, so the texts cannot be shared between
            // rows.
            Sitting s = sitting(QStringLiteral("Студент %1").arg(i + 1), 1 + i % 2, 2 * (i % 21),
                                QStringLiteral("4"));
            s.ended = s.ended.addSecs(97LL * i);
            s.source = QStringLiteral("%1.json").arg(i, 32, 16, QLatin1Char('0'));
            report.sittings.append(s);
        }
        // What earlier tests freed goes back to the system, or the writer would reuse it
        // unseen; the peak starts again from here.
        malloc_trim(0);
        // Writing 5 here makes Linux set the peak, VmHWM, back to the present size. The stream is
        // a temporary and is closed at the end of the statement, so the value has arrived before
        // the next figure is read.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmRSS:");
        QString error;
        const QByteArray bytes = report::xlsxReport(report, &error);
        // Has to be read before the workbook is read back, as that would raise the peak too. The
        // difference includes the finished bytes, which are still held in memory.
        const long grown = statusKiB("VmHWM:") - before;
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        QList<Shape> shapes;
        QString why;
        QVERIFY2(readShape(bytes, &shapes, &why), qPrintable(why));
        QCOMPARE(shapes.first().dimension, QStringLiteral("A1:R100001"));
#ifdef __SANITIZE_ADDRESS__
        // Placed after the check of the row count, so that the workbook's completeness is still
        // tested under the sanitizer and only the memory limit is left out.
        QSKIP("AddressSanitizer holds freed memory back, so the peak says nothing here");
#endif
        // Both figures are in KiB, so the limit is 32 MiB for 100,000 rows.
        QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
    }
    // More rows of questions than a sheet holds (1,048,576 with its header), as records
    // each naming a bank version of their own can make: the table goes on in a sheet of the
    // same name and a number, with its header, and nothing is lost.
    void rowsBeyondASheet()
    {
        Report report;
        // A sheet has room for 1,048,575 rows under its header, so 20,972 versions of 50 blocks
        // each are 25 rows too many.
        constexpr int versions = 20972, blocks = 50; // 1,048,600 rows
        report.groups.reserve(versions);
        for (int v = 0; v < versions; ++v) {
            BankGroup group;
            group.course = 1 + v % 2;
            // Twelve digits, as many as the sheets show, and different for each version, so the
            // bank column tells which version a row belongs to.
            group.sha256 = QStringLiteral("%1").arg(v, 12, 16, QLatin1Char('0'));
            group.blocks = blocks;
            group.attempts = 1;
            group.items.reserve(blocks);
            for (int position = 1; position <= blocks; ++position) {
                // Only the position is set. There are no options, so the sheet for them stays at
                // its header and only the questions run over.
                ItemRow row;
                row.position = position;
                group.items.append(row);
            }
            report.groups.append(group);
        }
        QString error;
        const QByteArray bytes = report::xlsxReport(report, &error);
        QVERIFY2(!bytes.isEmpty(), qPrintable(error));
        QVERIFY(tmpEmpty());
        QList<Shape> shapes;
        QString why;
        QVERIFY2(readShape(bytes, &shapes, &why), qPrintable(why));
        QStringList names;
        for (const Shape &shape : shapes)
            names.append(shape.name);
        QCOMPARE(names, (QStringList{QStringLiteral("Класс"), QStringLiteral("Вопросы"),
                                     QStringLiteral("Вопросы 2"), QStringLiteral("Варианты"),
                                     QStringLiteral("Тест"), QStringLiteral("Не вошли")}));
        // Indexes count the continuation sheet: 1 is the full sheet of questions, 2 its
        // continuation, and the test sheet moves from 3 to 4. The first must be filled to the last
        // row, and the test sheet holds 20,972 banks and a header.
        QCOMPARE(shapes.at(1).dimension, QStringLiteral("A1:P1048576"));
        QCOMPARE(shapes.at(4).dimension, QStringLiteral("A1:M20973"));
        const Shape &rest = shapes.at(2);
        // 1,048,600 - 1,048,575 = 25 rows, and the repeated header makes 26. That is few enough
        // for the script to list the rows themselves, which the checks below need.
        QCOMPARE(rest.dimension, QStringLiteral("A1:P26"));
        QCOMPARE(rest.rows.size(), 26);
        QStringList header;
        for (const QJsonValue &title : rest.rows.first())
            header.append(title.toString());
        QCOMPARE(header, questionsHeader);
        // 1,048,575 rows on the first sheet: the last version's first 25 blocks. The other
        // 25 are here, the last of them the last version's last block.
        QCOMPARE(rest.rows.at(1).at(1).toString(),
                 QStringLiteral("%1").arg(versions - 1, 12, 16, QLatin1Char('0')));
        // Index 0 is the header, so row 1 is the first that ran over; its column 2 is the
        // position. 20,971 versions fill 1,048,550 rows and leave 25 for the last one, so the
        // continuation starts at position 26.
        QCOMPARE(rest.rows.at(1).at(2).toInt(), 26);
        QCOMPARE(rest.rows.last().at(2).toInt(), blocks);
    }
};

// Supplies main() with a QCoreApplication, which is enough for QProcess and needs no display. The
// include after it is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestReportXlsx)
#include "tst_reportxlsx.moc"
