// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Xlsx.h"

#include "XlsxSystem.h"
#include "scoring/Scoring.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace report {

namespace {

// F when every student guesses among the three options.
constexpr double chanceFacility = 100.0 / static_cast<double>(scoring::Options.size());

double oneDecimal(double value)
{
    return std::round(value * 10.0) / 10.0;
}

// What a cell holds at most, in UTF-16 units as Excel counts; libxlsxwriter refuses more,
// counting code points.
constexpr qsizetype cellMax = 32767;

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "40 000 знаков": how long a text was, in characters as a reader counts them.
QString lengthWords(const QString &text)
{
    qsizetype n = text.size();
    for (const QChar c : text)
        n -= c.isLowSurrogate();
    const qsizetype tens = n % 100, units = n % 10;
    const char *word = units == 1 && tens != 11                               ? "знак"
                       : units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? "знака"
                                                                              : "знаков";
    return QLocale(QLocale::Russian).toString(n) + u' ' + QString::fromUtf8(word);
}

// A student's text as a cell shows it. What XML cannot carry (U+FFFE, U+FFFF, a lone
// surrogate) would make the file unreadable, and U+0000 would end the text there for the C
// library, so each becomes U+FFFD; libxlsxwriter writes the
// control characters as "_x0001_", which a spreadsheet reads back as the character, so text
// typed in that form has its "_" written as "_x005F_" to be read back as typed. Longer than a
// cell holds, its start is kept, isolated so that its direction marks cannot turn the words
// after it, which say that it was cut and from how much.
QByteArray cellText(const QString &value)
{
    const qsizetype size = value.size();
    const bool plain =
        size <= cellMax && std::none_of(value.begin(), value.end(), [](QChar c) {
            return c == u'_' || c.isNull() || c.isSurrogate() || c.unicode() >= 0xfffe;
        });
    if (plain)
        return value.toUtf8();
    QString text;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < size && value.at(i + 1).isLowSurrogate()) {
            text += c;
            text += value.at(++i);
        } else if (c.isNull() || c.isSurrogate() || c.unicode() >= 0xfffe) {
            text += QChar::ReplacementCharacter;
        } else if (c == u'_' && i + 6 < size && value.at(i + 1) == u'x' && isHex(value.at(i + 2)) &&
                   isHex(value.at(i + 3)) && isHex(value.at(i + 4)) && isHex(value.at(i + 5)) &&
                   value.at(i + 6) == u'_') {
            text += QLatin1String("_x005F_");
        } else {
            text += c;
        }
    }
    if (text.size() <= cellMax)
        return text.toUtf8();

    const QString mark = QStringLiteral("… (обрезано: всего %1)").arg(lengthWords(value));
    // Within the limit both ways of counting, with the isolate's two marks; "_x005F_" shows
    // as one character, but libxlsxwriter counts seven.
    qsizetype keep = cellMax - 2 - mark.size();
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    const qsizetype escape = text.lastIndexOf(QLatin1String("_x005F_"), keep - 1);
    if (escape >= 0 && escape + 7 > keep)
        keep = escape; // not half an escape
    text.truncate(keep);
    return (QChar(0x2068) + text + QChar(0x2069) + mark).toUtf8();
}

struct Column
{
    QString title;
    double width;
};

struct Formats
{
    lxw_format *bold = nullptr;
    lxw_format *date = nullptr;
    lxw_format *decimal = nullptr;
    lxw_format *hundredths = nullptr; // a correlation
    lxw_format *key = nullptr;
};

// The workbook being written, and the first error libxlsxwriter reported: every later call
// is skipped, as the workbook is thrown away anyway.
struct Book
{
    lxw_workbook *workbook = nullptr;
    lxw_error status = LXW_NO_ERROR;
    Formats formats;
    // The teacher's own clock, as the page has it. Found once: Qt's local time asks the C
    // library, which reads /etc/localtime again for each of 100,000 times. Where Qt's idea of
    // the system's zone differs from the C library's, local time it is, slow or not.
    QTimeZone clock = [] {
        const QTimeZone system = QTimeZone::systemTimeZone();
        const QDateTime now = QDateTime::currentDateTime();
        return system.isValid() && system.offsetFromUtc(now) == now.offsetFromUtc() ? system
                                                                                    : QTimeZone();
    }();

    void keep(lxw_error error)
    {
        if (status == LXW_NO_ERROR)
            status = error;
    }
};

// One table of the workbook, written row by row, as constant_memory wants them: a header
// row, frozen, the columns' widths, a filter over the rows. A table longer than a sheet goes
// on to another of the same name with a number, "Вопросы 2", with its header again.
class Table
{
public:
    Table(Book &book, const char *name, std::initializer_list<Column> columns)
        : m_book(book), m_name(name), m_columns(columns)
    {
        addSheet();
    }
    ~Table() { finishSheet(); }
    Q_DISABLE_COPY_MOVE(Table)

    // Starts the next row.
    void next()
    {
        if (m_row + 1 >= LXW_ROW_MAX) {
            finishSheet();
            addSheet();
        }
        ++m_row;
    }

    // Always a string, never a formula: a name typed as "=HYPERLINK(...)" or "+7" stays
    // the text the student typed. An empty text leaves the cell empty.
    void text(lxw_col_t col, const QString &value, lxw_format *format = nullptr)
    {
        if (!value.isEmpty())
            write(m_row, col, value, format);
    }

    // A number that is not finite would be written as "nan" or "inf", which no spreadsheet
    // opens: the cell stays empty.
    void number(lxw_col_t col, double value, lxw_format *format = nullptr)
    {
        if (ok() && std::isfinite(value))
            m_book.keep(worksheet_write_number(m_sheet, m_row, col, value, format));
    }

    // Shown with one decimal, and rounded so that a copied or summed figure is the one
    // shown. None leaves the cell empty: a 0 or a dash would read as a figure.
    void figure(lxw_col_t col, std::optional<double> value)
    {
        if (value)
            number(col, oneDecimal(*value), m_book.formats.decimal);
    }

    // The same with two decimals, for a correlation from −1 to 1.
    void correlation(lxw_col_t col, std::optional<double> value)
    {
        if (value)
            number(col, std::round(*value * 100.0) / 100.0, m_book.formats.hundredths);
    }

    void dateTime(lxw_col_t col, const QDateTime &value)
    {
        if (!value.isValid() || !ok())
            return;
        // The teacher's own clock, as the class saw it.
        const QDateTime local =
            m_book.clock.isValid() ? value.toTimeZone(m_book.clock) : value.toLocalTime();
        // A spreadsheet's dates run from 1 January 1900 to the end of 9999; outside them a
        // record's date is kept as text.
        if (local.date() < QDate(1900, 1, 1) || local.date() > QDate(9999, 12, 31)) {
            text(col, local.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
            return;
        }
        lxw_datetime cell{
            local.date().year(),   local.date().month(),
            local.date().day(),    local.time().hour(),
            local.time().minute(), local.time().second() + local.time().msec() / 1000.0};
        m_book.keep(worksheet_write_datetime(m_sheet, m_row, col, &cell, m_book.formats.date));
    }

private:
    bool ok() const { return m_book.status == LXW_NO_ERROR && m_sheet; }

    void write(lxw_row_t row, lxw_col_t col, const QString &value, lxw_format *format)
    {
        if (ok())
            m_book.keep(
                worksheet_write_string(m_sheet, row, col, cellText(value).constData(), format));
    }

    void addSheet()
    {
        ++m_part;
        const QByteArray name = m_part == 1 ? QByteArray(m_name)
                                            : QByteArray(m_name) + ' ' + QByteArray::number(m_part);
        m_sheet = m_book.status == LXW_NO_ERROR
                      ? workbook_add_worksheet(m_book.workbook, name.constData())
                      : nullptr;
        if (!m_sheet) {
            m_book.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
            return;
        }
        m_row = 0;
        lxw_col_t col = 0;
        for (const Column &column : m_columns) {
            write(0, col, column.title, m_book.formats.bold);
            m_book.keep(worksheet_set_column(m_sheet, col, col, column.width, nullptr));
            ++col;
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
    }

    void finishSheet()
    {
        if (ok())
            m_book.keep(worksheet_autofilter(m_sheet, 0, 0, m_row,
                                             static_cast<lxw_col_t>(m_columns.size() - 1)));
    }

    Book &m_book;
    const char *m_name;
    QList<Column> m_columns;
    lxw_worksheet *m_sheet = nullptr;
    lxw_row_t m_row = 0;
    int m_part = 0;
};

// "5" as the number 5; any other grade, as a journal had it, as text rather than lost.
void grade(Table &table, lxw_col_t col, const QString &grade)
{
    bool isNumber = false;
    const int value = grade.toInt(&isNumber);
    if (isNumber && value >= 2 && value <= 5)
        table.number(col, value);
    else
        table.text(col, grade);
}

void writeClass(Book &book, const Report &report)
{
    Table table(book, "Класс",
                {{QStringLiteral("Имя"), 28},
                 {QStringLiteral("Курс"), 6},
                 {QStringLiteral("Закончил"), 17},
                 {QStringLiteral("Баллы"), 7},
                 {QStringLiteral("Оценка"), 8},
                 {QStringLiteral("Ответов засчитано"), 19},
                 {QStringLiteral("Вопросов"), 10},
                 {QStringLiteral("Время, мин"), 12},
                 {QStringLiteral("Окно покидал, раз"), 19},
                 {QStringLiteral("Вне окна, с"), 12},
                 {QStringLiteral("Как закончил"), 15},
                 {QStringLiteral("Компьютер"), 16},
                 {QStringLiteral("Попытка"), 9},
                 {QStringLiteral("Попыток всего"), 15},
                 {QStringLiteral("Замечания"), 45},
                 {QStringLiteral("Файл"), 40},
                 {QStringLiteral("Перерывы, мин"), 15},
                 {QStringLiteral("Перерывы"), 30}});
    for (const Sitting &sitting : report.sittings) {
        table.next();
        table.text(0, sitting.name);
        table.number(1, sitting.course);
        table.dateTime(2, sitting.ended);
        table.number(3, sitting.points);
        grade(table, 4, sitting.grade);
        table.number(5, sitting.answered);
        table.number(6, sitting.questions);
        if (sitting.usedSeconds)
            table.figure(7, *sitting.usedSeconds / 60.0);
        if (sitting.leftCount)
            table.number(8, *sitting.leftCount);
        table.figure(9, sitting.leftSeconds);
        table.text(10, endWords(sitting));
        table.text(11, sitting.host);
        if (sitting.attemptsOfName > 1) { // as the page: only where there are more
            table.number(12, sitting.attempt);
            table.number(13, sitting.attemptsOfName);
        }
        table.text(14, sitting.notes.join(QStringLiteral("; ")));
        table.text(15, sitting.source);
        if (!sitting.interruptions.isEmpty()) {
            table.figure(16, static_cast<double>(breakSeconds(sitting.interruptions)) / 60.0);
            table.text(17, breakTimes(sitting.interruptions, book.clock));
        }
    }
}

// Which question a row is about, in the first four columns of the questions' sheets.
void question(Table &table, const BankGroup &group, const ItemRow &item)
{
    table.number(0, group.course);
    table.text(1, group.sha256.left(12));
    table.number(2, item.position);
    table.text(3, item.firstLine);
}

void writeQuestions(Book &book, const Report &report)
{
    Table table(book, "Вопросы",
                {{QStringLiteral("Курс"), 6},
                 {QStringLiteral("Банк"), 14},
                 {QStringLiteral("Позиция"), 10},
                 {QStringLiteral("Вопрос"), 50},
                 {QStringLiteral("F"), 7},
                 {QStringLiteral("D"), 7},
                 {QStringLiteral("DE"), 7},
                 {QStringLiteral("А"), 6},
                 {QStringLiteral("Б"), 6},
                 {QStringLiteral("В"), 6},
                 {QStringLiteral("нет ответа"), 12},
                 {QStringLiteral("ключ"), 7},
                 {QStringLiteral("отметка"), 45},
                 {QStringLiteral("наугад"), 9},
                 {QStringLiteral("CIC без вопроса"), 17},
                 {QStringLiteral("время, с"), 10}});
    for (const BankGroup &group : report.groups) {
        for (const ItemRow &item : group.items) {
            table.next();
            question(table, group, item);
            table.figure(4, item.facility);
            table.figure(5, item.discrimination);
            table.figure(6, item.efficiency);
            table.number(7, item.chosen.a);
            table.number(8, item.chosen.b);
            table.number(9, item.chosen.v);
            table.number(10, item.chosen.none);
            if (item.key)
                table.text(11, QString(*item.key), book.formats.key);
            table.text(12, item.flags.join(QStringLiteral("; ")));
            // F of a class that guesses among the three options, beside each F there is.
            if (item.key)
                table.figure(13, chanceFacility);
            table.figure(14, item.alphaIfDeleted);
            table.figure(15, item.medianSeconds);
        }
    }
}

// Each option of each question, "нет ответа" among them: who chose it in the weaker, middle
// and stronger third of the class, and how choosing it goes with the rest of the test.
void writeOptions(Book &book, const Report &report)
{
    Table table(book, "Варианты",
                {{QStringLiteral("Курс"), 6},
                 {QStringLiteral("Банк"), 14},
                 {QStringLiteral("Позиция"), 10},
                 {QStringLiteral("Вопрос"), 50},
                 {QStringLiteral("Вариант"), 12},
                 {QStringLiteral("ключ"), 17},
                 {QStringLiteral("Выбрали"), 10},
                 {QStringLiteral("Слабые, %"), 11},
                 {QStringLiteral("Средние, %"), 12},
                 {QStringLiteral("Сильные, %"), 12},
                 {QStringLiteral("r"), 7}});
    for (const BankGroup &group : report.groups) {
        for (const ItemRow &item : group.items) {
            for (const OptionRow &option : item.options) {
                table.next();
                question(table, group, item);
                table.text(4,
                           option.option ? QString(*option.option) : QStringLiteral("нет ответа"));
                if (option.key)
                    table.text(5, QStringLiteral("ключ"), book.formats.key);
                else if (option.option && option.option == item.likelyRight)
                    table.text(5, QStringLiteral("вероятно, верный"), book.formats.key);
                table.number(6, option.chosen);
                for (std::size_t third = 0; third < option.thirds.size(); ++third)
                    table.figure(static_cast<lxw_col_t>(7 + third), option.thirds[third]);
                table.correlation(10, option.restCorrelation);
            }
        }
    }
}

void writeTest(Book &book, const Report &report)
{
    Table table(book, "Тест",
                {{QStringLiteral("Курс"), 6},
                 {QStringLiteral("Банк"), 14},
                 {QStringLiteral("Файл банка"), 12},
                 {QStringLiteral("Блоков"), 8},
                 {QStringLiteral("Попыток"), 9},
                 {QStringLiteral("Среднее"), 9},
                 {QStringLiteral("Ст. отклонение"), 15},
                 {QStringLiteral("CIC, %"), 8},
                 {QStringLiteral("Что значит"), 40},
                 {QStringLiteral("Замечания"), 45},
                 {QStringLiteral("Ошибка измерения, баллы"), 25},
                 {QStringLiteral("Как читать"), 12},
                 {QStringLiteral("Медиана времени, мин"), 22}});
    for (const BankGroup &group : report.groups) {
        table.next();
        table.number(0, group.course);
        table.text(1, group.sha256.left(12));
        table.text(2, group.bankFile);
        table.number(3, group.blocks);
        table.number(4, group.attempts);
        table.figure(5, group.mean);
        table.figure(6, group.standardDeviation);
        table.figure(7, group.internalConsistency);
        table.text(8, group.consistencyReading);
        table.text(9, group.notes.join(QStringLiteral("; ")));
        table.figure(10, group.standardError);
        table.text(11, group.standardErrorReading);
        if (group.medianSeconds)
            table.figure(12, *group.medianSeconds / 60.0);
    }
}

// The attempts not counted, as their files claim them, and why.
void writeApart(Book &book, const Report &report)
{
    Table table(book, "Не вошли",
                {{QStringLiteral("Имя"), 28},
                 {QStringLiteral("Курс"), 6},
                 {QStringLiteral("Закончил"), 17},
                 {QStringLiteral("Баллы в файле"), 14},
                 {QStringLiteral("Оценка в файле"), 15},
                 {QStringLiteral("Компьютер"), 16},
                 {QStringLiteral("Файл"), 40},
                 {QStringLiteral("Почему не вошла"), 50}});
    for (const Apart &apart : report.apart) {
        const Sitting &sitting = apart.sitting;
        table.next();
        table.text(0, sitting.name);
        table.number(1, sitting.course);
        table.dateTime(2, sitting.ended);
        table.number(3, sitting.points);
        grade(table, 4, sitting.grade);
        table.text(5, sitting.host);
        table.text(6, sitting.source);
        table.text(7, apart.reason);
    }
}

lxw_format *format(Book &book)
{
    lxw_format *made = workbook_add_format(book.workbook);
    if (!made)
        book.keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return made;
}

// The sheets, into a workbook not yet closed; the first error, if any.
lxw_error writeSheets(lxw_workbook *workbook, const Report &report)
{
    Book book;
    book.workbook = workbook;
    Formats &formats = book.formats;
    formats.bold = format(book);
    formats.date = format(book);
    formats.decimal = format(book);
    formats.hundredths = format(book);
    formats.key = format(book);
    if (book.status != LXW_NO_ERROR)
        return book.status;
    format_set_bold(formats.bold);
    format_set_num_format(formats.date, "dd.mm.yyyy hh:mm");
    format_set_num_format(formats.decimal, "0.0");
    format_set_num_format(formats.hundredths, "0.00");
    format_set_bold(formats.key);
    format_set_align(formats.key, LXW_ALIGN_CENTER);

    for (const auto write : {writeClass, writeQuestions, writeOptions, writeTest, writeApart}) {
        write(book, report);
        if (book.status != LXW_NO_ERROR)
            break;
    }
    return book.status;
}

} // namespace

QByteArray xlsxReport(const Report &report, QString *error)
{
    const auto fail = [error](const QString &why) {
        *error = QStringLiteral("Книга XLSX не записана: %1").arg(why);
        return QByteArray();
    };
    const auto failed = [&fail](lxw_error status) {
        return fail(QString::fromUtf8(lxw_strerror(status)));
    };

    // libxlsxwriter writes only to a named file, and its parts to temporary files of its
    // own first: all of them go into one private folder, removed with everything in it.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kurstest-xlsx-XXXXXX"));
    if (!folder.isValid())
        return fail(QStringLiteral("нет временной папки (%1)").arg(folder.errorString()));
    std::optional<QByteArray> tmpdir = cName(folder.path());
    if (!tmpdir)
        return fail(QStringLiteral("имя временной папки %1 нельзя передать библиотеке")
                        .arg(QDir::toNativeSeparators(folder.path())));
    const QByteArray file =
        *tmpdir + QDir::toNativeSeparators(QStringLiteral("/report.xlsx")).toLatin1();

    const CNumbers numbers;
    if (!numbers.active())
        return fail(QStringLiteral("нет локали C для чисел"));
    lxw_workbook_options options{};
    options.tmpdir = tmpdir->data();
    // Each row goes to the sheet's file as soon as the next begins, strings within it: a
    // year's 100,000 attempts take a few megabytes of memory, not hundreds. The rows are
    // written in order, as this mode needs.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    if (!workbook)
        return failed(LXW_ERROR_MEMORY_MALLOC_FAILED);
    const lxw_error written = writeSheets(workbook, report);
    // Closing frees the workbook, so it comes even after an error; its file then goes
    // with the folder.
    const lxw_error closed = workbook_close(workbook);
    if (written != LXW_NO_ERROR)
        return failed(written);
    if (closed != LXW_NO_ERROR)
        return failed(closed);

    QFile made(folder.filePath(QStringLiteral("report.xlsx")));
    if (!made.open(QIODevice::ReadOnly))
        return fail(made.errorString());
    const QByteArray bytes = made.readAll();
    if (bytes.isEmpty())
        return fail(made.errorString());
    return bytes;
}

} // namespace report
