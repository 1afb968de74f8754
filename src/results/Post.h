// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AttemptState.h"
#include "Delivery.h"
#include "KeptAttempts.h"
#include "Outbox.h"
#include "SeatFile.h"

#include "io/Result.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace results {

class Courier;

// How a posted record fared.
struct Posting
{
    enum class Fate {
        Kept,      // in the outbox, on its way
        Delivered, // the outbox could not take it, but the folder or the journal did
        Lost       // no place took it: `reason` says why
    };
    Fate fate = Fate::Kept;
    QString reason;
};

// Where the window's records go: kept in the outbox at once, on the window's thread, then
// taken to the results folder and the journal by a courier on a thread of its own, so that
// no share that hangs or is gone ever holds the window. Reports each round by a signal.
//
// The attempt under way is kept beside the outbox as it runs (KeptAttempts), written on a
// thread of its own: the courier may be stuck on a share for minutes, and the answers of
// those minutes must not wait for it. Each round of delivery first makes records of the
// attempts that programs killed left behind.
class Post final : public QObject
{
    Q_OBJECT
public:
    // `folder` and `journal` as given; either may be empty, not both. With `resume` false,
    // interrupted attempts are recorded but never offered to be taken up again.
    Post(const QString &outboxFolder, const QString &folder, const QString &journal,
         QObject *parent = nullptr, bool resume = true);
    ~Post() override;

    const QString &folder() const { return m_folder; }
    const QString &journal() const { return m_journal; }
    bool resumes() const { return m_resume; }

    // How long a record the outbox could not take is given to reach a place at once.
    static constexpr std::chrono::milliseconds directWait{2000};

    // Keeps the record in the outbox, addressed to the folder and the journal, and sends
    // what waits. Where the outbox cannot take it, the courier takes it straight to its
    // places, waited for up to directWait. `fileName`, when given, is the name it goes
    // under: that of the interrupted record it replaces.
    Posting post(const Record &record, const QString &fileName = {});

    // The running attempt's state, handed over to be kept, addressed as records are.
    void keepState(AttemptState state);
    // The attempt ended (its record posted) or will never be taken up: its state goes.
    void finishState(const QString &id);
    KeptAttempts &keptAttempts() { return *m_kept; }

    // What this program's seat says now, for the teacher's view of the class: written into
    // the results folder, newest only, never queued (nothing without a results folder).
    void tellSeat(const Seat &seat);
    SeatFile *seatFile() { return m_seat.get(); }

    // Starts a round of delivery of whatever waits, unless one is waiting to start.
    void sendWaiting();

    // The clock by which a round judges whether an interrupted attempt may still be taken
    // up, read when the round is asked for; the system's by default.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Stops the courier once the rounds asked for have run, waiting at most this long;
    // false when it is still stuck in one (a share that does not answer).
    bool stop(std::chrono::milliseconds wait);

Q_SIGNALS:
    void roundEnded(const results::Round &round);

private:
    Outbox m_outbox;
    QString m_folder;
    QString m_journal;
    bool m_resume = true;
    std::unique_ptr<KeptAttempts> m_kept;
    std::unique_ptr<SeatFile> m_seat;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    QThread *m_thread = nullptr;
    Courier *m_courier = nullptr;
    std::shared_ptr<std::atomic_bool> m_requested;
};

} // namespace results
