#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a library or program refers to a Qt library above its layer: those marked
# --core must work with Qt Core alone (no font, image, colour, painter, widget or GUI
# application), those marked --gui with Qt Gui at most (no widget). What belongs to which
# Qt library is read from the Qt libraries themselves: a symbol that Qt Gui or Qt Widgets
# exports and Qt Core does not. A program is also judged by the libraries it loads.
# With --includes, fails instead on an include that names a path of its own, with ".." or
# from "/": the one way past the include roots that keep each layer to what it links (see
# kurstest_include_root in cmake/KurstestTargets.cmake).
# Usage: tools/checks/check-layers.sh LIBQT6CORE LIBQT6GUI LIBQT6WIDGETS
#            --core LIBRARY.a|PROGRAM ... --gui LIBRARY.a|PROGRAM ...
#        tools/checks/check-layers.sh --includes FOLDER...
set -euo pipefail
if [ "${1:-}" = --includes ]; then
    shift
    status=0
    found=$(grep -rnHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](/|[^">]*\.\.)' "$@") ||
        status=$?
    case $status in
    0)
        echo "includes that step out of the include roots:" >&2
        echo "$found" >&2
        exit 1
        ;;
    1)
        echo "no include steps out of the include roots"
        exit 0
        ;;
    *)
        echo "cannot read the sources in $*" >&2
        exit 2
        ;;
    esac
fi
if [ $# -lt 3 ]; then
    echo "usage: $0 LIBQT6CORE LIBQT6GUI LIBQT6WIDGETS --core FILE... --gui FILE..." >&2
    exit 2
fi
qt_core=$1 qt_gui=$2 qt_widgets=$3
shift 3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The symbols a shared library exports, without their version.
exported() {
    nm -D --defined-only --format=posix "$1" | awk '{ sub(/@.*/, "", $1); print $1 }' |
        sort -u
}
# The symbols a static library or a program needs from elsewhere.
needed() {
    local options=(--undefined-only --format=posix)
    [[ $1 == *.a ]] || options+=(-D)
    nm "${options[@]}" "$1" | awk 'NF >= 2 && $2 ~ /^[Uwv]$/ { sub(/@.*/, "", $1); print $1 }' |
        sort -u
}

for library in "$qt_core" "$qt_gui" "$qt_widgets"; do
    if ! exported "$library" >"$work/$(basename "$library").symbols" ||
        [ ! -s "$work/$(basename "$library").symbols" ]; then
        echo "cannot read the symbols of $library" >&2
        exit 2
    fi
done
core_symbols=$work/$(basename "$qt_core").symbols
gui_symbols=$work/$(basename "$qt_gui").symbols
widgets_symbols=$work/$(basename "$qt_widgets").symbols
# Above Qt Core: what Gui or Widgets exports and Core does not. Above Qt Gui: what Widgets
# exports and neither of them does.
sort -u "$gui_symbols" "$widgets_symbols" | comm -23 - "$core_symbols" >"$work/above-core"
sort -u "$core_symbols" "$gui_symbols" | comm -13 - "$widgets_symbols" >"$work/above-gui"

status=0
checked=0
level=
for file in "$@"; do
    case $file in
    --core | --gui)
        level=${file#--}
        continue
        ;;
    esac
    if [ -z "$level" ]; then
        echo "say --core or --gui before $file" >&2
        exit 2
    fi
    name=$(basename "$file")
    if ! needed "$file" >"$work/needed"; then
        echo "cannot read the symbols of $file" >&2
        exit 2
    fi
    if [ "$level" = core ]; then
        banned=$work/above-core what="Qt Gui or Qt Widgets" libraries='libQt6(Gui|Widgets)'
    else
        banned=$work/above-gui what="Qt Widgets" libraries='libQt6Widgets'
    fi
    if found=$(comm -12 "$work/needed" "$banned") && [ -n "$found" ]; then
        echo "$name refers to $what:" >&2
        c++filt <<<"$found" | head -n 20 >&2
        status=1
    fi
    if [[ $file != *.a ]]; then
        if ! loaded=$(objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }'); then
            echo "cannot read the libraries $file loads" >&2
            exit 2
        fi
        if found=$(grep -E "^$libraries\\b" <<<"$loaded"); then
            echo "$name loads $found" >&2
            status=1
        fi
    fi
    checked=$((checked + 1))
done
[ "$status" -eq 0 ] && echo "no symbol above its layer in $checked libraries and programs"
exit "$status"
