// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The signals that end a session, caught on Linux and other POSIX systems. A handler may do
// next to nothing safely, so it writes the signal's number into a pipe, and the thread that
// made the object reads it from there between its events (the self-pipe trick).

#include "SessionEnd.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace sys {

namespace {

// SIGTERM from the session's end or a shutdown; SIGHUP, which the session sends with it and
// a closed terminal alone; SIGINT, Ctrl+C in the terminal.
constexpr std::array<int, 3> endingSignals = {SIGTERM, SIGHUP, SIGINT};

// Where the handler writes; -1 while no object listens.
std::atomic<int> pipeIn{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

extern "C" void noteSignal(int signal)
{
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    // The pipe does not block: when it is full, the request is in it already.
    [[maybe_unused]] const ssize_t written = ::write(pipeIn.load(), &number, 1);
    errno = saved;
}

struct sigaction actionOf(void (*handler)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    return action;
}

} // namespace

struct SessionEnd::State
{
    std::array<int, 2> pipe{-1, -1};
    std::array<struct sigaction, endingSignals.size()> previous{};
    std::array<bool, endingSignals.size()> caught{};
    int signal = 0; // the first one taken
};

SessionEnd::SessionEnd(QObject *parent) : QObject(parent), m_state(std::make_unique<State>())
{
    // Without a pipe the signals keep their default action and end the program outright,
    // as they would if it caught none.
    if (::pipe2(m_state->pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Q_ASSERT(pipeIn.load() < 0);
    pipeIn.store(m_state->pipe[1]);
    auto *notifier = new QSocketNotifier(m_state->pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        const bool first = m_state->signal == 0;
        unsigned char numbers[64];
        ssize_t got = 0;
        while ((got = ::read(m_state->pipe[0], numbers, sizeof numbers)) > 0 ||
               (got < 0 && errno == EINTR)) {
            if (got > 0 && m_state->signal == 0)
                m_state->signal = numbers[0];
        }
        if (first && m_state->signal != 0)
            emit requested();
    });
    for (size_t i = 0; i < endingSignals.size(); ++i) {
        struct sigaction &previous = m_state->previous[i];
        if (::sigaction(endingSignals[i], nullptr, &previous) != 0 ||
            (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN))
            continue;
        // The program's other system calls go on as if no signal had come.
        const struct sigaction noting = actionOf(noteSignal, SA_RESTART);
        m_state->caught[i] = ::sigaction(endingSignals[i], &noting, nullptr) == 0;
    }
}

SessionEnd::~SessionEnd()
{
    for (size_t i = 0; i < endingSignals.size(); ++i) {
        if (m_state->caught[i])
            ::sigaction(endingSignals[i], &m_state->previous[i], nullptr);
    }
    if (m_state->pipe[1] >= 0) {
        pipeIn.store(-1);
        ::close(m_state->pipe[0]);
        ::close(m_state->pipe[1]);
    }
}

void SessionEnd::endProcess()
{
    const int signal = m_state->signal;
    if (signal != 0) {
        const struct sigaction byDefault = actionOf(SIG_DFL, 0);
        ::sigaction(signal, &byDefault, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    // The default action of each of these signals has ended the process; this is what a
    // shell would report for it.
    std::_Exit(signal == 0 ? 0 : 128 + signal);
}

} // namespace sys
