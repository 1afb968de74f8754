// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Post.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSysInfo>
#include <QThread>

#include <future>

namespace results {

// Lives on the courier's thread.
class Courier final : public QObject
{
    Q_OBJECT
public:
    Courier(Outbox outbox, const KeptAttempts &kept, bool resume,
            std::shared_ptr<std::atomic_bool> requested)
        : m_outbox(std::move(outbox)), m_kept(kept), m_resume(resume),
          m_requested(std::move(requested))
    {
    }

    void deliver(const QDateTime &now)
    {
        // Requests made while this round runs start one more.
        m_requested->store(false);
        const Recovery recovery = recoverInterrupted(m_kept, m_outbox, m_resume, now);
        Round round = deliverWaiting(m_outbox);
        // What was just delivered may free the states of attempts no longer to be taken up.
        if (round.delivered > 0)
            (void)recoverInterrupted(m_kept, m_outbox, m_resume, now);
        round.problems = recovery.problems + round.problems;
        Q_EMIT ended(round);
    }

    // A parcel that the outbox could not take: straight to its places, where it reached
    // at least one of them, or why it reached none.
    static Posting deliverNow(Parcel parcel)
    {
        const Attempted attempted = deliverToPlaces(parcel);
        if (attempted.arrived)
            return {Posting::Fate::Delivered, {}};
        QStringList problems;
        for (const Attempted::Failure &failure : attempted.failures)
            problems.append(failure.words);
        return {Posting::Fate::Lost, problems.join(QStringLiteral("; "))};
    }

Q_SIGNALS:
    void ended(const results::Round &round);

private:
    Outbox m_outbox;
    const KeptAttempts &m_kept; // only its folder, which never changes
    bool m_resume;
    std::shared_ptr<std::atomic_bool> m_requested;
};

Post::Post(const QString &outboxFolder, const QString &folder, const QString &journal,
           QObject *parent, bool resume)
    : QObject(parent), m_outbox(outboxFolder),
      m_folder(folder.isEmpty() ? QString() : QDir(folder).absolutePath()),
      m_journal(journal.isEmpty() ? QString() : QDir::current().absoluteFilePath(journal)),
      m_resume(resume), m_kept(std::make_unique<KeptAttempts>(outboxFolder)), m_thread(new QThread),
      m_requested(std::make_shared<std::atomic_bool>(false))
{
    qRegisterMetaType<results::Round>();
    m_courier = new Courier(m_outbox, *m_kept, m_resume, m_requested);
    m_courier->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_courier, &QObject::deleteLater);
    connect(m_courier, &Courier::ended, this, &Post::roundEnded, Qt::QueuedConnection);
    m_thread->setObjectName(QStringLiteral("courier"));
    m_thread->start();
    if (!m_folder.isEmpty())
        m_seat = std::make_unique<SeatFile>(m_folder, outboxFolder, QSysInfo::machineHostName());
}

Post::~Post()
{
    if (!stop(std::chrono::seconds(2))) {
        // Stuck on a share: the thread cannot be ended from here, and what it was taking
        // is still in the outbox. Left to the end of the process.
        // The courier still reads the kept attempts' folder name: they stay too.
        m_thread->setParent(nullptr);
        (void)m_kept.release();
        return;
    }
    delete m_thread;
}

Posting Post::post(const Record &record, const QString &fileName)
{
    Parcel parcel;
    parcel.record = record;
    parcel.fileName = fileName.isEmpty()
                          ? recordFileName(record, record.host, QCoreApplication::applicationPid())
                          : fileName;
    parcel.folder = m_folder;
    parcel.journal = m_journal;
    const io::Status kept = m_outbox.keep(parcel);
    if (kept.ok()) {
        sendWaiting();
        return {};
    }
    // Behind whatever round is under way, on the courier's thread, which may be stuck on a
    // share: the window waits for it a moment only.
    auto delivery = std::make_shared<std::promise<Posting>>();
    std::future<Posting> done = delivery->get_future();
    QMetaObject::invokeMethod(
        m_courier, [parcel, delivery] { delivery->set_value(Courier::deliverNow(parcel)); },
        Qt::QueuedConnection);
    if (done.wait_for(directWait) != std::future_status::ready)
        return {Posting::Fate::Lost,
                kept.failure().words + QStringLiteral("; the results folder did not answer")};
    Posting posting = done.get();
    if (posting.fate == Posting::Fate::Lost)
        posting.reason = kept.failure().words + QStringLiteral("; ") + posting.reason;
    return posting;
}

void Post::keepState(AttemptState state)
{
    state.folder = m_folder;
    state.journal = m_journal;
    m_kept->keep(state);
}

void Post::finishState(const QString &id)
{
    m_kept->finish(id);
}

void Post::sendWaiting()
{
    if (m_requested->exchange(true))
        return;
    QMetaObject::invokeMethod(
        m_courier, [courier = m_courier, now = m_clock()] { courier->deliver(now); },
        Qt::QueuedConnection);
}

bool Post::stop(std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    // The last state of an attempt still running (a window closed mid-attempt posts its
    // record first, which finishes it) is written before the program goes.
    (void)m_kept->flush(wait);
    if (!m_thread->isFinished()) {
        // Behind the rounds already asked for, such as the one for the record of a window
        // closed mid-attempt: they get their chance before the courier ends.
        QMetaObject::invokeMethod(
            m_courier, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    }
    // The seat's last word, meanwhile: a seat file is never worth a record, so it has what
    // is left of the same while.
    if (m_seat)
        (void)m_seat->stop(std::chrono::milliseconds(deadline.remainingTime()));
    return m_thread->wait(deadline);
}

void Post::tellSeat(const Seat &seat)
{
    if (m_seat)
        m_seat->tell(seat);
}

} // namespace results

#include "Post.moc"
