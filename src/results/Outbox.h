// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Record.h"

#include "io/Result.h"

#include <QString>
#include <QStringList>

namespace results {

// A record on its way, and where it still has to go: a results folder, a journal, or both.
// Paths are absolute, as found when the program started.
struct Parcel
{
    Record record;
    QString fileName; // its name in the results folder, the same at every try
    QString folder;   // empty once delivered there, or when none was asked for
    QString journal;  // likewise

    bool isDelivered() const { return folder.isEmpty() && journal.isEmpty(); }
};

// The machine's name as a part of a file name: only its letters, digits and hyphens, so
// that no name of a machine can reach outside the folder or trouble another system's names.
QString fileNameHost(const QString &host);

// A name for a record in a results folder, unique across the machines and programs of a
// class without any lock: its time, the machine, the process and the record's random id.
QString recordFileName(const Record &record, const QString &host, qint64 pid);
// The parcel's name in the outbox: its file name, after "interrupted-" for the record of an
// interrupted attempt, which must never stand in for the record of the same attempt taken up
// again (that one ends under the same file name in the results folder).
QString outboxFileName(const Parcel &parcel);

// Whether `name` is one that recordFileName() makes.
bool isRecordFileName(const QString &name);

// Where ended attempts wait on this machine, one file each, until they have reached every
// place they are meant for. Each file is written whole or not at all and is on the disk
// before keep() returns, so a record kept here survives the program and the machine.
class Outbox
{
public:
    explicit Outbox(QString folder) : m_folder(std::move(folder)) {}

    // The user's outbox: under $XDG_STATE_HOME (~/.local/state) on Linux, %LOCALAPPDATA%
    // on Windows (in Outbox_posix.cpp and Outbox_win.cpp).
    static QString userFolder();

    const QString &folder() const { return m_folder; }

    // Stores the parcel, replacing an earlier state of the same record. The reason when it
    // could not be stored.
    [[nodiscard]] io::Status keep(const Parcel &parcel) const;
    void remove(const Parcel &parcel) const;

    // The parcels waiting, oldest first. A file that cannot be read stays where it is and
    // is named, with the reason, in `unreadable`.
    QList<Parcel> pending(QStringList *unreadable = nullptr) const;

private:
    QString pathOf(const Parcel &parcel) const;

    QString m_folder;
};

} // namespace results
