#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The cost of the teacher's view of a class on a real network share.

Usage: bench/classview.py BUILD [SECONDS [STEP_MS]]

Sets up the Samba share of tools/checks/share-server.sh (root and /dev/fuse), starts the
seat simulator with 30 seats, one answer each every STEP_MS (1000) through whole attempts
(BUILD must have the tests, where the simulator is), and
kurstest-class (headless) over that folder on the share. Over SECONDS (60) it samples the
CPU time of kurstest-class from /proc and prints it as a share of one core, then the
bytes each seat writes per change: the largest seat file seen, and the simulator's writes
per change from its /proc I/O counters.
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
SHARE_SERVER = TOP / "tools/checks/share-server.sh"
SEATS = 30


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def written_bytes(pid):
    for line in Path(f"/proc/{pid}/io").read_text().splitlines():
        if line.startswith("wchar:"):
            return int(line.split()[1])
    return 0


def main():
    build = Path(sys.argv[1]).resolve()
    seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    step_ms = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    scratch = Path(tempfile.mkdtemp(prefix="kurstest-classview-"))
    os.chmod(scratch, 0o755)  # the share's guest reaches its folder
    served = scratch / "share"
    if subprocess.run([SHARE_SERVER, "up", served]).returncode != 0:
        sys.exit("the share could not be set up")
    simulator = view = None
    try:
        facts = dict(line.split("=", 1) for line in
                     (served / "share.env").read_text().splitlines() if "=" in line)
        folder = Path(facts["share"]) / "bench"
        folder.mkdir()
        simulator = subprocess.Popen(
            [build / "tests/seat_simulator", folder, str(SEATS), str(step_ms), "100"],
            stdout=subprocess.PIPE, text=True)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                   XDG_DATA_HOME=str(scratch / "data"))
        view = subprocess.Popen([build / "kurstest-class", folder], env=env)
        time.sleep(5)  # the window up and the first seats read
        changes = 0
        simulator.stdout.readline()
        start_cpu, start_wall = cpu_seconds(view.pid), time.monotonic()
        start_written = written_bytes(simulator.pid)
        largest = 0
        deadline = start_wall + seconds
        os.set_blocking(simulator.stdout.fileno(), False)
        while time.monotonic() < deadline:
            time.sleep(0.5)
            changes += sum(1 for line in simulator.stdout.readlines() if line.strip())
            for seat in folder.glob("*.seat"):
                try:
                    largest = max(largest, seat.stat().st_size)
                except OSError:
                    pass
        cpu = cpu_seconds(view.pid) - start_cpu
        wall = time.monotonic() - start_wall
        written = written_bytes(simulator.pid) - start_written
        print(f"kurstest-class over {SEATS} seats on the share: {cpu:.2f} s of CPU in "
              f"{wall:.0f} s, {100 * cpu / wall:.2f} % of one core")
        print(f"seat changes: {changes} in {wall:.0f} s; largest seat file {largest} bytes; "
              f"the simulator wrote {written / max(changes, 1):.0f} bytes per change")
    finally:
        for process in (view, simulator):
            if process:
                process.kill()
                process.wait()
        subprocess.run([SHARE_SERVER, "down", served])


if __name__ == "__main__":
    main()
