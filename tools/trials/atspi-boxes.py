#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 kurstest developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints, as one JSON list, the boxes that a program shows, as a screen reader reads them
through AT-SPI: for each showing alert, its texts and its buttons, in order.

Usage: atspi-boxes.py [--window] PID
With --window, the texts of the program's other windows instead, in order.
Run with Debian's Python, which has pyatspi, with DBUS_SESSION_BUS_ADDRESS naming the
session bus that the accessibility bus was started on. Prints [] when the program has no
box or is not on the bus (yet). Only names, roles and states are asked for: Qt 6.4 ends
on some other calls (GetAll on its objects' properties).
"""

import json
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def box(top):
    texts, buttons = [], []
    for node in descendants(top):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            buttons.append(node.name)
        elif node.name:
            texts.append(node.name)
    return {"texts": texts, "buttons": buttons}


def main():
    window = sys.argv[1] == "--window"
    app = application(int(sys.argv[-1]))
    tops = [app.getChildAtIndex(i) for i in range(app.childCount)] if app else []
    tops = [top for top in tops if top is not None and showing(top)]
    if window:
        found = [node.name for top in tops if top.getRole() != pyatspi.ROLE_ALERT
                 for node in descendants(top) if node.name and showing(node)]
    else:
        found = [box(top) for top in tops if top.getRole() == pyatspi.ROLE_ALERT]
    print(json.dumps(found, ensure_ascii=False))


if __name__ == "__main__":
    main()
