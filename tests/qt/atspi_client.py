#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# An assistive technology's view of the program through AT-SPI: turns accessibility on for the
# session (as a screen reader does), or finds the program's application by its process id, writes
# its tree to standard error, checks the frame and the button (names, roles, sizes on the screen),
# and does the button's press action; or waits until a node of a role whose name holds a text
# shows (has the focus, is gone) and lists the tree, or lists the entries of the menu whose item
# takes the focus, one "ROLE: NAME" line each.
# Usage: atspi_client.py enable | atspi_client.py press PID FRAME WxH BUTTON WxH
#        | atspi_client.py wait PID ROLE TEXT [shown|focused|gone] | atspi_client.py menu PID
import os
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# get_action_name is the name that libatspi 2.46, Debian 12's, has; later ones call it get_name.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def fail(message):
    print("atspi_client: " + message, file=sys.stderr)
    sys.exit(1)


def enable():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # The accessibility bus's socket is named by the runtime folder and the display that its
    # launcher sees: this test's own, so that suites running side by side keep to their own buses.
    own = {name: os.environ[name] for name in ("XDG_RUNTIME_DIR", "DISPLAY") if name in os.environ}
    if own:
        bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "UpdateActivationEnvironment", GLib.Variant("(a{ss})", (own,)),
                      None, Gio.DBusCallFlags.NONE, 5000, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def application_of(pid, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    fail(f"no application of process {pid} on the accessibility bus")


def walk(node, depth, found):
    role = node.get_role_name()
    name = node.get_name()
    actions = []
    if "Action" in node.get_interfaces():
        actions = [node.get_action_name(i) for i in range(node.get_n_actions())]
    print(f"{'  ' * depth}{role} \"{name}\" {actions}", file=sys.stderr)
    found.append((role, name, actions, node))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, found)


def check_size(node, what, size):
    extents = node.get_extents(Atspi.CoordType.SCREEN)
    if f"{extents.width}x{extents.height}" != size:
        fail(f"{what} is {extents.width}x{extents.height} on the screen, not {size}")


def press(pid, frame, frame_size, button, button_size):
    app = application_of(pid, 20)
    found = []
    walk(app, 0, found)
    frames = [n for role, name, _, n in found if role == "frame" and name == frame]
    if not frames:
        fail(f"no frame \"{frame}\"")
    check_size(frames[0], f"the frame \"{frame}\"", frame_size)
    buttons = [(n, actions) for role, name, actions, n in found
               if role == "push button" and name == button]
    if not buttons:
        fail(f"no push button \"{button}\"")
    node, actions = buttons[0]
    check_size(node, f"the button \"{button}\"", button_size)
    if "Press" not in actions:
        fail(f"the button has no press action: {actions}")
    if not node.do_action(actions.index("Press")):
        fail("the press action failed")


def quiet_walk(node, found):
    focused = node.get_state_set().contains(Atspi.StateType.FOCUSED)
    found.append((node.get_role_name(), node.get_name() or "", focused))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            quiet_walk(child, found)


# What wait waits for: a node of the role whose name holds the text, the same with the keyboard
# focus, or no such node.
CONDITIONS = {
    "shown": lambda matches: len(matches) > 0,
    "focused": any,
    "gone": lambda matches: len(matches) == 0,
}


def wait(pid, role, text, condition, timeout=20):
    app = application_of(pid, timeout)
    end = time.monotonic() + timeout
    while True:
        found = []
        quiet_walk(app, found)
        matches = [focused for r, name, focused in found if r == role and text in name]
        if CONDITIONS[condition](matches):
            break
        if time.monotonic() >= end:
            walk(app, 0, [])
            fail(f"no {role} whose name holds \"{text}\" came to be {condition}")
        time.sleep(0.1)
    for r, name, _ in found:
        print(f"{r}: {name}", file=sys.stderr)


def menu(pid, timeout=20):
    """Once a menu item of the process takes the focus, as a screen reader hears of it (a popup is
    no child of the application: it is known by its events), lists its menu's entries."""
    application_of(pid, timeout)
    loop = GLib.MainLoop()
    entries = []

    def on_focus(event):
        source = event.source
        if (event.detail1 != 1 or source is None or source.get_process_id() != pid
                or source.get_role_name() != "menu item"):
            return
        parent = source.get_parent()
        for i in range(parent.get_child_count()):
            child = parent.get_child_at_index(i)
            if child is not None:
                entries.append((child.get_role_name(), child.get_name() or ""))
        loop.quit()

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    GLib.timeout_add_seconds(timeout, loop.quit)
    print("listening", file=sys.stderr, flush=True)
    loop.run()
    if not entries:
        fail("no menu item of the process took the focus")
    for role, name in entries:
        print(f"{role}: {name}", file=sys.stderr)


USAGE = ("usage: atspi_client.py enable | atspi_client.py press PID FRAME WxH BUTTON WxH"
         " | atspi_client.py wait PID ROLE TEXT [shown|focused|gone]"
         " | atspi_client.py menu PID")

if __name__ == "__main__":
    if sys.argv[1:] == ["enable"]:
        enable()
    elif len(sys.argv) == 7 and sys.argv[1] == "press":
        press(int(sys.argv[2]), *sys.argv[3:])
    elif len(sys.argv) in (5, 6) and sys.argv[1] == "wait":
        condition = sys.argv[5] if len(sys.argv) == 6 else "shown"
        if condition not in CONDITIONS:
            fail(USAGE)
        wait(int(sys.argv[2]), sys.argv[3], sys.argv[4], condition)
    elif len(sys.argv) == 3 and sys.argv[1] == "menu":
        menu(int(sys.argv[2]))
    else:
        fail(USAGE)
