#!/usr/bin/python3
"""The window as a screen reader meets it: through AT-SPI, with a real client (pyatspi), on a
virtual X display and a private D-Bus session bus (run under dbus-run-session).

Starts the program with the volume as its argument, as a file manager opens a file with it; finds
every control by its role and accessible name, checks that each caption with an access key still
offers it and that the volume box holds the path it was given, then runs a swap through
accessible actions alone (the path typed through the editable text interface, the radio button
toggled, Modify and OK pressed) and checks the volume's bytes: swapped once, so the window did
nothing by itself before Modify.

The test owns its desktop: a folder of its own (removed at the end, released by the next run if
the test is killed) holds the home, the runtime folder and the caches, and a session bus of its
own (dbus-run-session) starts the accessibility bus there. Shared, they are not the test's: with
no runtime folder the accessibility bus's socket is ~/.cache/at-spi/bus, one name for every
session of the account, and of 40 runs at once 39 failed, each reaching another run's bus or none.

Usage: accessibility_test.py DBUS-RUN-SESSION PROGRAM
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from own_folder import own_folder  # noqa: E402

TITLE = "Veilbox Key Data Swapper"
BLOCK = 1056
SECOND = 6144

# (role, name, access key or None) of every control the window must offer.
CONTROLS = [
    (pyatspi.ROLE_LABEL, 'PLEASE ENSURE THAT YOU HAVE READ AND UNDERSTOOD THE INSTRUCTIONS '
     'CONTAINED IN "README.TXT" *BEFORE* USING THIS PROGRAM', None),
    (pyatspi.ROLE_TEXT, "Veilbox volume file:", None),
    (pyatspi.ROLE_PUSH_BUTTON, "Browse for the volume file", None),
    (pyatspi.ROLE_PANEL, "Obtain random data from:", None),
    (pyatspi.ROLE_RADIO_BUTTON, "Swap key blocks", "s"),
    (pyatspi.ROLE_RADIO_BUTTON, "Replace second block with pseudorandom data", "r"),
    (pyatspi.ROLE_RADIO_BUTTON, "Replace second block with data from file", "e"),
    (pyatspi.ROLE_TEXT, "Data filename:", None),
    (pyatspi.ROLE_PUSH_BUTTON, "Browse for the data file", None),
    (pyatspi.ROLE_PUSH_BUTTON, "Modify", "m"),
    (pyatspi.ROLE_PUSH_BUTTON, "Close", None),
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)


# How long a condition is waited for: under the test's timeout, and far above what the slowest
# step has taken on a loaded machine.
WAIT_SECONDS = 60


def wait_for(find, what, seconds=WAIT_SECONDS):
    """What `find` returns once it is not None. A walk of the tree that meets an object gone since
    it was listed (a box closing under it: "No such object path", 2 of 40 runs at once beside 30
    busy processes) is walked again."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except GLib.GError as error:
            if "No such object" not in str(error):
                raise
            found = None
        if found is not None:
            return found
        time.sleep(0.05)
    raise SystemExit("timed out waiting for " + what)


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp"], pass_fds=[write_end])
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def find(root, role, name):
    for node in descendants(root):
        if node.getRole() == role and node.name == name:
            return node
    return None


def do_action(node, action_name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            check(action.doAction(i), "%s on %r" % (action_name, node.name))
            return
    raise SystemExit("%r offers no %s action" % (node.name, action_name))


def key_bindings(node):
    action = node.queryAction()
    return [action.getKeyBinding(i) for i in range(action.nActions)]


def message_box(app, main):
    """The message box over the window: a dialog with an OK button, and its text."""
    for node in app:
        if node is None or node.getRole() != pyatspi.ROLE_DIALOG or node == main:
            continue
        ok = find(node, pyatspi.ROLE_PUSH_BUTTON, "OK")
        text = find(node, pyatspi.ROLE_TEXT, "Message")
        if ok is not None and text is not None:
            return node, ok, text.queryText().getText(0, -1)
    return None


def own_desktop(work):
    """The environment of a desktop session whose every folder is in `work`."""
    env = dict(os.environ)
    for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    folders = {"HOME": "home", "XDG_RUNTIME_DIR": "runtime", "XDG_CACHE_HOME": "home/.cache",
               "XDG_CONFIG_HOME": "home/.config", "XDG_DATA_HOME": "home/.local/share",
               "XDG_STATE_HOME": "home/.local/state"}
    for name, folder in folders.items():
        env[name] = os.path.join(work, folder)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    return env


def run_in_session(work, program):
    volume = os.path.join(work, "my.bxf")
    original = bytes((i * 7 + i // 251) % 256 for i in range(3 * 7200))
    with open(volume, "wb") as f:
        f.write(original)

    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    window = subprocess.Popen([program, volume], env=env)
    try:
        app = wait_for(lambda: application(window.pid), "the program on the accessibility bus")
        main_window = wait_for(lambda: find(app, pyatspi.ROLE_DIALOG, TITLE), "the window")
        controls = {}
        for role, name, key in CONTROLS:
            node = wait_for(lambda: find(main_window, role, name), "%s %r" % (role, name))
            controls[name] = node
            if key is not None:
                bindings = " ".join(key_bindings(node)).lower()
                check("alt+" + key in bindings or "<alt>" + key in bindings,
                      "%r offers its access key Alt+%s (has %r)" % (name, key.upper(), bindings))

        # A swap through accessible actions alone.
        box = controls["Veilbox volume file:"]
        check(box.queryText().getText(0, -1) == volume,
              "the path the program was started with is in the box")
        check(message_box(app, main_window) is None, "no box before Modify")
        check(box.queryEditableText().setTextContents(""), "box emptied")
        check(box.queryEditableText().setTextContents(volume), "path typed")
        check(box.queryText().getText(0, -1) == volume, "path reached the box")
        do_action(controls["Replace second block with pseudorandom data"], "Toggle")
        do_action(controls["Swap key blocks"], "Toggle")
        check(controls["Swap key blocks"].getState().contains(pyatspi.STATE_CHECKED),
              "Swap key blocks is checked")
        do_action(controls["Modify"], "Press")
        dialog, ok, text = wait_for(lambda: message_box(app, main_window), "the message box")
        check(text == "Finished.", "the box says Finished. (says %r)" % text)
        check(dialog.name == TITLE, "the box is captioned %r (is %r)" % (TITLE, dialog.name))
        do_action(ok, "Press")
        wait_for(lambda: None if message_box(app, main_window) else True, "the box to close")

        with open(volume, "rb") as f:
            after = f.read()
        check(after[:BLOCK] == original[SECOND:SECOND + BLOCK], "first block is the old second")
        check(after[SECOND:SECOND + BLOCK] == original[:BLOCK], "second block is the old first")
        check(after[BLOCK:SECOND] == original[BLOCK:SECOND] and
              after[SECOND + BLOCK:] == original[SECOND + BLOCK:], "nothing else changed")

        do_action(controls["Close"], "Press")
        check(window.wait(timeout=WAIT_SECONDS) == 0, "Close ends the program with status 0")
    finally:
        if window.poll() is None:
            window.kill()
            window.wait()
        server.terminate()
        server.wait()
    if failures:
        raise SystemExit("%d check(s) failed: %s" % (len(failures), "; ".join(failures)))
    print("all accessibility checks passed")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--in-session":
        run_in_session(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    dbus_run_session, program = sys.argv[1:]
    with own_folder() as work:
        env = own_desktop(work)
        code = subprocess.run([dbus_run_session, "--", sys.executable, os.path.abspath(__file__),
                               "--in-session", work, program], env=env, cwd=work).returncode
    sys.exit(code)


if __name__ == "__main__":
    main()
