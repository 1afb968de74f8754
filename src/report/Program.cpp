// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Program.h"

#include "Html.h"
#include "Reading.h"
#include "Xlsx.h"
#include "io/Win1251.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace report {

namespace {

// Used when neither --html nor --xlsx is given. helpText() spells out the same two names, so a
// change here must be made there too.
const QString htmlName = QStringLiteral("отчёт.html");
const QString xlsxName = QStringLiteral("отчёт.xlsx");

QString usageLine()
{
    return QStringLiteral(
        "Запуск: kurstest-report [--html ФАЙЛ] [--xlsx ФАЙЛ] [--banks ПАПКА] ПАПКА-ИЛИ-ФАЙЛ...");
}

QString helpText()
{
    return usageLine() + QStringLiteral(R"(
Отчёт учителю по результатам kurstest: таблица класса, оценки и разбор каждого
вопроса (лёгкость F, различение D и DE, надёжность теста CIC).

Читает папки результатов (kurstest --results), отдельные записи (.json) и журналы
(kurstest --journal); попытка, прочитанная дважды, считается один раз.

  --html ФАЙЛ     записать отчёт для браузера в ФАЙЛ
  --xlsx ФАЙЛ     записать таблицу для Excel и LibreOffice в ФАЙЛ
  --banks ПАПКА   где лежат банки (Quest.bse, Quest2.bse), чтобы показать
                  вопросы; без неё банки ищутся рядом с результатами
  --help          показать эту справку
  --version       показать версию

Без --html и --xlsx оба файла, отчёт.html и отчёт.xlsx, пишутся в первую папку
(для файла - в его папку). Без аргументов программа спрашивает папку сама.
Код выхода: 0 - всё прочитано, 1 - часть файлов пропущена, 2 - ошибка в
командной строке, 3 - отчёт не записан.
)");
}

// Banks are read through the system's converter: without it every question would read as
// empty.
QString noConverterText()
{
    return QStringLiteral(
        "система не умеет читать текст в кодировке Windows-1251: отчёт не составлен");
}

// Writes UTF-8 and flushes at once, so that text sent to the two streams in turn comes out in that
// order.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

// An empty string means that the option was not given; parse() therefore refuses empty values.
// When `help`, `version` or `bad` is set by an early return, the other fields may be only partly
// filled.
struct Options
{
    QString html, xlsx, banks;
    QStringList inputs;
    bool help = false, version = false, bad = false;
};

// Reads from left to right and stops at the first --help, --version or mistake. "--help --foo"
// therefore shows the help, while "--foo --help" is a bad command line.
Options parse(const QStringList &arguments)
{
    Options options;
    bool onlyInputs = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A lone "-" counts as an input, and after "--" so does everything else, which lets a
        // folder named "-old" be given.
        if (onlyInputs || !argument.startsWith(u'-') || argument == u"-") {
            options.inputs.append(argument);
            continue;
        }
        if (argument == u"--") {
            onlyInputs = true;
            continue;
        }
        if (argument == u"--help") {
            options.help = true;
            return options;
        }
        if (argument == u"--version") {
            options.version = true;
            return options;
        }
        QString *value = argument == u"--html"    ? &options.html
                         : argument == u"--xlsx"  ? &options.xlsx
                         : argument == u"--banks" ? &options.banks
                                                  : nullptr;
        // Catches five mistakes: an unknown option, one given twice (its value is already filled),
        // no argument left, an empty value, and a value starting with a dash. The bounds test must
        // stand before arguments[i + 1] is read. A file named "-x.html" has to be given as
        // "./-x.html".
        if (!value || !value->isEmpty() || i + 1 >= arguments.size() ||
            arguments[i + 1].isEmpty() || arguments[i + 1].startsWith(u'-')) {
            options.bad = true;
            return options;
        }
        *value = arguments[++i];
    }
    // Options alone are not enough. runCommandLine() relies on this when it takes inputs.front().
    options.bad = options.inputs.isEmpty();
    return options;
}

// Writes every file whole, or none of them: a report half-written over the last one is
// worse than the last one, and a page without its workbook is a puzzle. All are opened
// before any is put in place, so a folder that cannot be written stops them all.
std::optional<QString> writeAll(const QList<std::pair<QString, QByteArray>> &files)
{
    // A QSaveFile writes to a temporary file and discards it if destroyed before commit(), so an
    // early return from the first loop leaves the existing reports as they were. The pointers are
    // needed because a QSaveFile can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<QSaveFile>> saves;
    for (const auto &[path, bytes] : files) {
        auto &file = saves.emplace_back(std::make_unique<QSaveFile>(path));
        // The report shows the keys: it is for the teacher alone, even in a results folder
        // where students may open a file whose name they know.
        if (!file->open(QIODevice::WriteOnly) ||
            !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file->write(bytes) != bytes.size())
            return path + QStringLiteral(": ") + file->errorString();
    }
    for (const auto &file : saves)
        if (!file->commit())
            return file->fileName() + QStringLiteral(": ") + file->errorString();
    return std::nullopt;
}

// Both paths are set together, or both stay empty when no place could be written; callers
// therefore test `html` alone.
struct Written
{
    QString html, xlsx;
    QStringList errors; // "file: reason"
};

// The report made from `report`; the workbook is made first, so that a failure to make it
// leaves neither file.
struct Made
{
    QByteArray html, xlsx;
    QString error;
};

Made make(const Report &report, bool html, bool xlsx)
{
    Made made;
    if (xlsx) {
        // Empty bytes count as failure, and the page is then not built. Callers look at `error`,
        // not at the bytes, so xlsxReport() must set it whenever it returns nothing.
        made.xlsx = xlsxReport(report, &made.error);
        if (made.xlsx.isEmpty())
            return made;
    }
    if (html)
        made.html = htmlReport(report, QDateTime::currentDateTime());
    return made;
}

// Where a report goes when no file is named: into the results folder (a file's folder), else
// where a teacher can still find it: the folder above, then the documents folder.
QStringList defaultPlaces(const QString &firstInput)
{
    // For /data/7a/x.json the places are /data/7a, then /data, then the documents folder; for the
    // folder /data/7a they are the same.
    const QFileInfo info(firstInput);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    QStringList places{folder, QFileInfo(folder).absolutePath()};
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        places.append(documents);
    // The parent may itself be the documents folder, and a root folder is its own parent. Without
    // this a place that failed would be tried and reported twice.
    places.removeDuplicates();
    return places;
}

Written writeInto(const QStringList &places, const Made &made)
{
    // Goes through the places in order and stops at the first that takes both files. Success
    // clears the errors of earlier places, so the caller sees reasons only when every place has
    // failed.
    Written written;
    for (const QString &place : places) {
        const QString html = QDir(place).filePath(htmlName);
        const QString xlsx = QDir(place).filePath(xlsxName);
        if (std::optional<QString> error = writeAll({{xlsx, made.xlsx}, {html, made.html}})) {
            written.errors.append(*error);
            continue;
        }
        written.html = html;
        written.xlsx = xlsx;
        written.errors.clear();
        break;
    }
    return written;
}

QString number(double value)
{
    // The fixed locale gives a decimal comma whatever language the system runs in.
    return QLocale(QLocale::Russian).toString(value, 'f', 1);
}

QString summary(const Report &report)
{
    int detailed = 0;
    for (const Sitting &sitting : report.sittings)
        detailed += sitting.detailed ? 1 : 0;
    QString text = QStringLiteral("Попыток: %1 (с ответами: %2). Пропущено: %3.\n")
                       .arg(report.sittings.size())
                       .arg(detailed)
                       .arg(report.skipped.size());
    for (const BankGroup &group : report.groups) {
        // Questions to look at; a figure that cannot be computed is no fault of the question.
        const QStringList warnings{words::almostNoOne, words::tooEasy, words::strongerWorse,
                                   words::doubtful, words::noOneReached};
        int flagged = 0;
        // A question with several warnings adds 1, so the total counts questions and not flags.
        for (const ItemRow &item : group.items)
            flagged += std::any_of(item.flags.cbegin(), item.flags.cend(),
                                   [&](const QString &flag) { return warnings.contains(flag); })
                           ? 1
                           : 0;
        text +=
            QStringLiteral("%1 курс, банк %2: попыток %3, средний балл %4, CIC %5 (%6); "
                           "вопросов с отметками: %7.\n")
                .arg(group.course)
                .arg(group.sha256.isEmpty() ? QStringLiteral("неизвестен") : group.sha256.left(12))
                .arg(group.attempts)
                .arg(group.mean ? number(*group.mean) : QStringLiteral("—"))
                .arg(group.internalConsistency ? number(*group.internalConsistency)
                                               : QStringLiteral("—"))
                .arg(group.consistencyReading)
                .arg(flagged);
    }
    for (const QString &note : report.notes)
        text += note + u'\n';
    return text;
}

int readStatus(const Report &report)
{
    return report.skipped.isEmpty() ? AllRead : SomeSkipped;
}

} // namespace

// Help, version and a bad command line are settled before the converter is tested, so they work
// even where Windows-1251 cannot be converted. After that the steps are read, make, write and
// summarise; the summary goes out only once the files are in place.
int runCommandLine(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    const Options options = parse(arguments);
    if (options.help) {
        print(out, helpText());
        return AllRead;
    }
    if (options.version) {
        print(out, QStringLiteral("kurstest-report " KURSTEST_VERSION "\n"));
        return AllRead;
    }
    if (options.bad) {
        print(err, usageLine() + u'\n');
        return BadCommandLine;
    }
    if (!platform::win1251Available()) {
        print(err, QStringLiteral("kurstest-report: %1\n").arg(noConverterText()));
        return NotWritten;
    }

    const Report report = readReport(options.inputs, options.banks);
    // Skipped files are reported but do not stop the run; they show again in the exit status.
    for (const Skipped &skipped : report.skipped)
        print(err, QStringLiteral("kurstest-report: %1: %2\n").arg(skipped.file, skipped.reason));

    // With neither file named, both are made. With --xlsx alone `named` is true and the HTML path
    // empty, so only the workbook is made.
    const bool named = !options.html.isEmpty() || !options.xlsx.isEmpty();
    const Made made =
        make(report, !named || !options.html.isEmpty(), !named || !options.xlsx.isEmpty());
    if (!made.error.isEmpty()) {
        print(err, QStringLiteral("kurstest-report: таблица не составлена: %1\n").arg(made.error));
        return NotWritten;
    }
    QStringList wrote;
    if (named) {
        QList<std::pair<QString, QByteArray>> files;
        if (!options.xlsx.isEmpty())
            files.append({options.xlsx, made.xlsx});
        if (!options.html.isEmpty())
            files.append({options.html, made.html});
        // A named path that fails ends the run; other folders are tried only when the program
        // chose the place itself.
        if (std::optional<QString> error = writeAll(files)) {
            print(err, QStringLiteral("kurstest-report: %1\n").arg(*error));
            return NotWritten;
        }
        for (const auto &file : files)
            wrote.append(QDir::toNativeSeparators(file.first));
    } else {
        // The first input alone decides where the report goes, however many are read.
        const Written written = writeInto(defaultPlaces(options.inputs.front()), made);
        for (const QString &error : written.errors)
            print(err, QStringLiteral("kurstest-report: %1\n").arg(error));
        if (written.html.isEmpty())
            return NotWritten;
        wrote = {QDir::toNativeSeparators(written.html), QDir::toNativeSeparators(written.xlsx)};
    }
    print(out,
          summary(report) + QStringLiteral("Отчёт: ") + wrote.join(QStringLiteral(", ")) + u'\n');
    return readStatus(report);
}

// Accepts nothing, one folder, or "--banks" with its value followed by one folder. "--banks b res"
// gives banks "b" and folder "res"; "--banks b" alone, a file, any other option or a second input
// gives nullopt.
std::optional<WindowedStart> windowedStart(const QStringList &arguments)
{
    WindowedStart start;
    QStringList rest = arguments;
    if (rest.size() >= 2 && rest.first() == u"--banks") {
        start.banks = rest.at(1);
        rest = rest.mid(2);
        if (rest.isEmpty())
            return std::nullopt;
    }
    if (rest.size() > 1 ||
        (rest.size() == 1 && (rest.first().startsWith(u'-') || QFileInfo(rest.first()).isFile())))
        return std::nullopt;
    // value(0) yields an empty string when no argument is left, which makes runWithWindows() ask
    // for the folder.
    start.folder = rest.value(0);
    return start;
}

// `open` is handed the finished page and returns whether it could be shown; its result decides if
// the user is told the paths instead.
int runWithWindows(const WindowedStart &start, const std::function<bool(const QUrl &)> &open)
{
    const QString title = QStringLiteral("Отчёт kurstest");
    if (!platform::win1251Available()) {
        QMessageBox::critical(nullptr, title, noConverterText());
        return NotWritten;
    }
    QString folder = start.folder;
    if (folder.isEmpty()) {
        folder = QFileDialog::getExistingDirectory(
            nullptr, QStringLiteral("Папка с результатами класса"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // A cancelled choice is not an error: nothing is read or written, and the status is that
        // of success.
        if (folder.isEmpty())
            return AllRead;
    }
    const Report report = readReport({folder}, start.banks);
    // Without sittings no report is written, though the status still tells whether files were
    // skipped. The box names at most ten of them with their reasons.
    if (report.sittings.isEmpty()) {
        QString text = QStringLiteral("В папке «%1» нет результатов kurstest: ни записей "
                                      "(.json), ни журнала (.csv).")
                           .arg(QDir::toNativeSeparators(folder));
        for (const Skipped &skipped : report.skipped.mid(0, 10))
            text +=
                QStringLiteral("\n%1: %2").arg(QFileInfo(skipped.file).fileName(), skipped.reason);
        QMessageBox::warning(nullptr, title, text);
        return readStatus(report);
    }
    const Made made = make(report, true, true);
    // When the workbook could not be made, writing is left out and an empty Written takes its
    // place. Both failures then meet in the one box below, which shows either the workbook's error
    // or the reason for each place tried.
    const Written written =
        made.error.isEmpty() ? writeInto(defaultPlaces(folder), made) : Written{};
    if (written.html.isEmpty()) {
        QMessageBox::critical(nullptr, title,
                              QStringLiteral("Отчёт не записан.\n") +
                                  (made.error.isEmpty() ? written.errors.join(u'\n') : made.error));
        return NotWritten;
    }
    if (!report.skipped.isEmpty()) {
        QString text = QStringLiteral("Отчёт составлен, но эти файлы не прочитаны:");
        for (const Skipped &skipped : report.skipped.mid(0, 10))
            text +=
                QStringLiteral("\n%1: %2").arg(QFileInfo(skipped.file).fileName(), skipped.reason);
        // With 13 skipped files, ten are named and the last line says "и ещё 3".
        if (report.skipped.size() > 10)
            text += QStringLiteral("\n… и ещё %1").arg(report.skipped.size() - 10);
        QMessageBox::warning(nullptr, title, text);
    }
    if (!open(QUrl::fromLocalFile(written.html)))
        QMessageBox::information(nullptr, title,
                                 QStringLiteral("Отчёт записан: %1\nТаблица: %2")
                                     .arg(QDir::toNativeSeparators(written.html),
                                          QDir::toNativeSeparators(written.xlsx)));
    return readStatus(report);
}

} // namespace report
