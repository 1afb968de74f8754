// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Post.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

namespace results {

// Lives on the courier's thread.
class Courier final : public QObject
{
    Q_OBJECT
public:
    Courier(Outbox outbox, std::shared_ptr<std::atomic_bool> requested)
        : m_outbox(std::move(outbox)), m_requested(std::move(requested))
    {
    }

    void deliver()
    {
        // Requests made while this round runs start one more.
        m_requested->store(false);
        Q_EMIT ended(deliverWaiting(m_outbox));
    }

Q_SIGNALS:
    void ended(const results::Round &round);

private:
    Outbox m_outbox;
    std::shared_ptr<std::atomic_bool> m_requested;
};

Post::Post(const QString &outboxFolder, const QString &folder, const QString &journal,
           QObject *parent)
    : QObject(parent), m_outbox(outboxFolder),
      m_folder(folder.isEmpty() ? QString() : QDir(folder).absolutePath()),
      m_journal(journal.isEmpty() ? QString() : QDir::current().absoluteFilePath(journal)),
      m_thread(new QThread), m_requested(std::make_shared<std::atomic_bool>(false))
{
    qRegisterMetaType<results::Round>();
    m_courier = new Courier(m_outbox, m_requested);
    m_courier->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_courier, &QObject::deleteLater);
    connect(m_courier, &Courier::ended, this, &Post::roundEnded, Qt::QueuedConnection);
    m_thread->setObjectName(QStringLiteral("courier"));
    m_thread->start();
}

Post::~Post()
{
    if (!stop(std::chrono::seconds(2))) {
        // Stuck on a share: the thread cannot be ended from here, and what it was taking
        // is still in the outbox. Left to the end of the process.
        m_thread->setParent(nullptr);
        return;
    }
    delete m_thread;
}

io::Status Post::post(const Record &record)
{
    Parcel parcel;
    parcel.record = record;
    parcel.fileName = recordFileName(record, record.host, QCoreApplication::applicationPid());
    parcel.folder = m_folder;
    parcel.journal = m_journal;
    if (io::Status kept = m_outbox.keep(parcel); !kept.ok())
        return kept;
    sendWaiting();
    return {};
}

void Post::sendWaiting()
{
    if (m_requested->exchange(true))
        return;
    QMetaObject::invokeMethod(m_courier, &Courier::deliver, Qt::QueuedConnection);
}

bool Post::stop(std::chrono::milliseconds wait)
{
    if (m_thread->isFinished())
        return true;
    // Behind the rounds already asked for, such as the one for the record of a window
    // closed mid-attempt: they get their chance before the courier ends.
    QMetaObject::invokeMethod(
        m_courier, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    return m_thread->wait(QDeadlineTimer(wait));
}

} // namespace results

#include "Post.moc"
