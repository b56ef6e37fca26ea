"""A blind user's walk through Sweepgraph with Orca and the keyboard only, asserting on what Orca
says at each step: launch, the graph and its trace mode, the slider, the text field, the buttons,
run and stop, the sweep (no flood), the values panel and the info screen.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_orca.py build/sweepgraph

One Orca and one program run through all the scenarios, in the order a person would meet them.
"""

import math
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, pause, run, run_test, wait_until  # noqa: E402
from harness.atspi import extents, states_of, text_of  # noqa: E402
from harness.orca import Orca  # noqa: E402

GUIDE_START = "Sweepgraph plots f(x) = (C ÷ x) · tan(x) from −2π to 2π"


# What rows of the values table are read by for C = 0.5, worked out once.
ROW_SENTENCES = {
    0: "f of -6.28 equals 0.00.",
    1: "f of -6.16 equals -0.39.",
    2: "f of -6.03 equals -0.75.",
    99: "f of 6.16 equals -0.39.",
}
ROW_SENTENCE = re.compile(r"f of (-?\d+\.\d\d) equals -?\d+\.\d\d\.")


def row_of_sentence(sentence):
    """The row whose x a row's sentence says (two decimals); neighbouring rows lie 0.126 apart."""
    return int(round((float(ROW_SENTENCE.fullmatch(sentence).group(1)) + 2.0 * math.pi) * 100 / (4.0 * math.pi)))


class Walk:
    def __init__(self, orca, app):
        self.orca, self.app = orca, app
        self.log = []  # (step, [utterances]) for the report

    def press(self, key, expect, timeout=8):
        """Presses key and waits until Orca says something containing `expect` (or satisfying it).
        Returns everything said since the press, once Orca has gone quiet for a moment."""
        mark = self.orca.mark()
        if key.startswith("shift+"):
            # A chord sent all at once may reach the program before Orca has let the Shift
            # through; hold Shift as a person does.
            self.app.focus()
            run(["xdotool", "keydown", "Shift_L"])
            pause(0.15)
            run(["xdotool", "key", key.split("+", 1)[1]])
            pause(0.05)
            run(["xdotool", "keyup", "Shift_L"])
        else:
            self.app.key(key)
        self.orca.wait_for(expect, since=mark, timeout=timeout)
        said = self.settle(mark)
        self.log.append((key, said))
        return said

    def settle(self, mark, quiet=0.6, limit=4.0):
        """What was said from mark on, once nothing new came for `quiet` seconds."""
        deadline = time.monotonic() + limit
        count = -1
        while time.monotonic() < deadline:
            words = self.orca.words(mark)
            if len(words) == count:
                break
            count = len(words)
            pause(quiet)
        return self.orca.words(mark)

    def spoken(self, said):
        """The utterances without Orca's echo of the pressed keys (a key's name and a blank)."""
        return [w for w in said if not w.endswith(" ")]


def check_said_plainly(said, text):
    """`text` was said as the program words it: alone in its utterance (Orca closes it with a full
    stop), with no role such as "notification" before it."""
    heard = [w for w in said if text in w]
    check(heard and all(w.rstrip(".") == text.rstrip(".") for w in heard),
          f"{text!r} should be said as it is, with nothing before it: {said}")


def scenario_launch(walk):
    said = walk.orca.wait_for("Graph image.", since=0, timeout=15)
    said = walk.spoken(walk.settle(0))
    check("Sweepgraph frame." in said, f"the window is not announced by name: {said}")
    check(said.count("Graph image.") == 1 and not any("panel" in w or "filler" in w for w in said),
          f"the graph should be spoken once, as its image element, and its container not at all: {said}")
    check(not any("notification" in w or w in ("Stopped.", "Sweeping.") for w in said),
          f"a status was announced at launch: {said}")
    walk.log.append(("launch", said))


def scenario_graph(walk):
    names = ["f of negative pi over 2 push button.", "f of 0 push button.", "f of pi over 2 push button."]
    for name in names:
        said = walk.press("Right", name)
        check(walk.spoken(said) == [name], f"Right arrow on the graph said {said}, expected only {name!r}")
    said = walk.press("Left", "f of 0 push button.")
    said = walk.press("Up", "f of negative pi over 2 push button.")
    said = walk.press("Up", "Graph image.")
    check(walk.spoken(said) == ["Graph image."], f"Up back to the graph area said {said}")


def reading(x):
    """What trace mode says of the point at x for C = 1, from the formula."""
    return f"x equals {x:.2f}, f equals {math.tan(x) / x:.2f}"


def scenario_trace(walk):
    # On the graph area, C = 1. The samples lie 0.35 apart from -2 pi (rounded to floats).
    said = walk.press("t", "Trace mode. Left and right move along the curve. Escape leaves.")
    check_said_plainly(said, "Trace mode. Left and right move along the curve. Escape leaves.")
    for x in (-5.93318558, -5.58318567, -5.23318577):
        said = walk.press("Right", reading(x))
        check_said_plainly(said, reading(x))
        check(not any("push button" in w for w in said), f"Right in trace mode moved the focus: {said}")
    said = walk.press("End", reading(5.96681261))
    check_said_plainly(said, reading(5.96681261))
    said = walk.press("Escape", "Trace mode off.")
    check_said_plainly(said, "Trace mode off.")
    check(not any("push button" in w or "frame" in w for w in said), f"Escape left trace mode and more: {said}")
    # Escape again: nothing is open, so nothing closes and the focus stays on the graph, whose
    # elements the arrows walk again.
    mark = walk.orca.mark()
    walk.app.key("Escape")
    said = walk.spoken(walk.settle(mark))
    check(not said, f"a second Escape should change nothing: {said}")
    said = walk.press("Right", "f of negative pi over 2 push button.")
    said = walk.press("Left", "Graph image.")


def check_left_quietly(said, step):
    """Leaving the field says where the focus went, and nothing of the field's selection."""
    check(not any("unselected" in w.lower() for w in said), f"{step} said the field's text was unselected: {said}")


def scenario_slider(walk):
    said = walk.press("Tab", "Constant C text.")
    said = walk.press("Tab", "Constant C slider")
    check_left_quietly(said, "Tab out of the field")
    slider = [w for w in said if w.startswith("Constant C slider")][0]
    check(slider == "Constant C slider 1.00000.",
          f"the slider reads {slider!r}, expected 'Constant C slider 1.00000.' (C once, 'slider' once)")
    said = walk.press("Home", "-2.00000")
    check(walk.spoken(said) == ["-2.00000"], f"Home on the slider said {said}, expected '-2.00000'")
    said = walk.press("End", "2.00000")
    check(walk.spoken(said) == ["2.00000"], f"End on the slider said {said}, expected '2.00000'")
    # The user's own moves are each spoken.
    for value in ("1.96000", "1.92000", "1.88000"):
        said = walk.press("Left", value)
        check(walk.spoken(said) == [value], f"Left on the slider said {said}, expected {value!r}")


def scenario_text_field(walk):
    said = walk.press("shift+Tab", "Constant C text.")
    field = walk.app.find(name="Constant C", role="text")
    walk.app.key("ctrl+a")
    walk.app.type_text("0.5")
    wait_until(lambda: text_of(field) == "0.5", 5, "the field to read 0.5")
    mark = walk.orca.mark()
    walk.app.key("Return")
    walk.log.append(("Return", walk.settle(mark)))
    # Return ends editing and keeps the focus on the field: Tab goes on to the slider, which the
    # committed value has moved.
    said = walk.press("Tab", "Constant C slider")
    check("Constant C slider 0.50000." in said,
          f"after Return in the field, Tab should reach the slider at 0.50000: {said}")
    check(not any("Constant C text" in w for w in said), f"Tab after Return stayed on the field: {said}")
    check_left_quietly(said, "Tab out of the field after Return")


def scenario_values_panel(walk, table_extents):
    said = walk.press("Tab", "Start animating graph push button.")
    said = walk.press("Tab", "Show table of values push button.")
    said = walk.press("Return", "equals")  # Return presses a focused button
    spoken = walk.spoken(said)
    check("List with 100 items." in spoken, f"the values panel is not spoken as a list of 100 rows: {said}")
    check(spoken[-1] == ROW_SENTENCES[0], f"the first row reads {spoken[-1]!r}, expected {ROW_SENTENCES[0]!r}")
    rows_per_page = None
    for key, row in (("Down", 1), ("Down", 2), ("Up", 1), ("Next", None), ("End", 99), ("Prior", None),
                     ("Home", 0)):
        said = walk.spoken(walk.press(key, "equals"))
        check(len(said) == 1 and ROW_SENTENCE.fullmatch(said[0]), f"{key} in the table said {said}")
        if row is None:
            row = row_of_sentence(said[0])
            rows_per_page = rows_per_page or row - 1
        else:
            check(said[0] == ROW_SENTENCES[row],
                  f"{key} in the table said {said[0]!r}, expected row {row}: {ROW_SENTENCES[row]!r}")
        rect = table_extents(row)
        check(rect is not None, f"after {key} row {row} of the table does not have the focus")
        (rx, ry, rw, rh), (tx, ty, tw, th) = rect
        check(tx <= rx and rx + rw <= tx + tw and ty <= ry and ry + rh <= ty + th,
              f"the focused row lies at {(rx, ry, rw, rh)}, outside the table at {(tx, ty, tw, th)}")
    check(rows_per_page and rows_per_page > 1, "Page Down did not move by a page")
    # Tab stays within the panel.
    said = walk.press("Tab", "Done push button.")
    said = walk.press("Tab", "List with 100 items.")
    said = walk.press("shift+Tab", "Done push button.")
    said = walk.press("shift+Tab", "List with 100 items.")
    # Escape closes it as Done does; the focus is back on the Values button.
    said = walk.press("Escape", "Show table of values push button.")
    # Done with Space, too.
    walk.press("Return", "List with 100 items.")
    walk.press("Tab", "Done push button.")
    said = walk.press("space", "Show table of values push button.")
    # Left on its last row, the panel opens again on its first.
    walk.press("Return", "equals")
    said = walk.spoken(walk.press("End", "equals"))
    check(said == [ROW_SENTENCES[99]], f"End in the table said {said}")
    walk.press("Escape", "Show table of values push button.")
    said = walk.spoken(walk.press("Return", "equals"))
    check(said[-1] == ROW_SENTENCES[0], f"reopened after End, the panel reads {said[-1]!r}, not the first row")
    # The focused row, scrolled far out of view by the wheel, is still read by its sentence.
    walk.press("Down", ROW_SENTENCES[1])
    table = walk.app.find(name="Values of C times x times sine x", role="list")
    x, y, w, h = walk.app.extents_in_window(table)
    walk.app.click(x + w / 2, y + h / 2, button=5, repeat=20)
    pause(1.0)
    said = walk.press("KP_Enter", "of 100")
    check(any(ROW_SENTENCES[1].rstrip(".") in w for w in said),
          f"where am I on the focused row scrolled out of view said {said}, not {ROW_SENTENCES[1]!r}")
    walk.press("Escape", "Show table of values push button.")


def scenario_info_screen(walk):
    said = walk.press("Tab", "Show table of values push button.")
    said = walk.press("Tab", "About Sweepgraph push button.")
    # The info screen is a dialog named by its heading; Orca reads the heading and the guide, and
    # then the Back button, which has the focus.
    said = walk.press("Return", "Back to the graph push button.")
    spoken = walk.spoken(said)
    check(spoken[0].startswith("Sweepgraph dialog " + GUIDE_START),
          f"opening the info screen should read its heading and guide first: {said}")
    check(spoken[-1] == "Back to the graph push button.", f"the Back button should have the focus: {said}")
    said = walk.press("Tab", lambda w: w.startswith(GUIDE_START))
    said = walk.press("Tab", "Back to the graph push button.")
    said = walk.press("Escape", "About Sweepgraph push button.")
    check(not any(w.startswith(GUIDE_START) for w in said), f"the guide was read again on the way back: {said}")


def scenario_run_and_stop(walk):
    """Run: the stop control takes the focus, unavailable while locked, and the state is spoken;
    the sweep floods nothing; Stop: the run control takes the focus back."""
    walk.press("shift+Tab", "Start animating graph push button.")
    output_before = len(walk.app.output())
    said = walk.press("Return", "Sweeping.")
    check_said_plainly(said, "Sweeping.")
    spoken = walk.spoken(said)
    check(spoken[:2] == ["Stop animating graph push button grayed.", "Toggles animation."],
          f"after Run the stop button should take the focus, locked, with its hint: {said}")
    check("Show table of values push button." not in spoken, f"the focus passed by the Values button: {said}")
    stop_button = walk.app.find(name="Stop animating graph", role="push button",
                                where=lambda a: "showing" in states_of(a))

    # The sweep moves the slider 50 times a second; with the focus on the slider, Orca hears of it
    # about once a second, and keys are handled at once.
    said = walk.press("shift+Tab", "Constant C slider")
    mark = walk.orca.mark()
    start = time.monotonic()
    pause(3.0)
    during = walk.orca.spoken(mark)
    elapsed = time.monotonic() - start
    walk.log.append(("(3 s of sweep, focus on the slider)", [w for _, w in during]))
    check(1 <= len(during) <= elapsed / 1.0 + 1,
          f"in {elapsed:.1f} s of sweep Orca said {len(during)} things: {[w for _, w in during]}")
    check(all(re.fullmatch(r"-?\d\.\d{5}", w) for _, w in during), f"the sweep said {during}")
    pressed = time.monotonic()
    said = walk.press("Tab", "Stop animating graph push button", timeout=3)
    check(time.monotonic() - pressed < 2.5, "Orca took too long to follow Tab during the sweep")

    wait_until(lambda: "sensitive" in states_of(stop_button), 8, "the stop button to unlock")
    said = walk.press("space", "Stopped.")
    check_said_plainly(said, "Stopped.")
    spoken = walk.spoken(said)
    check(spoken[:2] == ["Start animating graph push button grayed.", "Toggles animation."],
          f"after Stop the run button should take the focus, locked, with its hint: {said}")
    during_sweep = walk.app.output()[output_before:]
    check("keyEventError" not in during_sweep, "key events timed out in the program during the sweep:\n"
          + during_sweep)


def focused_row_extents(app, row):
    """((row extents), (table extents)) when row `row` of the values table has the focus, else None."""
    table = app.find(name="Values of C times x times sine x", role="list")
    check(table.childCount == 100, f"the values table has {table.childCount} rows, expected 100")
    acc = table.getChildAtIndex(row)
    if "focused" not in states_of(acc):
        return None
    return extents(acc), extents(table)


def main():
    with Orca() as orca:
        with App() as app:
            app.wait_for_main_screen()
            app.focus()
            walk = Walk(orca, app)
            try:
                scenario_launch(walk)
                scenario_graph(walk)
                scenario_trace(walk)
                scenario_slider(walk)
                scenario_text_field(walk)
                scenario_values_panel(walk, lambda row: focused_row_extents(app, row))
                scenario_run_and_stop(walk)
                scenario_info_screen(walk)
            finally:
                for step, said in walk.log:
                    print(f"{step:>12}: {said}")
    print("ok: Orca reads the launch, graph, trace mode, slider, field, values panel, info screen, run and stop")


if __name__ == "__main__":
    run_test(main)
