#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# An assistive technology's view of the program through AT-SPI: turns accessibility on for the
# session (as a screen reader does), or finds the program's application by its process id, writes
# its tree to standard error, checks the frame and the button (names, roles, sizes on the screen),
# and does the button's press action.
# Usage: atspi_client.py enable | atspi_client.py press PID FRAME WxH BUTTON WxH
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


if __name__ == "__main__":
    if sys.argv[1:] == ["enable"]:
        enable()
    elif len(sys.argv) == 7 and sys.argv[1] == "press":
        press(int(sys.argv[2]), *sys.argv[3:])
    else:
        fail("usage: atspi_client.py enable | atspi_client.py press PID FRAME WxH BUTTON WxH")
