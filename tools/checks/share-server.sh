#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A real network share for the checks and trials that deliver records to one: a Samba
# server of its own on 127.0.0.1 alone, mounted through smbnetfs (FUSE), since these
# machines' kernels have no SMB client. Everything it keeps is in FOLDER; the system's
# configuration and state are never read or written.
# Usage: share-server.sh up FOLDER      installs Samba and smbnetfs when missing, starts the
#                                       server and mounts its share; writes FOLDER/share.env
#        share-server.sh stop FOLDER    kills the server and the connections it serves, as a
#                                       server going down does
#        share-server.sh start FOLDER   starts it again
#        share-server.sh hang FOLDER    stops the client (SIGSTOP to smbnetfs): every call on
#                                       the mount then waits, as on a share that hangs
#        share-server.sh unhang FOLDER  lets it go on
#        share-server.sh down FOLDER    unmounts, stops everything `up` started, removes FOLDER
# FOLDER/share.env holds lines NAME=VALUE: share (the shared folder as mounted, where clients
# write), disk (the same folder on the server's own disk), port, logs (the folder of the
# server's and the client's logs), smbd_pid and smbnetfs_pid. The shared folder and every
# folder above it must be open to other users (the share's guest). `up` needs root and
# /dev/fuse; without them it says so and exits 77, which ctest counts as a skip.
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
tool="share-server"
command=${1:-}
folder=${2:-}
[ -n "$folder" ] || fail "usage: share-server.sh up|stop|start|hang|unhang|down FOLDER"
folder=$(realpath -m "$folder")
server="$folder/server"
disk="$folder/class"
client="$folder/client"
mnt="$folder/mnt"
logs="$folder/logs"
facts="$folder/share.env"

mounted() { grep -qs " $mnt fuse" /proc/mounts; }

# Whether a process is still running (and not only waiting to be reaped).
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

# The port is given to the inner shell as its $0. Bounded, in case a connection hangs.
# shellcheck disable=SC2016
listening() { timeout 2 bash -c ': <>"/dev/tcp/127.0.0.1/$0"' "$1" 2>/dev/null; }

fact() { sed -n "s/^$1=//p" "$facts" 2>/dev/null; }

set_fact() {
    { grep -v "^$1=" "$facts" 2>/dev/null || true; echo "$1=$2"; } >"$facts.new"
    mv "$facts.new" "$facts"
}

# smbd with a process group of its own, so that killing the group stops the connections it
# serves as well, as when the server itself goes down.
start_server() {
    local port pid
    port=$(fact port)
    setsid smbd -F --no-process-group --debug-stdout -d 1 -s "$server/smb.conf" \
        >>"$logs/smbd.log" 2>&1 </dev/null &
    pid=$!
    set_fact smbd_pid "$pid"
    for _ in $(seq 100); do
        listening "$port" && return 0
        running "$pid" || fail "smbd stopped at its start: $(tail -n 5 "$logs/smbd.log")"
        sleep 0.1
    done
    fail "smbd does not listen on 127.0.0.1:$port after 10 s"
}

stop_server() {
    local pid
    pid=$(fact smbd_pid)
    [ -n "$pid" ] && stop_group "$pid" KILL
    set_fact smbd_pid ""
    if listening "$(fact port)"; then
        fail "something still answers on port $(fact port) with smbd killed"
    fi
}

skip() {
    echo "$tool: skipped: $*"
    exit 77
}

up() {
    [ "$(id -u)" -eq 0 ] || skip "smbd and the FUSE mount need root"
    if ! [ -c /dev/fuse ] || ! { : <>/dev/fuse; } 2>/dev/null; then
        skip "/dev/fuse is missing or cannot be opened: no FUSE here"
    fi
    "$top/tools/deps" samba smbnetfs fuse3 >&2
    for program in smbd smbnetfs fusermount; do
        command -v "$program" >/dev/null || fail "$program is missing after installing its package"
    done
    [ ! -e "$folder" ] || [ -z "$(ls -A "$folder")" ] || fail "$folder is not empty"
    mkdir -p "$server"/{lock,state,cache,run,private,ncalrpc} "$disk" "$client/.smb" \
        "$client"/{lock,state,cache,private} "$mnt" "$logs"
    # The share's guest account must reach the shared folder.
    chmod 755 "$folder"
    chmod 777 "$disk"
    : >"$facts"
    set_fact disk "$disk"
    set_fact logs "$logs"

    # A port nobody listens on, so that no other SMB server is disturbed or reached.
    local port=
    for candidate in $(seq 44445 44474); do
        if ! listening "$candidate"; then
            port=$candidate
            break
        fi
    done
    [ -n "$port" ] || fail "no free port between 44445 and 44474"
    set_fact port "$port"

    # The guest may write: files get rw for everyone, since a guest's token is not the
    # owner that the file's mode names.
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
    path = $disk
    read only = no
    guest ok = yes
    create mask = 0666
    force create mode = 0666
    directory mask = 0777
    force directory mode = 0777
EOF

    # smbnetfs reads ~/.smb; libsmbclient keeps its caches where the client's smb.conf says.
    # smbnetfs refuses an auth line from a file that others may read. A request that gets no
    # answer fails after 5 s instead of the default 20, and smbnetfs gives up on a connection
    # of its own that does not answer after 15 s instead of 60, which alone would outlast a
    # writer's bound once the server has been killed under it.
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
        >"$logs/smbnetfs-out.log" 2>&1 </dev/null &
    local smbnetfs_pid=$!
    set_fact smbnetfs_pid "$smbnetfs_pid"
    for _ in $(seq 100); do
        mounted && break
        running "$smbnetfs_pid" || fail "smbnetfs stopped at its start"
        sleep 0.1
    done
    mounted || fail "smbnetfs did not mount $mnt in 10 s"

    # smbnetfs reaches a server on another port as HOST:PORT.
    local share="$mnt/127.0.0.1:$port/class"
    for _ in $(seq 10); do
        timeout 5 ls "$share" >/dev/null 2>&1 && break
        sleep 0.5
    done
    timeout 5 ls "$share" >/dev/null 2>&1 || fail "the share cannot be read through $share"
    set_fact share "$share"
}

down() {
    [ -f "$facts" ] || return 0
    local pid
    set +e
    pid=$(fact smbnetfs_pid)
    # A client left hanging unmounts only once it goes on.
    [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null
    if mounted; then
        timeout 10 fusermount -u "$mnt" 2>/dev/null || fusermount -u -z "$mnt"
    fi
    [ -n "$pid" ] && stop_group "$pid"
    pid=$(fact smbd_pid)
    [ -n "$pid" ] && stop_group "$pid" KILL
    set -e
    # Never remove through a mount that is still there: that would reach into the share.
    if mounted; then
        fail "$mnt is still mounted; $folder is left"
    fi
    rm -rf "$folder"
}

# Whatever `up` started is stopped when it fails half-way, after its logs are shown.
up_ended() {
    local status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        for log in "$logs"/*; do
            [ -f "$log" ] && show_log "$log"
        done
        down
    fi
    exit "$status"
}

case $command in
up)
    trap up_ended EXIT
    up
    ;;
stop) stop_server ;;
start) start_server ;;
hang) kill -STOP "$(fact smbnetfs_pid)" ;;
unhang) kill -CONT "$(fact smbnetfs_pid)" ;;
down) down ;;
*) fail "usage: share-server.sh up|stop|start|hang|unhang|down FOLDER" ;;
esac
