// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Outbox.h"

#include "io/FolderSync.h"
#include "io/TextFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace results {

// Stores parcels as JSON files in one folder and reads them back. Outbox::keep() turns a parcel
// into bytes with toBytes() and writes them under the name outboxFileName() gives; pending() lists
// the folder, filters by name and passes each file through readParcel() and fromBytes(). Nothing
// is cached between calls, so the folder itself is the only state. A parcel is accepted just when
// its own name leads back to the file it came from, which remove() relies on, since it works out
// the path from the parcel.
QString fileNameHost(const QString &host)
{
    QString safe;
    for (const QChar c : host) {
        // isRecordFileName() allows at most 32 characters here, and pending() would skip a file
        // with a longer host part.
        if (safe.size() == 32)
            break;
        // Only ASCII passes, as in the pattern: "Büro_PC-7" becomes "BroPC-7". The underscore goes
        // because it separates the parts of the file name.
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
            c == u'-')
            safe += c;
    }
    return safe.isEmpty() ? QStringLiteral("host") : safe;
}

namespace {

constexpr qint64 maxParcelBytes = 2 * 1024 * 1024;

QByteArray toBytes(const Parcel &parcel)
{
    QJsonObject object;
    object.insert(QStringLiteral("parcel"), 1);
    object.insert(QStringLiteral("file"), parcel.fileName);
    object.insert(QStringLiteral("folder"), parcel.folder);
    object.insert(QStringLiteral("journal"), parcel.journal);
    // Parsed again so that the record nests as an object instead of a quoted string; fromBytes()
    // does the reverse.
    object.insert(QStringLiteral("record"),
                  QJsonDocument::fromJson(toJson(parcel.record)).object());
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

io::Result<Parcel> fromBytes(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Also true of valid JSON that is not an object, such as an array; parseError then reports no
    // error, hence the second wording.
    if (!document.isObject())
        return io::Failure{parseError.error != QJsonParseError::NoError
                               ? parseError.errorString()
                               : QStringLiteral("not an object")};
    const QJsonObject object = document.object();
    // A missing or non-numeric mark reads as 0 and is refused too.
    if (object.value(QStringLiteral("parcel")).toInt() != 1)
        return io::Failure{QStringLiteral("not a parcel of this program")};
    Parcel parcel;
    // Missing fields read as empty strings: an empty name is refused below, while an empty folder
    // or journal means nothing is left to deliver there.
    parcel.fileName = object.value(QStringLiteral("file")).toString();
    parcel.folder = object.value(QStringLiteral("folder")).toString();
    parcel.journal = object.value(QStringLiteral("journal")).toString();
    io::Result<Record> record =
        parseRecord(QJsonDocument(object.value(QStringLiteral("record")).toObject()).toJson());
    if (!record.ok())
        return record.failure();
    parcel.record = std::move(record).value();
    if (!isRecordFileName(parcel.fileName) || !parcel.fileName.contains(parcel.record.id))
        return io::Failure{QStringLiteral("its file name is not one this program makes")};
    return parcel;
}

// Overwritten or removed once delivered by a round that took the interrupted record, the
// record of the attempt taken up again would be lost.
const QString interruptedPrefix = QStringLiteral("interrupted-");

// The parcel in the outbox's file `name`, or why it cannot be taken.
io::Result<Parcel> readParcel(QFile &file, const QString &name)
{
    if (!file.open(QIODevice::ReadOnly))
        return io::Failure{file.errorString()};
    // Checked before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > maxParcelBytes)
        return io::Failure{QStringLiteral("too large")};
    io::Result<Parcel> parcel = fromBytes(file.readAll());
    if (parcel.ok() && outboxFileName(parcel.value()) != name)
        return io::Failure{QStringLiteral("it names another file")};
    return parcel;
}

} // namespace

QString recordFileName(const Record &record, const QString &host, qint64 pid)
{
    // UTC keeps names from different time zones in order: an attempt ended at 14:05:09 in UTC+2 is
    // stamped 120509.
    return QStringLiteral("%1_%2_%3_%4.json")
        .arg(record.ended.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")), fileNameHost(host))
        .arg(pid)
        .arg(record.id);
}

QString outboxFileName(const Parcel &parcel)
{
    return parcel.record.end == End::Interrupted ? interruptedPrefix + parcel.fileName
                                                 : parcel.fileName;
}

bool isRecordFileName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{8}-[0-9]{6}_[A-Za-z0-9-]{1,32}_[0-9]{1,10}_[0-9a-f]{32}\\.json$"));
    return pattern.match(name).hasMatch();
}

QString Outbox::pathOf(const Parcel &parcel) const
{
    return QDir(m_folder).filePath(outboxFileName(parcel));
}

io::Status Outbox::keep(const Parcel &parcel) const
{
    if (!QDir().mkpath(m_folder))
        return io::Failure{
            QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(m_folder))};
    return io::writeWholeFile(pathOf(parcel), toBytes(parcel));
}

void Outbox::remove(const Parcel &parcel) const
{
    QFile::remove(pathOf(parcel));
    // Without this, a power cut could undo the deletion and pending() would return the parcel
    // again.
    io::syncFolder(m_folder);
}

QList<Parcel> Outbox::pending(QStringList *unreadable) const
{
    QList<Parcel> parcels;
    QStringList names = QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    // Oldest first: the names begin with the time the attempt ended.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        // Other JSON files are passed over silently, not listed in `unreadable`.
        if (!isRecordFileName(
                name.startsWith(interruptedPrefix) ? name.mid(interruptedPrefix.size()) : name))
            continue;
        QFile file(QDir(m_folder).filePath(name));
        io::Result<Parcel> parcel = readParcel(file, name);
        if (parcel.ok())
            parcels.append(std::move(parcel).value());
        else if (unreadable)
            unreadable->append(
                QStringLiteral("%1: %2").arg(file.fileName(), parcel.failure().words));
    }
    return parcels;
}

} // namespace results
