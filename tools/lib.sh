# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What the shell tools share, sourced by them: the top of the sources, failing and headings,
# the Release build of the programs, waiting, and an X server of a tool's own. It sets no
# shell option: each tool sets its own.
# shellcheck shell=bash

# The top of the sources, wherever the tool was started from.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# What a tool's messages begin with; a tool may name itself otherwise after sourcing this.
tool=$(basename "$0" .sh)

# Says what went wrong, and then fail_note if the tool has set one, and ends the tool.
fail() {
    echo "$tool: $*" >&2
    [ -z "${fail_note:-}" ] || echo "$tool: $fail_note" >&2
    exit 1
}

# A heading in a tool's output.
say() { printf '== %s\n' "$*"; }

# The last lines of a log, if it has any, on the error output.
show_log() {
    if [ -s "$1" ]; then
        echo "--- last lines of $1:"
        tail -n 20 "$1"
    fi >&2
}

# Configures FOLDER for a Release build of the programs alone, without the tests, and builds
# the targets named, or kurstest alone. The trials build this way, and so does tools/run.
# Usage: release_build FOLDER [TARGET...]
release_build() {
    local build=$1
    shift
    [ $# -gt 0 ] || set -- kurstest
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null &&
        cmake --build "$build" -j"$(nproc)" --target "$@"
}

# Runs the command after SECONDS, quietly, until it succeeds; fails after SECONDS.
# Usage: wait_for SECONDS COMMAND...
wait_for() {
    local limit=$1 start=$SECONDS
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS - start < limit)) || return 1
        sleep 0.2
    done
}

# Starts Xvfb on a display that it picks itself, free of any other server's, and makes that
# the DISPLAY of the tool and of what it starts; stop_xvfb ends it. With no authorization
# set up, it lets in local clients of any user, and no client over the network.
# Usage: start_xvfb LOG [XVFB-OPTION...]   e.g. start_xvfb x.log -screen 0 1280x800x24 -dpi 96
start_xvfb() {
    local log=$1 named number
    shift
    named=$(mktemp "${TMPDIR:-/tmp}/kurstest-display.XXXXXX")
    # The server writes its display's number there once it is ready for clients.
    Xvfb -displayfd 3 "$@" -nolisten tcp 3>"$named" >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$named" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    number=$(head -n 1 "$named")
    rm -f "$named"
    [ -n "$number" ] || { show_log "$log"; fail "Xvfb did not start"; }
    export DISPLAY=:$number
}

stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

# Prints the id of the window that process PID shows, once it is on the screen; fails when
# none shows within SECONDS (10) or the process ends first.
# Usage: wait_window PID [SECONDS]
wait_window() {
    local pid=$1 tries=$((${2:-10} * 10)) win
    for _ in $(seq "$tries"); do
        win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1) || true
        if [ -n "$win" ]; then
            echo "$win"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
