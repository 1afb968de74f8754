// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Delivery.h"
#include "Outbox.h"

#include "io/Result.h"

#include <QObject>

#include <atomic>
#include <chrono>

class QThread;

namespace results {

class Courier;

// Where the window's records go: kept in the outbox at once, on the window's thread, then
// taken to the results folder and the journal by a courier on a thread of its own, so that
// no share that hangs or is gone ever holds the window. Reports each round by a signal.
class Post final : public QObject
{
    Q_OBJECT
public:
    // `folder` and `journal` as given; either may be empty, not both.
    Post(const QString &outboxFolder, const QString &folder, const QString &journal,
         QObject *parent = nullptr);
    ~Post() override;

    const QString &folder() const { return m_folder; }
    const QString &journal() const { return m_journal; }

    // Keeps the record in the outbox, addressed to the folder and the journal, and sends
    // what waits. The reason when it could not even be kept.
    [[nodiscard]] io::Status post(const Record &record);

    // Starts a round of delivery of whatever waits, unless one is waiting to start.
    void sendWaiting();

    // Stops the courier once the rounds asked for have run, waiting at most this long;
    // false when it is still stuck in one (a share that does not answer).
    bool stop(std::chrono::milliseconds wait);

Q_SIGNALS:
    void roundEnded(const results::Round &round);

private:
    Outbox m_outbox;
    QString m_folder;
    QString m_journal;
    QThread *m_thread = nullptr;
    Courier *m_courier = nullptr;
    std::shared_ptr<std::atomic_bool> m_requested;
};

} // namespace results
