"""Zoom and the window's size, on a real X server: the window may take any size from the smallest
step's up (its hints say so), the zoom keys size it in a browser's steps but never beyond the
screen, a window sized by hand shows the screen as large as fits, centred, and every launch starts
afresh, smaller on a screen too small for 100 %.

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
PAGE = (236, 240, 245)    # the main screen's colour, shown round it too


def size_hints(window):
    """(min, max) sizes from the window's WM_NORMAL_HINTS, each (w, h) or None."""
    out = run(["xprop", "-id", window, "WM_NORMAL_HINTS"], timeout=20)

    def size(label):
        found = re.search(label + r" size: (\d+) by (\d+)", out)
        return (int(found.group(1)), int(found.group(2))) if found else None
    return size("minimum"), size("maximum"), out


def expect_size(app, size, what, smallest_hint):
    """Waits until the window has `size`, in pixels, and its hints let it be any size from
    `smallest_hint` up."""
    def settled():
        _, _, w, h = app.geometry()
        smallest, largest, _ = size_hints(app.window)
        return (w, h) == size and smallest == smallest_hint and (largest is None or largest[0] >= 16000)
    try:
        wait_until(settled, 5, what)
    except AssertionError:
        smallest, largest, out = size_hints(app.window)
        check(False, f"{what}: the window is {app.geometry()[2:]}, its hints say smallest {smallest} "
                     f"and largest {largest}, expected {size} from {smallest_hint} up:\n{out}")


def at(zoom):
    return (round(WIDTH * zoom), round(HEIGHT * zoom))


def main():
    started = time.monotonic()
    smallest = at(0.5)
    # The session's screen (640 x 480, no window manager, nothing kept for panels) has room for
    # the window up to 100 %.
    with App() as app:
        app.start()
        app.wait_for_main_screen()
        expect_size(app, at(1.0), "the window at 100 %", smallest)
        steps = [("ctrl+plus", 1.0), ("ctrl+minus", 0.9), ("ctrl+KP_Subtract", 0.8), ("ctrl+equal", 0.9),
                 ("ctrl+KP_Add", 1.0), ("ctrl+plus", 1.0), ("ctrl+minus", 0.9), ("ctrl+0", 1.0)]
        for keys, zoom in steps:
            app.key(keys)
            expect_size(app, at(zoom), f"after {keys}, the window at {zoom:.0%}", smallest)
        check(app.running(), "the program ended while zooming")

        # Sized by hand: 600 x 400 shows the screen at 400 / 480, 267 x 400, centred, with the
        # page's colour either side; a reader finds the controls where they show.
        run(["xdotool", "windowsize", app.window, "600", "400"])
        wait_until(lambda: app.geometry()[2:] == (600, 400), 5, "the window to take 600 x 400")
        scale = 400 / 480
        left = (600 - round(WIDTH * scale)) // 2

        def fitted():
            shot = app.screenshot()
            return shot if (shot.count_matching(PAGE, (0, 0, left - 2, 400), 4) == (left - 2) * 400
                            and shot.count_matching(PAGE, (600 - left + 2, 0, left - 2, 400), 4)
                            == (left - 2) * 400) else None
        shot = wait_until(fitted, 5, "the page's colour either side of the screen")
        slider = app.find(role="slider")
        x, y, w, h = app.extents_in_window(slider)
        # The slider lies at (18, 308) in the screen's points, 284 wide.
        check(abs(x - (left + 18 * scale)) <= 2 and abs(y - 308 * scale) <= 2 and abs(w - 284 * scale) <= 2,
              f"the slider reads as ({x}, {y}) {w} wide, not where it shows (see {shot.path})")
        app.key("ctrl+0")
        expect_size(app, at(1.0), "Ctrl+0 sizes the window for 100 % again", smallest)

    # Nothing is remembered: the next launch is at 100 % again.
    with App() as app:
        app.start()
        app.wait_for_main_screen()
        expect_size(app, at(1.0), "a new launch, at 100 % again", smallest)

    # At a scale of 2 the screen has 320 x 240 points: the window starts at 50 %, 160 x 240
    # points, which are 320 x 480 pixels, and no step up fits.
    with App(env={"QT_SCALE_FACTOR": "2"}) as app:
        app.start()
        app.wait_for_main_screen()
        expect_size(app, at(1.0), "at scale 2 on 640 x 480, the window at 50 % (320 x 480 pixels)", at(1.0))
        app.key("ctrl+minus")
        expect_size(app, at(1.0), "50 % is the smallest step", at(1.0))
        app.key("ctrl+plus")
        expect_size(app, at(1.0), "67 % would not fit the screen", at(1.0))

    print(f"zoom: any size from 50 % up in the hints, keys within the screen, a window sized by hand "
          f"fitted and centred, a new launch at 100 %, a small screen at 50 %; {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    run_test(main)
