// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SeatFile.h"

#include "Outbox.h"
#include "io/RunningLock.h"
#include "io/TextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

namespace results {

namespace {

// More running programs than this of one user on one machine share the last number.
constexpr int maxNumbers = 16;

// Eight hex digits are the first 4 bytes of the hash. The same folder gives the same digits at
// each start, which keeps the file name stable.
QString userDigest(const QString &user)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

} // namespace

SeatFile::SeatFile(const QString &folder, const QString &localFolder, const QString &host)
{
    int number = 0;
    // If the folder cannot be made, no lock is taken and the number stays 0.
    if (QDir().mkpath(localFolder)) {
        const QDir local(localFolder);
        // Takes the lowest free number: with 0 and 1 running, the next program becomes 2.
        for (; number < maxNumbers; ++number) {
            m_number = io::runningLock(local.filePath(QStringLiteral("seat-%1.lock").arg(number)));
            if (m_number)
                break;
        }
        // With all 16 locks taken the loop ends at 16, which this brings back to 15; m_number is
        // then empty.
        number = std::min(number, maxNumbers - 1);
    }
    m_path = QDir(folder).filePath(QStringLiteral("%1-%2-%3%4")
                                       .arg(fileNameHost(host),
                                            userDigest(QDir(localFolder).absolutePath()),
                                            QString::number(number), seatSuffix));
    // The lambda copies the path and does not capture this, since a write stuck on a share can
    // outlast the SeatFile.
    m_writer = std::make_unique<NewestOnly<Seat>>(
        [path = m_path](const Seat &seat) -> std::optional<QString> {
            if (const io::Status written = io::writeWholeFile(path, toJson(seat)); !written.ok())
                return written.failure().words;
            return std::nullopt;
        });
}

SeatFile::~SeatFile()
{
    (void)stop(stopWait);
}

void SeatFile::tell(const Seat &seat)
{
    m_writer->hand(seat);
}

bool SeatFile::flush(std::chrono::milliseconds wait)
{
    return m_writer->flush(wait);
}

std::optional<QString> SeatFile::lastFailure() const
{
    return m_writer->lastFailure();
}

bool SeatFile::stop(std::chrono::milliseconds wait)
{
    return m_writer->stop(wait);
}

} // namespace results
