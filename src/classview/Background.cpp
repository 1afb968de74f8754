// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Background.h"

#include <QThread>

#include <memory>

namespace classview {

Background::Background(QObject *parent) : QObject(parent) {}

Background::~Background()
{
    if (!m_thread)
        return;
    disconnect(m_thread, nullptr, this, nullptr);
    // A job of a folder that answers ends in a moment; one that does not keeps its thread,
    // which deletes itself if it ever ends while the program still runs.
    if (m_thread->wait(200)) {
        delete m_thread;
        return;
    }
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

bool Background::run(Job job)
{
    if (m_thread)
        return false;
    auto then = std::make_shared<std::function<void()>>();
    m_thread = QThread::create([job = std::move(job), then] { *then = job(); });
    // Queued: finished() comes from the job's thread.
    connect(m_thread, &QThread::finished, this, [this, then] {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        if (*then)
            (*then)();
    });
    m_thread->start();
    return true;
}

} // namespace classview
