"""The keyboard alone between the screens: the values list takes the focus at every opening, also
after the info screen came and went, and the keys keep moving in it.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_keyboard_screens.py build/sweepgraph
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, run_test, wait_until  # noqa: E402
from harness.atspi import showing, states_of  # noqa: E402

ROW = re.compile(r"f of -?\d+\.\d\d equals -?\d+\.\d\d")
VALUES = "Show table of values"
INFO = "About Sweepgraph"


def main():
    with App() as app:
        app.wait_for_main_screen(name=VALUES, role="push button")
        started = time.monotonic()

        def press_button(name):
            """Puts the focus on the button, as a reader's focus command does, and presses Space."""
            button = app.find(name=name, role="push button", where=showing, timeout=3)
            button.queryComponent().grabFocus()
            wait_until(lambda: "focused" in states_of(button), 3, f"{name!r} to take the focus")
            app.key("space")

        def focus_after(keys, wanted, what):
            with app.listen(["focus:"]) as log:
                sent = time.monotonic()
                app.key(*keys)
                return log.wait_for(lambda e: e.time >= sent and wanted(e.source_name or ""), what, timeout=4)

        def open_list(round_name):
            with app.listen(["focus:"]) as log:
                sent = time.monotonic()
                press_button(VALUES)
                first = log.wait_for(lambda e: e.time >= sent and ROW.fullmatch(e.source_name or ""),
                                     f"{round_name}: a row of the list to take the focus", timeout=4)
            check(first.source_name == "f of -6.28 equals 0.00",
                  f"{round_name}: the focus went to {first.source_name!r}, not the first row")
            down = focus_after(["Down"], lambda name: ROW.fullmatch(name), f"{round_name}: Down to move on")
            check(down.source_name == "f of -6.16 equals -0.77", f"{round_name}: Down went to {down.source_name!r}")
            focus_after(["Tab"], lambda name: name == "Done", f"{round_name}: Tab to go on to Done")
            back = focus_after(["Tab"], lambda name: ROW.fullmatch(name), f"{round_name}: Tab to come back to the list")
            focus_after(["Up"], lambda name: ROW.fullmatch(name) and name != back.source_name,
                        f"{round_name}: Up to move in the list again")
            focus_after(["Escape"], lambda name: name == VALUES, f"{round_name}: Escape to close the list")

        def info_and_back(round_name):
            press_button(INFO)
            app.find(name="Back to the graph", role="push button", where=showing, timeout=4)
            focus_after(["Escape"], lambda name: name == INFO, f"{round_name}: Escape to turn the info screen away")
            wait_until(lambda: not app.find_all(name="Back to the graph"), 3, "the Back button to go away")

        open_list("first opening")
        info_and_back("first info screen")
        open_list("opening after the info screen")
        info_and_back("second info screen")
        info_and_back("third info screen")
        open_list("opening after two info screens")

        print(f"keyboard between the screens: the list took the focus on its first row at all three "
              f"openings, before and after the info screen; {time.monotonic() - started:.1f} s of checks")


if __name__ == "__main__":
    run_test(main)
