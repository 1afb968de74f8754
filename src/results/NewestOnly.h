// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace results {

// A thread of its own that does one piece of work at a time with the newest value handed
// over: a caller never waits for the disk, and of values handed over faster than they are
// worked, only the newest is. What the work says went wrong, if anything, is kept until the
// next one succeeds.
//
// The work runs on the thread alone, with its own copy of the value. It may be left to end
// by itself (stop() with a wait): then it must own, or share, all that it uses.
template <typename T> class NewestOnly
{
public:
    // The reason, when the work failed.
    using Work = std::function<std::optional<QString>(const T &)>;

    explicit NewestOnly(Work work) : m_shared(std::make_shared<Shared>())
    {
        m_thread = std::thread([shared = m_shared, work = std::move(work)] { run(*shared, work); });
    }

    // Works what waits, however long that takes, then stops.
    ~NewestOnly() { (void)stop(std::nullopt); }

    NewestOnly(const NewestOnly &) = delete;
    NewestOnly &operator=(const NewestOnly &) = delete;

    void hand(T value)
    {
        {
            const std::lock_guard lock(m_shared->mutex);
            m_shared->waiting = std::move(value);
        }
        m_shared->changed.notify_all();
    }

    // Forgets the value waiting, if `unwanted` says so of it; one being worked goes on.
    void dropIf(const std::function<bool(const T &)> &unwanted)
    {
        {
            const std::lock_guard lock(m_shared->mutex);
            if (m_shared->waiting && unwanted(*m_shared->waiting))
                m_shared->waiting.reset();
        }
        m_shared->changed.notify_all();
    }

    // Waits until what was handed over has been worked or dropped; false when that took
    // longer than `wait`.
    bool flush(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_shared->mutex);
        return m_shared->changed.wait_for(lock, wait, [this] { return m_shared->idle(); });
    }

    std::optional<QString> lastFailure() const
    {
        const std::lock_guard lock(m_shared->mutex);
        return m_shared->failure;
    }

    // Stops once what waits has been worked, waiting at most `wait` (or as long as it takes):
    // false when the work is still under way, stuck on a share that does not answer, and is
    // left to end by itself. Later calls do nothing.
    bool stop(std::optional<std::chrono::milliseconds> wait)
    {
        if (!m_thread.joinable())
            return true;
        std::unique_lock lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->changed.notify_all();
        const auto stopped = [this] { return m_shared->stopped; };
        if (wait)
            m_shared->changed.wait_for(lock, *wait, stopped);
        else
            m_shared->changed.wait(lock, stopped);
        const bool done = m_shared->stopped;
        lock.unlock();
        if (done)
            m_thread.join();
        else
            m_thread.detach();
        return done;
    }

private:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<T> waiting;
        bool working = false; // a value taken from `waiting` is being worked
        bool stopping = false;
        bool stopped = false;
        std::optional<QString> failure;

        bool idle() const { return !waiting && !working; }
    };

    static void run(Shared &shared, const Work &work)
    {
        std::unique_lock lock(shared.mutex);
        for (;;) {
            shared.changed.wait(lock, [&] { return shared.stopping || shared.waiting; });
            if (!shared.waiting)
                break;
            const T value = std::move(*shared.waiting);
            shared.waiting.reset();
            shared.working = true;
            lock.unlock();
            std::optional<QString> failure = work(value);
            lock.lock();
            shared.failure = std::move(failure);
            shared.working = false;
            shared.changed.notify_all();
        }
        shared.stopped = true;
        shared.changed.notify_all();
    }

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace results
