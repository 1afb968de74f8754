#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The inside of tools/trials/screen-reader-check.sh: sets up the headless session, starts
# Orca and kurstest in it and takes one attempt with the keyboard, noting in RUN/steps where
# in Orca's debug output, and when, each step begins.
# Usage: screen-reader-session.sh RUN PUNCTUATION
set -euo pipefail
# shellcheck source=SCRIPTDIR/../lib.sh
. "$(dirname "$0")/../lib.sh"
tool=screen-reader-check
run=$1
punctuation=$2
class=$run/class
debug=$run/orca-debug.out
steps=$run/steps
: >"$steps"

alive() { kill -0 "$1" 2>/dev/null; }

# A private home, so nothing of the user's settings is read or changed.
export HOME=$run/home XDG_RUNTIME_DIR=$run/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY XAUTHORITY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS \
    SPEECHD_ADDRESS SESSION_MANAGER LC_ALL LANGUAGE NO_AT_BRIDGE
# No settings daemon runs here; Orca's GTK needs none.
export GSETTINGS_BACKEND=memory

# Russian, as in a class: Orca then names roles in Russian and speaks with a Russian voice.
# The locale is built into the scratch folder when the system has not generated it.
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
    export LANG=ru_RU.UTF-8
elif mkdir -p "$run/locale" && localedef -i ru_RU -f UTF-8 "$run/locale/ru_RU.UTF-8" 2>/dev/null; then
    export LOCPATH=$run/locale LANG=ru_RU.UTF-8
else
    echo "screen-reader-check: no Russian locale; Orca speaks its own words in English"
    export LANG=C.UTF-8
fi

# ALSA's default device here takes all sound and drops it: with no sound device at all,
# speech-dispatcher hangs and Orca's watchdog ends it.
cat >"$HOME/.asoundrc" <<'EOF'
pcm.!default { type null }
EOF

# speech-dispatcher reads a user's configuration in place of the system's: the system's,
# with espeak-ng as the only module, speaking through ALSA.
spd_conf=$XDG_CONFIG_HOME/speech-dispatcher
cp -r /etc/speech-dispatcher "$spd_conf"
cat >>"$spd_conf/speechd.conf" <<EOF

AudioOutputMethod "alsa"
AudioALSADevice "default"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "${LANG%%_*}"
LogDir "$run/speechd-log"
LogLevel 5
EOF
mkdir -p "$run/speechd-log"

# Orca's settings: speech through speech-dispatcher; no braille, sounds or key echo, so
# that what it says is what the program tells it; punctuation as asked.
case $punctuation in
all) style=0 ;;
most) style=1 ;;
some) style=2 ;;
none) style=3 ;;
esac
orca_dir=$XDG_DATA_HOME/orca
mkdir -p "$orca_dir"
orca_general='"enableSpeech": true, "speechServerFactory": "orca.speechdispatcherfactory",
        "speechServerInfo": null, "enableBraille": false, "enableBrailleMonitor": false,
        "enableSound": false, "enableKeyEcho": false, "enableEchoByCharacter": false,
        "enableEchoByWord": false, "enableTutorialMessages": false, "firstStart": false,
        "verbalizePunctuationStyle": '"$style"
cat >"$orca_dir/user-settings.conf" <<EOF
{
    "general": { $orca_general },
    "profiles": { "default": { "profile": ["Default", "default"], $orca_general } },
    "pronunciations": {},
    "keybindings": {}
}
EOF

# Orca writes its debug output in blocks; line by line, it can be followed as it speaks.
cat >"$orca_dir/orca-customizations.py" <<'EOF'
from orca import debug

if debug.debugFile:
    debug.debugFile.flush()
    debug.debugFile.reconfigure(line_buffering=True)
EOF

start_xvfb "$run/xvfb.log" -screen 0 1280x800x24 -dpi 96
wait_for 10 xdpyinfo || fail "the X server on $DISPLAY does not answer"
# The Russian keyboard of a class: the name is typed with keys that are on it, rather than
# with keys that xdotool binds anew for each letter, which the program may see before the
# binding and lose.
setxkbmap -layout ru || fail "the Russian keyboard layout could not be set"

# A window manager, as on a desktop: it gives the keyboard to new windows and back to the
# main window when a box closes, and screen readers follow that.
openbox --sm-disable >"$run/openbox.log" 2>&1 &
wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { show_log "$run/openbox.log"; fail "the window manager did not start"; }

# A private session bus; the accessibility bus is started on it.
dbus_out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
    fail "the D-Bus session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$dbus_out")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$run/at-spi.log" 2>&1 &
wait_for 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress || { show_log "$run/at-spi.log"; fail "the accessibility bus did not start"; }

speech-dispatcher --run-single --timeout 0 >"$run/speechd.out" 2>&1 &
wait_for 10 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
    { show_log "$run/speechd-log/speech-dispatcher.log"; fail "speech-dispatcher did not start"; }
timeout 20 spd-say -w "проверка" ||
    { show_log "$run/speechd-log/speech-dispatcher.log"; fail "speech-dispatcher does not speak"; }

printf '0\t%s\tOrca starts\n' "$(date +%s.%N)" >>"$steps"
orca --debug-file "$debug" >"$run/orca.out" 2>&1 &
wait_for 30 grep -q "ORCA: Starting ATSPI registry" "$debug" ||
    { show_log "$run/orca.out"; show_log "$debug"; fail "Orca did not start"; }
wait_for 20 grep -q "SPEECH OUTPUT" "$debug" || { show_log "$debug"; fail "Orca does not speak"; }

# --- the attempt -------------------------------------------------------------------------

# Where a step begins: the offset in Orca's output, the time, and the step's heading.
mark() { printf '%s\t%s\t%s\n' "$(stat -c %s "$debug")" "$(date +%s.%N)" "$1" >>"$steps"; }
speech_count() { grep -c "SPEECH OUTPUT" "$debug" || true; }
# Lets Orca speak: waits until it has said nothing new for two seconds, ten at most.
settle() {
    local before now quiet=0 start=$SECONDS
    before=$(speech_count)
    sleep 1
    while ((SECONDS - start < 10 && quiet < 4)); do
        sleep 0.5
        now=$(speech_count)
        if [ "$now" = "$before" ]; then quiet=$((quiet + 1)); else quiet=0 before=$now; fi
    done
    alive "$app" || fail "kurstest ended during \"$current_step\""
}
step() {
    current_step=$1
    mark "$1"
    shift
    "$@" || fail "the keys of \"$current_step\" could not be sent"
    settle
}
keys() { xdotool key --delay 300 "$@"; }
# The program's windows on screen other than the main one: the result box.
boxes() { xdotool search --pid "$app" --onlyvisible 2>/dev/null | grep -vcx "$win" || true; }

cd "$class"
current_step="window opens"
mark "$current_step"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$top/build/kurstest" >"$run/kurstest.out" 2>&1 &
app=$!
if ! win=$(wait_window "$app" 20); then
    show_log "$run/kurstest.out"
    alive "$app" || fail "kurstest ended at its start"
    fail "no kurstest window appeared"
fi
timeout 10 xdotool windowactivate --sync "$win" || fail "the kurstest window does not take the keyboard"
settle

name="Иванова Мария"
step "name typed: $name" xdotool type --delay 50 "$name"
step "Tab to the course" keys Tab
step "Down: the other course" keys Down
step "Up: the first course again" keys Up
step "Tab to the start button" keys Tab
step "Tab past the start button" keys Tab
step "Shift+Tab back to the start button" keys shift+Tab
step "Shift+Tab back to the course" keys shift+Tab
step "Tab to the start button again" keys Tab
step "Enter on the start button: the rules" keys Return
step "Tab to the rules' button" keys Tab
step "Enter on the rules' button: rules closed, question 1" keys Return
step "Orca: the window's title (Insert+KP_Enter)" keys Insert+KP_Enter
step "Tab" keys Tab
step "Orca: where am I (KP_Enter)" keys KP_Enter
step "Orca: flat review, current line (KP_Up)" keys KP_Up
step "Orca: flat review, previous line (KP_Home)" keys KP_Home
step "Orca: flat review, previous line (KP_Home)" keys KP_Home
step "Down: option А checked" keys Down
step "Down: option Б checked" keys Down
step "Tab to the answer button" keys Tab
step "Shift+Tab back to the option" keys shift+Tab
step "Tab to the answer button again" keys Tab
step "Enter on the answer button: question 2" keys Return
step "Tab" keys Tab
step "Down: the next option checked" keys Down
step "Tab to the answer button" keys Tab
step "Enter on the answer button: question 3" keys Return

# The rest quickly, until the result box: from the answer button, Down checks А, Tab goes
# back to the button.
current_step="the rest answered quickly"
mark "$current_step"
for _ in $(seq 60); do
    [ "$(boxes)" -gt 0 ] && break
    keys Down Tab Return
    sleep 1
    alive "$app" || fail "kurstest ended during \"$current_step\""
done
[ "$(boxes)" -gt 0 ] || fail "no result box after the last question"
settle
step "Enter: the result box closed" keys Return
step "Tab" keys Tab
step "Tab" keys Tab
mark "end"

# Each letter of the name should have reached the program.
grep -q "SPEECH OUTPUT: '$name, Вы набрали" "$debug" ||
    echo "screen-reader-check: the result box did not name \"$name\": keys were lost on the way" >&2
