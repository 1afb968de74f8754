#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Delivers records to a real network share, as a class does: a Samba server of its own on
# 127.0.0.1 alone, mounted through smbnetfs (FUSE), since these machines' kernels have no
# SMB client. Two programs end attempts at once into a results folder and a journal on the
# share; then two more do, and the server is killed under them and started again a few
# seconds later. Every record must arrive in the folder and the journal once and whole, and
# every outbox must end empty. Then the teacher's report is made of the folder on the share:
# it must go to the teacher's documents, never into the share, where the server, not the
# report, decides who may read it. Prints the figures at the end.
# Usage: tools/checks/check-share.sh RESULTS_WRITER RESULTS_CHECK KURSTEST_REPORT
# Needs root and /dev/fuse; without them it says so and exits 77, which ctest counts as a
# skip. Nothing outside its scratch folder is changed, and everything it starts is stopped.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
tool=share
writer=$1
check=$2
report=$3

steady_attempts=30 # per program, with the server up all along
outage_attempts=150 # per program, enough to go on while the server is down
down_seconds=4
retry_seconds=30 # how long a writer goes on delivering what waits, once its attempts end

skip() {
    echo "share: skipped: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "smbd and the FUSE mount need root"
if ! [ -c /dev/fuse ] || ! { : <>/dev/fuse; } 2>/dev/null; then
    skip "/dev/fuse is missing or cannot be opened: no FUSE here"
fi
"$top/tools/deps" samba smbnetfs fuse3 >&2
for program in smbd smbnetfs fusermount; do
    command -v "$program" >/dev/null || fail "$program is missing after installing its package"
done

scratch=$(mktemp -d)
# The share's guest account must reach the shared folder.
chmod 755 "$scratch"
server="$scratch/server"
class="$scratch/class"
client="$scratch/client"
mnt="$scratch/mnt"
logs="$scratch/logs"
mkdir -p "$server"/{lock,state,cache,run,private,ncalrpc} "$class" "$client/.smb" \
    "$client"/{lock,state,cache,private} "$mnt" "$logs"
chmod 777 "$class"

smbd_pid=
smbnetfs_pid=
writers=()

mounted() { grep -qs " $mnt fuse" /proc/mounts; }

# Whether a child of this script is still running (and not only waiting to be reaped).
running() { [ -e "/proc/$1" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }

# Stops a process and the group it leads: with the signal given, then for good after three
# seconds.
stop_group() {
    local pid=$1 signal=${2:-TERM}
    kill -"$signal" -- -"$pid" 2>/dev/null || return 0
    for _ in $(seq 30); do
        running "$pid" || break
        sleep 0.1
    done
    kill -KILL -- -"$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$?
    set +e
    # timeout leads a process group of its own, with the writer in it.
    for pid in "${writers[@]}"; do
        stop_group "$pid" KILL
    done
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        for log in "$logs"/*; do
            [ -f "$log" ] && [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 15 "$log"; } >&2
        done
    fi
    if mounted; then
        timeout 10 fusermount -u "$mnt" 2>/dev/null || fusermount -u -z "$mnt"
    fi
    [ -n "$smbnetfs_pid" ] && stop_group "$smbnetfs_pid"
    [ -n "$smbd_pid" ] && stop_group "$smbd_pid" KILL
    # Never remove through a mount that is still there: that would reach into the share.
    if mounted; then
        echo "share: $mnt is still mounted; $scratch is left" >&2
    else
        rm -rf "$scratch"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The port is given to the inner shell as its $0. Bounded, in case a connection hangs.
# shellcheck disable=SC2016
listening() { timeout 2 bash -c ': <>"/dev/tcp/127.0.0.1/$0"' "$1" 2>/dev/null; }

# A port nobody listens on, so that no other SMB server is disturbed or reached.
port=
for candidate in $(seq 44445 44474); do
    if ! listening "$candidate"; then
        port=$candidate
        break
    fi
done
[ -n "$port" ] || fail "no free port between 44445 and 44474"

# Everything the server keeps goes under the scratch folder; the system's configuration
# and state are never read or written. The guest may write: files get rw for everyone,
# since a guest's token is not the owner that the file's mode names.
cat >"$server/smb.conf" <<EOF
[global]
    server role = standalone server
    workgroup = KURSTEST
    netbios name = KURSTESTSHARE
    interfaces = 127.0.0.1
    bind interfaces only = yes
    smb ports = $port
    disable netbios = yes
    lock directory = $server/lock
    state directory = $server/state
    cache directory = $server/cache
    pid directory = $server/run
    private dir = $server/private
    ncalrpc dir = $server/ncalrpc
    passdb backend = tdbsam:$server/private/passdb.tdb
    log file = $logs/smbd-file.log
    map to guest = Bad User
    rpc start on demand helpers = no
    load printers = no
    printcap name = /dev/null
    disable spoolss = yes
    usershare path =
[class]
    path = $class
    read only = no
    guest ok = yes
    create mask = 0666
    force create mode = 0666
    directory mask = 0777
    force directory mode = 0777
EOF

# smbd with a process group of its own, so that killing the group stops the connections it
# serves as well, as when the server itself goes down.
start_server() {
    setsid smbd -F --no-process-group --debug-stdout -d 1 -s "$server/smb.conf" \
        >>"$logs/smbd.log" 2>&1 &
    smbd_pid=$!
    # The shell still reaps it, without a word when it is killed on purpose.
    disown "$smbd_pid"
    for _ in $(seq 100); do
        listening "$port" && return 0
        running "$smbd_pid" || fail "smbd stopped at its start"
        sleep 0.1
    done
    fail "smbd does not listen on 127.0.0.1:$port after 10 s"
}

# smbnetfs reads ~/.smb; libsmbclient keeps its caches where the client's smb.conf says.
# smbnetfs refuses an auth line from a file that others may read. A request that gets no
# answer fails after 5 s instead of the default 20, and smbnetfs gives up on a connection of
# its own that does not answer after 15 s instead of 60, which alone would outlast a writer's
# bound once the server has been killed under it.
cat >"$client/.smb/smb.conf" <<EOF
[global]
    workgroup = KURSTEST
    disable netbios = yes
    lock directory = $client/lock
    state directory = $client/state
    cache directory = $client/cache
    private dir = $client/private
    log file = $logs/libsmbclient.log
EOF
cat >"$client/.smb/smbnetfs.conf" <<EOF
smb_query_browsers "false"
use_libsecret "false"
smb_timeout 5000
reply_timeout 15
auth "guest" ""
EOF
chmod 600 "$client/.smb/smbnetfs.conf"

start_server
HOME="$client" setsid smbnetfs "$mnt" -f -o "log_file=$logs/smbnetfs.log" \
    >"$logs/smbnetfs-out.log" 2>&1 &
smbnetfs_pid=$!
disown "$smbnetfs_pid"
for _ in $(seq 100); do
    mounted && break
    running "$smbnetfs_pid" || fail "smbnetfs stopped at its start"
    sleep 0.1
done
mounted || fail "smbnetfs did not mount $mnt in 10 s"

# smbnetfs reaches a server on another port as HOST:PORT.
share="$mnt/127.0.0.1:$port/class"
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
stop_group "$smbd_pid" KILL
before=$(($(arrived w3) + $(arrived w4)))
listening "$port" && fail "something still answers on port $port with smbd killed"
sleep "$down_seconds"
during=$(($(arrived w3) + $(arrived w4)))
start_server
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

written=$((2 * steady_attempts + 2 * outage_attempts))
figure() { awk -v what="$1" 'index($0, what) == 1 { print $NF }' "$logs/check.out"; }
found=$(figure "records found whole")
twice=$(figure "records twice")
torn=$(figure "records torn")
copies=$(figure "hidden copies left")
echo "share ok: $written records written, $found found, $twice twice, $torn torn," \
    "$copies hidden copies left; server down $down s, first record $back s after it was" \
    "back, $waited records waited, longest delivery wait $longest s"
