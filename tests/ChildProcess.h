// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Runs part of a test in a forked copy of the test process, to see what the program leaves
// behind when it dies at a chosen moment, or to stop it there while something else
// happens. The child ends with _exit(): no destructor of the copy runs.
//
// traceChild() stops the child at every system call it makes (ptrace), and asks the
// parent's callback what to do: go on, or kill the child with SIGKILL right there. While
// the callback runs the child stands still, so the parent can change the world under it,
// or make the call that is ending fail (failCall()).

#include <QString>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <elf.h>
#include <functional>
#include <optional>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace child {

// The child's exit status when its work threw.
inline constexpr int threw = 99;
// The child's exit status when this system lets no process trace another.
inline constexpr int untraceable = 98;

// Waits for the child to end, for at most `seconds`; a child still running then is killed
// and nothing is returned.
inline std::optional<int> wait(pid_t pid, int seconds = 60)
{
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// Runs `work` in a forked child; its result is the child's exit status.
inline pid_t start(const std::function<int()> &work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = threw;
        try {
            code = work();
        } catch (...) {
        }
        ::_exit(code);
    }
    return pid;
}

[[nodiscard]] inline bool killedBySigkill(const std::optional<int> &status)
{
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

[[nodiscard]] inline bool exitedWith(const std::optional<int> &status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// One stop of the traced child: entering a system call (number and arguments) or leaving
// it (the number it entered with, and its result or -errno).
struct Syscall
{
    pid_t pid = 0;
    bool entering = false;
    long number = -1;
    std::array<quint64, 6> args{};
    qint64 result = 0;
};

enum class Action { Go, Kill };

// Runs `work` in a traced child and calls `onStop` at every system call it enters and
// leaves. Returns the child's wait status (exit status `untraceable` where tracing is not
// allowed); nothing when tracing failed half-way. A child still running after `seconds`
// is ended by SIGALRM.
inline std::optional<int> trace(const std::function<int()> &work,
                                const std::function<Action(const Syscall &)> &onStop,
                                int seconds = 60)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(untraceable);
        ::raise(SIGSTOP);
        // A child that hangs ends itself rather than the test run.
        ::alarm(static_cast<unsigned>(seconds));
        int code = threw;
        try {
            code = work();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        return status;
    if (!WIFSTOPPED(status) ||
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    long number = -1;
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void *>(long(signal))) != 0)
            break;
        signal = 0;
        if (::waitpid(pid, &status, 0) != pid)
            break;
        if (!WIFSTOPPED(status))
            return status;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status); // the child's own signal, handed on
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void *>(sizeof info), &info) <=
            0)
            break;
        Syscall call;
        call.pid = pid;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            call.entering = true;
            number = static_cast<long>(info.entry.nr);
            call.number = number;
            for (int i = 0; i < 6; ++i)
                call.args[i] = info.entry.args[i];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            call.number = number;
            call.result = info.exit.rval;
        } else {
            continue;
        }
        if (onStop(call) == Action::Kill) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return status;
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// Called at the stop where a system call ends: the child sees the call fail with `err`, as
// if the system had refused it, though the call has done its work (a close() has closed).
// False where this processor's registers are unknown here, or the child's could not be set.
[[nodiscard]] inline bool failCall(pid_t pid, int err)
{
    user_regs_struct regs{};
    iovec io{&regs, sizeof regs};
    if (::ptrace(PTRACE_GETREGSET, pid, reinterpret_cast<void *>(NT_PRSTATUS), &io) != 0)
        return false;
#if defined(__x86_64__)
    regs.rax = static_cast<unsigned long long>(-static_cast<long long>(err));
#elif defined(__aarch64__)
    regs.regs[0] = static_cast<unsigned long long>(-static_cast<long long>(err));
#else
    (void)err;
    return false;
#endif
    return ::ptrace(PTRACE_SETREGSET, pid, reinterpret_cast<void *>(NT_PRSTATUS), &io) == 0;
}

// What a descriptor of the traced child refers to, as the kernel names it.
inline QString fdTarget(pid_t pid, quint64 fd)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/fd/%llu", int(pid),
                  static_cast<unsigned long long>(fd));
    char target[4096];
    const ssize_t n = ::readlink(path, target, sizeof target);
    return n > 0 ? QString::fromLocal8Bit(target, n) : QString();
}

} // namespace child
