"""Full screen under a window manager (openbox on the session's display): a window maximized by a
double click on its title bar goes full screen on F11 and comes back maximized on F11 again, at
the maximized size; a normal window comes back at its own size.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_full_screen.py build/sweepgraph
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, HarnessError, run, run_test, stop_process, wait_until  # noqa: E402


def start_openbox():
    """openbox on the session's display, with a home of its own; ready once it names itself the
    display's window manager."""
    home = tempfile.mkdtemp(prefix="sweepgraph-openbox-")
    process = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, HOME=home),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)

    def running():
        out = run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out
    wait_until(running, 10, "openbox to manage the display")
    return process, home


def geometry(window):
    """(x, y, width, height) of the window's inside, on the screen."""
    out = run(["xwininfo", "-id", window])
    values = {}
    for line in out.splitlines():
        name, _, value = line.strip().partition(":")
        values[name] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def states(window):
    return run(["xprop", "-id", window, "_NET_WM_STATE"], check=False)


def maximized(window):
    s = states(window)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in s and "_NET_WM_STATE_MAXIMIZED_HORZ" in s


def full_screen(window):
    return "_NET_WM_STATE_FULLSCREEN" in states(window)


def screen_size():
    out = run(["xdotool", "getdisplaygeometry"])
    w, h = out.split()
    return int(w), int(h)


def f11(app):
    run(["xdotool", "key", "--window", app.window, "F11"])


def main():
    wm, home = start_openbox()
    try:
        with App() as app:
            app.wait_for_main_screen(name="Show table of values", role="push button")
            window = app.window
            run(["xdotool", "windowactivate", "--sync", window], check=False)
            normal = geometry(window)
            screen = screen_size()

            # Maximized as a user does it: a double click on the title bar.
            x, y, w, _ = normal
            top = int(run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]).split("=")[1].split(",")[2])
            check(top > 0, "openbox gave the window a title bar")
            run(["xdotool", "mousemove", str(x + w // 2), str(y - top // 2), "click", "--repeat", "2",
                 "--delay", "80", "1"])
            wait_until(lambda: maximized(window), 5, "the double click to maximize the window")
            wait_until(lambda: geometry(window)[2] > normal[2], 5, "the maximized window to grow")
            time.sleep(0.5)
            big = geometry(window)

            f11(app)
            wait_until(lambda: full_screen(window) and geometry(window)[2:] == screen, 5,
                       "F11 to make the maximized window full screen")
            f11(app)
            wait_until(lambda: not full_screen(window), 5, "F11 again to leave full screen")
            try:
                wait_until(lambda: maximized(window) and geometry(window)[2:] == big[2:], 3,
                           "the window to come back maximized")
            except HarnessError:
                check(False, f"left full screen, the window is {geometry(window)[2:]} and not maximized "
                      f"({states(window)}), not maximized at {big[2:]}")
            back = geometry(window)

            # A normal window comes back at its own size.
            run(["xdotool", "mousemove", str(back[0] + back[2] // 2), str(back[1] - top // 2), "click",
                 "--repeat", "2", "--delay", "80", "1"])
            wait_until(lambda: not maximized(window), 5, "a double click to restore the window")
            wait_until(lambda: geometry(window)[2:] == normal[2:], 5, "the window to come back to its size")
            f11(app)
            wait_until(lambda: full_screen(window), 5, "F11 to make the normal window full screen")
            f11(app)
            wait_until(lambda: not full_screen(window), 5, "F11 again to leave full screen")
            wait_until(lambda: geometry(window)[2:] == normal[2:], 3, "the normal window to come back at its size")
            time.sleep(0.5)
            check(not maximized(window), "a normal window came back from full screen maximized")
            again = geometry(window)
            check(again[2:] == normal[2:], f"the normal window came back at {again[2:]}, not {normal[2:]}")
            print(f"full screen under openbox: screen {screen}, normal {normal[2:]}, maximized {big[2:]}, "
                  f"back from full screen at {back[2:]} (maximized) and {again[2:]} (normal)")
    finally:
        stop_process(wm, group=True)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    run_test(main)
