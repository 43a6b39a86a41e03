#!/usr/bin/python3
"""Drives one client's windows over the accessibility bus, as a screen reader or a test
robot of a real desktop would: it runs inside the client's own D-Bus session and answers one
JSON command per line on stdin with one JSON line on stdout.

Controls are found as a screen reader user finds them: by their role and accessible name (a
drop-down list by the label that names it), inside the window of that name where names
repeat. Pressing, checking and typing go through the accessibility interfaces; the few
gestures that have no accessible action (double-clicking a grid cell, the pop-up menu of a
grid) go through xdotool at the control's place on the X display."""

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


def _name(node):
    return (node.name or "").strip()


def _labelled_by(node, label):
    """True when a label of that text names the node ("labelled by"): how a screen reader
    tells what a drop-down list is for, since its own name is its current entry."""
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                continue
            for i in range(relation.getNTargets()):
                if _name(relation.getTarget(i)) == label.strip():
                    return True
    except Exception:
        pass
    return False


def _windows(window):
    """The top-level windows whose name starts with `window` (every window for None)."""
    for app in _apps():
        try:
            count = app.childCount
        except Exception:
            continue
        for i in range(count):
            try:
                top = app.getChildAtIndex(i)
                if window is None or _name(top).startswith(window):
                    yield top
            except Exception:
                continue


def find(wanted, showing=True):
    """A control as a screen reader user finds it: by its role and its name (or the start of
    its name), a picker by the label that names it, inside the window of that name where
    names repeat. `wanted` holds "name", "starts", "role", "label" and "window"."""
    name, starts, role = wanted.get("name"), wanted.get("starts"), wanted.get("role")
    label = wanted.get("label")

    def matches(node):
        try:
            if name is not None and _name(node) != name.strip():
                return False
            if starts is not None and not _name(node).startswith(starts):
                return False
            if role is not None and node.getRoleName() != role:
                return False
            if label is not None and not _labelled_by(node, label):
                return False
            return not showing or _showing(node)
        except Exception:
            return False

    for top in _windows(wanted.get("window")):
        found = _walk(top, matches)
        if found is not None:
            return found
    return None


def _described(wanted):
    return ", ".join(f"{k} {v!r}" for k, v in wanted.items() if k in ("role", "name", "starts", "label", "window"))


def wait_for(wanted, timeout, showing=True):
    deadline = time.monotonic() + timeout
    while True:
        node = find(wanted, showing)
        if node is not None:
            return node
        if time.monotonic() > deadline:
            raise RuntimeError(f"no control with {_described(wanted)} within {timeout} s")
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


def _cell(wanted, row, column, timeout):
    """The cell; when the grid is scrolled away from it, the nearest cell of the same row
    that is in view (a row's cells all stand for the row)."""
    table = wait_for(wanted, timeout)
    t = table.queryTable()
    cell = t.getAccessibleAt(row, column)
    if _inside(cell, table):
        return cell
    for other in sorted(range(t.nColumns), key=lambda c: abs(c - column)):
        candidate = t.getAccessibleAt(row, other)
        if _inside(candidate, table):
            return candidate
    raise RuntimeError(f"no cell of row {row} of {_described(wanted)} is in view")


def _rows(wanted):
    table = find(wanted)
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
        node = wait_for(cmd, timeout)
        return {"role": node.getRoleName()}
    if op == "exists":
        return {"found": find(cmd) is not None}
    if op == "press":
        return {"action": _press(wait_for(cmd, timeout))}
    if op == "click":  # a real mouse click at the control's centre
        x, y = _center(wait_for(cmd, timeout))
        _xdotool("mousemove", x, y, "click", cmd.get("button", 1))
        return {}
    if op == "settext":
        node = wait_for(cmd, timeout)
        editable = node.queryEditableText()
        editable.setTextContents(cmd["text"])
        return {}
    if op == "type":  # a click into the box, everything in it selected, then the keys
        x, y = _center(wait_for(cmd, timeout))
        _xdotool("mousemove", x, y, "click", 1)
        time.sleep(0.3)
        _xdotool("key", "ctrl+a")
        _xdotool("type", "--delay", "20", cmd["text"])
        return {}
    if op == "text":
        return {"text": _text_of(wait_for(cmd, timeout))}
    if op == "rows":
        return {"rows": _rows(cmd)}
    if op == "cell_click":  # clicks (or double-clicks) a grid cell
        cell = _cell(cmd, cmd["row"], cmd["column"], timeout)
        x, y = _center(cell)
        _xdotool("mousemove", x, y, "click", "--repeat", cmd.get("repeat", 1), "--delay", "80",
                 cmd.get("button", 1))
        return {}
    if op == "focus":
        wait_for(cmd, timeout).queryComponent().grabFocus()
        time.sleep(0.2)
        return {}
    if op == "typekeys":  # keys typed into whatever has the focus
        _xdotool("type", "--delay", "40", cmd["text"])
        return {}
    if op == "key":
        _xdotool("key", *cmd["keys"])
        return {}
    if op == "menu":  # a menu item by its name, pressed like a user's choice
        item = wait_for(dict(cmd, role="menu item"), timeout, showing=False)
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
