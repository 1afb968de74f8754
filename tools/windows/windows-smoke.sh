#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the Windows zip under Wine on a virtual screen, as a student and a teacher would: the
# file-layer suite built for Windows, kurstest-check on the sample banks and a conversion to
# Windows-1251, one whole attempt typed and answered on the keyboard, one killed after three
# answers and taken up again at the next start, and a start with the bank missing. Given the Windows Installer packages too, it then does what a technician
# does, in a Wine prefix of its own: installs both silently with a class folder and a results
# folder, checks the files and the shortcuts, takes an attempt through the shortcut and makes
# the report through the teacher's, lays banks out with the teacher's editor and saves a
# sample in its window, opens the class view through its shortcut, installs again, installs
# a rebuild of the same version and then the next version over a teacher's bank, each
# leaving one kurstest installed, is refused the older version over the newer, and
# uninstalls.
# Screenshots are kept outside the sources; their folder is printed.
# Usage: tools/windows/windows-smoke.sh ZIP SUITE.exe WINE-PREFIX [MSI TEACHER-MSI NEXT-VERSION-MSI REBUILT-MSI]
#        (tools/windows-package --smoke runs it)
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
tool=smoke
zip=$(realpath "$1")
suite=$(realpath "$2")
export WINEPREFIX=$3
msi=${4:+$(realpath "$4")}
teacher_msi=${5:+$(realpath "$5")}
upgrade_msi=${6:+$(realpath "$6")}
rebuilt_msi=${7:+$(realpath "$7")}
# No .NET or Gecko to install, and no menu entries made on this machine for Wine's shortcuts.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
cd "$top"

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

work=$(mktemp -d "${TMPDIR:-/tmp}/kurstest-windows-smoke.XXXXXX")
shots=$work/screenshots
mkdir -p "$shots"
started=$SECONDS
fail_note="screenshots in $shots"

cleanup() {
    "$wineserver" -k 2>/dev/null || true
    stop_xvfb
}
trap cleanup EXIT
start_xvfb "$work/xvfb.log" -screen 0 1024x768x24

if [ ! -d "$WINEPREFIX/drive_c" ]; then
    say "making the Wine prefix $WINEPREFIX"
    "$wine" wineboot --init >"$work/wineboot.log" 2>&1 || true
    "$wineserver" -w
fi

shot() {
    import -window root "$shots/$1.png"
    echo "screenshot: $shots/$1.png"
}

# The text of the open box, captioned with the program's title (TITLE, kurstest unless
# given), read at three times its size; the box is kept as NAME-box.png.
box_text() {
    local id
    id=$(xdotool search --onlyvisible --name "^${2:-kurstest}\$" | tail -n 1)
    [ -n "$id" ] || fail "no box is open"
    import -window "$id" "$shots/$1-box.png"
    convert "$shots/$1-box.png" -resize 300% -colorspace Gray "$work/ocr.png"
    tesseract "$work/ocr.png" - -l rus+eng 2>/dev/null
}

key() {
    xdotool key --delay 120 "$@"
    sleep 0.3
}

# Waits for kurstest's window and gives it the keyboard.
window() {
    local id
    id=$(timeout 60 xdotool search --sync --onlyvisible --name 'ТЕСТ' | head -n 1) ||
        fail "kurstest's window did not show"
    xdotool windowfocus "$id" 2>/dev/null || true
    sleep 1
    echo "$id"
}

unzip -q "$zip" -d "$work/zip"
program=$(dirname "$(find "$work/zip" -name kurstest.exe)")

say "the file-layer suite under Wine"
mkdir "$work/suite"
# Qt sends its messages to the debugger when no console is attached: the results go to a file.
(cd "$work/suite" && "$wine" "$suite" -o "suite.txt,txt" >/dev/null 2>&1) ||
    { cat "$work/suite/suite.txt"; fail "the suite failed under Wine"; }
grep '^Totals' "$work/suite/suite.txt"

say "kurstest-check on the sample banks, and a UTF-8 bank back to Windows-1251"
mkdir "$work/check"
cp "$program"/Quest.bse "$program"/Quest2.bse "$work/check/"
iconv -f WINDOWS-1251 -t UTF-8 "$program/Quest.bse" >"$work/check/utf8.bse"
(cd "$work/check" && "$wine" "$program/kurstest-check.exe" Quest.bse Quest2.bse \
    >"$work/check.log" 2>&1) || { cat "$work/check.log"; fail "kurstest-check found faults"; }
tail -n 2 "$work/check.log"
(cd "$work/check" && "$wine" "$program/kurstest-check.exe" --to-cp1251 back.bse utf8.bse \
    >>"$work/check.log" 2>&1) || { cat "$work/check.log"; fail "the conversion failed"; }
cmp "$work/check/back.bse" "$program/Quest.bse" ||
    fail "the converted bank differs from the sample"

# Types NAME into the started program's window, keeps the first course, answers every
# question of CLASS/Quest.tmp with "А" on the keyboard, and reads the result box, kept as
# SHOT-box.png, into $result before closing it.
attempt() {
    local name=$1 class=$2 shot=$3 n
    window >/dev/null
    xdotool type --delay 80 "$name"
    key Tab Tab Return
    [ -f "$class/Quest.tmp" ] || { sleep 2; [ -f "$class/Quest.tmp" ]; } || {
        shot "$shot-no-start"
        fail "the start wrote no Quest.tmp in $class"
    }
    shot "$shot-rules"
    key Tab space Tab
    lines=$(wc -l <"$class/Quest.tmp")
    blocks=$((lines / 4))
    [ "$blocks" -gt 0 ] || fail "Quest.tmp holds no question"
    for n in $(seq "$blocks"); do
        # Right checks "А" and Shift+Tab goes back to the answer button.
        key Right shift+Tab
        [ "$n" -ne 2 ] || shot "$shot-question"
        key Return
    done
    sleep 1
    shot "$shot"
    result=$(box_text "$shot")
    key Return
    sleep 1
}

say "one attempt of the first course, on the keyboard"
class=$work/class
mkdir "$class"
cp "$program"/Quest.bse "$program"/Quest2.bse "$class/"
(cd "$class" && exec "$wine" "$program/kurstest.exe" --journal results.csv) \
    >"$work/kurstest.log" 2>&1 &
running=$!
window >/dev/null
shot 1-start
attempt Smoke "$class" 4-result
"$wineserver" -k 2>/dev/null || true
wait "$running" 2>/dev/null || true

# The working copy: the bank's blocks, each whole and once, shuffled, with CR LF.
[ "$(grep -c $'\r$' "$class/Quest.tmp")" -eq "$lines" ] || fail "Quest.tmp has lines without CR LF"
blocks_of() { tr -d '\r' <"$1" | paste - - - - | sort; }
[ "$(blocks_of "$class/Quest.tmp")" = "$(blocks_of "$class/Quest.bse")" ] ||
    fail "Quest.tmp is not the bank's blocks"
cmp -s "$class/Quest.tmp" "$class/Quest.bse" && echo "note: the shuffle kept the bank's order"
echo "Quest.tmp: $blocks blocks with CR LF, a shuffle of Quest.bse"

# The journal holds what the box showed: name, course, points and grade, every answer judged.
record=$(sed -n 2p "$class/results.csv")
[ -n "$record" ] || fail "no record in the journal"
IFS=, read -r _ name course points grade answered questions ended _ <<<"${record%$'\r'}"
[ "$name,$course,$answered,$questions,$ended" = "Smoke,1,$blocks,$blocks,answers" ] ||
    fail "journal record: $record"
expected_grade=2
[ "$points" -ge 22 ] && expected_grade=3
[ "$points" -ge 28 ] && expected_grade=4
[ "$points" -ge 34 ] && expected_grade=5
[ "$grade" = "$expected_grade" ] || fail "grade $grade for $points points"
echo "journal: $record"
echo "result box (read off the screen): $(tr '\n' ' ' <<<"$result")"
if ! grep -q "Smoke" <<<"$result" || ! grep -q "$points" <<<"$result" ||
    ! grep -qi "оценка" <<<"$result"; then
    fail "the result box does not show the name, $points points and the grade"
fi

say "an attempt killed after three answers, recorded at the next start and taken up again"
# Nothing kept from an earlier run of this prefix may answer for this one.
find "$WINEPREFIX/drive_c/users" -maxdepth 4 -path '*/AppData/Local/kurstest' -type d \
    -exec rm -rf {} + 2>/dev/null || true
crash=$work/crash
mkdir "$crash"
cp "$program"/Quest.bse "$program"/Quest2.bse "$crash/"
resume_name=Resume$RANDOM
start_crash_class() {
    (cd "$crash" && exec "$wine" "$program/kurstest.exe" --journal results.csv) \
        >>"$work/crash.log" 2>&1 &
    running=$!
    window >/dev/null
}
start_in_crash_class() {
    xdotool type --delay 80 "$resume_name"
    key Tab Tab Return
}
start_crash_class
start_in_crash_class
key Tab space Tab
for n in 1 2 3; do
    key Right shift+Tab Return
done
sleep 2
# As a power cut would: no window closed, nothing ended.
"$wineserver" -k 2>/dev/null || true
wait "$running" 2>/dev/null || true
[ ! -s "$crash/results.csv" ] || fail "the killed attempt was recorded before the next start"

start_crash_class
for _ in $(seq 40); do
    grep -q ",interrupted," "$crash/results.csv" 2>/dev/null && break
    sleep 0.25
done
interrupted=$(grep ",interrupted," "$crash/results.csv") ||
    fail "the next start made no interrupted record in the journal"
IFS=, read -r _ name _ _ _ answered _ _ id <<<"${interrupted%$'\r'}"
id=${id%% *}
[ "$name,$answered" = "$resume_name,3" ] || fail "interrupted record: $interrupted"
echo "interrupted: $interrupted"
start_in_crash_class
sleep 1
shot 5-resume
box=$(box_text 5-resume)
echo "resume box (read off the screen): $(tr '\n' ' ' <<<"$box" | tr -s ' ')"
grep -q "Продолжить" <<<"$box" && grep -q "3 из $blocks" <<<"$box" ||
    fail "no box offering to take up the attempt with 3 of $blocks answered"
key Return
key Tab space Tab
for n in $(seq $((blocks - 3))); do
    key Right shift+Tab Return
done
sleep 1
shot 5-resumed-result
key Return
sleep 1
"$wineserver" -k 2>/dev/null || true
wait "$running" 2>/dev/null || true
# One line for the attempt, the interrupted one replaced in its place.
lines=$(grep -c "$id" "$crash/results.csv")
whole=$(grep "$id" "$crash/results.csv")
[ "$lines" -eq 1 ] || fail "the journal holds $lines lines of the attempt: $(cat "$crash/results.csv")"
IFS=, read -r _ name _ _ _ answered questions ended _ <<<"${whole%$'\r'}"
[ "$name,$answered,$questions,$ended" = "$resume_name,$blocks,$blocks,answers" ] ||
    fail "the attempt taken up again: $whole"
echo "taken up again: $whole"

say "a start with Quest.bse missing"
missing=$work/missing
mkdir "$missing"
cp "$program/Quest2.bse" "$missing/"
(cd "$missing" && exec "$wine" "$program/kurstest.exe") >"$work/missing.log" 2>&1 &
running=$!
window >/dev/null
xdotool type --delay 80 "Smoke"
key Tab Tab Return
sleep 1
shot 5-missing-bank
box=$(box_text 5-missing-bank)
echo "error box (read off the screen): $(tr '\n' ' ' <<<"$box" | tr -s ' ')"
grep -q "File not found\." <<<"$box" || fail "no \"File not found.\" box"
[ ! -e "$missing/Quest.tmp" ] || fail "a failed start wrote Quest.tmp"
[ "$(ls -A "$missing")" = Quest2.bse ] || fail "a failed start left files: $(ls -A "$missing")"
key Return
"$wineserver" -k 2>/dev/null || true
wait "$running" 2>/dev/null || true

[ -n "$upgrade_msi" ] || {
    say "smoke run passed in $((SECONDS - started)) s; screenshots in $shots"
    exit 0
}

say "signing, with a throwaway certificate"
# The packages given are signed only when a certificate was; the signing itself is tried
# here on a copy, and the signature checked against the certificate.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=kurstest smoke test" \
    -addext extendedKeyUsage=codeSigning -keyout "$work/sign.key" -out "$work/sign.pem" 2>/dev/null
openssl pkcs12 -export -inkey "$work/sign.key" -in "$work/sign.pem" -out "$work/sign.pfx" \
    -passout pass:smoke
cp "$msi" "$work/signed.msi"
KURSTEST_SIGN_PFX=$work/sign.pfx KURSTEST_SIGN_PASSWORD=smoke KURSTEST_SIGN_TIMESTAMP= \
    tools/windows/windows-sign.sh "$work/signed.msi"
osslsigncode verify -CAfile "$work/sign.pem" -in "$work/signed.msi" >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; fail "the signed package does not verify"; }
grep -E '^(Signature verification|Number of verified)' "$work/verify.log"

# The packages, as a technician rolls them out: in a prefix of their own, so that nothing of
# an earlier run is installed already.
packages_started=$SECONDS
export WINEPREFIX=$work/prefix
say "making the Wine prefix $WINEPREFIX"
"$wine" wineboot --init >"$work/wineboot-msi.log" 2>&1 || true
"$wineserver" -w
drive=$WINEPREFIX/drive_c
cp "$msi" "$teacher_msi" "$upgrade_msi" "$rebuilt_msi" "$drive/"
# A class folder with a space and Cyrillic in its name, and a results folder written with a
# backslash at the end, as technicians write them. (Wine quotes an argument with a space
# for msiexec by the C rules, doubling such a backslash, so that one has none.)
classdir_win='C:\users\Public\Documents\Класс 5'
results_win='C:\class-results\'
classdir="$drive/users/Public/Documents/Класс 5"
results="$drive/class-results"
mkdir "$results"
installed="$drive/Program Files/kurstest"
teacher_installed="$drive/Program Files/kurstest-teacher"

# Runs msiexec silently, with a log; stops the run when it fails.
msiexec() {
    "$wine" msiexec "$@" /qn /l*v 'C:\msi.log' >"$work/msiexec.log" 2>&1 || {
        tail -n 40 "$drive/msi.log" >&2
        fail "msiexec $* failed"
    }
}
# The one shortcut named NAME.lnk in the Start menu, for all users or, as Wine puts it, for
# the installing user.
shortcut() {
    local found
    found=$(find "$drive/ProgramData" "$drive/users" -name "$1.lnk" 2>/dev/null)
    [ "$(grep -c . <<<"$found")" -eq 1 ] || fail "not one shortcut $1.lnk: ${found:-none}"
    echo "$found"
}
# Checks one line of what a shortcut starts.
expect_link() {
    local got
    got=$(tools/windows/windows-lnk.py "$1" | sed -n "s/^$2: //p")
    [ "$got" = "$3" ] || fail "$(basename "$1"): $2 is '$got', not '$3'"
}
# A teacher's shortcut starts in the Documents of the user who starts it, never in the
# installing account's. Windows writes the package's %USERPROFILE%\Documents into the
# shortcut as it stands; Wine takes the working folder for a folder of the package only, and
# leaves a property's value out.
expect_user_documents() {
    local got
    got=$(tools/windows/windows-lnk.py "$1" | sed -n "s/^working folder: //p")
    [ -z "$got" ] || [ "$got" = '%USERPROFILE%\Documents' ] ||
        fail "$(basename "$1") starts in '$got', not in the user's own Documents"
}
# The teacher's PROGRAM.exe (WHAT, in the messages) is in Program Files\kurstest-teacher and
# not in the students' folder, and the Start-menu shortcut NAME starts it with ARGUMENTS;
# prints the shortcut's path.
teacher_shortcut() {
    local program=$1 what=$2 name=$3 arguments=$4 link
    [ -f "$teacher_installed/$program" ] || fail "Program Files\\kurstest-teacher lacks the $what"
    [ ! -e "$installed/$program" ] || fail "the $what went into the students' folder"
    link=$(shortcut "$name")
    tools/windows/windows-lnk.py "$link" >&2
    expect_link "$link" target "C:\\Program Files\\kurstest-teacher\\$program"
    expect_link "$link" arguments "$arguments"
    expect_user_documents "$link"
    echo "$link"
}
# The installed programs, as "{PRODUCTCODE}|||NAME" lines.
installed() { "$wine" uninstaller --list 2>/dev/null | tr -d '\r'; }
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
uninstall_entries() {
    "$wine" reg export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
        'C:\uninstall.reg' /y >/dev/null 2>&1 || true
    iconv -f UTF-16 -t UTF-8 "$drive/uninstall.reg" 2>/dev/null | tr -d '\r' |
        grep -E '^"Display(Name|Version)"' || true
}

say "the students' package: installed silently with CLASSDIR and RESULTS"
msiexec /i "C:\\$(basename "$msi")" "CLASSDIR=$classdir_win" "RESULTS=$results_win"
diff -r -x 'Quest*.bse' "$program" "$installed" ||
    fail "Program Files\\kurstest differs from the zip's files"
for bank in Quest.bse Quest2.bse; do
    cmp "$program/$bank" "$classdir/$bank" || fail "the class folder lacks the sample $bank"
done
link=$(shortcut 'kurstest — тест')
tools/windows/windows-lnk.py "$link"
expect_link "$link" target 'C:\Program Files\kurstest\kurstest.exe'
expect_link "$link" arguments '--results "C:\class-results\\"'
expect_link "$link" 'working folder' "$classdir_win\\"

say "kurstest.exe --help started without a console, as from Explorer: in a box"
# Wine's start gives the program no console and no output of its own, as Explorer does, and
# with /wait ends with its status.
"$wine" start /wait /unix "$installed/kurstest.exe" --help >"$work/help.log" 2>&1 &
running=$!
timeout 30 xdotool search --sync --onlyvisible --name '^kurstest$' >/dev/null ||
    fail "no box for --help"
sleep 1
shot 6-help
help=$(box_text 6-help)
echo "help box (read off the screen): $(tr '\n' ' ' <<<"$help" | tr -s ' ' | cut -c1-300)"
grep -q -- "--results" <<<"$help" || fail "the --help box does not name --results"
key Return
wait "$running" || fail "kurstest.exe --help ended with status $?"

say "kurstest.exe --version, --help and a mistake in Wine's console: on the console, no box"
# The windowed program started from a command prompt, as a technician's script starts it,
# writes to that console and opens no window: a box would keep cmd waiting for a click.
# Runs kurstest.exe ARGUMENTS... in cmd's console under the locale LOCALE, watching for any
# window of the program; its console text goes to $console, its status to $status.
kurstest_console() {
    local locale=$1 runner
    shift
    (cd "$work" && LANG=$locale LC_ALL= LC_CTYPE=C.UTF-8 exec script -q -e -c \
        "'$wine' cmd /c 'C:\\Program Files\\kurstest\\kurstest.exe' $*" /dev/null) \
        >"$work/kurstest-console.raw" 2>&1 &
    runner=$!
    for _ in $(seq 300); do
        kill -0 "$runner" 2>/dev/null || break
        if xdotool search --onlyvisible --name '^kurstest$' >/dev/null 2>&1; then
            shot 6-console-box
            fail "kurstest.exe $* from the console opened a box: $(box_text 6-console-box | tr '\n' ' ')"
        fi
        sleep 0.2
    done
    kill -0 "$runner" 2>/dev/null && fail "kurstest.exe $* from the console did not end in 60 s"
    set +e
    wait "$runner"
    status=$?
    set -e
    console=$(sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/kurstest-console.raw" | tr -d '\r')
}
version=$(sed -n 's/^project(kurstest VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
kurstest_console C --version
echo "kurstest.exe --version: $console (status $status)"
[ "$status" -eq 0 ] || fail "kurstest.exe --version ended with status $status, not 0"
[ "$console" = "kurstest $version" ] ||
    fail "kurstest.exe --version printed '$console', not 'kurstest $version'"
kurstest_console ru_RU.UTF-8 --help
head -n 3 <<<"$console"
[ "$status" -eq 0 ] || fail "kurstest.exe --help ended with status $status, not 0"
[ "$(head -n 1 <<<"$console")" = "Использование: kurstest [--results ПАПКА] [--journal ФАЙЛ] [--no-resume]" ] ||
    fail "kurstest.exe --help under a Russian locale did not start with the Russian usage line"
grep -q -- '^  --version  *показать версию$' <<<"$console" ||
    fail "kurstest.exe --help under a Russian locale did not come whole through the console"
kurstest_console ru_RU.UTF-8 --journal
echo "kurstest.exe --journal: $console (status $status)"
[ "$status" -eq 2 ] || fail "kurstest.exe --journal ended with status $status, not 2"
[ "$console" = "Использование: kurstest [--results ПАПКА] [--journal ФАЙЛ] [--no-resume]" ] ||
    fail "kurstest.exe --journal did not print the Russian usage line alone"

say "kurstest-check.exe in Wine's console, in Russian"
# A bank of one block that lacks a line: an error; the console is read back as text. Wine
# writes its console in the terminal's character set and speaks the language of LANG.
printf 'Вопрос без ответов\r\nА) да\r\nБ) нет\r\n' | iconv -f UTF-8 -t WINDOWS-1251 >"$work/faulty.bse"
set +e
(cd "$work" && LANG=ru_RU.UTF-8 LC_ALL= LC_CTYPE=C.UTF-8 script -q -e -c \
    "'$wine' '$installed/kurstest-check.exe' faulty.bse" /dev/null) >"$work/console.raw" 2>&1
status=$?
set -e
sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/console.raw" | tr -d '\r' | grep '^faulty.bse' >"$work/console.txt" || true
cat "$work/console.txt"
[ "$status" -eq 2 ] || fail "kurstest-check ended with status $status on a faulty bank, not 2"
grep -q '^faulty.bse:1: ошибка: ' "$work/console.txt" ||
    fail "kurstest-check's Russian error did not come through the console"

say "an attempt started the way the shortcut starts it"
(cd "$drive" && exec "$wine" start /unix "$link") >"$work/shortcut.log" 2>&1
attempt Shortcut "$classdir" 7-shortcut
record=
for _ in $(seq 40); do
    record=$(find "$results" -maxdepth 1 -name '*.json' | head -n 1)
    [ -n "$record" ] && break
    sleep 0.25
done
[ -n "$record" ] || fail "no record arrived in $results_win"
grep -q '"name":"Shortcut"' "$record" || { cat "$record"; fail "the record is not the attempt's"; }
echo "record: $(basename "$record")"
"$wineserver" -k 2>/dev/null || true

say "the teacher's package, and the report through its shortcut"
msiexec /i "C:\\$(basename "$teacher_msi")" "CLASSDIR=$classdir_win" "RESULTS=$results_win"
if [ ! -f "$teacher_installed/kurstest-report.exe" ] || [ ! -f "$teacher_installed/teachers.md" ]; then
    fail "Program Files\\kurstest-teacher lacks the report or the guide"
fi
[ ! -e "$installed/kurstest-report.exe" ] && [ ! -e "$installed/teachers.md" ] ||
    fail "the teacher's files went into the students' folder"
# The report's shortcut and the class view's both give the class folder's banks as an option
# before the results folder, whose closing backslash is doubled.
teacher_arguments="--banks \"$classdir_win\" \"C:\\class-results\\\\\""
report_link=$(shortcut 'Отчёт kurstest')
tools/windows/windows-lnk.py "$report_link"
expect_link "$report_link" target 'C:\Program Files\kurstest-teacher\kurstest-report.exe'
expect_link "$report_link" arguments "$teacher_arguments"
expect_user_documents "$report_link"
# No browser: the report says in a box where it wrote.
(cd "$drive" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winebrowser.exe=" exec "$wine" start /unix \
    "$report_link") >"$work/report.log" 2>&1
timeout 60 xdotool search --sync --onlyvisible --name '^Отчёт kurstest$' >/dev/null ||
    { shot 8-report; fail "the report showed no box"; }
sleep 1
id=$(xdotool search --onlyvisible --name '^Отчёт kurstest$' | tail -n 1)
import -window "$id" "$shots/8-report-box.png"
key Return
html="$results/отчёт.html"
[ -s "$html" ] && [ -s "$results/отчёт.xlsx" ] || fail "the report was not written into $results_win"
grep -q 'Shortcut' "$html" || fail "the report does not name the attempt"
first_question=$(head -n 1 "$program/Quest.bse" | iconv -f WINDOWS-1251 -t UTF-8 | tr -d '\r' | cut -c1-30)
grep -q -F "$first_question" "$html" || fail "the report shows no question from the class folder's banks"
echo "report: $(basename "$html"), with the questions of $classdir_win"
"$wineserver" -k 2>/dev/null || true

say "the teacher's question editor, on the command line"
teacher_shortcut kurstest-editor.exe editor 'Редактор вопросов kurstest' '' >/dev/null
# The second course's sample goes out as GIFT and comes back laid out for its key as it was,
# byte for byte; laid out for the first course's key, it replaces Quest.bse. Each bank
# replaced is kept as .bak, and kurstest-check.exe finds both clean.
editor_work=$work/editor
mkdir "$editor_work"
cp "$program/Quest.bse" "$program/Quest2.bse" "$editor_work/"
editor_exe=$teacher_installed/kurstest-editor.exe
(cd "$editor_work" && "$wine" "$editor_exe" --export gift Quest2.bse second.gift &&
    "$wine" "$editor_exe" --fit second second.gift Quest2.bse &&
    "$wine" "$editor_exe" --fit first second.gift Quest.bse) >"$work/editor.log" 2>&1 ||
    { cat "$work/editor.log"; fail "kurstest-editor.exe failed"; }
cmp -s "$editor_work/Quest2.bse" "$program/Quest2.bse" ||
    fail "Quest2.bse through GIFT and --fit second is not the sample again"
cmp -s "$editor_work/Quest2.bse.bak" "$program/Quest2.bse" &&
    cmp -s "$editor_work/Quest.bse.bak" "$program/Quest.bse" ||
    fail "the editor did not keep the banks it replaced as .bak"
! cmp -s "$editor_work/Quest.bse" "$program/Quest.bse" || fail "--fit first did not replace Quest.bse"
(cd "$editor_work" && "$wine" "$installed/kurstest-check.exe" Quest.bse Quest2.bse) \
    >"$work/editor-check.log" 2>&1 || { cat "$work/editor-check.log"; fail "kurstest-check.exe on the editor's banks"; }
echo "editor: Quest2.bse through GIFT and back as it was; the second course's questions laid out for the first course's key, clean"

say "the teacher's question editor, in its window: a sample opened and saved"
# Ctrl+S writes the open bank even when nothing changed: the sample comes back byte for
# byte, and the file it replaced is kept as .bak. The editor is given the bank on its command
# line, as Explorer gives a file dropped on it; its shortcut starts it with none.
editor_title='Редактор вопросов kurstest'
# Fails saying WHAT, and what the editor's box says if one is open: the editor captions its
# boxes with its own name, its window with the bank's name before it.
editor_fail() {
    xdotool search --onlyvisible --name "^$editor_title\$" >/dev/null 2>&1 || fail "$1"
    fail "$1; the editor's box says: $(box_text 9-editor "$editor_title" | tr '\n' ' ' | tr -s ' ')"
}
saved=$work/editor-window
mkdir "$saved"
cp "$program/Quest.bse" "$saved/"
(cd "$saved" && exec "$wine" "$editor_exe" Quest.bse) >"$work/editor-window.log" 2>&1 &
running=$!
id=$(timeout 60 xdotool search --sync --onlyvisible --name "^Quest\.bse — $editor_title\$" |
    head -n 1) || { shot 9-editor-no-window; editor_fail "the editor showed no window for Quest.bse"; }
sleep 1
! xdotool search --onlyvisible --name "^$editor_title\$" >/dev/null 2>&1 ||
    editor_fail "a box came up as the editor opened the sample"
xdotool windowfocus "$id" 2>/dev/null || true
sleep 0.5
key ctrl+s
wait_for 20 test -f "$saved/Quest.bse.bak" || editor_fail "Ctrl+S wrote no Quest.bse.bak"
sleep 1
import -window "$id" "$shots/9-editor.png"
echo "screenshot: $shots/9-editor.png"
key ctrl+q
gone() { ! kill -0 "$1" 2>/dev/null; }
wait_for 20 gone "$running" || editor_fail "Ctrl+Q did not close the editor"
wait "$running" || fail "kurstest-editor.exe ended with status $?"
cmp -s "$saved/Quest.bse" "$program/Quest.bse" || fail "the sample saved in the window is not the sample"
cmp -s "$saved/Quest.bse.bak" "$program/Quest.bse" || fail "Quest.bse.bak is not the sample"
[ "$(ls -A "$saved" | LC_ALL=C sort | tr '\n' ' ')" = "Quest.bse Quest.bse.bak " ] ||
    fail "the editor left in the folder: $(ls -A "$saved")"
(cd "$saved" && "$wine" "$installed/kurstest-check.exe" Quest.bse) \
    >"$work/editor-window-check.log" 2>&1 || { cat "$work/editor-window-check.log"; fail "kurstest-check.exe on the saved bank"; }
echo "editor window: Quest.bse opened, saved with Ctrl+S as it was, the old one kept as .bak, clean"
"$wineserver" -k 2>/dev/null || true

say "the teacher's class view, through its shortcut"
class_link=$(teacher_shortcut kurstest-class.exe 'class view' 'Класс kurstest' "$teacher_arguments")
# Its window opens on the results folder, with the record and the report in it, and leaves
# the folder as it was. The window's caption names the folder: a command line it did not
# take would have ended it before any window, or opened the folder chooser.
before=$(cd "$results" && find . -mindepth 1 -printf '%p %s %T@\n' | LC_ALL=C sort)
(cd "$drive" && exec "$wine" start /unix "$class_link") >"$work/class.log" 2>&1
timeout 60 xdotool search --sync --onlyvisible --name '^Класс kurstest — C:\\class-results\\?$' >/dev/null ||
    { shot 10-class-no-window; fail "the class view showed no window on $results_win"; }
sleep 2
shot 10-class
"$wineserver" -k 2>/dev/null || true
[ "$(cd "$results" && find . -mindepth 1 -printf '%p %s %T@\n' | LC_ALL=C sort)" = "$before" ] ||
    fail "the class view changed the results folder: $(ls -A "$results")"
echo "class view: its window on $results_win, the folder left as it was"

say "installed again, rebuilt at the same version and upgraded, over a teacher's own bank"
cp "$program/Quest2.bse" "$classdir/Quest.bse"
# A file of the package's, spoilt: the reinstall, forced over every file, puts it back, and
# passes over the bank all the same.
printf 'spoilt\r\n' >"$installed/README.txt"
msiexec /i "C:\\$(basename "$msi")" REINSTALL=ALL REINSTALLMODE=vamus
cmp -s "$program/README.txt" "$installed/README.txt" || fail "the reinstall put back no file"
cmp -s "$program/Quest2.bse" "$classdir/Quest.bse" || fail "reinstalling replaced the teacher's bank"
# A rebuild of the same version has a ProductCode of its own, and replaces the first.
first_code=$(product_code "$msi")
rebuilt_code=$(product_code "$rebuilt_msi")
[ -n "$first_code" ] && [ "$first_code" != "$rebuilt_code" ] ||
    fail "the rebuilt package has the first one's ProductCode $first_code"
msiexec /i "C:\\$(basename "$rebuilt_msi")"
products=$(installed)
echo "$products"
[ "$(grep -c '|||kurstest$' <<<"$products")" -eq 1 ] ||
    fail "not one kurstest installed after the rebuild of the same version"
grep -q -x -F "$rebuilt_code|||kurstest" <<<"$products" ||
    fail "the rebuild did not replace the first build ($first_code)"
cmp -s "$program/Quest2.bse" "$classdir/Quest.bse" || fail "the rebuild replaced the teacher's bank"
msiexec /i "C:\\$(basename "$upgrade_msi")"
cmp -s "$program/Quest2.bse" "$classdir/Quest.bse" || fail "the upgrade replaced the teacher's bank"
link=$(shortcut 'kurstest — тест')
expect_link "$link" arguments '--results "C:\class-results\\"'
expect_link "$link" 'working folder' "$classdir_win\\"
entries=$(uninstall_entries)
echo "$entries"
[ "$(grep -c '^"DisplayName"="kurstest"$' <<<"$entries")" -eq 1 ] ||
    fail "not one kurstest among the installed programs after the upgrade"
upgraded=$(basename "$upgrade_msi" -x64.msi)
grep -q "^\"DisplayVersion\"=\"${upgraded#kurstest-}\"$" <<<"$entries" ||
    fail "the upgrade did not replace the older version"
# The older version over the newer is refused, and changes nothing.
next_code=$(product_code "$upgrade_msi")
set +e
"$wine" msiexec /i "C:\\$(basename "$msi")" /qn /l*v 'C:\msi.log' >"$work/msiexec.log" 2>&1
status=$?
set -e
[ "$status" -ne 0 ] || fail "the older version installed over the newer"
grep -a -q -F "WIX_DOWNGRADE_DETECTED = $next_code" "$drive/msi.log" ||
    { tail -n 40 "$drive/msi.log" >&2; fail "the older version failed, but not as a downgrade"; }
[ "$(installed | grep '|||kurstest$')" = "$next_code|||kurstest" ] ||
    fail "the refused downgrade changed what is installed: $(installed)"
echo "the older version over the newer: refused"

say "both uninstalled"
msiexec /x "C:\\$(basename "$upgrade_msi")"
msiexec /x "C:\\$(basename "$teacher_msi")"
[ ! -e "$installed" ] && [ ! -e "$teacher_installed" ] || fail "Program Files keeps files: $(ls "$installed" "$teacher_installed" 2>&1)"
left=$(find "$drive/ProgramData" "$drive/users" -name '*.lnk' | grep -E 'kurstest' || true)
[ -z "$left" ] || fail "shortcuts left: $left"
! "$wine" reg query 'HKLM\Software\kurstest' >/dev/null 2>&1 || fail "HKLM\\Software\\kurstest is left"
! "$wine" reg query 'HKLM\Software\kurstest-teacher' >/dev/null 2>&1 || fail "HKLM\\Software\\kurstest-teacher is left"
[ -z "$(uninstall_entries)" ] || fail "still among the installed programs: $(uninstall_entries)"
# What stays is the class's: its banks (the teacher's one as the teacher left it), the
# working copy, and in the results folder the record and the report.
[ "$(ls -A "$classdir" | LC_ALL=C sort | tr '\n' ' ')" = "Quest.bse Quest.tmp Quest2.bse " ] ||
    fail "the class folder holds: $(ls -A "$classdir")"
cmp -s "$program/Quest2.bse" "$classdir/Quest.bse" || fail "uninstalling changed the teacher's bank"
echo "class folder after uninstalling: $(ls -A "$classdir" | tr '\n' ' ')"
echo "results folder after uninstalling: $(ls -A "$results" | tr '\n' ' ')"
say "packages: installed, used, upgraded and removed in $((SECONDS - packages_started)) s"

say "smoke run passed in $((SECONDS - started)) s; screenshots in $shots"
cd "$top"
