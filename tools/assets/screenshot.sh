#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates docs/screenshot.png: the window under Xvfb right after a start, with the rules
# panel open over the first question. Usage: tools/assets/screenshot.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
build=${1:-build}

tools/deps xvfb xauth xdotool imagemagick
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kurstest

class=$(mktemp -d)
trap 'rm -rf "$class"' EXIT
cp banks/Quest.bse banks/Quest2.bse "$class/"

cat >"$class/shoot.sh" <<SHOT
set -euo pipefail
cd "$class"
"$top/$build/kurstest" & app=\$!
for i in \$(seq 50); do win=\$(xdotool search --pid \$app 2>/dev/null | tail -n 1) && [ -n "\$win" ] && break; sleep 0.1; done
sleep 1
eval "\$(xdotool getwindowgeometry --shell \$win)"
xdotool windowfocus --sync \$win
xdotool type --delay 50 "Иванова Мария"
xdotool key Tab Tab Return
sleep 1
import -window root -crop 689x393+\$X+\$Y +repage "$top/docs/screenshot.png"
kill \$app
SHOT
xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" bash "$class/shoot.sh"
echo "docs/screenshot.png: $(identify -format '%wx%h' docs/screenshot.png)"
