#!/usr/bin/python3
"""Reads a running program's accessibility tree over AT-SPI, as a screen
reader does, for the end-to-end tests.

    accessible_tree.py PID tree
        prints one JSON object per node of the program's windows: its path
        (role:name from the window down), role, name, description, states,
        actions and text (null when it offers none)
    accessible_tree.py PID do ROLE NAME ACTION
        does the action of the first node with that role and name
    accessible_tree.py PID characters ROLE NAME
        prints how many characters the first node with that role and name
        holds: a password field's count too, whose text is not read out
    accessible_tree.py PID read-on
        reads every node of every window over and over, as a reader that
        keeps asking does, until it is stopped; prints a line per pass
    accessible_tree.py - listen [ANSWER_MS]
        keeps listeners on the accessibility bus, as a screen reader does
        while it runs: one for focus changes, with which every program with
        its accessibility on reports each key to the bus and waits for the
        bus before it acts on it, and one that hears the keys; prints
        "listening" once both are there, then "press NAME" for each key
        pressed, until stopped. With ANSWER_MS, the one that hears the keys
        is a busy reader's: the bus waits for its answer to each key press
        and release, which it gives ANSWER_MS later (it keeps none)

It waits up to ten seconds for the program to show a window on the
accessibility bus. Exit status 0 on success; 1 with a reason on stderr.
"""

import json
import sys
import time

import pyatspi

WAIT_SECONDS = 10


def application(pid):
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and app.childCount > 0:
                    return app
            except Exception:  # an application leaving the bus meanwhile
                pass
        if time.monotonic() > deadline:
            sys.exit(f"no window of process {pid} on the accessibility bus")
        time.sleep(0.1)


def nodes(node, path=""):
    here = f"{path}/{node.getRoleName()}:{node.name}"
    yield here, node
    for child in node:
        if child is not None:
            yield from nodes(child, here)


def describe(path, node):
    actions = []
    try:
        action = node.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    try:
        text = node.queryText().getText(0, -1)
    except NotImplementedError:
        text = None
    return {
        "path": path,
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "states": sorted(s.value_nick for s in node.getState().getStates()),
        "actions": actions,
        "text": text,
    }


def find(app, role, name):
    for window in app:
        for _, node in nodes(window):
            if node.getRoleName() == role and node.name == name:
                return node
    sys.exit(f"no {role} named {name!r}")


def listen(answer_ms=None):
    def heard(event):
        if event.type == pyatspi.KEY_PRESSED_EVENT:
            print(f"press {event.event_string}", flush=True)
        if answer_ms is not None:
            time.sleep(answer_ms / 1000)
        return False  # the key goes on to the program

    pyatspi.Registry.registerEventListener(lambda event: None, "focus:")
    pyatspi.Registry.registerKeystrokeListener(
        heard, mask=pyatspi.allModifiers(), kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
        synchronous=answer_ms is not None, preemptive=answer_ms is not None)
    print("listening", flush=True)
    pyatspi.Registry.start()


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    if argv[2] == "listen":
        listen(int(argv[3]) if len(argv) > 3 else None)
        return
    app = application(int(argv[1]))
    if argv[2] == "tree":
        for window in app:
            for path, node in nodes(window):
                print(json.dumps(describe(path, node)))
        return
    if argv[2] == "read-on":
        passes = 0
        while True:
            try:
                for window in app:
                    for path, node in nodes(window):
                        describe(path, node)
            except Exception:  # a window or a node going meanwhile
                pass
            passes += 1
            print(passes, flush=True)
    if argv[2] == "characters" and len(argv) == 5:
        try:
            print(find(app, argv[3], argv[4]).queryText().characterCount)
        except NotImplementedError:
            sys.exit(f"{argv[3]} {argv[4]!r} offers no text")
        return
    if argv[2] == "do" and len(argv) == 6:
        role, name, wanted = argv[3:6]
        for window in app:
            for _, node in nodes(window):
                if node.getRoleName() == role and node.name == name:
                    action = node.queryAction()
                    for i in range(action.nActions):
                        if action.getName(i) == wanted:
                            action.doAction(i)
                            return
                    sys.exit(f"{role} {name!r} has no action {wanted!r}")
        sys.exit(f"no {role} named {name!r}")
    sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
