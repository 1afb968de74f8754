// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Runs part of a test in a forked copy of the test process, to see what the program leaves
// behind when it dies at a chosen moment, or to stop it there while something else
// happens. The child ends with _exit(): no destructor of the copy runs.
//
// trace() stops the child at every system call it makes (ptrace), or every call of each of
// its threads when asked, and asks the parent's callback what to do: go on, or kill the
// child with SIGKILL right there. While the callback runs the child stands still, so the
// parent can change the world under it, or make the call that is ending fail (failCall()).

#include <QString>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <elf.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/ptrace.h>
#include <sys/syscall.h>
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

// Which of the child's threads trace() stops at: the one that runs `work`, or every thread,
// for work that hands its writing to threads of its own.
enum class Threads { Main, All };

// Waits for the traced child, ended, and for each of its threads: the tracer has to reap
// them before the child itself is reported. Its wait status, or nothing when waiting failed.
inline std::optional<int> reapTraced(pid_t pid)
{
    for (;;) {
        int status = 0;
        const pid_t tid = ::waitpid(-pid, &status, __WALL);
        if (tid < 0 && errno != EINTR)
            return std::nullopt;
        if (tid == pid && !WIFSTOPPED(status))
            return status;
    }
}

// Whether a system call number is one that rename() makes, on this processor.
inline bool isRename(long number)
{
#if defined(SYS_rename)
    if (number == SYS_rename)
        return true;
#endif
    return number == SYS_renameat || number == SYS_renameat2;
}

// Runs `work` in a traced child and calls `onStop` at every system call it enters and
// leaves. Returns the child's wait status (exit status `untraceable` where tracing is not
// allowed); nothing when tracing failed half-way. A child still running after `seconds`
// is ended by SIGALRM.
inline std::optional<int> trace(const std::function<int()> &work,
                                const std::function<Action(const Syscall &)> &onStop,
                                int seconds = 60, Threads threads = Threads::Main)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        // A process group of its own, so that the parent waits for its threads and for no
        // other child of the test.
        ::setpgid(0, 0);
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
    ::setpgid(pid, pid); // whichever of the two runs first
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        return status;
    const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL |
                         (threads == Threads::All ? PTRACE_O_TRACECLONE : 0);
    if (!WIFSTOPPED(status) || ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, options) != 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return std::nullopt;
    }
    // Each traced thread, with the system call it is in.
    std::map<pid_t, long> numbers{{pid, -1}};
    pid_t stopped = pid;
    int signal = 0;
    for (;;) {
        // A thread may be gone by now; only the child itself must go on.
        if (stopped != 0 &&
            ::ptrace(PTRACE_SYSCALL, stopped, nullptr, reinterpret_cast<void *>(long(signal))) !=
                0 &&
            stopped == pid)
            break;
        stopped = 0;
        signal = 0;
        const pid_t tid = ::waitpid(-pid, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (!WIFSTOPPED(status)) {
            if (tid == pid)
                return status;
            numbers.erase(tid);
            continue;
        }
        stopped = tid;
        if (status >> 16 != 0)
            continue; // a thread is being made: it stops on its own once it runs
        if (!numbers.contains(tid)) {
            numbers[tid] = -1;
            if (WSTOPSIG(status) == SIGSTOP)
                continue; // a new thread's first stop, which tracing it gives
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status); // the child's own signal, handed on
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, reinterpret_cast<void *>(sizeof info), &info) <=
            0)
            break;
        Syscall call;
        call.pid = tid;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            call.entering = true;
            numbers[tid] = static_cast<long>(info.entry.nr);
            call.number = numbers[tid];
            for (int i = 0; i < 6; ++i)
                call.args[i] = info.entry.args[i];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            call.number = numbers[tid];
            call.result = info.exit.rval;
        } else {
            continue;
        }
        if (onStop(call) == Action::Kill) {
            ::kill(pid, SIGKILL);
            return reapTraced(pid);
        }
    }
    ::kill(pid, SIGKILL);
    reapTraced(pid);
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
