#!/usr/bin/python3
"""Drives one client's windows over the accessibility bus, as a screen reader or a test
robot of a real desktop would: it runs inside the client's own D-Bus session and answers one
JSON command per line on stdin with one JSON line on stdout.

Controls are found by their accessible names. Pressing, checking and typing go through the
accessibility interfaces; the few gestures that have no accessible action (double-clicking a
grid cell, the pop-up menu of a grid) go through xdotool at the control's place on the X
display."""

import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

DISPLAY = os.environ.get("DISPLAY", "")

# Roles whose children are cells or list rows: walked only when asked for.
_LEAF_PARENTS = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST}


def _apps():
    desktop = pyatspi.Registry.getDesktop(0)
    return [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]


def _walk(node, visit, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if visit(node):
            return node
        if node.getRole() in _LEAF_PARENTS and depth > 0:
            return None
        count = node.childCount
    except Exception:
        return None
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        found = _walk(child, visit, depth + 1)
        if found is not None:
            return found
    return None


def _showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(name, role=None, showing=True):
    def matches(node):
        try:
            if node.name != name:
                return False
            if role is not None and node.getRoleName() != role:
                return False
            return not showing or _showing(node)
        except Exception:
            return False

    for app in _apps():
        found = _walk(app, matches)
        if found is not None:
            return found
    return None


def wait_for(name, timeout, role=None, showing=True):
    deadline = time.monotonic() + timeout
    while True:
        node = find(name, role, showing)
        if node is not None:
            return node
        if time.monotonic() > deadline:
            raise RuntimeError(f"no control named {name!r} within {timeout} s")
        time.sleep(0.3)


def _press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "press", "Toggle", "toggle", "click", "SetFocus"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return names[names.index(wanted)]
    if names:
        action.doAction(0)
        return names[0]
    raise RuntimeError(f"{node.name!r} has no action")


def _center(node):
    ext = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return ext.x + ext.width // 2, ext.y + ext.height // 2


def _xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, env=dict(os.environ, DISPLAY=DISPLAY))


def _inside(node, outer):
    x, y = _center(node)
    box = outer.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x <= x < box.x + box.width and box.y <= y < box.y + box.height


def _cell(table_name, row, column, timeout):
    """The cell; when the grid is scrolled away from it, the nearest cell of the same row
    that is in view (a row's cells all stand for the row)."""
    table = wait_for(table_name, timeout)
    t = table.queryTable()
    cell = t.getAccessibleAt(row, column)
    if _inside(cell, table):
        return cell
    for other in sorted(range(t.nColumns), key=lambda c: abs(c - column)):
        candidate = t.getAccessibleAt(row, other)
        if _inside(candidate, table):
            return candidate
    raise RuntimeError(f"no cell of row {row} of {table_name} is in view")


def _rows(table_name):
    table = find(table_name)
    if table is None:
        return None
    t = table.queryTable()
    rows = []
    for r in range(t.nRows):
        rows.append([t.getAccessibleAt(r, c).name for c in range(t.nColumns)])
    return rows


def _text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name


def handle(cmd):
    op = cmd["op"]
    timeout = cmd.get("timeout", 30)
    if op == "wait":
        node = wait_for(cmd["name"], timeout, cmd.get("role"))
        return {"role": node.getRoleName()}
    if op == "exists":
        return {"found": find(cmd["name"], cmd.get("role")) is not None}
    if op == "press":
        return {"action": _press(wait_for(cmd["name"], timeout, cmd.get("role")))}
    if op == "click":  # a real mouse click at the control's centre
        x, y = _center(wait_for(cmd["name"], timeout, cmd.get("role")))
        _xdotool("mousemove", x, y, "click", cmd.get("button", 1))
        return {}
    if op == "settext":
        node = wait_for(cmd["name"], timeout)
        editable = node.queryEditableText()
        editable.setTextContents(cmd["text"])
        return {}
    if op == "type":  # a click into the box, everything in it selected, then the keys
        x, y = _center(wait_for(cmd["name"], timeout))
        _xdotool("mousemove", x, y, "click", 1)
        time.sleep(0.3)
        _xdotool("key", "ctrl+a")
        _xdotool("type", "--delay", "20", cmd["text"])
        return {}
    if op == "text":
        return {"text": _text_of(wait_for(cmd["name"], timeout))}
    if op == "rows":
        return {"rows": _rows(cmd["name"])}
    if op == "cell_click":  # clicks (or double-clicks) a grid cell
        cell = _cell(cmd["name"], cmd["row"], cmd["column"], timeout)
        x, y = _center(cell)
        _xdotool("mousemove", x, y, "click", "--repeat", cmd.get("repeat", 1), "--delay", "80",
                 cmd.get("button", 1))
        return {}
    if op == "focus":
        wait_for(cmd["name"], timeout).queryComponent().grabFocus()
        time.sleep(0.2)
        return {}
    if op == "typekeys":  # keys typed into whatever has the focus
        _xdotool("type", "--delay", "40", cmd["text"])
        return {}
    if op == "key":
        _xdotool("key", *cmd["keys"])
        return {}
    if op == "menu":  # a menu item by its accessible name, pressed like a user's choice
        item = wait_for(cmd["name"], timeout, "menu item", showing=False)
        # An item that opens a modal box answers only once the box is closed: do not wait.
        Atspi.set_timeout(2000, -1)
        try:
            return {"action": _press(item)}
        except Exception as error:
            if "reply" not in str(error):
                raise
            return {"action": "pending"}
        finally:
            Atspi.set_timeout(25000, -1)
    if op == "texts":  # every shown text of a role, e.g. the status bar's panels
        found = []

        def collect(node):
            try:
                if node.getRoleName() in cmd["roles"] and _showing(node):
                    found.append(_text_of(node))
                    if node.description:
                        found.append(node.description)
            except Exception:
                pass
            return False

        for app in _apps():
            _walk(app, collect)
        return {"texts": found}
    if op == "dump":  # the tree of names, roles and descriptions, for a failure's log
        lines = []

        def add(node, depth=0):
            try:
                lines.append("  " * depth + f"[{node.getRoleName()}] {node.name!r} {node.description!r}"
                             + (" showing" if _showing(node) else ""))
                if node.getRole() in _LEAF_PARENTS and depth > 0:
                    return
                for i in range(node.childCount):
                    add(node.getChildAtIndex(i), depth + 1)
            except Exception:
                pass

        for app in _apps():
            add(app)
        return {"tree": "\n".join(lines)}
    if op == "screenshot":
        subprocess.run(["import", "-display", DISPLAY, "-window", "root", cmd["path"]], check=True)
        # The screen around the windows is black: keep the windows only.
        subprocess.run(["convert", cmd["path"], "-trim", "+repage", cmd["path"]], check=True)
        return {}
    if op == "run":
        done = subprocess.run(cmd["argv"], capture_output=True, timeout=timeout)
        return {"rc": done.returncode}
    raise RuntimeError(f"unknown command {op}")


def main():
    # Replies leave through the driver's own pipe: the session's daemons print to stdout.
    replies = open(sys.argv[1], "w")
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        cmd = json.loads(line)
        if cmd["op"] == "quit":
            break
        try:
            reply = {"ok": True, **handle(cmd)}
        except Exception as error:  # reported to the driver, which decides
            reply = {"ok": False, "error": f"{type(error).__name__}: {error}"}
        replies.write(json.dumps(reply) + "\n")
        replies.flush()


if __name__ == "__main__":
    main()
