#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by hand, not by the tests: takes one short attempt at kurstest with the keyboard
# alone while the Orca screen reader listens, in a headless session of its own (Xvfb, a
# window manager, a private D-Bus session, the accessibility bus, speech-dispatcher with
# espeak-ng on a null sound device), and prints what Orca spoke after each step and, where
# speech-dispatcher changed it, what the voice was given. Nothing it starts is left running.
#
# Usage: tools/trials/screen-reader-check.sh [--punctuation none|some|most|all] [--keep]
#   --punctuation  how much punctuation Orca has spoken; "most" is Orca's default
#   --keep         keeps the scratch folder with the logs of Orca, speech-dispatcher and
#                  kurstest, and says where it is
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
cd "$top"

keep=false
punctuation=most
while [ $# -gt 0 ]; do
    case $1 in
    --keep) keep=true ;;
    -h | --help)
        sed -n '/^# Usage:/,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
        exit 0
        ;;
    --punctuation)
        punctuation=${2:-}
        shift
        ;;
    *)
        sed -n '/^# Usage:/,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0" >&2
        exit 2
        ;;
    esac
    shift
done
case $punctuation in
none | some | most | all) ;;
*)
    echo "screen-reader-check: --punctuation takes none, some, most or all" >&2
    exit 2
    ;;
esac

# The system's own tools: Orca and its helpers are Debian's Python programs, and a Python
# of another installation earlier in PATH would lack their modules.
export PATH=/usr/local/sbin:/usr/sbin:/usr/bin:/sbin:/bin

tools/deps orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng python3-speechd \
    python3-pyatspi at-spi2-core dbus dbus-x11 xvfb xauth xdotool x11-utils x11-xkb-utils \
    openbox alsa-utils locales util-linux procps
release_build build

run=$(mktemp -d "${TMPDIR:-/tmp}/kurstest-sr.XXXXXX")
chmod 700 "$run"
mkdir -p "$run/class"
cp -f banks/Quest.bse banks/Quest2.bse "$run/class/"

# Every process of the session carries this variable, so the end finds each of them, and
# only them, by its id, even those that D-Bus started on request.
export KURSTEST_SR_SESSION=$run

stop_session() {
    local pid pids=()
    for _ in 1 2 3 4 5; do
        pids=()
        for pid in /proc/[0-9]*; do
            pid=${pid#/proc/}
            [ "$pid" = $$ ] && continue
            tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" |
                grep -qxF "KURSTEST_SR_SESSION=$run" && pids+=("$pid")
        done
        [ ${#pids[@]} -eq 0 ] && return 0
        # Orca ignores SIGTERM; nothing here has anything to save.
        kill -KILL "${pids[@]}" 2>/dev/null || true
        sleep 0.3
    done
    echo "screen-reader-check: still running after the end: ${pids[*]}" >&2
}
finish() {
    local status=$?
    trap - EXIT INT TERM HUP
    stop_session
    if $keep; then
        echo "Scratch folder kept: $run"
    else
        rm -rf "$run"
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# The session runs in a process namespace of its own: Orca refuses to start beside another
# Orca of the same user, and there it sees none but its own. Ending the namespace's first
# process ends everything in it.
session=(bash "$top/tools/trials/screen-reader-session.sh" "$run" "$punctuation")
status=0
if unshare --pid --fork --mount-proc --kill-child true 2>/dev/null; then
    unshare --pid --fork --mount-proc --kill-child "${session[@]}" || status=$?
else
    if pgrep -u "$(id -u)" -x orca >/dev/null; then
        fail "another Orca of this user runs, and Orca starts only once per user where" \
            "there are no process namespaces"
    fi
    "${session[@]}" || status=$?
fi

# What was spoken up to the end, or up to a failure.
if [ -s "$run/steps" ]; then
    echo
    echo "What Orca $(orca --version 2>/dev/null | sed 's/^orca //I') spoke, step by step" \
        "(punctuation: $punctuation; \"heard:\" is what espeak-ng was given where it differs):"
    /usr/bin/python3 "$top/tools/trials/screen-reader-speech.py" "$run/orca-debug.out" "$run/steps" \
        "$run/speechd-log/speech-dispatcher.log"
fi
exit "$status"
