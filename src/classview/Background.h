// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <functional>

class QThread;

namespace classview {

// One job at a time on a thread of its own, for what may block on a share that hangs: the
// window's thread goes on, and what the job hands back runs on it when the job is done.
class Background final : public QObject
{
    Q_OBJECT

public:
    // The job runs on the thread; what it returns runs on this object's thread after it.
    using Job = std::function<std::function<void()>()>;

    explicit Background(QObject *parent = nullptr);
    // A job still running (a share that never answers) is left to end on its own thread,
    // and what it hands back is dropped.
    ~Background() override;
    Q_DISABLE_COPY_MOVE(Background)

    // False, and `job` not run, while the last one runs.
    bool run(Job job);
    bool busy() const { return m_thread != nullptr; }

private:
    QThread *m_thread = nullptr;
};

} // namespace classview
