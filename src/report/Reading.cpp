// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Reading.h"

#include "bank/QuestionBank.h"
#include "io/Errors.h"
#include "io/Journal.h"
#include "io/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>

namespace report {

namespace {

// A journal of a whole year is a few megabytes; anything far larger is not one.
constexpr qint64 maxJournalBytes = 64 * 1024 * 1024;

// Carries a parsed record over into a row of the report. `detailed` is set here and not in
// journalFile; analyse looks at it before it attaches the wrong answers to a sitting.
Sitting sittingOf(const results::Record &record)
{
    Sitting sitting;
    sitting.id = record.id;
    sitting.name = record.name;
    sitting.course = record.course;
    sitting.started = record.started;
    sitting.ended = record.ended;
    sitting.end = record.end;
    sitting.points = record.points;
    sitting.grade = record.grade;
    sitting.answered = record.answered;
    sitting.questions = record.questions;
    // The time used is worked out only from two valid times in the right order: 90500 ms between
    // them gives 90.5. Otherwise the field keeps its initial value.
    if (record.started.isValid() && record.ended.isValid() && record.started <= record.ended)
        sitting.usedSeconds = record.started.msecsTo(record.ended) / 1000.0;
    sitting.leftCount = record.leftCount;
    sitting.leftSeconds = record.leftSeconds;
    sitting.host = record.host;
    sitting.bankSha256 = record.bank.sha256;
    sitting.detailed = true;
    return sitting;
}

// The journal writes a leading apostrophe before a name a spreadsheet would take for a
// formula; the report shows the name as it was typed.
QString unguarded(const QString &name)
{
    // `'=Anna` becomes `=Anna`, while `'Anna` and a lone apostrophe stay as they are. The length
    // is tested first because name[1] must exist.
    if (name.size() >= 2 && name[0] == u'\'' && QStringView(u"=+-@").contains(name[1]))
        return name.mid(1);
    return name;
}

// Matches the word exactly, case included. An unknown or empty word gives no value, and
// journalFile then falls back to Answers.
std::optional<results::End> endNamed(const QString &word)
{
    if (word == u"answers")
        return results::End::Answers;
    if (word == u"time")
        return results::End::Time;
    if (word == u"closed")
        return results::End::Closed;
    return std::nullopt;
}

// The bytes of a file after a UTF-8 byte-order mark, if any.
QByteArrayView withoutMark(const QByteArray &bytes)
{
    // The view owns nothing, so the byte array passed in must outlive what is returned.
    QByteArrayView view(bytes);
    if (view.startsWith(platform::utf8ByteOrderMark))
        view = view.sliced(platform::utf8ByteOrderMark.size());
    return view;
}

// Tells a journal by its first row, which must name time, name and points, in any order and among
// any others. The course column is not asked for: a file without it passes here, and journalFile
// then skips its rows one by one.
std::optional<QStringList> journalColumnsOf(QByteArrayView content)
{
    qsizetype pos = 0;
    bool ended = false;
    QStringList columns;
    for (const QByteArray &field : platform::readCsvRow(content, pos, ended))
        columns.append(QString::fromUtf8(field).trimmed());
    if (!columns.contains(u"time") || !columns.contains(u"name") || !columns.contains(u"points"))
        return std::nullopt;
    return columns;
}

// Gathers the material of one report: input() is called for each path, then finish() once. Records
// and journal lines are kept apart until finish(), so that a record, which has the answers, wins
// over the journal line of the same attempt whichever was read first. A second finish() would
// append the same sittings again.
class Reader
{
public:
    explicit Reader(const QString &banksFolder) : m_banksFolder(banksFolder) {}

    void input(const QString &path);
    Report finish();

private:
    void folder(const QString &path);
    void recordFile(const QString &path);
    void journalFile(const QString &path, const QByteArray &bytes);
    void skip(const QString &file, const QString &reason)
    {
        m_report.skipped.append({file, reason});
    }
    // No value means that the reason is already among the skipped, so callers just go on without
    // adding their own.
    std::optional<QByteArray> readWhole(const QString &path, qint64 limit);
    void addBankPlaces(const QString &folder);
    BankTexts findBanks();

    // Empty means that the banks are looked for beside the inputs.
    QString m_banksFolder;
    Report m_report;
    QList<results::Record> m_records;
    // The ids of what is in m_records; the two are changed together in recordFile.
    QSet<QString> m_recordIds;
    QList<Sitting> m_journalSittings;
    // Searched in this order, without duplicates. Stays empty when a banks folder was given.
    QStringList m_bankPlaces;
};

// A path given by name is listed among the inputs even if it does not exist, and gets a reason
// when it is of no use. That is stricter than folder(), which passes over a foreign CSV file in
// silence.
void Reader::input(const QString &path)
{
    m_report.inputs.append(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        skip(path, QStringLiteral("нет такого файла или папки"));
    } else if (info.isDir()) {
        addBankPlaces(info.absoluteFilePath());
        folder(path);
    } else {
        addBankPlaces(info.absolutePath());
        // The .json suffix, in any case, decides for a record. A file with any other suffix is
        // judged by its first row, so a journal given by name need not end in .csv.
        if (info.suffix().compare(u"json", Qt::CaseInsensitive) == 0) {
            recordFile(path);
        } else if (const std::optional<QByteArray> bytes = readWhole(path, maxJournalBytes)) {
            if (journalColumnsOf(withoutMark(*bytes)))
                journalFile(path, *bytes);
            else
                skip(path, QStringLiteral("не запись kurstest (.json) и не журнал: первая "
                                          "строка не называет столбцы журнала"));
        }
    }
}

// Takes the files directly in this folder, without going into subfolders. They come in name order,
// so of two files with the same record id the first by name is kept.
void Reader::folder(const QString &path)
{
    const QDir dir(path);
    if (!dir.isReadable()) {
        skip(path, QStringLiteral("папку нельзя прочитать"));
        return;
    }
    // Hidden files are copies still being delivered; anything that is neither a record nor
    // a journal (the report itself, banks) belongs there too and is passed over.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.json"), QStringLiteral("*.csv")},
                          QDir::Files | QDir::Readable | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix().compare(u"json", Qt::CaseInsensitive) == 0) {
            recordFile(entry.filePath());
        } else if (std::optional<QByteArray> bytes = readWhole(entry.filePath(), maxJournalBytes)) {
            if (journalColumnsOf(withoutMark(*bytes)))
                journalFile(entry.filePath(), *bytes);
        }
    }
    // The Readable filter above has already dropped the files without read permission. Listing the
    // .json names again without it is what lets them be reported.
    const QFileInfoList unreadable =
        dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QFileInfo &entry : unreadable)
        if (!entry.isReadable())
            skip(entry.filePath(), QStringLiteral("нет права на чтение"));
}

std::optional<QByteArray> Reader::readWhole(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        skip(path, file.errorString());
        return std::nullopt;
    }
    // Asks for one byte more than allowed: a file over the limit shows itself by a result of limit
    // + 1 bytes, without being loaded whole.
    QByteArray bytes = file.read(limit + 1);
    // A failed read can return an empty array just as an empty file does, so the error state has
    // to be asked separately, and before the size.
    if (file.error() != QFileDevice::NoError) {
        skip(path, file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        skip(path, QStringLiteral("файл больше %1 МиБ").arg(limit / (1024 * 1024)));
        return std::nullopt;
    }
    return bytes;
}

// Reads and parses one record file. A failure ends up among the skipped, a repeated id does not:
// the file read first stays and the later one is dropped quietly.
void Reader::recordFile(const QString &path)
{
    const std::optional<QByteArray> bytes = readWhole(path, results::maxRecordBytes);
    if (!bytes)
        return;
    results::Parsed parsed = results::parseRecord(*bytes);
    if (!parsed.record) {
        skip(path, QStringLiteral("не запись kurstest: ") + parsed.error);
        return;
    }
    // The same attempt delivered twice, or in two folders given at once, counts once.
    if (m_recordIds.contains(parsed.record->id))
        return;
    m_recordIds.insert(parsed.record->id);
    m_records.append(*parsed.record);
}

// Turns the rows after the header into sittings. The caller must have checked the bytes with
// journalColumnsOf, since its result is dereferenced here without a test.
void Reader::journalFile(const QString &path, const QByteArray &bytes)
{
    const QByteArrayView content = withoutMark(bytes);
    const QStringList columns = *journalColumnsOf(content);
    qsizetype pos = 0;
    bool ended = false;
    platform::readCsvRow(content, pos, ended); // the header
    // The header is row 1, so data starts at 2. Blank rows are counted too, which keeps the number
    // in the message below in step with the rows of the file.
    for (int row = 2; pos < content.size(); ++row) {
        const QList<QByteArray> fields = platform::readCsvRow(content, pos, ended);
        if (fields.size() == 1 && fields[0].trimmed().isEmpty())
            continue;
        // Finds a value by its column's name, so the order of columns is free. A column the header
        // lacks, or a row too short to reach it, gives an empty string: with the header
        // time,name,points a row of two fields has empty points.
        const auto field = [&](QStringView column) {
            const qsizetype at = columns.indexOf(column);
            return at >= 0 && at < fields.size() ? QString::fromUtf8(fields[at]).trimmed()
                                                 : QString();
        };
        Sitting sitting;
        bool courseOk = false, pointsOk = false;
        sitting.ended = QDateTime::fromString(field(u"time"), Qt::ISODate);
        sitting.name = unguarded(field(u"name"));
        sitting.course = field(u"course").toInt(&courseOk);
        sitting.points = field(u"points").toInt(&pointsOk);
        sitting.grade = field(u"grade");
        // These two counts are read without a check: text that is no number becomes 0 and the row
        // is still kept.
        sitting.answered = field(u"answered").toInt();
        sitting.questions = field(u"questions").toInt();
        sitting.end = endNamed(field(u"ended")).value_or(results::End::Answers);
        // Lower case, because finish() compares ids character by character.
        sitting.id = field(u"id").toLower();
        // Time, course and points are what a line cannot do without. A bad row is reported and
        // left out, and the rows after it are still read.
        if (!sitting.ended.isValid() || !courseOk || (sitting.course != 1 && sitting.course != 2) ||
            !pointsOk) {
            skip(QStringLiteral("%1, строка %2").arg(path).arg(row),
                 QStringLiteral("строка журнала без времени, курса или баллов"));
            continue;
        }
        m_journalSittings.append(sitting);
    }
}

// For /class/results both that folder and /class are added; a second results folder in /class then
// adds only itself.
void Reader::addBankPlaces(const QString &folder)
{
    if (!m_banksFolder.isEmpty())
        return;
    // The class folder holds the banks; the results folder is often inside it.
    for (const QString &place : {folder, QFileInfo(folder).absolutePath()})
        if (!m_bankPlaces.contains(place))
            m_bankPlaces.append(place);
}

// Maps the SHA-256 of each bank found to the first lines of its questions. Only hashes named by
// the records are wanted, so this has to run after all inputs are read.
BankTexts Reader::findBanks()
{
    QSet<QString> wanted;
    for (const results::Record &record : std::as_const(m_records))
        if (!record.bank.sha256.isEmpty())
            wanted.insert(record.bank.sha256);
    BankTexts found;
    // With no hash to look for, no folder is opened, and a missing banks folder is not reported
    // either.
    if (wanted.isEmpty())
        return found;
    QStringList places = m_bankPlaces;
    if (!m_banksFolder.isEmpty()) {
        // A given folder replaces the places beside the inputs, it is not added to them. If it
        // does not exist, that is reported and the search simply finds nothing.
        places = {m_banksFolder};
        if (!QFileInfo(m_banksFolder).isDir())
            skip(m_banksFolder, QStringLiteral("папки банков нет"));
    }
    for (const QString &place : std::as_const(places)) {
        const QFileInfoList banks =
            QDir(place).entryInfoList({QStringLiteral("*.bse")}, QDir::Files, QDir::Name);
        for (const QFileInfo &file : banks) {
            // Read as the test reads it, so the lines are the ones the students saw.
            auto bank = std::make_unique<bank::QuestionBank>();
            try {
                bank->openBank(file.filePath());
                // The hash can be compared once openBank has run, which spares reading the
                // questions of a bank nobody needs. Of several copies of a bank the first one read
                // is used.
                if (!wanted.contains(bank->BankSha256) || found.contains(bank->BankSha256)) {
                    bank->QuestFile.close();
                    continue;
                }
                bank->readBank();
            } catch (const std::exception &) {
                // A bank that cannot be read leaves its questions without their text only.
                continue;
            }
            QStringList lines;
            // Questions are numbered from 1 but the list from 0: the line of position 1 is
            // lines[0], which firstLineOf in the analysis counts on.
            for (int i = 1; i <= bank->QuestionCount; ++i)
                lines.append(platform::decodeText(bank->Questions[i].Line1, bank->Encoding));
            found.insert(bank->BankSha256, lines);
        }
    }
    return found;
}

// The order matters: records first, then the journal lines not yet known, then sorting, and the
// analysis last, as it needs the complete list of sittings.
Report Reader::finish()
{
    for (const results::Record &record : std::as_const(m_records))
        m_report.sittings.append(sittingOf(record));
    // A journal line is the same attempt as a record when it has its id, or, for a line from
    // before ids, when it ended at the same second with the same name, course and points.
    const auto same = [](const Sitting &a, const Sitting &b) {
        // When both have an id it alone decides, so two attempts with different ids stay apart
        // even if all else agrees.
        if (!a.id.isEmpty() && !b.id.isEmpty())
            return a.id == b.id;
        // Compared in whole seconds: an end at 10:15:30.400 and one at 10:15:30 are the same.
        return a.ended.toSecsSinceEpoch() == b.ended.toSecsSinceEpoch() && a.name == b.name &&
               a.course == b.course && a.points == b.points;
    };
    // The search covers journal lines added a moment ago as well, so a line found in two copies of
    // a journal counts once.
    for (const Sitting &line : std::as_const(m_journalSittings))
        if (std::none_of(m_report.sittings.cbegin(), m_report.sittings.cend(),
                         [&](const Sitting &known) { return same(known, line); }))
            m_report.sittings.append(line);
    // Stable, so that attempts ending at the same moment keep their order, records before journal
    // lines.
    std::stable_sort(m_report.sittings.begin(), m_report.sittings.end(),
                     [](const Sitting &a, const Sitting &b) { return a.ended < b.ended; });
    analyse(m_report, m_records, findBanks());
    return m_report;
}

} // namespace

// Each call has its own Reader, so nothing carries over between reports. The order of inputs
// decides which of two files with the same id is kept.
Report readReport(const QStringList &inputs, const QString &banksFolder)
{
    Reader reader(banksFolder);
    for (const QString &input : inputs)
        reader.input(input);
    return reader.finish();
}

} // namespace report
