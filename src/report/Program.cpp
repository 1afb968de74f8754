// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Program.h"

#include "Html.h"
#include "Reading.h"
#include "Xlsx.h"
#include "cli/Console.h"
#include "cli/Options.h"
#include "io/OpenFolder.h"
#include "io/Win1251.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace report {

namespace {

// The default names, used in the results folder and in the teacher's documents alike. helpText()
// spells them out too, so a change here has to be made there.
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
(для файла - в его папку), а если в неё пишут и другие пользователи (студенты)
или она на сетевом диске - в папку с тем же именем в документах учителя.
Без аргументов программа спрашивает папку сама.
Код выхода: 0 - всё прочитано, 1 - часть файлов пропущена, 2 - ошибка в
командной строке, 3 - отчёт или его часть не записаны.
)");
}

// Banks are read through the system's converter: without it every question would read as
// empty.
QString noConverterText()
{
    // Worded as a clause with no capital or full stop, because runCommandLine() puts it after the
    // program's name and a colon; the windows show it whole.
    return QStringLiteral(
        "система не умеет читать текст в кодировке Windows-1251: отчёт не составлен");
}

// Text from the files students write, fit for a terminal: a control character would move
// the cursor, clear the screen or retitle the window, a line break would forge a line of
// the summary, and a bidi control would turn the rest of the line around. Each is shown
// as its code.
QString terminalSafe(const QString &text)
{
    QString safe;
    // Room for the text as typed. An escape is longer than what it replaces (one 0x1B becomes the
    // four characters \x1b), and the string then grows by itself.
    safe.reserve(text.size());
    // Going by UTF-16 units is enough: each code tested below fits in one unit, and the halves of
    // a surrogate pair fall in none of the ranges, so a pair is copied through unbroken.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Tab and line feed count as controls too, so a caller has to add its own line breaks
        // after this call, not before it.
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        // The last two are the line and paragraph separators. They share the four-digit escape
        // because their codes do not fit the two digits given to controls.
        const bool bidi = u == 0x061C || u == 0x200E || u == 0x200F ||
                          (u >= 0x202A && u <= 0x202E) || u == 0x2028 || u == 0x2029;
        // Isolates change no order outside them, and the report puts them around a
        // student's text in its own words: left out, they leave the text as typed.
        const bool isolate = u >= 0x2066 && u <= 0x2069;
        if (isolate)
            continue;
        // Two digits hold any control, the highest being 0x9F; the padding makes a line feed \x0a
        // and not \xa.
        if (control)
            safe += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (bidi)
            safe += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            safe += c;
    }
    return safe;
}

// A file as a box names it: by its name, or whole where it has none (a folder given as
// C:\results\ with its last backslash).
QString boxName(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(file) : name;
}

QString windowTitle()
{
    return QStringLiteral("Отчёт kurstest");
}

// A box whose text may hold a file's name: shown as plain text, never as markup.
void showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
             QWidget *parent = nullptr)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The reason a write or an opening was refused, as a clause to stand after a path and a colon.
// None gives an empty string, which in Output::error means that the file was written.
QString writeWords(const io::EntryWrite &written)
{
    switch (written.refusal) {
    case io::Refusal::None:
        break;
    case io::Refusal::Link:
        return QStringLiteral("на этом месте ссылка: через неё отчёт не пишется");
    case io::Refusal::NotRegular:
        return QStringLiteral("на этом месте папка или не обычный файл");
    case io::Refusal::NotOurs:
        return QStringLiteral("на этом месте файл другого пользователя: он не заменяется");
    case io::Refusal::Missing:
        return QStringLiteral("неверное имя файла");
    // For these two the system's own error code carries the reason, so it must be filled in by
    // whoever builds the EntryWrite, as writeFile() and documentsPlace() do for a folder that does
    // not open.
    case io::Refusal::TooLarge:
    case io::Refusal::System:
        return io::systemErrorWords(written.systemError);
    }
    // Reached for None. A new kind of refusal left out of the switch would also end here, and its
    // empty text would be taken for success, so each new one needs words above.
    return QString();
}

// One file of the report, or why it is not there.
struct Output
{
    QString path;  // where it went, or was to go
    QString error; // empty when written
};

// Writes `bytes` as `name` in `folder`, whole or not at all, for its owner alone; a link or
// another user's file standing there is never written through or replaced.
Output writeFile(const io::OpenFolder &folder, const QString &name, const QByteArray &bytes)
{
    // The path is set before the write, so that a failure can still name the file.
    Output output{QDir(folder.path()).filePath(name), QString()};
    const io::EntryWrite written = folder.write(name, bytes);
    if (written.refusal != io::Refusal::None)
        output.error = writeWords(written);
    return output;
}

// For a path the teacher typed: opens the folder that holds it and hands over to the overload
// above, so that both ways of naming a file keep the same rules. A bare name such as a.html lands
// in the current directory, since absolutePath() resolves it there.
Output writeFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    io::OpenFolder folder;
    // Zero means opened. Any other value is the system's code, wrapped as a System refusal so that
    // it is worded like a failed write.
    if (const long long err = folder.open(info.absolutePath()))
        return {path, writeWords({io::Refusal::System, err})};
    Output output = writeFile(folder, info.fileName(), bytes);
    // The overload built its path from the opened folder; messages should show the path as it was
    // typed.
    output.path = path;
    return output;
}

// The report made from `report`: each file on its own, so that one that cannot be made
// leaves the other.
struct Made
{
    QByteArray html, xlsx;
    QString xlsxError;
};

// Makes the parts asked for and no others. A part not asked for stays empty with no error set, so
// the caller must not write it: an empty xlsxError alone does not prove there is a workbook.
Made make(const Report &report, bool html, bool xlsx)
{
    Made made;
    if (xlsx)
        made.xlsx = xlsxReport(report, &made.xlsxError);
    if (html)
        made.html = htmlReport(report, QDateTime::currentDateTime());
    return made;
}

// Where a report goes when no file is named. Into the results folder (a file's folder) when
// it is the teacher's alone; a folder that students may write into, or that a server
// keeps, is no place for a page showing the keys, which its links or its rights could
// hand to a student. Then, or when that folder cannot take it, the report goes to the
// teacher's documents, into a folder named for the results folder.
struct Place
{
    io::OpenFolder folder;
    QString why; // why it is not the results folder, for the teacher; empty when it is
};

// The last part of the path names the folder in the documents: /home/t/class7 gives class7. A root
// has no last part, and a name with a leading dot would be hidden on Unix or be a step such as
// "..", so these become kurstest.
QString documentsFolderName(const QString &results)
{
    const QString name = QFileInfo(results).fileName();
    return name.isEmpty() || name.startsWith(u'.') ? QStringLiteral("kurstest") : name;
}

// Opens the folder in the teacher's documents. Without a value, `error` says why; with one,
// `error` is left as it was.
std::optional<Place> documentsPlace(const QString &results, QString &error)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath() also succeeds when the folder is already there, so this fails only where the system
    // names no documents folder or it cannot be made.
    if (documents.isEmpty() || !QDir().mkpath(documents)) {
        error = QStringLiteral("папки документов нет");
        return std::nullopt;
    }
    io::OpenFolder base;
    if (const long long err = base.open(documents)) {
        error = documents + QStringLiteral(": ") + writeWords({io::Refusal::System, err});
        return std::nullopt;
    }
    Place place;
    const QString name = documentsFolderName(results);
    // The subfolder is reached through the opened documents folder, and a refusal comes back in
    // the same form as for a file, so writeWords() can word it.
    const io::EntryWrite opened = base.openSubfolder(name, place.folder);
    if (opened.refusal != io::Refusal::None) {
        error = QDir(documents).filePath(name) + QStringLiteral(": ") + writeWords(opened);
        return std::nullopt;
    }
    return place;
}

// What writeDefault() did. `html` and `xlsx` tell of the last place tried; an earlier failure
// survives only in `errors`.
struct Written
{
    Output html, xlsx;
    QString note; // where the report went instead of the results folder, and why
    QStringList errors;
    bool any() const { return html.error.isEmpty() || xlsx.error.isEmpty(); }
};

// A path that is not an existing folder, be it a file or missing, gives the folder around it:
// class7/a.json gives the full path of class7.
QString resultsFolderOf(const QString &firstInput)
{
    const QFileInfo info(firstInput);
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

// Tries the results folder, then the teacher's documents. The folder has to open, be shared with
// nobody and take the files; the first of these to fail sets `why` and sends both files to the
// documents, so that the page and the workbook end up side by side. Expects `made` to hold both
// parts.
Written writeDefault(const QString &firstInput, const Made &made)
{
    Written written;
    const QString results = resultsFolderOf(firstInput);
    const auto writeBoth = [&](const io::OpenFolder &folder) {
        written.html = writeFile(folder, htmlName, made.html);
        written.xlsx = made.xlsxError.isEmpty()
                           ? writeFile(folder, xlsxName, made.xlsx)
                           : Output{QDir(folder.path()).filePath(xlsxName), made.xlsxError};
        // Whether the folder did its part. A workbook that could not be made does not count
        // against it, since another folder would not help: with the page written and xlsxError set
        // this is true, and the report stays here.
        return written.html.error.isEmpty() &&
               (written.xlsx.error.isEmpty() || !made.xlsxError.isEmpty());
    };
    io::OpenFolder folder;
    QString why;
    if (const long long err = folder.open(results)) {
        why = QStringLiteral("папка результатов не открылась");
        Q_UNUSED(err);
    } else if (const io::Sharing sharing = folder.sharing(); sharing.shared()) {
        // Sharing is looked at before anything is written, so the page with the keys does not
        // appear in such a folder even briefly. A folder that is both on a network and open to
        // others is described as a network one.
        why = sharing.network ? QStringLiteral("папка результатов на сетевом диске")
                              : QStringLiteral("в папку результатов пишут и другие пользователи");
    } else if (writeBoth(folder)) {
        return written;
    } else {
        // Kept now because the second writeBoth() overwrites both outputs. One reason is enough:
        // the page's if it failed, otherwise the workbook's.
        written.errors.append(written.html.error.isEmpty()
                                  ? written.xlsx.path + QStringLiteral(": ") + written.xlsx.error
                                  : written.html.path + QStringLiteral(": ") + written.html.error);
        why = QStringLiteral("в папку результатов отчёт не записался");
    }
    QString error;
    std::optional<Place> place = documentsPlace(results, error);
    if (!place) {
        written.errors.append(error);
        // No place is left, so the paths are empty, and writeFolderReport() then shows the error
        // without a path before it. A workbook that could not be made keeps its own reason.
        written.html = {QString(), error};
        written.xlsx = {QString(), made.xlsxError.isEmpty() ? error : made.xlsxError};
        return written;
    }
    // The result is not needed, as there is no third place to try; callers read the outcome from
    // the errors of the two outputs.
    writeBoth(place->folder);
    written.note = QStringLiteral("Отчёт записан в %1, а не в папку результатов: %2, и "
                                  "студенты могли бы прочесть его или подменить.")
                       .arg(QDir::toNativeSeparators(place->folder.path()), why);
    return written;
}

// One decimal with a comma, whatever the system's locale: 3.5 is shown as 3,5.
QString number(double value)
{
    return QLocale(QLocale::Russian).toString(value, 'f', 1);
}

// The text runCommandLine() prints at the end: totals, a line for each course and bank, then what
// needs a look.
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
        // A question counts once however many warnings it has: one both too easy and doubtful adds
        // 1, and one whose flags are all outside the list adds 0.
        int flagged = 0;
        for (const ItemRow &item : group.items)
            flagged += std::any_of(item.flags.cbegin(), item.flags.cend(),
                                   [&](const QString &flag) { return warnings.contains(flag); })
                           ? 1
                           : 0;
        // A mean or CIC without a value is shown as a dash, so that it cannot be read as a zero.
        // The bank goes by the first 12 characters of its hash.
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
    int noted = 0;
    for (const Sitting &sitting : report.sittings)
        noted += sitting.notes.isEmpty() ? 0 : 1;
    // One count above zero is enough to print the line, so the other may read 0.
    if (!report.apart.isEmpty() || noted > 0)
        text += QStringLiteral("Не вошли в отчёт: %1. С замечаниями: %2 (см. отчёт).\n")
                    .arg(report.apart.size())
                    .arg(noted);
    for (const QString &note : report.notes)
        text += note + u'\n';
    return text;
}

// An attempt kept apart was read but not counted: the teacher must look, as for a file
// passed over.
int readStatus(const Report &report)
{
    return report.skipped.isEmpty() && report.apart.isEmpty() ? AllRead : SomeSkipped;
}

} // namespace

// Problems go to `err` and the summary to `out`. Reading problems do not stop the run: the report
// is made from what was read, and the returned status tells of the rest.
int runCommandLine(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    const cli::Grammar grammar{
        {QStringLiteral("--html"), QStringLiteral("--xlsx"), QStringLiteral("--banks")}, true};
    cli::Parsed line = cli::parse(grammar, arguments);
    // A run needs something to read. Turning an empty list into a usage error here is also what
    // lets inputs.front() below rely on at least one operand.
    if (line.action == cli::Action::Run && line.operands.isEmpty())
        line.action = cli::Action::Usage;
    // An answer ends the run with its own text and status; only without one does the work begin.
    if (const std::optional<cli::Answer> answer = cli::answer(
            line.action, {QStringLiteral("kurstest-report"), usageLine(), helpText()})) {
        cli::write(answer->error ? err : out, answer->text);
        return answer->status;
    }
    // An option that was not given yields an empty string, so from here on empty means "not
    // named".
    const QString html = line.values.value(QStringLiteral("--html"));
    const QString xlsx = line.values.value(QStringLiteral("--xlsx"));
    const QStringList &inputs = line.operands;
    if (!io::win1251Available()) {
        cli::write(err, QStringLiteral("kurstest-report: %1\n").arg(noConverterText()));
        return NotWritten;
    }

    const Report report = readReport(inputs, line.values.value(QStringLiteral("--banks")));
    // Both texts go into one arg() call, which fills the places in a single pass. With chained
    // calls a file name containing %2 would swallow the reason.
    for (const Skipped &skipped : report.skipped)
        cli::write(err, QStringLiteral("kurstest-report: %1: %2\n")
                            .arg(terminalSafe(QDir::toNativeSeparators(skipped.file)),
                                 terminalSafe(skipped.reason)));
    for (const Apart &apart : report.apart)
        cli::write(err, QStringLiteral("kurstest-report: %1: не вошла в отчёт: %2\n")
                            .arg(terminalSafe(QDir::toNativeSeparators(apart.sitting.source)),
                                 terminalSafe(apart.reason)));

    const bool named = !html.isEmpty() || !xlsx.isEmpty();
    // With neither option both files are made; otherwise only the named ones: --html a.html alone
    // makes the page and no workbook.
    const Made made = make(report, !named || !html.isEmpty(), !named || !xlsx.isEmpty());
    QList<Output> outputs;
    QString note;
    if (named) {
        if (!html.isEmpty())
            outputs.append(writeFile(html, made.html));
        // A workbook that could not be made is reported under the path asked for, and nothing is
        // written there.
        if (!xlsx.isEmpty())
            outputs.append(made.xlsxError.isEmpty() ? writeFile(xlsx, made.xlsx)
                                                    : Output{xlsx, made.xlsxError});
    } else {
        const Written written = writeDefault(inputs.front(), made);
        // These are printed but do not set `failed`: a report that the results folder refused and
        // the documents took still counts as written.
        for (const QString &error : written.errors)
            cli::write(err, QStringLiteral("kurstest-report: %1\n").arg(terminalSafe(error)));
        outputs = {written.html, written.xlsx};
        note = written.note;
    }
    QStringList wrote;
    bool failed = false;
    // as_const keeps the loop from detaching the list, which would copy it if it were shared.
    for (const Output &output : std::as_const(outputs)) {
        if (output.error.isEmpty()) {
            wrote.append(terminalSafe(QDir::toNativeSeparators(output.path)));
            continue;
        }
        failed = true;
        cli::write(err, QStringLiteral("kurstest-report: %1 не записан: %2\n")
                            .arg(terminalSafe(QDir::toNativeSeparators(output.path)),
                                 terminalSafe(output.error)));
    }
    QString text = summary(report);
    if (!note.isEmpty())
        text += terminalSafe(note) + u'\n';
    if (!wrote.isEmpty())
        text += QStringLiteral("Отчёт: ") + wrote.join(QStringLiteral(", ")) + u'\n';
    cli::write(out, text);
    // A file that was not written outweighs files that were skipped: with both, the status is
    // NotWritten.
    return failed ? NotWritten : readStatus(report);
}

// Decides whether the arguments suit a start with windows; no value leaves them to the command
// line. Accepted are no arguments, one folder, or --banks with its value and then a folder. With
// no arguments the folder stays empty, and runWithWindows() asks for it.
std::optional<WindowedStart> windowedStart(const QStringList &arguments)
{
    WindowedStart start;
    QStringList rest = arguments;
    // The option is recognised only in front. In "class7 --banks B" three arguments remain, and
    // the test below turns them away.
    if (rest.size() >= 2 && rest.first() == u"--banks") {
        start.banks = rest.at(1);
        rest = rest.mid(2);
        if (rest.isEmpty())
            return std::nullopt;
    }
    // An option or an existing file belongs to the command line. A path that does not exist passes
    // as a folder, so that its failure is shown in a box.
    if (rest.size() > 1 ||
        (rest.size() == 1 && (rest.first().startsWith(u'-') || QFileInfo(rest.first()).isFile())))
        return std::nullopt;
    // value(0) gives an empty string for an empty list, where at(0) would require an element.
    start.folder = rest.value(0);
    return start;
}

int runWithWindows(const WindowedStart &start, const std::function<bool(const QUrl &)> &open)
{
    // Checked before the folder is asked for, so that the teacher does not choose one in vain.
    if (!io::win1251Available()) {
        showBox(QMessageBox::Critical, windowTitle(), noConverterText());
        return NotWritten;
    }
    QString folder = start.folder;
    if (folder.isEmpty()) {
        folder = QFileDialog::getExistingDirectory(
            nullptr, QStringLiteral("Папка с результатами класса"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // Closing the dialog without a choice is no error: nothing was read and nothing failed.
        if (folder.isEmpty())
            return AllRead;
    }
    return showFolderReport(writeFolderReport(folder, start.banks), open);
}

// Reads the folder and writes the report without showing anything; the outcome goes to
// showFolderReport(). A non-empty `failed` means there is no page to open, and the other texts
// then stay unset. The converter is checked here as well, because this function can be called
// without runWithWindows().
FolderReport writeFolderReport(const QString &folder, const QString &banks)
{
    FolderReport made;
    if (!io::win1251Available()) {
        made.failed = noConverterText();
        made.status = NotWritten;
        return made;
    }
    const Report report = readReport({folder}, banks);
    // With no attempts nothing is written. The status still comes from the reading, so an empty
    // folder gives AllRead although `failed` holds a text; `nothingRead` makes the box a warning
    // and not an error.
    if (report.sittings.isEmpty()) {
        QString text = QStringLiteral("В папке «%1» нет результатов kurstest: ни записей "
                                      "(.json), ни журнала (.csv).")
                           .arg(QDir::toNativeSeparators(folder));
        // At most ten names, to keep the box a readable size; mid() simply returns fewer when the
        // list is shorter.
        for (const Skipped &skipped : report.skipped.mid(0, 10))
            text += QStringLiteral("\n%1: %2").arg(boxName(skipped.file), skipped.reason);
        made.failed = text;
        made.nothingRead = true;
        made.status = readStatus(report);
        return made;
    }
    const Written written = writeDefault(folder, make(report, true, true));
    QStringList failures;
    for (const Output &output : {written.html, written.xlsx})
        if (!output.error.isEmpty())
            failures.append((output.path.isEmpty()
                                 ? QString()
                                 : QDir::toNativeSeparators(output.path) + QStringLiteral(": ")) +
                            output.error);
    // The page is what gets opened, so without it the whole report counts as failed, even if the
    // workbook was written.
    if (!written.html.error.isEmpty()) {
        made.failed = QStringLiteral("Отчёт не записан.\n") + failures.join(u'\n');
        made.status = NotWritten;
        return made;
    }
    made.html = written.html.path;
    if (written.xlsx.error.isEmpty())
        made.xlsx = written.xlsx.path;
    // Either `xlsx` holds a path or this holds the reason; showFolderReport() picks between them
    // by whether `xlsx` is empty.
    made.xlsxFailed = written.xlsx.error;
    if (!written.note.isEmpty())
        made.said.append(written.note);
    // The page was written if we are here, so the only failure left to tell of is the workbook's.
    if (!failures.isEmpty())
        made.said.append(QStringLiteral("Таблица не записана: ") + failures.join(u'\n'));
    if (!report.apart.isEmpty()) {
        QString text = QStringLiteral("Не вошли в отчёт (подробнее в нём):");
        for (const Apart &apart : report.apart.mid(0, 10))
            text += QStringLiteral("\n%1: %2").arg(boxName(apart.sitting.source), apart.reason);
        // The rest is given as a number: of 13 attempts kept apart, ten are listed and the last
        // line says 3 more.
        if (report.apart.size() > 10)
            text += QStringLiteral("\n… и ещё %1").arg(report.apart.size() - 10);
        made.said.append(text);
    }
    if (!report.skipped.isEmpty()) {
        QString text = QStringLiteral("Эти файлы не прочитаны:");
        for (const Skipped &skipped : report.skipped.mid(0, 10))
            text += QStringLiteral("\n%1: %2").arg(boxName(skipped.file), skipped.reason);
        if (report.skipped.size() > 10)
            text += QStringLiteral("\n… и ещё %1").arg(report.skipped.size() - 10);
        made.said.append(text);
    }
    // A missing workbook makes the status NotWritten even though the page is there and will be
    // opened.
    made.status = failures.isEmpty() ? readStatus(report) : NotWritten;
    return made;
}

// Shows the outcome of writeFolderReport() and returns its status unchanged. Warnings come before
// the page is opened, and each box waits to be closed, so the teacher sees them before the browser
// takes over.
int showFolderReport(const FolderReport &made, const std::function<bool(const QUrl &)> &open,
                     QWidget *parent)
{
    const QString title = windowTitle();
    if (!made.failed.isEmpty()) {
        showBox(made.nothingRead ? QMessageBox::Warning : QMessageBox::Critical, title, made.failed,
                parent);
        return made.status;
    }
    if (!made.said.isEmpty())
        showBox(QMessageBox::Warning, title,
                QStringLiteral("Отчёт составлен.\n") + made.said.join(QStringLiteral("\n\n")),
                parent);
    // When the page cannot be opened, the teacher is told where the files are; the status stays
    // the same, since the report itself was written.
    if (!open(QUrl::fromLocalFile(made.html)))
        showBox(
            QMessageBox::Information, title,
            QStringLiteral("Отчёт записан: %1\nТаблица: %2")
                .arg(QDir::toNativeSeparators(made.html),
                     made.xlsx.isEmpty() ? made.xlsxFailed : QDir::toNativeSeparators(made.xlsx)),
            parent);
    return made.status;
}

} // namespace report
