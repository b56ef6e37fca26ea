"""Zoom and the window's one size, on a real X server: the window tells the window manager its
size as both its smallest and its largest, the zoom keys change the window and those hints
together, every launch starts afresh, and a screen too small for the window starts it smaller.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_zoom.py build/sweepgraph
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, run, run_test, wait_until  # noqa: E402

WIDTH, HEIGHT = 320, 480  # the window in points


def size_hints(window):
    """(min, max) sizes from the window's WM_NORMAL_HINTS, each (w, h) or None."""
    out = run(["xprop", "-id", window, "WM_NORMAL_HINTS"], timeout=20)

    def size(label):
        found = re.search(label + r" size: (\d+) by (\d+)", out)
        return (int(found.group(1)), int(found.group(2))) if found else None
    return size("minimum"), size("maximum"), out


def expect_size(app, size, what):
    """Waits until the window and its hints have `size`, in pixels."""
    def settled():
        _, _, w, h = app.geometry()
        smallest, largest, _ = size_hints(app.window)
        return (w, h) == size and smallest == size and largest == size
    try:
        wait_until(settled, 5, what)
    except AssertionError:
        smallest, largest, out = size_hints(app.window)
        check(False, f"{what}: the window is {app.geometry()[2:]}, its hints say smallest {smallest} "
                     f"and largest {largest}, expected {size}:\n{out}")


def at(zoom):
    return (round(WIDTH * zoom), round(HEIGHT * zoom))


def main():
    started = time.monotonic()
    # The session's screen (640 x 480, no window manager, nothing kept for panels) has room for
    # the window at 100 %.
    with App() as app:
        app.start()
        app.wait_for_main_screen()
        expect_size(app, at(1.0), "the window at 100 %, min = max")
        steps = [("ctrl+plus", 1.1), ("ctrl+equal", 1.25), ("ctrl+KP_Add", 1.5), ("ctrl+minus", 1.25),
                 ("ctrl+KP_Subtract", 1.1), ("ctrl+0", 1.0), ("ctrl+minus", 0.9), ("ctrl+minus", 0.8)]
        for keys, zoom in steps:
            app.key(keys)
            expect_size(app, at(zoom), f"after {keys}, the window at {zoom:.0%}")
        check(app.running, "the program ended while zooming")

    # Nothing is remembered: the next launch is at 100 % again.
    with App() as app:
        app.start()
        app.wait_for_main_screen()
        expect_size(app, at(1.0), "a new launch, at 100 % again")

    # At a scale of 2 the screen has 320 x 240 points: the window starts at 50 %, 160 x 240
    # points, which are 320 x 480 pixels.
    with App(env={"QT_SCALE_FACTOR": "2"}) as app:
        app.start()
        app.wait_for_main_screen()
        expect_size(app, at(1.0), "at scale 2 on 640 x 480, the window at 50 % (320 x 480 pixels)")
        app.key("ctrl+minus")
        expect_size(app, at(1.0), "50 % is the smallest step")
        app.key("ctrl+plus")
        # 214 x 322 points (320 and 480 at 67 %, rounded), two pixels a point.
        expect_size(app, (2 * round(WIDTH * 0.67), 2 * round(HEIGHT * 0.67)), "one step up, 67 % at scale 2")

    print(f"zoom: hints min = max at every step, a new launch at 100 %, a small screen at 50 %; "
          f"{time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    run_test(main)
