# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the trials x11-keys.py, class-trial.py and report-trial.py share: the build, Xvfb,
xdotool and waiting for windows of a process."""

import os
import subprocess
import sys
import time
from pathlib import Path

TOP = Path(__file__).resolve().parents[2]


def run(*args, **kwargs):
    return subprocess.run(args, check=True, text=True, capture_output=True, **kwargs).stdout


def build_kurstest(build, targets=("kurstest",)):
    """Configures and builds the program alone, or the `targets` named, Release, in `build`."""
    subprocess.run(["cmake", "-S", TOP, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, f"-j{os.cpu_count()}", "--target", *targets],
                   check=True, stdout=subprocess.DEVNULL)
    return build / targets[0]


def small_bank(blocks):
    """The first `blocks` blocks of the first course's sample bank, as the file holds them."""
    lines = (TOP / "banks/Quest.bse").read_bytes().split(b"\r\n")
    return b"\r\n".join(lines[:4 * blocks]) + b"\r\n"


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
