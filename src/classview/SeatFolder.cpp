// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SeatFolder.h"

#include "io/OpenFolder.h"

#include <QFileInfo>

#include <algorithm>

namespace classview {

namespace {

bool isSeatName(const QString &name)
{
    // A hidden name is a seat still being written, before its rename.
    return !name.startsWith(u'.') && name.size() > results::seatSuffix.size() &&
           name.endsWith(results::seatSuffix, Qt::CaseInsensitive);
}

QString systemWords(long long error)
{
    if (io::isAccessDenied(error))
        return QStringLiteral("нет права на чтение");
    return io::systemErrorWords(error);
}

QString folderWords(const QString &folder, long long error)
{
    // Asked by name, as the system's numbers for it differ between Linux and Windows.
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("папки нет");
    if (!info.isDir())
        return QStringLiteral("это не папка");
    return systemWords(error);
}

// Why a seat file was not read; nothing for one that went away since the folder was listed,
// as a program that ends takes its seat away.
std::optional<QString> refusalWords(const io::EntryRead &read)
{
    switch (read.refusal) {
    case io::Refusal::None:
    case io::Refusal::Missing:
        break;
    case io::Refusal::Link:
        return QStringLiteral("ссылка: не прочитана");
    case io::Refusal::NotRegular:
        return QStringLiteral("не обычный файл: не прочитан");
    case io::Refusal::TooLarge:
        return QStringLiteral("больше %1 байт: не прочитан").arg(results::maxSeatBytes);
    case io::Refusal::NotOurs:
    case io::Refusal::System:
        return systemWords(read.systemError);
    }
    return std::nullopt;
}

} // namespace

SeatFolder::SeatFolder(QString folder, int maxFiles)
    : m_folder(std::move(folder)), m_maxFiles(maxFiles)
{
}

FolderScan SeatFolder::scan()
{
    FolderScan scan;
    // Opened anew at each look: a folder removed and made again, or a share mounted again,
    // is another folder, and the old one's handle would read it as empty.
    io::OpenFolder folder;
    if (const long long error = folder.open(m_folder)) {
        scan.error = folderWords(m_folder, error);
        return scan;
    }
    long long error = 0;
    std::optional<QList<io::FolderEntry>> entries = folder.entries(error);
    if (!entries) {
        scan.error = folderWords(m_folder, error);
        return scan;
    }
    QList<io::FolderEntry> known, others;
    for (io::FolderEntry &entry : *entries)
        if (isSeatName(entry.name))
            (m_seats.contains(entry.name) ? known : others).append(std::move(entry));
    const auto byName = [](const io::FolderEntry &a, const io::FolderEntry &b) {
        return a.name < b.name;
    };
    std::sort(known.begin(), known.end(), byName);
    std::sort(others.begin(), others.end(), byName);

    QList<io::FolderEntry> taken = known.mid(0, m_maxFiles);
    scan.notRead = static_cast<int>(known.size() - taken.size());
    const qsizetype room = m_maxFiles - taken.size();
    if (others.size() <= room) {
        taken += others;
        m_turn = 0;
    } else {
        m_turn %= others.size();
        for (qsizetype i = 0; i < room; ++i)
            taken.append(others.at((m_turn + i) % others.size()));
        m_turn = (m_turn + room) % others.size();
        scan.notRead += static_cast<int>(others.size() - room);
    }
    std::sort(taken.begin(), taken.end(), byName);

    QSet<QString> seats;
    for (const io::FolderEntry &entry : std::as_const(taken)) {
        const io::EntryRead read = folder.read(entry, results::maxSeatBytes);
        // Listed and then not there, it was being replaced just then.
        if ((read.refusal == io::Refusal::System || read.refusal == io::Refusal::Missing) &&
            m_seats.contains(entry.name)) {
            scan.unread.append(entry.name);
            seats.insert(entry.name);
            continue;
        }
        if (read.refusal != io::Refusal::None) {
            if (const std::optional<QString> why = refusalWords(read))
                scan.passedOver.append({entry.name, *why});
            continue;
        }
        io::Result<results::Seat> seat = results::parseSeat(read.bytes);
        if (!seat.ok()) {
            scan.passedOver.append(
                {entry.name, QStringLiteral("не место kurstest: ") + seat.failure().words});
            continue;
        }
        seats.insert(entry.name);
        scan.seats.append({entry.name, read.bytes, std::move(seat.value())});
    }
    m_seats = std::move(seats);
    return scan;
}

} // namespace classview
