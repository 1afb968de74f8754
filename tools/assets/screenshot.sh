#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates docs/screenshot.png: the window under Xvfb right after a start, with the rules
# panel open over the first question. Usage: tools/assets/screenshot.sh [build-folder]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
cd "$top"
build=${1:-build}

tools/deps xvfb xdotool imagemagick
release_build "$build"

class=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$class"' EXIT
cp banks/Quest.bse banks/Quest2.bse "$class/"

start_xvfb "$class/xvfb.log" -screen 0 1280x800x24 -dpi 96
(
    cd "$class"
    "$top/$build/kurstest" &
    app=$!
    win=$(wait_window "$app" 5)
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool windowfocus --sync "$win"
    xdotool type --delay 50 "Иванова Мария"
    xdotool key Tab Tab Return
    sleep 1
    import -window root -crop "689x393+$X+$Y" +repage "$top/docs/screenshot.png"
    kill "$app"
)
echo "docs/screenshot.png: $(identify -format '%wx%h' docs/screenshot.png)"
