#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Delivers records to a real network share, as a class does: a Samba server of its own on
# 127.0.0.1 alone, mounted through smbnetfs (FUSE), as tools/checks/share-server.sh sets it
# up. Two programs end attempts at once into a results folder and a journal on the
# share; then two more do, and the server is killed under them and started again a few
# seconds later. Every record must arrive in the folder and the journal once and whole, and
# every outbox must end empty. Then the teacher's report is made of the folder on the share:
# it must go to the teacher's documents, never into the share, where the server, not the
# report, decides who may read it. Last, with CLASS_VIEW_TEST, the teacher's view of a
# class of 30 seats on the share, whose server is stopped and started under it (that test
# says what it checks). Prints the figures at the end.
# Usage: tools/checks/check-share.sh RESULTS_WRITER RESULTS_CHECK KURSTEST_REPORT
#            [CLASS_VIEW_TEST]
# Needs root and /dev/fuse; without them it says so and exits 77, which ctest counts as a
# skip. Nothing outside its scratch folder is changed, and everything it starts is stopped.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
tool=share
writer=$1
check=$2
report=$3
class_view_test=${4:-}

steady_attempts=30 # per program, with the server up all along
outage_attempts=150 # per program, enough to go on while the server is down
down_seconds=4
retry_seconds=30 # how long a writer goes on delivering what waits, once its attempts end

scratch=$(mktemp -d)
# The share's folder is in it, and the share's guest must reach that.
chmod 755 "$scratch"
logs="$scratch/logs"
mkdir "$logs"
share_server="$top/tools/checks/share-server.sh"
served="$scratch/share"
writers=()

cleanup() {
    local status=$?
    set +e
    # timeout leads a process group of its own, with the writer in it.
    for pid in "${writers[@]}"; do
        kill -KILL -- -"$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        for log in "$logs"/* "$served"/logs/*; do
            [ -f "$log" ] && [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 15 "$log"; } >&2
        done
    fi
    # Where the share could not be unmounted, its folder, and so this one, is left.
    "$share_server" down "$served" && rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

set +e
"$share_server" up "$served"
status=$?
set -e
[ "$status" -ne 77 ] || exit 77
[ "$status" -eq 0 ] || fail "the share could not be set up"
share_fact() { sed -n "s/^$1=//p" "$served/share.env"; }
share=$(share_fact share)
class=$(share_fact disk)
for _ in $(seq 10); do
    timeout 5 mkdir -p "$share/results" 2>/dev/null && break
    sleep 0.5
done
[ -d "$class/results" ] || fail "cannot make a folder on the share through $share"
results="$share/results"
journal="$share/journal.csv"

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# Starts a writer, bounded in time however the share behaves.
start_writer() {
    local tag=$1 count=$2
    timeout -k 5 $((retry_seconds + 60)) "$writer" "$scratch/outbox-$tag" "$results" "$journal" \
        "$tag" "$count" "$retry_seconds" >"$logs/$tag.out" 2>"$logs/$tag.err" &
    writers+=($!)
}

wait_writers() {
    local failed=
    for pid in "${writers[@]}"; do
        wait "$pid" || failed=yes
    done
    writers=()
    [ -z "$failed" ] || fail "a writer failed: $(cat "$logs"/w*.err)"
}

# Records of a writer that have reached the server's disk.
arrived() { find "$class/results" -maxdepth 1 -name "*_$1_*.json" 2>/dev/null | wc -l; }

say "two programs, the server up"
start=$(now)
start_writer w1 "$steady_attempts"
start_writer w2 "$steady_attempts"
wait_writers
echo "   $((2 * steady_attempts)) attempts in $(seconds "$start" "$(now)") s"

say "two more programs, the server killed under them"
start_writer w3 "$outage_attempts"
start_writer w4 "$outage_attempts"
for _ in $(seq 300); do
    [ "$(arrived w3)" -ge 10 ] && [ "$(arrived w4)" -ge 10 ] && break
    sleep 0.1
done
if [ "$(arrived w3)" -lt 10 ] || [ "$(arrived w4)" -lt 10 ]; then
    fail "the writers delivered fewer than 10 records each in 30 s"
fi
down_at=$(now)
"$share_server" stop "$served" || fail "the server could not be stopped"
before=$(($(arrived w3) + $(arrived w4)))
sleep "$down_seconds"
during=$(($(arrived w3) + $(arrived w4)))
"$share_server" start "$served" || fail "the server could not be started again"
up_at=$(now)
down=$(seconds "$down_at" "$up_at")
# How long the share takes to come back through smbnetfs once the server is up.
back=never
for _ in $(seq 300); do
    if [ "$(($(arrived w3) + $(arrived w4)))" -gt "$during" ]; then
        back=$(seconds "$up_at" "$(now)")
        break
    fi
    sleep 0.1
done
echo "   killed after $before records of theirs had arrived; down for $down s;" \
    "the first record came $back s after the server was back"
wait_writers
[ "$during" -eq "$before" ] || fail "records arrived while the server was down"

say "what the share holds"
all="w1:$steady_attempts w2:$steady_attempts w3:$outage_attempts w4:$outage_attempts"
outboxes=()
for tag in w1 w2 w3 w4; do
    outboxes+=(--outbox "$scratch/outbox-$tag")
done
# On the server's own disk, and then as another client sees it through the mount.
set +e
# shellcheck disable=SC2086
"$check" "$class/results" --journal "$class/journal.csv" "${outboxes[@]}" $all \
    >"$logs/check.out" 2>"$logs/check.err"
checked=$?
# shellcheck disable=SC2086
timeout 30 "$check" "$results" --journal "$journal" $all >"$logs/check-mount.out" 2>&1
checked_mount=$?
set -e
sed 's/^/   /' "$logs/check.out"
[ "$checked" -eq 0 ] || fail "on the server's disk: $(head -n 20 "$logs/check.err")"
[ "$checked_mount" -eq 0 ] || fail "through the mount: $(head -n 20 "$logs/check-mount.out")"

cat "$logs"/w*.out | sed 's/^/   /'
waited=$(awk '/waited in the outbox/ { sum += $4 } END { print sum + 0 }' \
    "$logs"/w3.out "$logs"/w4.out)
longest=$(awk '/longest wait/ { if ($(NF - 1) > max) max = $(NF - 1) } END { print max + 0 }' \
    "$logs"/w*.out)
# Unless some records met the server down, the outage tested nothing.
[ "$waited" -gt 0 ] || fail "no record of w3 or w4 had to wait: the server went down too late"

# The report of the shared folder: in the teacher's documents, and said so.
teacher=$scratch/teacher
mkdir -p "$teacher/config"
set +e
HOME=$teacher XDG_CONFIG_HOME=$teacher/config timeout 120 "$report" "$results" \
    >"$logs/report.out" 2>"$logs/report.err"
reported=$?
set -e
[ "$reported" -le 1 ] || fail "kurstest-report on the share: status $reported: $(tail -n 5 "$logs/report.err")"
[ -s "$teacher/Documents/$(basename "$results")/отчёт.html" ] ||
    fail "the report of the share is not in the teacher's documents: $(cat "$logs/report.out")"
[ ! -e "$class/results/отчёт.html" ] && [ ! -e "$class/results/отчёт.xlsx" ] ||
    fail "kurstest-report wrote into the shared folder"
grep -q "на сетевом диске" "$logs/report.out" ||
    fail "kurstest-report did not say why the report is not in the shared folder: $(cat "$logs/report.out")"

if [ -n "$class_view_test" ]; then
    say "the teacher's view of a class of 30 seats on the share"
    mkdir -p "$share/view"
    set +e
    KURSTEST_SHARE=$share/view KURSTEST_SHARE_SERVER=$share_server KURSTEST_SHARE_STATE=$served \
        QT_QPA_PLATFORM=offscreen timeout 300 "$class_view_test" >"$logs/class-view.out" 2>&1
    viewed=$?
    set -e
    grep -E '^QINFO' "$logs/class-view.out" | sed 's/^/   /'
    [ "$viewed" -eq 0 ] || fail "the class view on the share: $(grep -E 'FAIL|WARN' -A2 "$logs/class-view.out" | head -n 20)"
    grep -q '^PASS   : TestClassShare::classOnTheShare' "$logs/class-view.out" ||
        fail "the class view on the share was not tried: $(tail -n 5 "$logs/class-view.out")"
fi

written=$((2 * steady_attempts + 2 * outage_attempts))
figure() { awk -v what="$1" 'index($0, what) == 1 { print $NF }' "$logs/check.out"; }
found=$(figure "records found whole")
twice=$(figure "records twice")
torn=$(figure "records torn")
copies=$(figure "hidden copies left")
echo "share ok: $written records written, $found found, $twice twice, $torn torn," \
    "$copies hidden copies left; server down $down s, first record $back s after it was" \
    "back, $waited records waited, longest delivery wait $longest s"
