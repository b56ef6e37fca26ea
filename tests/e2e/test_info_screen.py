"""The info screen: the info button flips it in, Back flips the main screen in again, unchanged.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_info_screen.py build/sweepgraph
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, pause, run_test, wait_until  # noqa: E402
from harness.atspi import showing, states_of  # noqa: E402
from harness.screen import count_differences  # noqa: E402

SCREEN = (0, 20, 320, 460)      # the area below the status strip that the screens fill
GRAPH = (20, 56, 280, 200)
TITLE = (20, 36, 280, 34)       # the info screen's title, in window points
INFO_BACKGROUND = (38, 44, 56)
MAIN_BACKGROUND = (236, 240, 245)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
SIDES = [(0, 40, 8, 420), (312, 40, 8, 420)]   # strips at the screen's left and right edges
FLIP_SHOT_AT = 0.3              # seconds after the click; the flip takes 0.75 s


def share(shot, colour, rects, tolerance):
    total = sum(w * h for _, _, w, h in rects)
    return sum(shot.count_matching(colour, r, tolerance) for r in rects) / total


def mid_flip(shot):
    """A turning picture: narrower than the screen, with black at both sides, which neither the
    main screen nor the info screen has."""
    return share(shot, BLACK, SIDES, 8) > 0.95


def info_screen(shot):
    corners = [(2, 24, 16, 16), (302, 24, 16, 16), (2, 460, 16, 16), (302, 460, 16, 16)]
    return (share(shot, INFO_BACKGROUND, corners, 6) > 0.95
            and shot.count_matching(WHITE, TITLE, 40) > 100)


def watch_flip(app, clicked, finished, what):
    """Takes screenshots from FLIP_SHOT_AT after the click until finished(shot) holds; returns the
    first shot taken mid-flip (or None) and the finished one."""
    pause(max(0.0, clicked + FLIP_SHOT_AT - time.monotonic()))
    turning = []

    def look():
        shot = app.screenshot()
        if finished(shot):
            return shot
        if mid_flip(shot):
            turning.append(shot)
        return None
    done = wait_until(look, 5, what, interval=0.02)
    return (turning[0] if turning else None), done


def main():
    with App() as app:
        app.wait_for_main_screen(name="Show table of values", role="push button")
        started = time.monotonic()
        # The focus starts on the graph, which marks its focused element; the ⓘ button, which
        # the click below gives the focus, has it again after the way back.
        info_button = app.find(name="About Sweepgraph", role="push button")
        info_button.queryComponent().grabFocus()
        wait_until(lambda: "focused" in states_of(info_button), 3, "the ⓘ button to take the focus")
        pause(0.3)
        before = app.screenshot()
        check(share(before, MAIN_BACKGROUND, [(2, 440, 16, 16)], 4) > 0.95,
              f"the main screen does not show its background (see {before.path})")

        # Open: the info screen turns in.
        clicked = time.monotonic()
        app.click_accessible(app.find(name="About Sweepgraph", role="push button"))
        turning, info = watch_flip(app, clicked, info_screen, "the info screen: dark, with its white title")
        check(turning is not None, "no picture of the flip was seen between the main and the info screen")
        flip_in = time.monotonic() - clicked
        back = app.find(name="Back to the graph", role="push button", where=showing)
        app.find(name="Sweepgraph", role="heading", where=showing)

        # Close: the main screen turns back in, as it was.
        clicked = time.monotonic()
        app.click_accessible(back)

        def main_again(shot):
            return (share(shot, MAIN_BACKGROUND, [(2, 440, 16, 16)], 4) > 0.95
                    and count_differences(before, shot, rect=GRAPH, tolerance=8) < 50)
        turning_back, after = watch_flip(app, clicked, main_again, "the main screen with the graph as before")
        flip_out = time.monotonic() - clicked
        check(turning_back is not None, "no picture of the flip back to the main screen was seen")
        wait_until(lambda: not app.find_all(name="Back to the graph"), 3, "the Back button to go away")
        app.find(name="Show table of values", role="push button", where=showing, timeout=3)
        graph_changes = count_differences(before, after, rect=GRAPH, tolerance=8)

        print(f"info screen: flipped in within {flip_in:.2f} s and out within {flip_out:.2f} s, "
              f"turning pictures seen both ways; graph area after going back differs in "
              f"{graph_changes} pixels; {time.monotonic() - started:.1f} s of checks")


if __name__ == "__main__":
    run_test(main)
