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

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <ctime>

using report::BankGroup;
using report::ItemRow;
using report::Report;
using report::Sitting;

namespace {

// One cell of a sheet. readBack() fills it with a brace list in declaration order, so reordering
// these fields means changing that list as well.
struct Cell
{
    QString type; // openpyxl's data_type: 'n' number (or empty), 's' string, 'd' date, 'f' formula
    // Kept as JSON so that a number, a text and an empty cell (null) stay distinct: an empty cell
    // must not compare equal to 0 or to "".
    QJsonValue value;
    QString format;
    bool isDate = false;
};

// One worksheet as read back. A "freeze" of "A2" means that row 1 stays in view, and "filter" is a
// range such as "A1:L7".
struct Sheet
{
    QString name;
    QString freeze;
    QString filter;
    QMap<QString, Cell> cells; // by coordinate, "A1"
    // The highest row number among the cells, header included; 0 when the sheet has no cells.
    int rows = 0;
};

using Book = QList<Sheet>;

// Used both as a name in fixture() and as the expected text in cells_data(), so the two cannot
// drift apart.
const QString hyperlink = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");

// A complete sitting that fixture() then alters. "end" is left at its default, which the tests
// expect to read "до конца"; answers are half the points, so 36 points give 18.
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
    // 1530 seconds, the same 25 min 30 s that lie between the start and the end above.
    s.usedSeconds = 25.5 * 60;
    s.leftCount = 0;
    s.leftSeconds = 0.0;
    s.host = QStringLiteral("pc-01");
    s.detailed = true;
    return s;
}

// One question's row. The key and the three figures are optional, and std::nullopt is how a caller
// asks for an empty cell in the sheet.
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
    // Order matters here: sittings land in rows 2 to 7 of the class sheet as they are appended,
    // and cells_data() addresses them by coordinate. Inserting one in the middle shifts every
    // expectation below it.
    Report report;
    Sitting anna = sitting(QStringLiteral("Щукина-Ёлкина Анна"), 1, 36, QStringLiteral("5"));
    anna.answered = 18;
    anna.usedSeconds = 742.0; // 12.37 minutes
    anna.leftCount = 2;
    // Rounds up at the first decimal: 7.26 is expected as 7.3.
    anna.leftSeconds = 7.26;
    anna.host = QStringLiteral("Кабинет-12");
    report.sittings.append(anna);

    Sitting link = sitting(hyperlink, 2, 20, QStringLiteral("2"));
    link.end = results::End::Time;
    report.sittings.append(link);
    Sitting plus = sitting(QStringLiteral("+7"), 1, 28, QStringLiteral("4"));
    plus.end = results::End::Closed;
    report.sittings.append(plus);
    report.sittings.append(sitting(QStringLiteral("-2"), 1, 22, QStringLiteral("3")));
    report.sittings.append(sitting(QStringLiteral("@A1"), 1, 30, QStringLiteral("4")));

    Sitting journal = sitting(QStringLiteral("Иванов Пётр"), 2, 24, QStringLiteral("3"));
    // What a journal cannot tell is emptied rather than set to zero, because the tests expect
    // blank cells in H7, I7, J7 and L7. "ended" is kept, so C7 must still hold a date.
    journal.id.clear();
    journal.started = {};
    journal.usedSeconds.reset();
    journal.leftCount.reset();
    journal.leftSeconds.reset();
    journal.host.clear();
    journal.detailed = false;
    report.sittings.append(journal);

    // The questions of all banks share one sheet: this bank's three items take rows 2 to 4, and
    // the next bank's single item takes row 5. On the test sheet each bank is one row, 2 and 3.
    BankGroup known;
    known.course = 1;
    // Starts with a zero and has digits before its letters, so a loss of the leading zero would
    // show. Only the first 12 of the 64 digits are expected in the sheet.
    known.sha256 =
        QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    known.bankFile = QStringLiteral("Quest.bse");
    known.blocks = 21;
    known.bankFound = true;
    known.attempts = 4;
    known.mean = 29.0 + 1.0 / 3.0;
    known.standardDeviation = 5.678;
    // Tells one rounding from two: straight to one decimal it is 71.2, but by way of 71.25 it
    // could become 71.3.
    known.internalConsistency = 71.249;
    known.consistencyReading = QStringLiteral("приемлемо");
    // The figures round in both directions: 66.67 to 66.7, 45.04 to 45.0 and 52.97 to 53.0.
    ItemRow first = item(1, u'А', 200.0 / 3.0, 45.04, 52.97);
    first.firstLine = QStringLiteral("Что такое «бит»?");
    // Counts in column order: А, Б, В, then no answer. They are expected in H2 to K2 as 3, 1, 0
    // and 1.
    first.chosen = {3, 1, 0, 1};
    known.items.append(first);
    ItemRow same = item(2, u'Б', 100.0, std::nullopt, std::nullopt);
    same.firstLine = QStringLiteral("=1+1");
    same.chosen = {0, 4, 0, 0};
    // Two flags for one cell: M3 must show them joined by "; ".
    same.flags = QStringList{QStringLiteral("все ответили верно"),
                             QStringLiteral("D не считается: у всех одна отметка")};
    known.items.append(same);
    // No key and no figures at all, yet the row must still appear with its position, its line and
    // its flag.
    ItemRow extra = item(21, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    extra.firstLine = QStringLiteral("Вопрос сверх ключа");
    extra.flags = QStringList{QStringLiteral("не оценивается")};
    known.items.append(extra);
    report.groups.append(known);

    // The hash, the mean and the other statistics stay unset, so B5 on the questions sheet and F3
    // on the test sheet are expected to be empty.
    BankGroup unnamed;
    unnamed.course = 2;
    unnamed.bankFile = QStringLiteral("Quest2.bse");
    unnamed.blocks = 20;
    unnamed.attempts = 1;
    unnamed.notes = QStringList{QStringLiteral("мало попыток")};
    // Negative figures keep their sign and round by size: -12.34 becomes -12.3. The first line is
    // left unset, which is what makes D5 empty.
    ItemRow wrong = item(1, u'В', 50.0, -12.34, -20.0);
    wrong.chosen = {1, 0, 1, 0};
    unnamed.items.append(wrong);
    report.groups.append(unnamed);
    return report;
}

// Twelve titles, columns A to L. sheets() compares the whole list in order, so a new column
// changes this list, the filter ranges in sheets_data() and the coordinates in cells_data() to its
// right.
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
                                 QStringLiteral("Компьютер")};
// Thirteen titles, A to M. The titles F, D and DE stand in the sheet's columns E, F and G, so the
// cell "F2" holds a D, not an F.
const QStringList questionsHeader = {
    QStringLiteral("Курс"),   QStringLiteral("Банк"),       QStringLiteral("Позиция"),
    QStringLiteral("Вопрос"), QStringLiteral("F"),          QStringLiteral("D"),
    QStringLiteral("DE"),     QStringLiteral("А"),          QStringLiteral("Б"),
    QStringLiteral("В"),      QStringLiteral("нет ответа"), QStringLiteral("ключ"),
    QStringLiteral("отметка")};
// Ten titles, columns A to J, with one row per bank under them.
const QStringList testHeader = {QStringLiteral("Курс"),           QStringLiteral("Банк"),
                                QStringLiteral("Файл банка"),     QStringLiteral("Блоков"),
                                QStringLiteral("Попыток"),        QStringLiteral("Среднее"),
                                QStringLiteral("Ст. отклонение"), QStringLiteral("CIC, %"),
                                QStringLiteral("Что значит"),     QStringLiteral("Замечания")};

// The letter for a zero-based column: 0 gives "A", 12 gives "M". It holds for 0 to 25 only, since
// it never makes a two-letter name.
QString column(int index)
{
    return QString(QChar(u'A' + index));
}

// Finds a sheet by its exact name, or gives nullptr, which callers check before use. The pointer
// leads into the book itself and lasts only while that book is unchanged.
const Sheet *findSheet(const Book &book, const QString &name)
{
    for (const Sheet &sheet : book)
        if (sheet.name == name)
            return &sheet;
    return nullptr;
}

} // namespace

// initTestCase() writes and reads both workbooks once; the sheet and cell tests then only look at
// m_full and m_empty. libraryErrors() alone writes workbooks of its own, relying on the
// environment set up there.
class TestReportXlsx : public QObject
{
    Q_OBJECT

private:
    // Holds the made locale, the workbook handed to Python and the writer's temporary folder; all
    // of it is deleted with this object.
    QTemporaryDir m_work;
    QString m_tmp; // the writer's temporary folder: empty again after every workbook
    // fixture() as read back from its workbook.
    Book m_full;
    // A default Report as read back: the three sheets with their headers and no rows under them.
    Book m_empty;

    // A locale whose decimal point is a comma, made here when the system has none.
    bool commaLocale(QString *why)
    {
        // setlocale() returns null and changes nothing when the locale is missing. When it
        // succeeds, the comma applies to the whole process and stays for the rest of the run.
        if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
            const QString made = m_work.filePath(QStringLiteral("locale"));
            QDir().mkpath(made);
            QProcess localedef;
            // The last argument contains slashes, so localedef writes to that path instead of the
            // system's locale archive, which would need more rights.
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                             QStringLiteral("UTF-8"), made + QStringLiteral("/ru_RU.UTF-8")});
            localedef.waitForFinished(60000);
            // Must be set before the second setlocale(), since this is where the C library looks
            // for the locale just made.
            qputenv("LOCPATH", QFile::encodeName(made));
            // Asking for the locale again decides whether localedef succeeded; its exit code is
            // not looked at. Its error output goes into the reason.
            if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) {
                *why = QStringLiteral("no ru_RU.UTF-8 locale, and localedef could not make one "
                                      "(install the locales package): ") +
                       QString::fromLocal8Bit(localedef.readAllStandardError());
                return false;
            }
        }
        return true;
    }

    // The workbook as openpyxl reads it.
    bool readBack(const QByteArray &bytes, Book *book, QString *why)
    {
        // Both KURSTEST_ macros are string literals supplied by the build. An empty interpreter
        // path is reported as a failure, not skipped, because no other test can run without the
        // workbook read back.
        const QString python = QStringLiteral(KURSTEST_PYTHON3);
        if (python.isEmpty()) {
            *why = QStringLiteral("no python3 was found when the build was configured");
            return false;
        }
        // One name for every call: opening for writing truncates it, so the second workbook
        // replaces the first.
        const QString file = m_work.filePath(QStringLiteral("read.xlsx"));
        QFile out(file);
        // A short write counts as a failure too; otherwise Python would be blamed for a damaged
        // workbook.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            *why = out.errorString();
            return false;
        }
        // Closed before Python starts, so that buffered bytes reach the disk and the reader sees
        // the whole file.
        out.close();
        QProcess reader;
        reader.start(python, {QStringLiteral(KURSTEST_READ_XLSX), file});
        // Covers a program that did not start, one still running after 60 seconds and one that
        // crashed. A script that ran but failed is handled next, where its own error output says
        // more.
        if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit) {
            *why = python + QStringLiteral(": ") + reader.errorString();
            return false;
        }
        if (reader.exitCode() != 0) {
            *why = QString::fromUtf8(reader.readAllStandardError());
            return false;
        }
        QJsonParseError parsed;
        const QJsonDocument json = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parsed);
        if (parsed.error != QJsonParseError::NoError) {
            *why = parsed.errorString();
            return false;
        }
        // Cleared only once the output has parsed, so after a failure the caller's book is as it
        // was.
        book->clear();
        // Missing keys do not stop the reading: they turn into empty strings, null values or empty
        // lists, and the mismatch shows up later in the comparisons.
        for (const QJsonValue &s : json.object().value(QStringLiteral("sheets")).toArray()) {
            const QJsonObject object = s.toObject();
            Sheet sheet;
            sheet.name = object.value(QStringLiteral("name")).toString();
            sheet.freeze = object.value(QStringLiteral("freeze")).toString();
            sheet.filter = object.value(QStringLiteral("filter")).toString();
            for (const QJsonValue &c : object.value(QStringLiteral("cells")).toArray()) {
                const QJsonObject o = c.toObject();
                const QString coordinate = o.value(QStringLiteral("cell")).toString();
                sheet.cells.insert(coordinate, {o.value(QStringLiteral("type")).toString(),
                                                o.value(QStringLiteral("value")),
                                                o.value(QStringLiteral("format")).toString(),
                                                o.value(QStringLiteral("is_date")).toBool()});
                // Drops one column letter, so "L7" gives 7. A two-letter column would not be
                // counted: "AA7" leaves "A7", which converts to 0.
                sheet.rows = std::max(sheet.rows, coordinate.mid(1).toInt());
            }
            book->append(sheet);
        }
        return true;
    }

    // Hidden entries count as well, so a leftover whose name starts with a dot is noticed.
    bool tmpEmpty() const
    {
        return QDir(m_tmp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    // Qt Test runs this before the other slots and runs none of them if it fails. The time zone,
    // the locale and the temporary folder must all be set before the first xlsxReport() call,
    // since the results depend on them.
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // Times are written on the teacher's clock: here three hours east of UTC.
        qputenv("TZ", "MSK-3");
        // Makes the C library take up the new TZ. POSIX counts the offset westward, so "MSK-3" is
        // UTC+3, and the fixture's end at 07:15:30 UTC must read 10:15:30.
        tzset();
        // Under a locale with a decimal comma, as on a Russian desktop: the numbers in the
        // file must still be written with a point.
        QString why;
        QVERIFY2(commaLocale(&why), qPrintable(why));
        // Makes sure the comma is really in force; without it, a workbook with correct numbers
        // would prove nothing about the locale.
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
        // The writer's own temporary files go here, to be seen gone.
        m_tmp = m_work.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(m_tmp));
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        // Confirms that Qt has picked up TMPDIR, so that tmpEmpty() watches the folder Qt regards
        // as temporary.
        QCOMPARE(QDir::tempPath(), m_tmp);

        // Each report is paired with the book that receives it. The empty Report checks that a
        // workbook is still produced when there is nothing to list.
        const std::pair<Report, Book *> reports[] = {{fixture(), &m_full}, {Report{}, &m_empty}};
        for (const auto &[report, book] : reports) {
            QString error;
            const QByteArray bytes = report::xlsxReport(report, &error);
            QVERIFY2(!bytes.isEmpty(), qPrintable(error));
            // Checked after each workbook, so a leftover is tied to the report that caused it.
            QVERIFY(tmpEmpty());
            QVERIFY2(readBack(bytes, book, &why), qPrintable(why));
        }
    }

    // The filter's last row is the header plus the data: six sittings give L7, four questions M5
    // and two banks J3. Without data it ends at row 1.
    void sheets_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("filter");

        QTest::newRow("class") << true << QStringLiteral("Класс") << classHeader
                               << QStringLiteral("A1:L7");
        QTest::newRow("questions")
            << true << QStringLiteral("Вопросы") << questionsHeader << QStringLiteral("A1:M5");
        QTest::newRow("test") << true << QStringLiteral("Тест") << testHeader
                              << QStringLiteral("A1:J3");
        QTest::newRow("no sittings: class")
            << false << QStringLiteral("Класс") << classHeader << QStringLiteral("A1:L1");
        QTest::newRow("no sittings: questions")
            << false << QStringLiteral("Вопросы") << questionsHeader << QStringLiteral("A1:M1");
        QTest::newRow("no sittings: test")
            << false << QStringLiteral("Тест") << testHeader << QStringLiteral("A1:J1");
    }

    // Each sheet in its place: one header row, frozen, and a filter over the whole table.
    void sheets()
    {
        QFETCH(bool, full);
        QFETCH(QString, sheet);
        QFETCH(QStringList, header);
        QFETCH(QString, filter);

        const Book &book = full ? m_full : m_empty;
        QStringList names;
        for (const Sheet &s : book)
            names.append(s.name);
        // All three sheets are compared in order, so an extra, missing or moved sheet fails every
        // row of this test.
        QCOMPARE(names, (QStringList{QStringLiteral("Класс"), QStringLiteral("Вопросы"),
                                     QStringLiteral("Тест")}));
        const Sheet *found = findSheet(book, sheet);
        QVERIFY(found);
        QStringList titles;
        // Runs to the first missing title rather than to the expected count, so a surplus column
        // makes the list longer and fails the comparison, and a gap cuts it short.
        for (int col = 0; found->cells.contains(column(col) + u'1'); ++col) {
            const Cell &cell = found->cells.value(column(col) + u'1');
            QCOMPARE(cell.type, QStringLiteral("s"));
            titles.append(cell.value.toString());
        }
        QCOMPARE(titles, header);
        QCOMPARE(found->freeze, QStringLiteral("A2"));
        QCOMPARE(found->filter, filter);
    }

    // Each row pins one cell that fixture() is known to produce. An empty cell is written as type
    // "n" with a null value, and it must still be listed by the reader, since cells() requires the
    // coordinate to exist.
    void cells_data()
    {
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
        const QJsonValue none(QJsonValue::Null);

        // The columns' types, with the cell's coordinate as plain text.
        const auto add = [](const char *name, const QString &sheet, const char *cell,
                            const QString &type, const QJsonValue &value, const QString &format) {
            QTest::newRow(name) << sheet << QString::fromLatin1(cell) << type << value << format;
        };

        add("Cyrillic name, exact", people, "A2", s,
            QJsonValue(QStringLiteral("Щукина-Ёлкина Анна")), general);
        add("course is a number", people, "B2", n, QJsonValue(1), general);
        // The stored value keeps the seconds, 10:15:30, though the format shows only hours and
        // minutes.
        add("end on the teacher's clock", people, "C2", d,
            QJsonValue(QStringLiteral("2026-03-02T10:15:30")), date);
        add("points", people, "D2", n, QJsonValue(36), general);
        // The fixture gives the grade as the text "5"; the sheet must hold the number 5.
        add("grade is a number", people, "E2", n, QJsonValue(5), general);
        add("answers counted", people, "F2", n, QJsonValue(18), general);
        add("questions", people, "G2", n, QJsonValue(20), general);
        // 742 seconds are 12.3667 minutes. The cell itself must hold 12.4, not the full value
        // merely displayed with one decimal.
        add("minutes, one decimal", people, "H2", n, QJsonValue(12.4), decimal);
        add("window left, times", people, "I2", n, QJsonValue(2), general);
        add("outside, seconds", people, "J2", n, QJsonValue(7.3), decimal);
        add("ended by answers", people, "K2", s, QJsonValue(QStringLiteral("до конца")), general);
        add("Cyrillic host", people, "L2", s, QJsonValue(QStringLiteral("Кабинет-12")), general);
        // The type matters as much as the text here: "s" and not "f", with the equals sign kept
        // and no quote mark added.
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

        add("item course", items, "A2", n, QJsonValue(1), general);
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
        // A count of nobody is a real 0, unlike an unknown value, which leaves the cell empty.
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
        add("unknown bank: empty", items, "B5", n, none, QString());
        add("bank not found: no first line", items, "D5", n, none, QString());
        add("negative D", items, "F5", n, QJsonValue(-12.3), decimal);
        add("key В", items, "L5", s, QJsonValue(QStringLiteral("В")), general);

        add("test: bank file", test, "C2", s, QJsonValue(QStringLiteral("Quest.bse")), general);
        add("test: attempts", test, "E2", n, QJsonValue(4), general);
        // 29.333 becomes 29.3, and below it 5.678 becomes 5.7: statistics are rounded in the same
        // way as the figures of single questions.
        add("test: mean", test, "F2", n, QJsonValue(29.3), decimal);
        add("test: sd", test, "G2", n, QJsonValue(5.7), decimal);
        add("test: CIC", test, "H2", n, QJsonValue(71.2), decimal);
        add("test: reading", test, "I2", s, QJsonValue(QStringLiteral("приемлемо")), general);
        add("test: mean none, empty", test, "F3", n, none, QString());
        add("test: note", test, "J3", s, QJsonValue(QStringLiteral("мало попыток")), general);
    }

    // Checks one cell of the full workbook against its row: type, date flag, value and, where one
    // is given, number format.
    void cells()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, cell);
        QFETCH(QString, type);
        QFETCH(QJsonValue, value);
        QFETCH(QString, format);

        const Sheet *found = findSheet(m_full, sheet);
        QVERIFY(found);
        // value() would return a default Cell for an absent key, so this names the missing
        // coordinate instead of failing later on an empty type.
        QVERIFY2(found->cells.contains(cell), qPrintable(cell));
        const Cell &read = found->cells.value(cell);
        QCOMPARE(read.type, type);
        QCOMPARE(read.isDate, type == QStringLiteral("d"));
        // Numbers go through QCOMPARE's tolerant comparison of doubles, so the last binary digit
        // does not matter. Texts, dates and nulls below must match exactly.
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
        // Walks every cell read from the full workbook, headers included, so a text column not
        // sampled in cells_data() is covered too.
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
        // The header and four questions; it guards the loop below against running over too few
        // rows.
        QCOMPARE(items->rows, 5);
        int figures = 0;
        for (int row = 2; row <= items->rows; ++row) {
            for (const QString &col :
                 {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")}) {
                const QString at = col + QString::number(row);
                const Cell cell = items->cells.value(at);
                // Empty is allowed, but it is not counted, so the total at the end notices a
                // figure that has gone missing.
                if (cell.value.isNull())
                    continue;
                ++figures;
                QVERIFY2(cell.value.isDouble(), qPrintable(at));
                QCOMPARE(cell.type, QStringLiteral("n"));
                QCOMPARE(cell.format, QStringLiteral("0.0"));
                const double value = cell.value.toDouble();
                // Rounding again must change nothing: 66.7 gives 667, then 66.7. An unrounded
                // 66.6667 would also give 66.7 and so differ from itself.
                QCOMPARE(std::round(value * 10.0) / 10.0, value);
            }
        }
        // Three figures in row 2, only the F of 100 in row 3, none in row 4 and three in row 5.
        QCOMPARE(figures, 7);
    }

    // The two cases put the long text on different sheets, the name on the class sheet and the
    // question line on the questions sheet, so both must report a refused string.
    void libraryErrors_data()
    {
        QTest::addColumn<bool>("inName");
        QTest::newRow("name longer than a cell holds") << true;
        QTest::newRow("question line longer than a cell holds") << false;
    }

    // What libxlsxwriter refuses comes back as its own words, with no bytes and nothing left
    // in the temporary folder.
    void libraryErrors()
    {
        QFETCH(bool, inName);

        // A fresh copy, so the overlong text does not touch m_full.
        Report report = fixture();
        // Over the 32,767 characters a spreadsheet cell can hold, the limit that libxlsxwriter
        // enforces.
        const QString tooLong(40000, u'ж');
        if (inName)
            report.sittings[3].name = tooLong;
        else
            report.groups[0].items[1].firstLine = tooLong;
        QString error;
        const QByteArray bytes = report::xlsxReport(report, &error);
        QVERIFY(bytes.isEmpty());
        // The wording is asked of the library, so the test does not depend on its version, and
        // "contains" leaves room for text around it.
        QVERIFY2(
            error.contains(QString::fromUtf8(lxw_strerror(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED))),
            qPrintable(error));
        // The failing path has to clean up as well as the successful one.
        QVERIFY(tmpEmpty());
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestReportXlsx)
#include "tst_reportxlsx.moc"
