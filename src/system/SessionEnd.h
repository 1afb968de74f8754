// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <memory>

namespace sys {

// The system asking the running program to end: the desktop session ends or the machine
// shuts down. On Linux and other POSIX systems that is SIGTERM or SIGHUP, or SIGINT (Ctrl+C
// in the terminal it was started from); a signal that was ignored when the program started,
// as nohup ignores SIGHUP, stays ignored. On Windows it is WM_ENDSESSION. The request is
// told by `requested`, on the thread that made this object, once: whatever the system sends
// while the program ends is the same request. One object at a time, made after the
// application object.
class SessionEnd final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionEnd)
public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

    // Ends the process at once, as the system expects of one it asked to end; called once
    // `requested` has been told. On POSIX systems that is by the signal it was sent, now with
    // its default action, so that whoever started the program (a shell, the session) sees
    // it ended by that signal, as before; on Windows with status 0, as a program that quits
    // when told. Nothing more of the program runs: no box that was open goes on to do what
    // follows it, and nothing is destroyed.
    [[noreturn]] void endProcess();

Q_SIGNALS:
    void requested();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace sys
