// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reads back what results_writer programs delivered, as a teacher's machine would find it:
// results_check FOLDER [--journal FILE] [--outbox DIR]... TAG:COUNT...
// Every attempt of every writer must be in the folder once, whole and under its own name;
// with --journal, once in the journal too, as a whole line; and every outbox must be empty.
// Prints what it counted, and fails when any count is not what it should be, a hidden copy
// left on its way beside a record included.

#include "Csv.h"
#include "results/Outbox.h"
#include "results/Record.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace {

struct Figures
{
    QList<std::pair<const char *, qsizetype>> lines;
    bool failed = false;

    // A count; a fault when it is not what it should be.
    void add(const char *what, qsizetype count, qsizetype expected = -1)
    {
        lines.append({what, count});
        if (expected >= 0 && count != expected)
            failed = true;
    }

    void print() const
    {
        for (const auto &[what, count] : lines)
            std::printf("%-26s %lld\n", what, static_cast<long long>(count));
    }
};

// The names that results_writer gives its attempts.
QSet<QString> expectedNames(const QStringList &writers, bool *valid)
{
    QSet<QString> names;
    *valid = !writers.isEmpty();
    for (const QString &writer : writers) {
        const qsizetype colon = writer.lastIndexOf(u':');
        bool counted = false;
        const int count = writer.mid(colon + 1).toInt(&counted);
        if (colon <= 0 || !counted || count < 0) {
            *valid = false;
            continue;
        }
        for (int k = 1; k <= count; ++k)
            names.insert(QStringLiteral("%1 \"%2\", №%2").arg(writer.left(colon)).arg(k));
    }
    return names;
}

// The records in the folder, by id, with their names; counts what is wrong on the way.
QHash<QString, QString> checkFolder(const QString &folder, const QSet<QString> &expected,
                                    Figures &figures)
{
    const QDir dir(folder);
    const QStringList all =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QHash<QString, QString> ids;
    QSet<QString> names;
    int files = 0;
    int torn = 0;
    int twice = 0;
    int misnamed = 0;
    int unexpected = 0;
    int others = 0;
    QStringList strays; // names that are no record's
    for (const QString &name : all) {
        if (name.startsWith(u'.') || !name.endsWith(QStringLiteral(".json"))) {
            strays.append(name);
            continue;
        }
        ++files;
        QFile file(dir.filePath(name));
        const io::Result<results::Record> parsed = file.open(QIODevice::ReadOnly)
                                                       ? results::parseRecord(file.readAll())
                                                       : io::Failure{file.errorString()};
        if (!parsed.ok()) {
            ++torn;
            std::fprintf(stderr, "torn: %s: %s\n", qPrintable(name),
                         qPrintable(parsed.failure().words));
            continue;
        }
        const results::Record &record = parsed.value();
        if (ids.contains(record.id) || names.contains(record.name)) {
            ++twice;
            std::fprintf(stderr, "twice: %s (%s)\n", qPrintable(name), qPrintable(record.name));
            continue;
        }
        ids.insert(record.id, record.name);
        names.insert(record.name);
        if (!name.endsWith(u'_' + record.id + QStringLiteral(".json"))) {
            ++misnamed;
            std::fprintf(stderr, "%s holds the record %s\n", qPrintable(name),
                         qPrintable(record.id));
        }
        if (!expected.contains(record.name)) {
            ++unexpected;
            std::fprintf(stderr, "no writer took %s\n", qPrintable(record.name));
        }
    }
    // A record under the hidden name it was written at, which a delivery cut short left
    // behind; the record itself must be in the folder.
    static const QRegularExpression copy(QStringLiteral("^\\.(.+\\.json)\\.[0-9a-z]+$"));
    int leftovers = 0;
    for (const QString &name : std::as_const(strays)) {
        const QRegularExpressionMatch match = copy.match(name);
        if (match.hasMatch() && all.contains(match.captured(1))) {
            ++leftovers;
            std::fprintf(stderr, "left on its way: %s\n", qPrintable(name));
        } else {
            ++others;
            std::fprintf(stderr, "other file in the folder: %s\n", qPrintable(name));
        }
    }
    const qsizetype missing = (expected - names).size();
    figures.add("records expected", expected.size());
    figures.add("record files", files, expected.size());
    figures.add("records found whole", ids.size(), expected.size());
    figures.add("records twice", twice, 0);
    figures.add("records torn", torn, 0);
    figures.add("records missing", missing, 0);
    figures.add("records unexpected", unexpected, 0);
    figures.add("records misnamed", misnamed, 0);
    figures.add("other files in the folder", others, 0);
    figures.add("hidden copies left", leftovers, 0);
    return ids;
}

// Each line of the journal on its own, so that one torn line is counted and does not hide
// the rest; then the whole file as a spreadsheet reads it.
void checkJournal(const QString &path, const QHash<QString, QString> &folderIds,
                  const QSet<QString> &expected, Figures &figures)
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        std::fprintf(stderr, "journal: %s\n", qPrintable(file.errorString()));
    const QByteArray head = QByteArray("\xEF\xBB\xBF") +
                            "time,name,course,points,grade,answered,questions,ended,id\r\n";
    const bool headed = bytes.startsWith(head);
    if (!headed)
        std::fprintf(stderr, "the journal does not start with its mark and header\n");
    QList<QByteArray> lines = bytes.mid(headed ? head.size() : 0).split('\n');
    const bool ended = lines.last().isEmpty();
    if (ended)
        lines.removeLast();
    QSet<QString> ids;
    QSet<QString> names;
    int torn = 0;
    int twice = 0;
    int strangers = 0;
    for (const QByteArray &line : lines) {
        const std::optional<QList<QStringList>> rows = parseCsv(line + '\n');
        if (!rows || rows->size() != 1 || rows->first().size() != 9 ||
            rows->first()[8].size() != 32) {
            ++torn;
            std::fprintf(stderr, "torn line: %s\n", line.constData());
            continue;
        }
        const QString &name = rows->first()[1];
        const QString &id = rows->first()[8];
        if (ids.contains(id) || names.contains(name)) {
            ++twice;
            std::fprintf(stderr, "line twice: %s\n", line.constData());
            continue;
        }
        ids.insert(id);
        names.insert(name);
        // The line must be of the record that the folder holds under the same id.
        if (folderIds.value(id) != name || !expected.contains(name)) {
            ++strangers;
            std::fprintf(stderr, "line of no record in the folder: %s\n", line.constData());
        }
    }
    figures.add("journal header", headed ? 1 : 0, 1);
    figures.add("journal lines", lines.size(), expected.size());
    figures.add("journal lines torn", torn, 0);
    figures.add("journal lines twice", twice, 0);
    figures.add("journal lines missing", (expected - names).size(), 0);
    figures.add("journal lines not in folder", strangers, 0);
    figures.add("journal readable as CSV", ended && parseCsv(bytes.mid(3)) ? 1 : 0, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption journalOption(QStringLiteral("journal"),
                                           QStringLiteral("The journal they appended to."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption outboxOption(QStringLiteral("outbox"),
                                          QStringLiteral("A writer's outbox, which must be empty."),
                                          QStringLiteral("DIR"));
    parser.addOptions({journalOption, outboxOption});
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("The results folder."));
    parser.addPositionalArgument(QStringLiteral("TAG:COUNT"),
                                 QStringLiteral("Each writer and the attempts it ended."));
    parser.process(app);
    QStringList writers = parser.positionalArguments();
    bool valid = false;
    const QString folder = writers.isEmpty() ? QString() : writers.takeFirst();
    const QSet<QString> expected = expectedNames(writers, &valid);
    if (!valid || !QDir(folder).exists()) {
        std::fputs("Usage: results_check FOLDER [--journal FILE] [--outbox DIR]... TAG:COUNT...\n",
                   stderr);
        return 2;
    }

    Figures figures;
    const QHash<QString, QString> ids = checkFolder(folder, expected, figures);
    if (parser.isSet(journalOption))
        checkJournal(parser.value(journalOption), ids, expected, figures);
    if (parser.isSet(outboxOption)) {
        qsizetype waiting = 0;
        for (const QString &outbox : parser.values(outboxOption)) {
            QStringList unreadable;
            waiting += results::Outbox(outbox).pending(&unreadable).size() + unreadable.size();
        }
        figures.add("records left in outboxes", waiting, 0);
    }
    figures.print();
    return figures.failed ? 1 : 0;
}
