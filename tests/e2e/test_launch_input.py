"""Keys typed while the launch picture shows are not taken: the launch's pause holds the program
still, and the screen takes no input until the picture has gone, as the page does. The same keys
typed after it are taken.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_launch_input.py build/sweepgraph
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, pause, run, run_test, wait_until  # noqa: E402
from harness.atspi import showing, states_of, text_of  # noqa: E402

KEYS = ["a", "b", "c", "Tab", "space", "Tab", "Tab", "space"]


def press(app, keys):
    app.focus()
    run(["xdotool", "key", "--delay", "40"] + keys)


def focused_name(app):
    for acc in app.find_all(where=lambda acc: "focused" in states_of(acc)):
        return acc.name
    return None


def main():
    app = App()
    with app:
        app.start()
        typed_at = time.monotonic() - app.window_time
        press(app, KEYS)
        typed_for = time.monotonic() - app.window_time
        check(typed_for < 2.5, f"the keys took until {typed_for:.1f} s after the window showed, not within the launch")
        app.wait_for_main_screen(name="Show table of values", role="push button")
        field = app.find(name="Constant C", role="text")
        pause(0.5)
        during = text_of(field)
        focus = focused_name(app)
        check(during == "1.00000", f"keys typed during the launch picture changed the field to {during!r}")
        check(focus == "Graph", f"after keys typed during the launch picture the focus is on {focus!r}, "
              "not the first control")
        check(not app.find_all(name="Stop animating graph", role="push button", where=showing),
              "keys typed during the launch picture pressed Run")

        # The same keys after the picture: taken.
        press(app, KEYS)
        wait_until(lambda: text_of(field) != "1.00000", 5, "the keys after the launch to reach the field")
        after = text_of(field)
        print(f"launch input: keys {' '.join(KEYS)} typed {typed_at:.2f}-{typed_for:.2f} s after the window "
              f"showed left the field {during!r} with the focus on {focus!r}; after the launch they made it "
              f"{after!r} with the focus on {focused_name(app)!r}")


if __name__ == "__main__":
    run_test(main)
