// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "KeptAttempts.h"

#include "io/FolderSync.h"
#include "io/RunningLock.h"
#include "io/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace results {

namespace {

const QString stateSuffix = QStringLiteral(".state");
const QString lockSuffix = QStringLiteral(".lock");

bool isStateFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.state$"));
    return pattern.match(name).hasMatch();
}

// The state in the file at `path`, whose name says whose it is.
io::Result<AttemptState> readState(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return io::Failure{file.errorString()};
    if (file.size() > maxAttemptStateBytes)
        return io::Failure{QStringLiteral("too large")};
    io::Result<AttemptState> state = parseAttemptState(file.readAll());
    if (state.ok() && state.value().record.id + stateSuffix != QFileInfo(path).fileName())
        return io::Failure{QStringLiteral("it is another attempt's")};
    return state;
}

QStringList stateFiles(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.state")}, QDir::Files);
    names.removeIf([](const QString &name) { return !isStateFileName(name); });
    return names;
}

// The states whose lock alone is there: a program killed before the first state of its
// attempt was on the disk left it, or one is writing that state now.
QStringList loneLocks(const QString &folder)
{
    const QDir dir(folder);
    QStringList names;
    for (const QString &lock : dir.entryList({u'*' + stateSuffix + lockSuffix}, QDir::Files)) {
        const QString name = lock.chopped(lockSuffix.size());
        if (isStateFileName(name) && !dir.exists(name))
            names.append(name);
    }
    return names;
}

// Removes the state and then its lock, which `lock` holds.
void removeState(const QString &path, QLockFile &lock)
{
    QFile::remove(path);
    lock.unlock();
}

} // namespace

KeptAttempts::KeptAttempts(QString folder)
    : m_folder(std::move(folder)),
      m_writer([this](const Waiting &waiting) { return write(waiting); })
{
}

QString KeptAttempts::pathOf(const QString &id) const
{
    return QDir(m_folder).filePath(id + stateSuffix);
}

void KeptAttempts::keep(const AttemptState &state)
{
    m_writer.hand(Waiting{state.record.id, state});
}

bool KeptAttempts::claim(const QString &id)
{
    const std::lock_guard files(m_fileMutex);
    m_finished.remove(id);
    return QFile::exists(pathOf(id)) && lock(id);
}

void KeptAttempts::finish(const QString &id)
{
    m_writer.dropIf([&id](const Waiting &waiting) { return waiting.id == id; });
    const std::lock_guard files(m_fileMutex);
    m_finished.insert(id);
    if (const std::shared_ptr<QLockFile> held = m_locks.take(id)) {
        removeState(pathOf(id), *held);
        io::syncFolder(m_folder);
    }
}

bool KeptAttempts::flush(std::chrono::milliseconds wait)
{
    return m_writer.flush(wait);
}

std::optional<QString> KeptAttempts::lastFailure() const
{
    return m_writer.lastFailure();
}

bool KeptAttempts::lock(const QString &id)
{
    if (m_locks.contains(id))
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    std::shared_ptr<QLockFile> held = io::runningLock(pathOf(id) + lockSuffix);
    if (!held)
        return false;
    m_locks.insert(id, std::move(held));
    return true;
}

std::optional<QString> KeptAttempts::write(const Waiting &waiting)
{
    const std::lock_guard files(m_fileMutex);
    // Handed over before it ended, written after: nothing of it may come back.
    if (m_finished.contains(waiting.id))
        return std::nullopt;
    if (!lock(waiting.id))
        return QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(pathOf(waiting.id)));
    if (const io::Status written = io::writeWholeFile(pathOf(waiting.id), toJson(waiting.state));
        !written.ok())
        return written.failure().words;
    return std::nullopt;
}

Recovery recoverInterrupted(const KeptAttempts &kept, const Outbox &outbox, bool resume,
                            const QDateTime &now)
{
    Recovery recovery;
    const QStringList names = stateFiles(kept.folder()) + loneLocks(kept.folder());
    if (names.isEmpty())
        return recovery;
    QSet<QString> waiting;
    for (const Parcel &parcel : outbox.pending())
        waiting.insert(parcel.record.id);
    for (const QString &name : names) {
        const std::lock_guard files(kept.m_fileMutex);
        const QString path = QDir(kept.folder()).filePath(name);
        const std::shared_ptr<QLockFile> lock = io::runningLock(path + lockSuffix);
        if (!lock)
            continue; // a running program's attempt, this one's own included
        // No running program writes the state now: what a write of it killed half-way left
        // goes, and a lock left alone goes with `lock`.
        io::removeLeftovers(path);
        if (!QFile::exists(path))
            continue;
        io::Result<AttemptState> read = readState(path);
        if (!read.ok()) {
            if (QFile::exists(path))
                recovery.problems.append(
                    QStringLiteral("%1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), read.failure().words));
            continue;
        }
        AttemptState state = std::move(read).value();
        const QString &id = state.record.id;
        if (!state.isRecorded()) {
            // The attempt ended and its record was kept, just before the program died.
            if (waiting.contains(id)) {
                removeState(path, *lock);
                continue;
            }
            Parcel parcel;
            parcel.record = interruptedRecord(state);
            parcel.fileName = recordFileName(parcel.record, parcel.record.host,
                                             QCoreApplication::applicationPid());
            parcel.folder = state.folder;
            parcel.journal = state.journal;
            if (const io::Status stored = outbox.keep(parcel); !stored.ok()) {
                recovery.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(outbox.folder()), stored.failure().words));
                continue;
            }
            state.recordFile = parcel.fileName;
            if (const io::Status noted = io::writeWholeFile(path, toJson(state)); !noted.ok()) {
                // Recorded all the same: a later look makes the same record again under a
                // new name, which the record's id tells apart.
                recovery.problems.append(QStringLiteral("%1: %2").arg(
                    QDir::toNativeSeparators(path), noted.failure().words));
            }
            recovery.recorded.append(id);
            waiting.insert(id);
            continue;
        }
        const bool stillResumable =
            resume && resumability(state, state.record.bank.sha256, now) == Resumable::Yes;
        if (!stillResumable && !waiting.contains(id))
            removeState(path, *lock);
    }
    io::syncFolder(kept.folder());
    return recovery;
}

QList<AttemptState> interruptedAttempts(const KeptAttempts &kept, const QString &name, int course)
{
    QList<AttemptState> found;
    for (const QString &file : stateFiles(kept.folder())) {
        const std::lock_guard files(kept.m_fileMutex);
        const QString path = QDir(kept.folder()).filePath(file);
        const std::shared_ptr<QLockFile> lock = io::runningLock(path + lockSuffix);
        if (!lock)
            continue;
        io::Result<AttemptState> read = readState(path);
        if (read.ok() && read.value().isRecorded() && read.value().record.name == name &&
            read.value().record.course == course)
            found.append(std::move(read).value());
    }
    // The latest first: the one a student most likely means.
    std::sort(found.begin(), found.end(),
              [](const AttemptState &a, const AttemptState &b) { return a.kept > b.kept; });
    return found;
}

} // namespace results
