// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Xlsx.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <initializer_list>
#include <optional>

#ifdef Q_OS_WIN
#include <string>
#include <windows.h>
#else
#include <locale.h>
#endif

namespace report {

namespace {

// libxlsxwriter prints every number of the workbook with snprintf("%.16G"), and Debian
// builds it without its own locale-free formatter; on Unix Qt puts the program in the
// user's locale, so under ru_RU a cell would read "1,5" and no spreadsheet could open the
// file. This thread writes its numbers in the C locale until the workbook is closed.
class CNumbers
{
public:
    CNumbers()
    {
#ifdef Q_OS_WIN
        m_perThread = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
        if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
            m_numeric = current;
        m_active = std::setlocale(LC_NUMERIC, "C") != nullptr;
#else
        m_c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        if (m_c)
            m_previous = uselocale(m_c);
#endif
    }
    ~CNumbers()
    {
#ifdef Q_OS_WIN
        if (!m_numeric.empty())
            std::setlocale(LC_NUMERIC, m_numeric.c_str());
        _configthreadlocale(m_perThread);
#else
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
#endif
    }
    Q_DISABLE_COPY_MOVE(CNumbers)

    bool active() const
    {
#ifdef Q_OS_WIN
        return m_active;
#else
        return m_c != locale_t(nullptr);
#endif
    }

private:
#ifdef Q_OS_WIN
    int m_perThread = 0;
    std::string m_numeric;
    bool m_active = false;
#else
    locale_t m_c = locale_t(nullptr);
    locale_t m_previous = locale_t(nullptr);
#endif
};

// A folder's name as libxlsxwriter's C library calls take it, or none.
std::optional<QByteArray> cName(const QString &folder)
{
#ifdef Q_OS_WIN
    // Built with MinGW, libxlsxwriter opens the workbook (minizip's fopen) and its own
    // temporary files (_open) by narrow names, read in the ANSI code page, not in UTF-8; a
    // user name in %TEMP% may be outside that page. The short 8.3 form is plain ASCII on a
    // volume that keeps short names; elsewhere the ANSI form serves when it holds the name.
    QString name = QDir::toNativeSeparators(folder);
    const std::wstring wide = name.toStdWString();
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring shortName(size, L'\0');
        const DWORD length = GetShortPathNameW(wide.c_str(), shortName.data(), size);
        if (length > 0 && length < size) {
            shortName.resize(length);
            name = QString::fromStdWString(shortName);
        }
    }
    const QByteArray ansi = name.toLocal8Bit();
    if (QString::fromLocal8Bit(ansi) != name)
        return std::nullopt;
    return ansi;
#else
    return QFile::encodeName(folder);
#endif
}

double oneDecimal(double value)
{
    return std::round(value * 10.0) / 10.0;
}

struct Column
{
    QString title;
    double width;
};

// One worksheet's cells. The first error libxlsxwriter reports is kept for the whole
// workbook, and every later call is skipped: the workbook is thrown away anyway.
class Sheet
{
public:
    Sheet(lxw_worksheet *sheet, lxw_error *status) : m_sheet(sheet), m_status(status) {}

    // The header row, frozen, with the columns' widths, and a filter over `rows` rows
    // below it.
    void table(std::initializer_list<Column> columns, qsizetype rows, lxw_format *bold)
    {
        lxw_col_t col = 0;
        for (const Column &column : columns) {
            text(0, col, column.title, bold);
            keep(worksheet_set_column(m_sheet, col, col, column.width, nullptr));
            ++col;
        }
        worksheet_freeze_panes(m_sheet, 1, 0);
        keep(worksheet_autofilter(m_sheet, 0, 0, static_cast<lxw_row_t>(rows), col - 1));
    }

    // Always a string, never a formula: a name typed as "=HYPERLINK(...)" or "+7" stays
    // the text the student typed. An empty text leaves the cell empty.
    void text(lxw_row_t row, lxw_col_t col, const QString &value, lxw_format *format = nullptr)
    {
        if (!value.isEmpty())
            keep(worksheet_write_string(m_sheet, row, col, value.toUtf8().constData(), format));
    }

    void number(lxw_row_t row, lxw_col_t col, double value, lxw_format *format = nullptr)
    {
        keep(worksheet_write_number(m_sheet, row, col, value, format));
    }

    // Shown with one decimal, and rounded so that a copied or summed figure is the one shown.
    // None leaves the cell empty: a 0 or a dash would read as a figure.
    void figure(lxw_row_t row, lxw_col_t col, std::optional<double> value, lxw_format *format)
    {
        if (value)
            number(row, col, oneDecimal(*value), format);
    }

    void dateTime(lxw_row_t row, lxw_col_t col, const QDateTime &value, lxw_format *format)
    {
        if (!value.isValid())
            return;
        // The teacher's own clock, as the class saw it.
        const QDateTime local = value.toLocalTime();
        lxw_datetime cell{
            local.date().year(),   local.date().month(),
            local.date().day(),    local.time().hour(),
            local.time().minute(), local.time().second() + local.time().msec() / 1000.0};
        keep(worksheet_write_datetime(m_sheet, row, col, &cell, format));
    }

private:
    void keep(lxw_error error)
    {
        if (*m_status == LXW_NO_ERROR)
            *m_status = error;
    }

    lxw_worksheet *m_sheet;
    lxw_error *m_status;
};

struct Formats
{
    lxw_format *bold = nullptr;
    lxw_format *date = nullptr;
    lxw_format *decimal = nullptr;
    lxw_format *key = nullptr;
};

void writeClass(Sheet &sheet, const Report &report, const Formats &formats)
{
    sheet.table({{QStringLiteral("Имя"), 28},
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
                 {QStringLiteral("Компьютер"), 16}},
                report.sittings.size(), formats.bold);
    lxw_row_t row = 1;
    for (const Sitting &sitting : report.sittings) {
        sheet.text(row, 0, sitting.name);
        sheet.number(row, 1, sitting.course);
        sheet.dateTime(row, 2, sitting.ended, formats.date);
        sheet.number(row, 3, sitting.points);
        bool isNumber = false;
        const int grade = sitting.grade.toInt(&isNumber);
        if (isNumber && grade >= 2 && grade <= 5)
            sheet.number(row, 4, grade);
        else
            sheet.text(row, 4, sitting.grade); // as the journal had it, rather than lost
        sheet.number(row, 5, sitting.answered);
        sheet.number(row, 6, sitting.questions);
        if (sitting.usedSeconds)
            sheet.figure(row, 7, *sitting.usedSeconds / 60.0, formats.decimal);
        if (sitting.leftCount)
            sheet.number(row, 8, *sitting.leftCount);
        sheet.figure(row, 9, sitting.leftSeconds, formats.decimal);
        sheet.text(row, 10, endWords(sitting.end));
        sheet.text(row, 11, sitting.host);
        ++row;
    }
}

void writeQuestions(Sheet &sheet, const Report &report, const Formats &formats)
{
    qsizetype rows = 0;
    for (const BankGroup &group : report.groups)
        rows += group.items.size();
    sheet.table({{QStringLiteral("Курс"), 6},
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
                 {QStringLiteral("отметка"), 45}},
                rows, formats.bold);
    lxw_row_t row = 1;
    for (const BankGroup &group : report.groups) {
        for (const ItemRow &item : group.items) {
            sheet.number(row, 0, group.course);
            sheet.text(row, 1, group.sha256.left(12));
            sheet.number(row, 2, item.position);
            sheet.text(row, 3, item.firstLine);
            sheet.figure(row, 4, item.facility, formats.decimal);
            sheet.figure(row, 5, item.discrimination, formats.decimal);
            sheet.figure(row, 6, item.efficiency, formats.decimal);
            sheet.number(row, 7, item.chosen.a);
            sheet.number(row, 8, item.chosen.b);
            sheet.number(row, 9, item.chosen.v);
            sheet.number(row, 10, item.chosen.none);
            if (item.key)
                sheet.text(row, 11, QString(*item.key), formats.key);
            sheet.text(row, 12, item.flags.join(QStringLiteral("; ")));
            ++row;
        }
    }
}

void writeTest(Sheet &sheet, const Report &report, const Formats &formats)
{
    sheet.table({{QStringLiteral("Курс"), 6},
                 {QStringLiteral("Банк"), 14},
                 {QStringLiteral("Файл банка"), 12},
                 {QStringLiteral("Блоков"), 8},
                 {QStringLiteral("Попыток"), 9},
                 {QStringLiteral("Среднее"), 9},
                 {QStringLiteral("Ст. отклонение"), 15},
                 {QStringLiteral("CIC, %"), 8},
                 {QStringLiteral("Что значит"), 40},
                 {QStringLiteral("Замечания"), 45}},
                report.groups.size(), formats.bold);
    lxw_row_t row = 1;
    for (const BankGroup &group : report.groups) {
        sheet.number(row, 0, group.course);
        sheet.text(row, 1, group.sha256.left(12));
        sheet.text(row, 2, group.bankFile);
        sheet.number(row, 3, group.blocks);
        sheet.number(row, 4, group.attempts);
        sheet.figure(row, 5, group.mean, formats.decimal);
        sheet.figure(row, 6, group.standardDeviation, formats.decimal);
        sheet.figure(row, 7, group.internalConsistency, formats.decimal);
        sheet.text(row, 8, group.consistencyReading);
        sheet.text(row, 9, group.notes.join(QStringLiteral("; ")));
        ++row;
    }
}

lxw_format *format(lxw_workbook *workbook, lxw_error *status)
{
    lxw_format *made = workbook_add_format(workbook);
    if (!made && *status == LXW_NO_ERROR)
        *status = LXW_ERROR_MEMORY_MALLOC_FAILED;
    return made;
}

// The sheets, into a workbook not yet closed; the first error, if any.
lxw_error writeSheets(lxw_workbook *workbook, const Report &report)
{
    lxw_error status = LXW_NO_ERROR;
    Formats formats;
    formats.bold = format(workbook, &status);
    formats.date = format(workbook, &status);
    formats.decimal = format(workbook, &status);
    formats.key = format(workbook, &status);
    if (status != LXW_NO_ERROR)
        return status;
    format_set_bold(formats.bold);
    format_set_num_format(formats.date, "dd.mm.yyyy hh:mm");
    format_set_num_format(formats.decimal, "0.0");
    format_set_bold(formats.key);
    format_set_align(formats.key, LXW_ALIGN_CENTER);

    using Writer = void (*)(Sheet &, const Report &, const Formats &);
    const std::initializer_list<std::pair<const char *, Writer>> sheets{
        {"Класс", writeClass}, {"Вопросы", writeQuestions}, {"Тест", writeTest}};
    for (const auto &[name, write] : sheets) {
        lxw_worksheet *worksheet = workbook_add_worksheet(workbook, name);
        if (!worksheet)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        Sheet sheet(worksheet, &status);
        write(sheet, report, formats);
        if (status != LXW_NO_ERROR)
            return status;
    }
    return status;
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
