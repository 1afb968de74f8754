# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the X11 trials (x11-keys.py, class-trial.py, report-trial.py, crash-resume.py) share:
their options, what they install and build, Xvfb, xdotool, and a kurstest process with its
window."""

import json
import os
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]
# Debian's Python, which has pyatspi; the one on PATH may be another.
SYSTEM_PYTHON = "/usr/bin/python3"
BOX_READER = Path(__file__).resolve().parent / "atspi-boxes.py"


class Abort(Exception):
    """The windows are not where the trial can go on from."""


def run(*args, **kwargs):
    return subprocess.run(args, check=True, text=True, capture_output=True, **kwargs).stdout


def trial_options(parser, doc):
    """Adds --build and --help to a trial's own options and reads them; None once --help has
    printed the usage, which is the second paragraph of the trial's `doc`."""
    parser.add_argument("--build", default="build")
    parser.add_argument("-h", "--help", action="store_true")
    read = parser.parse_args()
    if read.help:
        print(doc.split("\n\n", 1)[1].split("\n\n")[0])
        return None
    return read


def build_kurstest(build, targets=("kurstest",)):
    """Configures and builds the program alone, or the `targets` named, Release, in `build`,
    as the shell tools do (release_build in tools/lib.sh)."""
    subprocess.run(["bash", "-c", '. "$0" && release_build "$@"', TOP / "tools/lib.sh", build,
                    *targets], check=True, stdout=subprocess.DEVNULL)
    return build / targets[0]


def prepare(build, packages, targets=("kurstest",)):
    """Installs the Debian packages a trial needs, when missing, and builds the programs it
    runs in `build`, a folder named from the top of the sources; that folder, whole."""
    build = (TOP / build).resolve()
    subprocess.run([TOP / "tools/deps", *packages], check=True)
    build_kurstest(build, targets)
    return build


def small_bank(blocks):
    """The first `blocks` blocks of the first course's sample bank, as the file holds them."""
    lines = (TOP / "banks/Quest.bse").read_bytes().split(b"\r\n")
    return b"\r\n".join(lines[:4 * blocks]) + b"\r\n"


def own_session(home, **more):
    """This process's environment for a program that is to have a login of its own, as on a
    machine of the class: its home, its state (the outbox) there, and nothing of this
    desktop's session; with the variables in `more` besides."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("XDG_") and k not in ("XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(HOME=str(home), XDG_STATE_HOME=str(home / "state"), **more)
    return env


class Display:
    """Xvfb on a free display, optionally with openbox, made the display of this process and
    its children unless `export` is false. With no authorization set up, it lets in local
    clients of any user, such as a program run as another user."""

    def __init__(self, tool, wm=False, export=True):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):  # the server is ready once the line is whole
            chunk = os.read(read, 16)
            if not chunk:
                sys.exit(f"{tool}: Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        if export:
            os.environ["DISPLAY"] = self.name
        self.wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=self.name),
                                   stderr=subprocess.DEVNULL) if wm else None
        time.sleep(1 if wm else 0.2)

    def close(self):
        for process in (self.wm, self.xvfb):
            if process:
                process.terminate()
                process.wait()


def xdo(*args, display=None):
    """xdotool on the display given, else on $DISPLAY."""
    env = dict(os.environ, DISPLAY=display) if display else None
    return run("xdotool", *map(str, args), env=env)


def visible_windows(pid, display=None):
    try:
        return [w for w in xdo("search", "--onlyvisible", "--pid", pid, display=display).split()
                if w]
    except subprocess.CalledProcessError:
        return []


def wait_for(condition, seconds=5.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def hold(key, seconds):
    xdo("keydown", key)
    time.sleep(seconds)
    xdo("keyup", key)


def stop_process(process, seconds=10):
    """Asks a process to end, and kills it if it is still there after `seconds`."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Program:
    """A kurstest process started with `args` and its window on `display` (else $DISPLAY),
    waited for `seconds`; Abort says what the program said if the window did not show, as
    `what`. Its error output is kept in `said`, line by line, once the window shows."""

    def __init__(self, args, seconds, what="the window", display=None, **popen):
        self.screen = display
        self.said = []
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        **popen)
        if not wait_for(lambda: visible_windows(self.process.pid, display), seconds):
            stop_process(self.process)
            said = self.process.stderr.read().decode(errors="replace").strip()
            raise Abort(f"{what} did not show; the program said: {said}")
        threading.Thread(target=self.drain, daemon=True).start()
        self.window = visible_windows(self.process.pid, display)[0]
        time.sleep(0.5)

    def drain(self):
        for line in self.process.stderr:
            self.said.append(line.decode(errors="replace"))

    def xdo(self, *args):
        return xdo(*args, display=self.screen)

    def boxes(self):
        """The program's windows on the screen other than the main one: its boxes."""
        return [w for w in visible_windows(self.process.pid, self.screen) if w != self.window]

    def start_first_course(self, name):
        """Types the name where the focus is, starts the first course, closes the rules and
        puts the focus on the answer button."""
        self.xdo("type", "--delay", 40, name)
        self.xdo("key", "--delay", 80, "Tab", "Tab", "Return")
        time.sleep(0.4)
        self.xdo("key", "--delay", 80, "Tab", "Return")  # closes the rules
        time.sleep(0.3)
        self.xdo("key", "Tab")  # to the answer button
        time.sleep(0.3)

    def stop(self):
        stop_process(self.process)


class Accessibility:
    """A session bus of the trial's own with the accessibility bus on it, so that the boxes
    can be read as a screen reader reads them."""

    def __init__(self, scratch, display):
        self.runtime = scratch / "runtime"
        self.runtime.mkdir(mode=0o700)
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                              "--print-pid=1"], check=True, text=True,
                             capture_output=True).stdout.split()
        self.address, self.bus = out[0], int(out[1])
        self.env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=self.address,
                        XDG_RUNTIME_DIR=str(self.runtime))
        self.launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        asked = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.a11y.Bus.GetAddress"]
        if not wait_for(lambda: subprocess.run(asked, env=self.env, capture_output=True)
                        .returncode == 0, 10):
            self.close()
            raise Abort("the accessibility bus did not start")

    def program_env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "XDG_RUNTIME_DIR": str(self.runtime),
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}

    def boxes(self, pid):
        """The showing boxes of the process: their texts and buttons."""
        read = subprocess.run([SYSTEM_PYTHON, str(BOX_READER), str(pid)], env=self.env,
                              capture_output=True, text=True, timeout=20)
        if read.returncode != 0:
            raise Abort(f"the boxes could not be read through AT-SPI: {read.stderr.strip()}")
        return json.loads(read.stdout)

    def close(self):
        self.launcher.terminate()
        self.launcher.wait()
        try:
            os.kill(self.bus, signal.SIGTERM)
        except ProcessLookupError:
            pass
