#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Shows two builds of kurstest side by side under Xvfb and counts the pixels that differ:
# at start, and right after a start of each course typed in by keyboard. The banks are the
# sample banks with every block made the same as their first, so the question shown does
# not depend on the shuffle. Usage: tools/trials/compare-screens.sh OLD_PROGRAM NEW_PROGRAM
# Exits 1 when any screenshot differs; the screenshots stay in the folder it names.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
cd "$top"
old=$(realpath "$1")
new=$(realpath "$2")
tools/deps xvfb xdotool imagemagick

shots=$(mktemp -d)
for name in Quest.bse Quest2.bse; do
    # The first four lines (one block, CR LF) twenty times over.
    head -c "$(head -n 4 "banks/$name" | wc -c)" "banks/$name" >"$shots/block"
    for _ in $(seq 20); do cat "$shots/block"; done >"$shots/$name"
done
rm "$shots/block"

# Usage: shoot PROGRAM OUT KEYS: the screen at start as OUT-start.png, and as OUT-started.png
# after the name is typed and the KEYS pressed, with the program in a class folder of its own.
shoot() (
    program=$1 out=$2 keys=$3
    class=$(mktemp -d)
    cp "$shots"/*.bse "$class/"
    cd "$class"
    "$program" &
    app=$!
    wait_window "$app" >/dev/null || true
    sleep 1.2
    import -window root "$out-start.png"
    xdotool type --delay 30 "Иванова Мария"
    # shellcheck disable=SC2086 # one key a word
    xdotool key $keys
    sleep 1.2
    import -window root "$out-started.png"
    kill $app
    wait $app 2>/dev/null || true
    rm -rf "$class"
)
trap stop_xvfb EXIT

differ=0
for course in first second; do
    keys="Tab Tab Return"
    [ $course = second ] && keys="Tab Right Tab Return"
    for which in old new; do
        program=$old
        [ $which = new ] && program=$new
        # A new server for each, so that nothing of the one shown before is left on it.
        start_xvfb "$shots/xvfb.log" -screen 0 1280x800x24 -dpi 96
        shoot "$program" "$shots/$course-$which" "$keys" 2>/dev/null
        stop_xvfb
    done
    for moment in start started; do
        count=$(compare -metric AE "$shots/$course-old-$moment.png" \
            "$shots/$course-new-$moment.png" "$shots/$course-diff-$moment.png" 2>&1 || true)
        echo "$course course, $moment: $count pixels differ"
        [ "$count" = 0 ] || differ=1
    done
done
echo "screenshots in $shots"
exit $differ
