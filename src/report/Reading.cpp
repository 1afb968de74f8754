// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Reading.h"

#include "Checks.h"
#include "bank/QuestionBank.h"
#include "io/OpenFolder.h"
#include "io/TextEncoding.h"
#include "results/Journal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace report {

namespace {

// A journal of a whole year is a few megabytes; anything far larger is not one.
constexpr qint64 maxJournalBytes = 64 * 1024 * 1024;
// Banks looked at in one folder: the class's two, and a few copies beside them.
constexpr int maxBankFiles = 16;
// Records read in all: ten years of a large school's, and far fewer than a folder that
// students fill with empty files to exhaust the memory would hold.
constexpr std::size_t maxRecordFiles = 1'000'000;

QString refusalWords(io::Refusal refusal, long long systemError, qint64 limit)
{
    switch (refusal) {
    case io::Refusal::None:
        break;
    case io::Refusal::Missing:
        return QStringLiteral("нет такого файла или папки");
    case io::Refusal::Link:
        return QStringLiteral("ссылка, а не файл: не прочитана");
    case io::Refusal::NotRegular:
        return QStringLiteral("не обычный файл (папка, канал или устройство): не прочитан");
    case io::Refusal::TooLarge:
        return limit >= 1024 * 1024
                   ? QStringLiteral("файл больше %1 МиБ").arg(limit / (1024 * 1024))
                   : QStringLiteral("файл больше %1 байт").arg(limit);
    case io::Refusal::NotOurs:
        return QStringLiteral("файл другого пользователя");
    case io::Refusal::System:
        if (io::isAccessDenied(systemError))
            return QStringLiteral("нет права на чтение");
        return io::systemErrorWords(systemError);
    }
    return QString();
}

bool hasSuffix(const QString &name, QLatin1String suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size();
}

// A journal within the report's bounds, or none when the file is no journal.
std::optional<results::JournalReader> journalReader(const QByteArray &bytes)
{
    return results::JournalReader::open(bytes, bounds::maxJournalFields,
                                        bounds::maxJournalFieldBytes);
}

// The course whose bank a file of this name is, or 0.
int courseOfBankFile(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    if (name.compare(u"Quest.bse", Qt::CaseInsensitive) == 0)
        return 1;
    if (name.compare(u"Quest2.bse", Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

// A student's text inside the report's own words: isolated, so that a direction mark in it
// cannot turn the words after it around.
QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

// Files named in one reason: a few, and how many more, however many a student forged.
QString someOf(const QStringList &sources, const QString &separator)
{
    constexpr qsizetype shown = 3;
    QStringList some;
    for (const QString &source : sources.mid(0, shown))
        some.append(isolated(source));
    QString text = some.join(separator);
    if (sources.size() > shown)
        text += QStringLiteral(" и ещё %1").arg(sources.size() - shown);
    return text;
}

QString courseWords(int course)
{
    return course == 2 ? QStringLiteral("второго курса") : QStringLiteral("первого курса");
}

Sitting sittingOf(const results::Record &record, const QString &source)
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
    // The time the test took: the breaks are not in it, as the countdown stood still.
    if (record.started.isValid() && record.ended.isValid() && record.started <= record.ended)
        sitting.usedSeconds = runningSeconds(record.started, record.ended, record.interruptions);
    sitting.interruptions = record.interruptions;
    sitting.leftCount = record.leftCount;
    sitting.leftSeconds = record.leftSeconds;
    sitting.host = record.host;
    sitting.bankSha256 = record.bank.sha256;
    sitting.detailed = true;
    sitting.source = source;
    return sitting;
}

// What a journal line and a record both say of an attempt; the same attempt says the same.
bool sameTotals(const Sitting &a, const Sitting &b)
{
    return a.name == b.name && a.course == b.course && a.points == b.points && a.grade == b.grade &&
           a.ended.toSecsSinceEpoch() == b.ended.toSecsSinceEpoch();
}

// A line from before ids is the same attempt as another that ended at the same second with
// the same name, course and points.
QString oldLineKey(const Sitting &sitting)
{
    return QStringLiteral("%1/%2/%3/")
               .arg(sitting.ended.toSecsSinceEpoch())
               .arg(sitting.course)
               .arg(sitting.points) +
           sitting.name;
}

// The answers as given, each with its time: two students never give the same twenty to a
// tenth of a second.
QByteArray answersKey(const results::Record &record)
{
    QByteArray key;
    key.reserve(record.answers.size() * 8);
    for (const results::Answer &answer : record.answers) {
        const qint64 tenths = std::llround(answer.seconds * 10);
        const char16_t option = answer.option ? answer.option->unicode() : 0;
        key.append(reinterpret_cast<const char *>(&answer.position), sizeof answer.position);
        key.append(reinterpret_cast<const char *>(&option), sizeof option);
        key.append(reinterpret_cast<const char *>(&tenths), sizeof tenths);
    }
    return key;
}

struct Job
{
    std::shared_ptr<const io::OpenFolder> folder;
    io::FolderEntry entry;
    QString shown; // as the report names it
};

// A record as the report keeps it once read: what is shown of it, judged, and what the
// analysis needs, but not the record itself, which a large class could not keep whole.
struct Taken
{
    explicit Taken(const results::Record &record) : sheet(record) {}

    Sitting sitting; // as the report counts it: its points worked out from the answers
    AnswerSheet sheet;
    int claimedPoints = 0, claimedAnswered = 0; // as the record says
    QString claimedGrade;
    std::array<char, 32> digest{};  // of the file: the same attempt twice is the same file
    std::array<char, 32> answers{}; // of the answers with their times; zero for fewer than 3
    // The positions in the order asked, which tell whether another record of the same id
    // takes this one further; a record has no more answers than a bank has blocks.
    std::array<quint8, AnswerSheet::maxPositions> order{};
    qsizetype answerCount = 0;
    bool apart = false;

    // The attempt as the file claims it, for what is kept apart and for a journal's lines.
    Sitting claimed() const
    {
        Sitting claimed = sitting;
        claimed.points = claimedPoints;
        claimed.grade = claimedGrade;
        claimed.answered = claimedAnswered;
        claimed.notes.clear();
        return claimed;
    }
};

// A record file as its reader left it: the record, or why it was refused.
struct Loaded
{
    std::optional<Taken> taken;
    QString reason;
};

std::array<char, 32> sha256Of(const QByteArray &bytes)
{
    std::array<char, 32> digest{};
    const QByteArray sum = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    std::copy(sum.cbegin(), sum.cend(), digest.begin());
    return digest;
}

// Whether `later` is the attempt of the interrupted `earlier` taken further: resumed, or
// recorded again from what was kept of it (a crash between the steps of ending it). Its
// answers begin with the interrupted one's, each position with the option given there.
bool continues(const Taken &later, const Taken &earlier)
{
    const Sitting &a = later.sitting, &b = earlier.sitting;
    if (b.end != results::End::Interrupted || a.name != b.name || a.course != b.course ||
        a.started != b.started || later.sheet.sha256 != earlier.sheet.sha256 ||
        later.answerCount < earlier.answerCount)
        return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(earlier.answerCount); ++i) {
        const int position = earlier.order[i];
        if (later.order[i] != position ||
            later.sheet.option(position) != earlier.sheet.option(position))
            return false;
    }
    return true;
}

// Of the versions of one attempt, the furthest (first by `further`) when it takes each of
// the others further, else none: then they clash.
template <typename Index, typename Further, typename Takes>
std::optional<Index> furthestOf(const QList<Index> &versions, Further further, Takes takes)
{
    const Index best = *std::min_element(versions.cbegin(), versions.cend(), further);
    for (const Index version : versions)
        if (version != best && !takes(best, version))
            return std::nullopt;
    return best;
}

// Which of two versions of one attempt is further on: one that ended otherwise than
// interrupted, else the one with more answers, else the one that ended later.
std::optional<bool> furtherOn(const Sitting &a, qsizetype answersOfA, const Sitting &b,
                              qsizetype answersOfB)
{
    const bool aInterrupted = a.end == results::End::Interrupted;
    if (aInterrupted != (b.end == results::End::Interrupted))
        return !aInterrupted;
    if (answersOfA != answersOfB)
        return answersOfA > answersOfB;
    if (a.ended != b.ended)
        return a.ended > b.ended;
    return std::nullopt;
}

// Whether `later` (a journal line or a record's totals) may be the interrupted attempt of
// `earlier` taken further: as many answers at least, and the points of the answers it had
// with no more than a right answer's for each one more.
bool takesFurther(const Sitting &later, const Sitting &earlier)
{
    const int more = later.answered - earlier.answered;
    return earlier.end == results::End::Interrupted && later.name == earlier.name &&
           later.course == earlier.course && more >= 0 && later.points >= earlier.points &&
           later.points - earlier.points <= more * scoring::PointsPerAnswer;
}

// A large class repeats the same few banks, hosts, versions and grades: the readers keep
// one copy of each, so that a year of records fits in memory.
class SharedTexts
{
public:
    void share(results::Record &record)
    {
        const QMutexLocker locker(&m_mutex);
        for (QString *text : {&record.grade, &record.bank.file, &record.bank.sha256, &record.host,
                              &record.program}) {
            const auto known = m_texts.constFind(*text);
            if (known != m_texts.constEnd())
                *text = *known;
            else if (m_texts.size() < 4096)
                m_texts.insert(*text);
        }
    }

private:
    QMutex m_mutex;
    QSet<QString> m_texts;
};

Loaded loadRecord(const Job &job, const QDateTime &now, SharedTexts &texts)
{
    const io::EntryRead read = job.folder->read(job.entry, results::maxRecordBytes);
    if (read.refusal != io::Refusal::None)
        return {std::nullopt,
                refusalWords(read.refusal, read.systemError, results::maxRecordBytes)};
    io::Result<results::Record> parsed = results::parseRecord(read.bytes);
    if (!parsed.ok())
        return {std::nullopt, QStringLiteral("не запись kurstest: ") + parsed.failure().words};
    const QString why = implausible(parsed.value(), now);
    if (!why.isEmpty())
        return {std::nullopt, QStringLiteral("такую запись kurstest не пишет: ") + why};
    results::Record &record = parsed.value();
    texts.share(record);
    // In UTC a time needs no zone of its own in memory; it is shown in the teacher's.
    record.started = record.started.toUTC();
    record.ended = record.ended.toUTC();
    for (results::Interruption &gap : record.interruptions)
        gap = {gap.from.toUTC(), gap.to.toUTC()};

    Loaded loaded{Taken(record), QString()};
    Taken &taken = *loaded.taken;
    const Judged judged = judge(record);
    taken.sitting = sittingOf(record, job.shown);
    taken.sitting.notes = disagreements(record, judged);
    taken.sitting.points = judged.points;
    taken.sitting.grade = judged.grade;
    taken.sitting.answered = judged.answered;
    taken.claimedPoints = record.points;
    taken.claimedGrade = record.grade;
    taken.claimedAnswered = record.answered;
    taken.digest = sha256Of(read.bytes);
    taken.answerCount = record.answers.size();
    for (qsizetype i = 0; i < record.answers.size(); ++i)
        taken.order[static_cast<std::size_t>(i)] = static_cast<quint8>(record.answers[i].position);
    // A copy of another's record under a new name gives itself away by its times.
    if (record.answers.size() >= 3)
        taken.answers = sha256Of(answersKey(record));
    return loaded;
}

// Reads the records on all cores: parsing is nearly all of a large class's time.
std::vector<Loaded> loadRecords(const std::vector<Job> &jobs, const QDateTime &now)
{
    std::vector<Loaded> loaded(jobs.size());
    const std::size_t threads =
        jobs.size() < 64
            ? 1
            : std::min<std::size_t>(
                  static_cast<std::size_t>(std::max(1, QThread::idealThreadCount())), 8);
    std::atomic<std::size_t> next{0};
    SharedTexts texts;
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            loaded[i] = loadRecord(jobs[i], now, texts);
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
    return loaded;
}

class Reader
{
public:
    Reader(const QString &banksFolder, const QDateTime &now)
        : m_banksFolder(banksFolder), m_now(now)
    {
    }

    void input(const QString &path);
    Report finish();

private:
    void folder(const QString &path);
    void file(const QString &path);
    void journal(const QString &shown, const QByteArray &bytes);
    void skip(const QString &file, const QString &reason)
    {
        m_report.skipped.append({file, reason});
    }
    void addBankPlaces(const QString &folder);
    BankTexts findBanks();
    void takeRecords();
    void separateCourses();
    void takeJournalLines();
    void orderAttempts();

    QString m_banksFolder;
    QDateTime m_now;
    Report m_report;
    std::vector<Job> m_recordJobs;
    std::vector<std::pair<QString, QByteArray>> m_journals; // shown name, bytes
    QStringList m_bankPlaces;
    // Which course each bank version is, by the banks found: a version found under both
    // courses' names says nothing.
    QHash<QString, QSet<int>> m_bankCourses;

    // The records read, kept where their readers left them, and those taken from them.
    std::vector<Loaded> m_loaded;
    std::vector<std::reference_wrapper<Taken>> m_taken;
    QList<Sitting> m_journalLines;
    QList<Sitting> m_lines; // the journal lines that count
};

void Reader::input(const QString &path)
{
    m_report.inputs.append(path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        skip(path, QStringLiteral("нет такого файла или папки"));
    } else if (info.isDir()) {
        addBankPlaces(info.absoluteFilePath());
        folder(path);
    } else {
        addBankPlaces(info.absolutePath());
        file(path);
    }
}

void Reader::folder(const QString &path)
{
    auto opened = std::make_shared<io::OpenFolder>();
    if (const long long err = opened->open(path)) {
        skip(path, QStringLiteral("папку нельзя прочитать: ") +
                       refusalWords(io::Refusal::System, err, 0));
        return;
    }
    long long err = 0;
    std::optional<QList<io::FolderEntry>> entries = opened->entries(err);
    if (!entries) {
        skip(path, QStringLiteral("папку нельзя прочитать: ") +
                       refusalWords(io::Refusal::System, err, 0));
        return;
    }
    std::sort(entries->begin(), entries->end(),
              [](const io::FolderEntry &a, const io::FolderEntry &b) { return a.name < b.name; });
    const QDir dir(path);
    // Hidden files are copies still being delivered; anything that is neither a record nor
    // a journal (the report itself, banks) belongs there too and is passed over.
    for (const io::FolderEntry &entry : std::as_const(*entries)) {
        const QString &name = entry.name;
        if (name.startsWith(u'.'))
            continue;
        if (hasSuffix(name, QLatin1String(".json"))) {
            if (m_recordJobs.size() >= maxRecordFiles) {
                skip(path, QStringLiteral("записей больше %1: остальные не прочитаны")
                               .arg(maxRecordFiles));
                break;
            }
            m_recordJobs.push_back({opened, entry, dir.filePath(name)});
        } else if (hasSuffix(name, QLatin1String(".csv"))) {
            const io::EntryRead read = opened->read(entry, maxJournalBytes);
            if (read.refusal != io::Refusal::None)
                skip(dir.filePath(name),
                     refusalWords(read.refusal, read.systemError, maxJournalBytes));
            else if (journalReader(read.bytes))
                m_journals.emplace_back(dir.filePath(name), read.bytes);
        }
    }
}

void Reader::file(const QString &path)
{
    const QFileInfo info(path);
    auto opened = std::make_shared<io::OpenFolder>();
    if (const long long err = opened->open(info.absolutePath())) {
        skip(path, refusalWords(io::Refusal::System, err, 0));
        return;
    }
    if (hasSuffix(info.fileName(), QLatin1String(".json"))) {
        m_recordJobs.push_back(
            {opened, {info.fileName(), QFile::encodeName(info.fileName())}, path});
        return;
    }
    const io::EntryRead read = opened->read(info.fileName(), maxJournalBytes);
    if (read.refusal != io::Refusal::None)
        skip(path, refusalWords(read.refusal, read.systemError, maxJournalBytes));
    else if (journalReader(read.bytes))
        m_journals.emplace_back(path, read.bytes);
    else
        skip(path, QStringLiteral("не запись kurstest (.json) и не журнал: первая "
                                  "строка не называет столбцы журнала"));
}

void Reader::journal(const QString &shown, const QByteArray &bytes)
{
    // Taken only once it was found to be a journal.
    std::optional<results::JournalReader> reader = journalReader(bytes);
    while (reader && !reader->atEnd()) {
        const results::JournalRow row = reader->next();
        if (row.isBlank())
            continue;
        const QString where = QStringLiteral("%1, строка %2").arg(shown).arg(row.number());
        if (row.isOverLimit()) {
            skip(where, QStringLiteral("строка журнала длиннее, чем пишет kurstest"));
            continue;
        }
        Sitting sitting;
        bool courseOk = false, pointsOk = false;
        sitting.ended = QDateTime::fromString(row.text(u"time"), Qt::ISODate);
        sitting.name = row.name();
        sitting.course = row.text(u"course").toInt(&courseOk);
        sitting.points = row.text(u"points").toInt(&pointsOk);
        sitting.grade = row.text(u"grade");
        sitting.answered = row.text(u"answered").toInt();
        sitting.questions = row.text(u"questions").toInt();
        sitting.end = row.end().value_or(results::End::Answers);
        sitting.id = row.text(u"id").toLower();
        sitting.source = where;
        if (!sitting.ended.isValid() || !courseOk || (sitting.course != 1 && sitting.course != 2) ||
            !pointsOk) {
            skip(where, QStringLiteral("строка журнала без времени, курса или баллов"));
            continue;
        }
        if (const QString why = implausible(sitting, m_now); !why.isEmpty()) {
            skip(where, QStringLiteral("такую строку kurstest не пишет: ") + why);
            continue;
        }
        m_journalLines.append(std::move(sitting));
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

BankTexts Reader::findBanks()
{
    QSet<QString> wanted;
    for (const Taken &taken : m_taken)
        if (!taken.sheet.sha256.isEmpty())
            wanted.insert(taken.sheet.sha256);
    BankTexts found;
    if (wanted.isEmpty())
        return found;
    QStringList places = m_bankPlaces;
    if (!m_banksFolder.isEmpty()) {
        places = {m_banksFolder};
        if (!QFileInfo(m_banksFolder).isDir())
            skip(m_banksFolder, QStringLiteral("папки банков нет"));
    }
    const QTemporaryDir copies;
    for (const QString &place : std::as_const(places)) {
        io::OpenFolder folder;
        long long err = 0;
        std::optional<QList<io::FolderEntry>> entries;
        if (folder.open(place) == 0)
            entries = folder.entries(err);
        if (!entries)
            continue;
        QList<io::FolderEntry> banks;
        for (const io::FolderEntry &entry : std::as_const(*entries))
            if (hasSuffix(entry.name, QLatin1String(".bse")) && !entry.name.startsWith(u'.'))
                banks.append(entry);
        // The class's own banks first, then the copies beside them, as many as are worth it.
        std::sort(banks.begin(), banks.end(),
                  [](const io::FolderEntry &a, const io::FolderEntry &b) {
                      const int ca = courseOfBankFile(a.name), cb = courseOfBankFile(b.name);
                      if ((ca != 0) != (cb != 0))
                          return ca != 0;
                      return a.name < b.name;
                  });
        for (const io::FolderEntry &entry : banks.mid(0, maxBankFiles)) {
            const QString &name = entry.name;
            // Only a regular file, no link, is looked at; its sum pins what is shown to the
            // very bank the records name.
            const io::EntryRead read = folder.read(entry, bank::MaxBankBytes);
            if (read.refusal != io::Refusal::None)
                continue;
            const QString sha256 = QString::fromLatin1(
                QCryptographicHash::hash(read.bytes, QCryptographicHash::Sha256).toHex());
            if (!wanted.contains(sha256))
                continue;
            if (const int course = courseOfBankFile(name))
                m_bankCourses[sha256].insert(course);
            if (found.contains(sha256))
                continue;
            // Read as the test reads it, so the lines are the ones the students saw: from a
            // private copy of the very bytes summed, as the file itself may be swapped for
            // a pipe or a link the moment after.
            if (!copies.isValid())
                continue;
            const QString copy =
                copies.filePath(QString::number(found.size()) + QStringLiteral(".bse"));
            QFile file(copy);
            if (!file.open(QIODevice::WriteOnly) || file.write(read.bytes) != read.bytes.size())
                continue;
            file.close();
            auto bank = std::make_unique<bank::QuestionBank>();
            try {
                bank->openBank(copy);
                bank->readBank();
            } catch (const std::exception &) {
                // A bank that cannot be read leaves its questions without their text only.
                continue;
            }
            QFile::remove(copy);
            if (bank->BankSha256 != sha256)
                continue;
            QStringList lines;
            for (int i = 1; i <= bank->QuestionCount; ++i)
                lines.append(io::decodeText(bank->Questions[i].Line1, bank->Encoding));
            found.insert(sha256, lines);
        }
    }
    return found;
}

void Reader::takeRecords()
{
    m_loaded = loadRecords(m_recordJobs, m_now);
    // The same attempt delivered twice, or in two folders given at once, counts once, and an
    // interrupted attempt's record gives way to the one that takes it further. Any other
    // record of an id with other contents is somebody's forgery, and none of them is believed.
    QHash<QString, std::size_t> byId;
    QHash<QString, QList<std::size_t>> versions; // of the ids read more than once
    m_taken.reserve(m_loaded.size());
    for (std::size_t i = 0; i < m_loaded.size(); ++i) {
        if (!m_loaded[i].taken) {
            skip(m_recordJobs[i].shown, m_loaded[i].reason);
            continue;
        }
        Taken &taken = *m_loaded[i].taken;
        const QString &id = taken.sitting.id;
        const auto known = byId.constFind(id);
        if (known != byId.constEnd()) {
            QList<std::size_t> &ofId = versions[id];
            if (ofId.isEmpty())
                ofId.append(*known);
            if (std::any_of(ofId.cbegin(), ofId.cend(), [&](std::size_t version) {
                    return m_taken[version].get().digest == taken.digest;
                }))
                continue;
            ofId.append(m_taken.size());
        } else {
            byId.insert(id, m_taken.size());
        }
        m_taken.push_back(taken);
    }
    // What a large class's files were called is not needed once they are read.
    m_recordJobs = {};
    QSet<QString> clashing;
    std::vector<bool> superseded(m_taken.size(), false);
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        if (it->size() < 2)
            continue;
        const std::optional<std::size_t> kept = furthestOf(
            *it,
            [this](std::size_t x, std::size_t y) {
                const Taken &a = m_taken[x], &b = m_taken[y];
                return furtherOn(a.sitting, a.answerCount, b.sitting, b.answerCount)
                    .value_or(a.digest > b.digest);
            },
            [this](std::size_t later, std::size_t earlier) {
                return continues(m_taken[later], m_taken[earlier]);
            });
        if (!kept)
            clashing.insert(it.key());
        for (const std::size_t version : *it)
            superseded[version] = kept && version != *kept;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_taken.size(); ++i)
        if (!superseded[i])
            m_taken[at++] = m_taken[i];
    m_taken.erase(m_taken.begin() + static_cast<std::ptrdiff_t>(at), m_taken.end());
    if (clashing.isEmpty())
        return;
    QHash<QString, QStringList> sourcesById;
    for (const Taken &taken : m_taken)
        if (clashing.contains(taken.sitting.id))
            sourcesById[taken.sitting.id].append(taken.sitting.source);
    for (Taken &taken : m_taken) {
        if (!clashing.contains(taken.sitting.id))
            continue;
        taken.apart = true;
        m_report.apart.append(
            {taken.claimed(),
             QStringLiteral("у записей %1 один id, а содержимое разное: ни одна не засчитана")
                 .arg(someOf(sourcesById.value(taken.sitting.id), QStringLiteral(", ")))});
    }
}

void Reader::separateCourses()
{
    const auto setApart = [this](Taken &taken, const QString &reason) {
        taken.apart = true;
        m_report.apart.append({taken.claimed(), reason});
    };
    // By the bank's own file name, and by the banks found: each is one course's.
    QHash<QString, std::array<int, 2>> namedBy; // records of each course naming a version
    for (Taken &taken : m_taken) {
        if (taken.apart)
            continue;
        const AnswerSheet &sheet = taken.sheet;
        const int fileCourse = courseOfBankFile(sheet.bankFile);
        const QSet<int> found = m_bankCourses.value(sheet.sha256);
        if (fileCourse != 0 && fileCourse != sheet.course) {
            setApart(taken, QStringLiteral("попытка %1, а банк %2 — банк %3: её ответы не "
                                           "судятся чужим ключом")
                                .arg(courseWords(sheet.course), isolated(sheet.bankFile),
                                     courseWords(fileCourse)));
        } else if (found.size() == 1 && !found.contains(sheet.course)) {
            setApart(taken, QStringLiteral("попытка %1, а её банк (версия %2) — банк %3: её "
                                           "ответы не судятся чужим ключом")
                                .arg(courseWords(sheet.course), sheet.sha256.left(12),
                                     courseWords(*found.cbegin())));
        } else if (!sheet.sha256.isEmpty() && found.isEmpty()) {
            ++namedBy[sheet.sha256][static_cast<std::size_t>(sheet.course - 1)];
        }
    }
    // A version no bank decides belongs to the course most of its records name.
    for (Taken &taken : m_taken) {
        if (taken.apart || !namedBy.contains(taken.sheet.sha256))
            continue;
        const std::array<int, 2> counts = namedBy.value(taken.sheet.sha256);
        const int own = counts[static_cast<std::size_t>(taken.sheet.course - 1)];
        const int other = counts[static_cast<std::size_t>(2 - taken.sheet.course)];
        if (other >= own)
            setApart(taken,
                     QStringLiteral("ту же версию банка (%1) называют записи обоих курсов, "
                                    "попыток %2 — не больше: её ответы не судятся чужим ключом")
                         .arg(taken.sheet.sha256.left(12), courseWords(taken.sheet.course)));
    }
}

void Reader::takeJournalLines()
{
    if (m_journalLines.isEmpty())
        return;
    // A record's own totals, as a journal line written with it has them.
    QHash<QString, Taken *> claimed;
    QSet<QString> recordByOldKey;
    for (Taken &taken : m_taken) {
        claimed.insert(taken.sitting.id, &taken);
        recordByOldKey.insert(oldLineKey(taken.claimed()));
    }

    QHash<QString, qsizetype> lineById;
    QHash<QString, QList<qsizetype>> versions; // of the ids on more than one line
    QHash<QString, qsizetype> lineByOldKey;
    QList<Sitting> lines;
    for (Sitting &line : m_journalLines) {
        if (!line.id.isEmpty()) {
            if (Taken *taken = claimed.value(line.id)) {
                const Sitting record = taken->claimed();
                // The record says more; a line saying otherwise has been changed, unless it is
                // the attempt interrupted, which the record takes further.
                if (sameTotals(record, line) || takesFurther(record, line))
                    continue;
                if (takesFurther(line, record)) {
                    // The record is of the attempt interrupted: the one that took it up again
                    // went to the journal, and has not reached the folders read.
                    if (!taken->apart)
                        taken->sitting.notes.append(
                            QStringLiteral("в журнале (%1) эта попытка продолжена: отвечено "
                                           "%2, баллов %3; её последняя запись не прочитана")
                                .arg(isolated(line.source))
                                .arg(line.answered)
                                .arg(line.points));
                    continue;
                }
                const QString reason =
                    QStringLiteral("та же попытка, что в записи %1, но с другими итогами")
                        .arg(isolated(taken->sitting.source));
                m_report.apart.append({line, reason});
                if (!taken->apart)
                    taken->sitting.notes.append(
                        QStringLiteral("в журнале (%1) эта попытка с другими итогами")
                            .arg(isolated(line.source)));
                continue;
            }
            if (const auto at = lineById.constFind(line.id); at != lineById.constEnd()) {
                QList<qsizetype> &ofId = versions[line.id];
                if (ofId.isEmpty())
                    ofId.append(*at);
                if (std::any_of(ofId.cbegin(), ofId.cend(), [&](qsizetype version) {
                        return sameTotals(lines[version], line);
                    }))
                    continue;
                ofId.append(lines.size());
            } else {
                lineById.insert(line.id, lines.size());
            }
        } else {
            const QString key = oldLineKey(line);
            if (recordByOldKey.contains(key) || lineByOldKey.contains(key))
                continue;
            lineByOldKey.insert(key, lines.size());
        }
        lines.append(std::move(line));
    }
    m_journalLines = {};
    // As with records: an interrupted attempt's line gives way to the line that takes it
    // further, and lines of one id that differ otherwise are none of them believed.
    QSet<QString> clashing;
    std::vector<bool> superseded(static_cast<std::size_t>(lines.size()), false);
    for (auto it = versions.cbegin(); it != versions.cend(); ++it) {
        if (it->size() < 2)
            continue;
        const std::optional<qsizetype> kept = furthestOf(
            *it,
            [&lines](qsizetype x, qsizetype y) {
                return furtherOn(lines[x], lines[x].answered, lines[y], lines[y].answered)
                    .value_or(false);
            },
            [&lines](qsizetype later, qsizetype earlier) {
                return takesFurther(lines[later], lines[earlier]);
            });
        if (!kept)
            clashing.insert(it.key());
        for (const qsizetype version : *it)
            superseded[static_cast<std::size_t>(version)] = kept && version != *kept;
    }
    QHash<QString, QStringList> sources;
    for (const Sitting &line : std::as_const(lines))
        if (clashing.contains(line.id))
            sources[line.id].append(line.source);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Sitting &line = lines[i];
        if (superseded[static_cast<std::size_t>(i)])
            continue;
        if (clashing.contains(line.id)) {
            m_report.apart.append(
                {line, QStringLiteral("у строк %1 один id, а итоги разные: ни одна не засчитана")
                           .arg(someOf(sources.value(line.id), QStringLiteral("; ")))});
            continue;
        }
        line.notes = disagreements(line);
        line.grade = scoring::grade(line.points);
        m_lines.append(std::move(line));
    }
}

void Reader::orderAttempts()
{
    QList<Sitting> &sittings = m_report.sittings;
    // Times with an offset are compared through the epoch: worked out once each.
    std::vector<std::pair<qint64, qsizetype>> byEnd;
    byEnd.reserve(static_cast<std::size_t>(sittings.size()));
    for (qsizetype i = 0; i < sittings.size(); ++i)
        byEnd.emplace_back(sittings[i].ended.toMSecsSinceEpoch(), i);
    std::sort(byEnd.begin(), byEnd.end());
    // Each student's attempts of a course together, from the first one's place on.
    QHash<std::pair<int, QString>, qsizetype> first;
    std::vector<std::vector<qsizetype>> groups;
    for (const auto &[ended, i] : byEnd) {
        const std::pair<int, QString> key{sittings[i].course, sittings[i].name};
        const auto at = first.constFind(key);
        if (at == first.constEnd()) {
            first.insert(key, static_cast<qsizetype>(groups.size()));
            groups.push_back({i});
        } else {
            groups[static_cast<std::size_t>(*at)].push_back(i);
        }
    }
    // Put in order in place: a large class's attempts are not copied.
    std::vector<qsizetype> order;
    order.reserve(static_cast<std::size_t>(sittings.size()));
    for (const std::vector<qsizetype> &group : groups) {
        for (std::size_t n = 0; n < group.size(); ++n) {
            Sitting &sitting = sittings[group[n]];
            sitting.attempt = static_cast<int>(n + 1);
            sitting.attemptsOfName = static_cast<int>(group.size());
            order.push_back(group[n]);
        }
    }
    // Each cycle of the permutation is followed once: the attempt wanted at `i` moves in.
    std::vector<bool> placed(order.size(), false);
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        Sitting moving = std::move(sittings[static_cast<qsizetype>(start)]);
        std::size_t at = start;
        while (static_cast<std::size_t>(order[at]) != start) {
            sittings[static_cast<qsizetype>(at)] = std::move(sittings[order[at]]);
            placed[at] = true;
            at = static_cast<std::size_t>(order[at]);
        }
        sittings[static_cast<qsizetype>(at)] = std::move(moving);
        placed[at] = true;
    }
}

Report Reader::finish()
{
    takeRecords();
    const BankTexts banks = findBanks();
    separateCourses();
    for (const auto &[shown, bytes] : m_journals)
        journal(shown, bytes);
    m_journals = {};
    takeJournalLines();

    // The counted records' attempts, in the report, and their answers, for the analysis.
    std::vector<AnswerSheet> counted;
    counted.reserve(m_taken.size());
    m_report.sittings.reserve(static_cast<qsizetype>(m_taken.size()));
    QHash<QByteArray, QList<qsizetype>> byAnswers;
    for (Taken &taken : m_taken) {
        if (taken.apart)
            continue;
        if (taken.answers != std::array<char, 32>{})
            byAnswers[QByteArray(taken.answers.data(), taken.answers.size())].append(
                m_report.sittings.size());
        m_report.sittings.append(std::move(taken.sitting));
        counted.push_back(std::move(taken.sheet));
    }
    m_taken = {};
    m_loaded = {};
    for (const QList<qsizetype> &same : std::as_const(byAnswers)) {
        if (same.size() < 2)
            continue;
        for (const qsizetype i : same) {
            QStringList others;
            for (qsizetype k = 0; k < same.size() && others.size() < 3; ++k)
                if (const qsizetype j = same[k]; j != i)
                    others.append(QStringLiteral("«%1» (%2)")
                                      .arg(isolated(m_report.sittings[j].name),
                                           isolated(m_report.sittings[j].source)));
            if (same.size() > 4)
                others.append(QStringLiteral("ещё %1").arg(same.size() - 4));
            m_report.sittings[i].notes.append(
                QStringLiteral("ответы и время каждого ответа те же, что у %1: копия чужой "
                               "записи?")
                    .arg(others.join(QStringLiteral(", "))));
        }
    }
    m_report.sittings.append(std::move(m_lines));
    m_lines = {};
    orderAttempts();
    analyse(m_report, counted, banks);
    return std::move(m_report);
}

} // namespace

Report readReport(const QStringList &inputs, const QString &banksFolder, const QDateTime &now)
{
    Reader reader(banksFolder, now.isValid() ? now : QDateTime::currentDateTimeUtc());
    for (const QString &input : inputs)
        reader.input(input);
    return reader.finish();
}

} // namespace report
