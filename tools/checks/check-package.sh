#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages as tools/package does, in the given folder, and checks both:
# lintian, the file lists, the dependencies, the desktop entries and AppStream data as
# installed, the manual pages, that both install side by side, that nothing of the teacher's
# (the report, the question editor, the class view, the guide, an answer key) is in the
# students' package, the launcher's first start, and the installed programs (headless).
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
tool=package
out=$(mkdir -p "$1" && cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

debs=$("$top/tools/package" "$out" 2>"$scratch/build.log") || { tail -n 30 "$scratch/build.log" >&2; exit 1; }

[ "$(wc -l <<<"$debs")" -eq 2 ] || fail "tools/package printed not two packages: $debs"
deb=$(sed -n 1p <<<"$debs")
teacher_deb=$(sed -n 2p <<<"$debs")
[ "$(dpkg-deb -f "$deb" Package)" = kurstest ] || fail "the first package is not kurstest: $deb"
[ "$(dpkg-deb -f "$teacher_deb" Package)" = kurstest-teacher ] ||
    fail "the second package is not kurstest-teacher: $teacher_deb"

# Every file (not folder) of a package, one a line, as ./usr/...
package_files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $6}'; }

# The named files are all in the list, and no file lies outside /usr/bin, /usr/libexec and
# /usr/share.
check_files() {
    local files=$1 f outside
    shift
    for f in "$@"; do
        grep -qx -- "$f" <<<"$files" || fail "missing $f"
    done
    outside=$(grep -v -E '^\./usr/(bin|share|libexec)/' <<<"$files" || true)
    [ -z "$outside" ] || fail "files outside /usr/bin, /usr/libexec and /usr/share: $(head -3 <<<"$outside")"
}

# Debian's own checks: no error and no warning.
check_lintian() {
    if ! lintian -EvIL +pedantic --fail-on error,warning "$1" >"$scratch/lintian.log" 2>&1; then
        fail "lintian: $(grep -E '^[EW]:' "$scratch/lintian.log")"
    fi
    grep -E '^[IPX]:' "$scratch/lintian.log" | sed 's/^/lintian note: /' || true
}

# The package names in Depends each library the program needs, by the package that has it.
check_depends() {
    local depends=$1 program=$2 library path real package
    while read -r library; do
        path=$(ldconfig -p | awk -v l="$library" '$1 == l && !found {print $NF; found = 1}')
        [ -n "$path" ] || fail "$(basename "$program") needs $library, which is not installed here"
        # dpkg knows a file by the path its package gave, with or without /usr in front.
        real=$(readlink -f "$path")
        package=$(dpkg -S "$path" "$real" "${path#/usr}" "${real#/usr}" "/usr${path#/usr}" \
            "/usr${real#/usr}" 2>/dev/null | awk -F: 'NR == 1 {print $1}' || true)
        [ -n "$package" ] || fail "no installed package has $path"
        grep -q -w -- "$package" <<<"$depends" ||
            fail "Depends lacks $package for $library of $(basename "$program"): $depends"
    done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
}

# The desktop entries and AppStream data as installed, and the manual pages without a
# warning; the English ones read on a plain terminal too.
check_desktop_and_manuals() {
    local root=$1 entry data page
    for entry in "$root"/usr/share/applications/*.desktop; do
        desktop-file-validate "$entry"
    done
    for data in "$root"/usr/share/metainfo/*.metainfo.xml; do
        appstreamcli validate --no-net --pedantic "$data" >/dev/null ||
            appstreamcli validate --no-net "$data"
    done
    for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/ru/man1/*.1.gz; do
        man --warnings -l "$page" >/dev/null 2>"$scratch/man.err" || true
        [ ! -s "$scratch/man.err" ] || fail "warnings in $page: $(cat "$scratch/man.err")"
    done
    for page in "$root"/usr/share/man/man1/*.1.gz; do
        LANG=C MANWIDTH=80 man -l "$page" >"$scratch/man.txt" 2>&1
        ! grep -q -P '[^\x00-\x7f]' "$scratch/man.txt" ||
            fail "$(basename "$page") shows characters a plain terminal lacks"
    done
}

# The teacher's installed PROGRAM, run under env with the arguments after it, answers
# --help and --version with status 0 and names the package's version.
# Usage: check_answers PROGRAM [ENV-ARGUMENT...]
check_answers() {
    local program=$1 option status
    shift
    for option in --help --version; do
        set +e
        env "$@" timeout 10 "$teacher_root/usr/bin/$program" "$option" >"$scratch/answers.log" 2>&1
        status=$?
        set -e
        [ "$status" -eq 0 ] || fail "$program $option: status $status: $(cat "$scratch/answers.log")"
    done
    grep -qx "$program $(dpkg-deb -f "$teacher_deb" Version | sed 's/-.*//')" "$scratch/answers.log" ||
        fail "$program --version says: $(cat "$scratch/answers.log")"
}

# A file's text, uncompressed where it is gzipped, as the manual pages and the changelog are.
contents() {
    case $1 in
    *.gz) zcat -- "$1" ;;
    *) cat -- "$1" ;;
    esac
}

# --- The students' package ---
files=$(package_files "$deb")
check_files "$files" \
    ./usr/bin/kurstest \
    ./usr/bin/kurstest-check \
    ./usr/share/applications/org.kurstest.kurstest.desktop \
    ./usr/share/metainfo/org.kurstest.kurstest.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/org.kurstest.kurstest.png \
    ./usr/share/icons/hicolor/24x24/apps/org.kurstest.kurstest.png \
    ./usr/share/icons/hicolor/32x32/apps/org.kurstest.kurstest.png \
    ./usr/share/icons/hicolor/48x48/apps/org.kurstest.kurstest.png \
    ./usr/share/icons/hicolor/64x64/apps/org.kurstest.kurstest.png \
    ./usr/share/icons/hicolor/128x128/apps/org.kurstest.kurstest.png \
    ./usr/share/icons/hicolor/256x256/apps/org.kurstest.kurstest.png \
    ./usr/share/icons/hicolor/scalable/apps/org.kurstest.kurstest.svg \
    ./usr/share/kurstest/banks/Quest.bse \
    ./usr/share/kurstest/banks/Quest2.bse \
    ./usr/libexec/kurstest/kurstest-launcher \
    ./usr/share/doc/kurstest/copyright \
    ./usr/share/doc/kurstest/changelog.gz \
    ./usr/share/man/man1/kurstest.1.gz \
    ./usr/share/man/man1/kurstest-check.1.gz \
    ./usr/share/man/ru/man1/kurstest.1.gz \
    ./usr/share/man/ru/man1/kurstest-check.1.gz
# Nothing of the teacher's: no report, no editor, no class view, no guide, nothing named for
# any of them: neither program, menu entry, icon, AppStream data nor manual page.
teachers=$(grep -i -E 'report|editor|class|teacher' <<<"$files" || true)
[ -z "$teachers" ] || fail "the students' package has the teacher's $(head -3 <<<"$teachers")"
check_lintian "$deb"

depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo fonts-liberation qt6-qpa-plugins; do
    grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
check_depends "$depends" "$root/usr/bin/kurstest"
check_depends "$depends" "$root/usr/bin/kurstest-check"
check_desktop_and_manuals "$root"

# Students sit at the machines where this is installed: no file of the package holds an
# answer key, as a row of the letters А, Б and В standing alone, whatever lies between,
# nor the teacher's guide, which has the keys, by its title line; nor does any but a manual
# page, whose SEE ALSO may name them, name the teacher's programs, as a menu entry or a
# launcher that started one would.
guide_title=$(head -n 1 "$top/docs/teachers.md")
while IFS= read -r -d '' f; do
    contents "$f" >"$scratch/text"
    letters=$(perl -CSD -Mutf8 -0777 -ne 'print join("", /(?<!\p{L})([АБВ])(?!\p{L})/g)' "$scratch/text" 2>/dev/null || true)
    for key in ВББААВВБАВБВААБВАВАА БАББАБАБВААВБАББАВБВ; do
        [[ $letters != *"$key"* ]] || fail "an answer key is in $f"
    done
    ! grep -q -F -- "$guide_title" "$scratch/text" || fail "the teacher's guide is in $f"
    [[ $f == */share/man/* ]] ||
        ! grep -q -a -E 'kurstest-(report|editor|class)|org\.kurstest\.(report|editor|classview)' \
            "$scratch/text" || fail "$f names a teacher's program"
done < <(find "$root" -type f -print0)

# The bank checker finds the installed samples clean.
(cd "$root/usr/share/kurstest/banks" && "$root/usr/bin/kurstest-check" Quest.bse Quest2.bse >"$scratch/check.log" 2>&1) ||
    fail "kurstest-check on the samples: $(cat "$scratch/check.log")"

# The first start from the menu: the launcher makes ~/kurstest, puts the samples there, and
# the program finds them; a teacher's own bank is never replaced.
home="$scratch/home"
mkdir -p "$home/kurstest"
printf 'teacher\r\n' >"$home/kurstest/Quest2.bse"
launcher="$scratch/kurstest-launcher"
sed "s|/usr/|$root/usr/|g" "$root/usr/libexec/kurstest/kurstest-launcher" >"$launcher"
set +e
HOME="$home" QT_QPA_PLATFORM=offscreen timeout 3 sh "$launcher" >"$scratch/run.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || fail "the installed program stopped by itself (status $status): $(cat "$scratch/run.log")"
cmp -s "$home/kurstest/Quest.bse" "$root/usr/share/kurstest/banks/Quest.bse" ||
    fail "the launcher did not put the sample bank in ~/kurstest"
[ "$(cat "$home/kurstest/Quest2.bse")" = "$(printf 'teacher\r')" ] ||
    fail "the launcher replaced the teacher's Quest2.bse"

# --- The teacher's package ---
# Exactly these files: the report, the editor and the class view, each with its menu entry,
# AppStream data, icons and manual pages, and the guide. The class view's program is
# kurstest-class, its menu entry org.kurstest.classview.
teacher_files=$(package_files "$teacher_deb")
expected=(./usr/share/doc/kurstest-teacher/copyright
    ./usr/share/doc/kurstest-teacher/changelog.gz
    ./usr/share/doc/kurstest-teacher/teachers.md)
for program_id in report:report editor:editor class:classview; do
    program=kurstest-${program_id%%:*}
    id=org.kurstest.${program_id#*:}
    expected+=("./usr/bin/$program"
        "./usr/share/applications/$id.desktop"
        "./usr/share/metainfo/$id.metainfo.xml"
        "./usr/share/icons/hicolor/scalable/apps/$id.svg"
        "./usr/share/man/man1/$program.1.gz"
        "./usr/share/man/ru/man1/$program.1.gz")
    for size in 16 24 32 48 64 128 256; do
        expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$id.png")
    done
done
check_files "$teacher_files" "${expected[@]}"
extra=$(grep -v -x -F -f <(printf '%s\n' "${expected[@]}") <<<"$teacher_files" || true)
[ -z "$extra" ] || fail "the teacher's package has more files than meant: $(head -3 <<<"$extra")"
check_lintian "$teacher_deb"

teacher_depends=$(dpkg-deb -f "$teacher_deb" Depends)
for d in libqt6widgets6 libqt6core6 qt6-qpa-plugins; do
    grep -q "$d" <<<"$teacher_depends" || fail "kurstest-teacher's Depends lacks $d: $teacher_depends"
done

teacher_root="$scratch/teacher-root"
dpkg-deb -x "$teacher_deb" "$teacher_root"
check_depends "$teacher_depends" "$teacher_root/usr/bin/kurstest-report"
check_depends "$teacher_depends" "$teacher_root/usr/bin/kurstest-editor"
check_depends "$teacher_depends" "$teacher_root/usr/bin/kurstest-class"
check_desktop_and_manuals "$teacher_root"
cmp -s "$teacher_root/usr/share/doc/kurstest-teacher/teachers.md" "$top/docs/teachers.md" ||
    fail "the teacher's guide in the package is not docs/teachers.md"

# The menu entries start the report and the class view with no arguments, so that they ask
# for the folder, and the editor on the file it is opened with, if any; each only where its
# program is installed, under Education, with the package's own icon and a Russian name.
for entry_exec in 'report:kurstest-report' 'editor:kurstest-editor %f' 'classview:kurstest-class'; do
    program=${entry_exec%%:*}
    command=${entry_exec#*:}
    entry="$teacher_root/usr/share/applications/org.kurstest.$program.desktop"
    grep -qx "Exec=$command" "$entry" ||
        fail "the $program's menu entry does not run $command: $(grep '^Exec=' "$entry")"
    tryexec=$(sed -n 's/^TryExec=//p' "$entry")
    [ "$tryexec" = "/usr/bin/${command%% *}" ] && [ -x "$teacher_root$tryexec" ] ||
        fail "the $program's menu entry tries '$tryexec', not its installed program"
    grep -qx 'Categories=.*Education;.*' "$entry" || fail "the $program's menu entry is not under Education"
    grep -q '^Name\[ru\]=' "$entry" && grep -q '^Comment\[ru\]=' "$entry" ||
        fail "the $program's menu entry has no Russian name or comment"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ "$icon" = "org.kurstest.$program" ] && [ -f "$teacher_root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] ||
        fail "the $program's menu entry names the icon $icon, not the package's own"
done

# The installed report answers --help and --version with no display, and opens no window...
check_answers kurstest-report QT_QPA_PLATFORM=offscreen
# ...and makes a report of a results folder from a terminal with no display, passing over
# the seat that the installed kurstest keeps there beside its records: one file, which says
# closed once the program has ended.
results="$scratch/results"
mkdir -p "$results"
set +e
(cd "$home/kurstest" && HOME="$home" XDG_STATE_HOME="$scratch/state" QT_QPA_PLATFORM=offscreen \
    timeout 3 "$root/usr/bin/kurstest" --results "$results") >"$scratch/seat.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || fail "kurstest --results stopped by itself (status $status): $(cat "$scratch/seat.log")"
seats=("$results"/*.seat)
[ "${#seats[@]}" -eq 1 ] && [ -f "${seats[0]}" ] && grep -q '"state":"closed"' "${seats[0]}" ||
    fail "kurstest --results left not one closed seat: $(ls -A "$results") $(cat "${seats[@]}" 2>&1)"
printf '%s\n' '{"format":1,"id":"0123456789abcdef0123456789abcdef","name":"Ann","course":1,"started":"2026-12-15T10:00:00+03:00","ended":"2026-12-15T10:10:00+03:00","end":"answers","points":2,"grade":"2","answered":1,"questions":1,"bank":{"file":"Quest.bse","sha256":"","blocks":1},"answers":[{"position":1,"option":"В","seconds":5.0}],"left_window":{"count":0,"seconds":0},"host":"pc1","program":"kurstest 0.1.0"}' \
    >"$results/record.json"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 \
    "$teacher_root/usr/bin/kurstest-report" "$results" >"$scratch/report.log" 2>&1 ||
    fail "the installed kurstest-report made no report: $(cat "$scratch/report.log")"
[ -s "$results/отчёт.html" ] && [ -s "$results/отчёт.xlsx" ] ||
    fail "the installed kurstest-report left no отчёт.html and отчёт.xlsx"

# The installed editor answers with no display at all, and lays banks out with none: each
# sample bank goes out as GIFT and comes back laid out for its course's key byte for byte,
# and the installed checker finds it clean.
check_answers kurstest-editor -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
editor="$teacher_root/usr/bin/kurstest-editor"
banks="$scratch/editor-banks"
mkdir -p "$banks"
for course_bank in first:Quest.bse second:Quest2.bse; do
    course=${course_bank%%:*}
    bank=${course_bank#*:}
    (cd "$banks" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$editor" \
        --export gift --course "$course" "$root/usr/share/kurstest/banks/$bank" "$bank.gift" &&
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 30 "$editor" \
            --fit "$course" "$bank.gift" "$bank") >"$scratch/editor.log" 2>&1 ||
        fail "the installed kurstest-editor on $bank: $(cat "$scratch/editor.log")"
    cmp -s "$banks/$bank" "$root/usr/share/kurstest/banks/$bank" ||
        fail "$bank through GIFT and kurstest-editor --fit $course is not the sample again"
done
(cd "$banks" && "$root/usr/bin/kurstest-check" Quest.bse Quest2.bse >"$scratch/check.log" 2>&1) ||
    fail "kurstest-check on the editor's banks: $(cat "$scratch/check.log")"

# The installed class view opens its window on the results folder, with the seat in it and
# the sample banks for its report, and stays open until it is stopped, changing nothing in
# the folder; it answers --help and --version with no display at all.
folder_state() { (cd "$results" && find . -mindepth 1 -printf '%p %y %s\n' -type f -exec sha256sum {} + | LC_ALL=C sort); }
before=$(folder_state)
set +e
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen timeout 3 \
    "$teacher_root/usr/bin/kurstest-class" --banks "$root/usr/share/kurstest/banks" "$results" \
    >"$scratch/class.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] ||
    fail "the installed kurstest-class stopped by itself (status $status): $(cat "$scratch/class.log")"
[ "$(folder_state)" = "$before" ] || fail "kurstest-class changed the results folder: $(folder_state)"
check_answers kurstest-class -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM

# --- Both on one computer ---
# dpkg itself refuses a package whose files another installed package has.
admin="$scratch/both/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status"
dpkg --root="$scratch/both" --force-depends --force-not-root --force-script-chrootless \
    --log=/dev/null -i "$deb" "$teacher_deb" >"$scratch/both.log" 2>&1 ||
    fail "the two packages do not install side by side: $(grep -i -E 'error|overwrite' "$scratch/both.log")"

echo "package ok: $(basename "$deb"), Depends: $depends"
echo "package ok: $(basename "$teacher_deb"), Depends: $teacher_depends"
