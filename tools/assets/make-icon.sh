#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the kurstest icon, assets/kurstest.svg (a test sheet with ticked answers and a
# clock, since the test is timed), to the PNG sizes that desktops and the window use:
# assets/icons/kurstest-N.png, and gathers them into assets/kurstest.ico, the icon of the
# Windows programs, their shortcuts and the installed-programs list. Needs rsvg-convert
# (Debian's librsvg2-bin) and icotool (icoutils).
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v rsvg-convert >/dev/null || tools/deps librsvg2-bin
command -v icotool >/dev/null || tools/deps icoutils
mkdir -p assets/icons
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" assets/kurstest.svg \
        --output "assets/icons/kurstest-$size.png"
done
# Unfiltered rows: smaller files for these flat colours, and half the work to decode them
# when a window manager asks for every size at start-up.
tools/assets/png-unfiltered.py assets/icons/kurstest-*.png
# Windows draws the small sizes from bitmaps; the largest stays PNG, as Windows Vista and
# later read it.
icotool --create --output assets/kurstest.ico assets/icons/kurstest-{16,24,32,48,64}.png \
    --raw=assets/icons/kurstest-256.png
echo "wrote assets/icons/kurstest-{16,24,32,48,64,128,256}.png and assets/kurstest.ico"
