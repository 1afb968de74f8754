// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "NewestOnly.h"
#include "Seat.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLockFile;

namespace results {

// This program's seat in a results folder: one file there, "<host>-<user>-<n>.seat", the
// machine's name, a digest of the user's own folder (a file name must not show whose it is,
// and two users of one machine must not share one) and the number of this program among
// the user's running ones. A seat that starts again takes the same name and so replaces its
// old file, one that a program killed or closed left, with no folder to list: students may
// not list it. Each seat told is written whole (a temporary name, then a rename) on a thread
// of its own, newest only; one that cannot be written is skipped, as the next replaces it.
class SeatFile
{
public:
    // `localFolder`, this user's own (the outbox's), names the user and holds the locks by
    // which running programs of this user tell their numbers apart.
    SeatFile(const QString &folder, const QString &localFolder, const QString &host);
    ~SeatFile(); // writes what waits, waiting at most stopWait

    SeatFile(const SeatFile &) = delete;
    SeatFile &operator=(const SeatFile &) = delete;

    // How long the last seat is waited for at the end: a share that does not answer must not
    // keep the program from ending.
    static constexpr std::chrono::milliseconds stopWait{2000};

    const QString &path() const { return m_path; }

    void tell(const Seat &seat);

    // Waits until the seats told have been written or skipped; false after `wait`.
    bool flush(std::chrono::milliseconds wait);

    // Why the last write failed, if it did.
    std::optional<QString> lastFailure() const;

    // Writes what waits and stops, waiting at most `wait`: false when the write is stuck on
    // a share and is left to end by itself.
    bool stop(std::chrono::milliseconds wait);

private:
    QString m_path;
    std::shared_ptr<QLockFile> m_number; // held while this program runs
    // Last, so that it stops before the rest goes.
    std::unique_ptr<NewestOnly<Seat>> m_writer;
};

} // namespace results
