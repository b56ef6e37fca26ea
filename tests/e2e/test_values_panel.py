"""The values panel as a user and a screen reader meet it: the Values button slides it up, its
rows read the values of C·x·sin(x) for the C in the field, scrolling brings later rows, the
keyboard focus goes into the panel and back out so that a screen reader follows, and Done
slides it away. Opened again from the keyboard after End and Escape, it starts at its first row,
scrolled to the top; the focused row keeps its name scrolled out of view.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_values_panel.py build/sweepgraph
"""

import math
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, HarnessError, run_test, wait_until  # noqa: E402
from harness.atspi import showing, states_of, text_of  # noqa: E402

ROWS = 100
ROW_HEIGHT = 44
PANEL_TOP = 20                  # the panel's top edge in window points once it is up
DONE_TOP = PANEL_TOP + 7        # where the Done button sits in the panel
TABLE_NAME = "Values of C times x times sine x"
SENTENCE = re.compile(r"f of (-?\d+\.\d\d) equals (-?\d+\.\d\d)")


# Rows of the table for C = 1, worked out once: the point's label, the value's label, the sentence.
# Rows 25 and 75 show a negative zero: x, held as a float, lies just beyond -pi and pi.
WORKED_ROWS = {
    0: ("f(-6.28) = ", "0.00000", "f of -6.28 equals 0.00"),
    1: ("f(-6.16) = ", "-0.77174", "f of -6.16 equals -0.77"),
    2: ("f(-6.03) = ", "-1.50006", "f of -6.03 equals -1.50"),
    25: ("f(-3.14) = ", "-0.00000", "f of -3.14 equals -0.00"),
    49: ("f(-0.13) = ", "0.01575", "f of -0.13 equals 0.02"),
    50: ("f(0.00) = ", "0.00000", "f of 0.00 equals 0.00"),
    51: ("f(0.13) = ", "0.01575", "f of 0.13 equals 0.02"),
    75: ("f(3.14) = ", "-0.00000", "f of 3.14 equals -0.00"),
    98: ("f(6.03) = ", "-1.50006", "f of 6.03 equals -1.50"),
    99: ("f(6.16) = ", "-0.77174", "f of 6.16 equals -0.77"),
}


def row_of_point(point):
    """The row whose x shows as point (two decimals); neighbouring rows lie 0.126 apart."""
    return int(round((point + 2.0 * math.pi) * ROWS / (4.0 * math.pi)))


def visible_rows(app, table):
    """[(row, list item)] of the rows shown whole inside the table, top to bottom (a row cut by the
    table's edge reports only the part of it that shows)."""
    _, top, _, height = app.extents_in_window(table)
    items = []
    for item in app.find_all(role="list item", root=table, where=showing):
        _, y, _, h = app.extents_in_window(item)
        if h == ROW_HEIGHT and y >= top - 1 and y + h <= top + height + 1:
            items.append((y, item))
    items.sort(key=lambda pair: pair[0])
    rows = []
    for _, item in items:
        match = SENTENCE.fullmatch(item.name or "")
        check(match, f"a row of the table reads {item.name!r}, not 'f of X equals Y'")
        rows.append((row_of_point(float(match.group(1))), item))
    return rows


def check_rows(app, rows):
    """The rows shown follow each other, a row height apart; each row's two labels show the point
    and the value that its sentence says, and the worked rows read as worked out. Answers the
    worked rows seen."""
    numbers = [row for row, _ in rows]
    check(numbers == list(range(numbers[0], numbers[0] + len(numbers))),
          f"the rows shown are not consecutive: {numbers}")
    tops = [app.extents_in_window(item)[1] for _, item in rows]
    check(all(b - a == ROW_HEIGHT for a, b in zip(tops, tops[1:])),
          f"the rows are not {ROW_HEIGHT} points apart: their tops are at {tops}")
    for row, item in rows:
        labels = sorted((app.extents_in_window(item.getChildAtIndex(i))[0], item.getChildAtIndex(i))
                        for i in range(item.childCount))
        texts = [label.name for _, label in labels if label.getRoleName() == "label"]
        check(len(texts) == 2, f"row {row} shows the labels {texts}, not a point and a value")
        point, value = texts
        x, v = SENTENCE.fullmatch(item.name).groups()
        check(point == f"f({x}) = ", f"row {row} shows the point {point!r} and says {item.name!r}")
        check(re.fullmatch(r"-?\d+\.\d{5}", value) and value.startswith("-") == v.startswith("-")
              and abs(float(value) - float(v)) <= 0.00501,
              f"row {row} shows the value {value!r} and says {item.name!r}")
        if row in WORKED_ROWS:
            check((point, value, item.name) == WORKED_ROWS[row],
                  f"row {row} reads {(point, value, item.name)}, expected {WORKED_ROWS[row]}")
    return [row for row in numbers if row in WORKED_ROWS]


def open_by_keys(app, values):
    """Values pressed from the keyboard (Space); answers the focus event that comes into the list."""
    with app.listen(["focus:"]) as log:
        pressed = time.monotonic()
        app.key("space")
        focus = log.wait_for(lambda e: e.time >= pressed and e.source_role == "list item",
                             "the focus to come to a row of the opening panel", timeout=5)
    done = app.find(name="Done", role="push button", where=showing)
    wait_until(lambda: app.extents_in_window(done)[1] == DONE_TOP, 3, "the panel to finish sliding up")
    table = app.find(name=TABLE_NAME, where=showing)
    wait_until(lambda: visible_rows(app, table), 3, "the rows to show in the opening panel")
    return focus, table


def focused_row(table):
    """(row, list item) of the one row whose state is focused, or (None, None)."""
    for i in range(table.childCount):
        item = table.getChildAtIndex(i)
        if "focused" in states_of(item):
            return i, item
    return None, None


def keyboard_reopening(app, values):
    """Reopened after the keys left the list far down, the panel starts at its first row, scrolled
    to the top, and that is the row a reader is told of; and the focused row keeps its sentence
    however far the wheel scrolls it out of view."""
    wait_until(lambda: "focused" in states_of(values), 3, "the Values button to hold the focus")
    focus, table = open_by_keys(app, values)
    app.key("End")
    wait_until(lambda: visible_rows(app, table) and visible_rows(app, table)[-1][0] == ROWS - 1, 3,
               "End to bring the last row into view")
    app.key("Escape")
    wait_until(lambda: "focused" in states_of(values), 3, "Escape to bring the focus back to Values")

    focus, table = open_by_keys(app, values)
    reopened = focus.source_name
    check(reopened == WORKED_ROWS[0][2], f"reopened, the focus came to {reopened!r}, not the first row")
    rows = visible_rows(app, table)
    check(rows and rows[0][0] == 0, f"reopened, the list shows rows from {rows[0][0] if rows else None} on")
    row, _ = focused_row(table)
    check(row == 0, f"reopened, row {row} holds the focus")

    # One row down, then the wheel takes the list far from it.
    app.key("Down")
    wait_until(lambda: focused_row(table)[0] == 1, 3, "Down to move the focus to row 1")
    x, y, w, h = app.extents_in_window(table)
    app.click(x + w / 2, y + h / 2, button=5, repeat=20)
    wait_until(lambda: visible_rows(app, table) and visible_rows(app, table)[0][0] > 1, 5,
               "the wheel to scroll row 1 out of view")
    row, item = focused_row(table)
    check(row == 1, f"after the wheel, row {row} holds the focus")
    kept = item.name if item is not None else None
    check(kept == WORKED_ROWS[1][2], f"the focused row scrolled out of view is named {kept!r}")
    app.key("Escape")
    wait_until(lambda: "focused" in states_of(values), 3, "Escape to close the panel again")
    return reopened, kept


def main():
    with App() as app:
        values = app.wait_for_main_screen(name="Show table of values", role="push button")
        started = time.monotonic()
        field = app.find(name="Constant C", role="text")
        check(text_of(field) == "1.00000", f"the field starts with {text_of(field)!r}")

        # Open: the panel slides up and the keyboard focus follows it in.
        with app.listen(["focus:"]) as log:
            clicked = time.monotonic()
            app.click_accessible(values)
            focus_in = log.wait_for(lambda e: e.time >= clicked and e.source_name in (TABLE_NAME, "Done"),
                                    "the focus to move into the values panel", timeout=3)
        done = app.find(name="Done", role="push button", where=showing)
        wait_until(lambda: app.extents_in_window(done)[1] == DONE_TOP, 3, "the panel to finish sliding up")
        opened = time.monotonic() - clicked
        table = app.find(name=TABLE_NAME, where=showing)

        rows = visible_rows(app, table)
        check(len(rows) >= 9, f"only {len(rows)} rows show in the open panel")
        check(rows[0][0] == 0, f"the open panel starts at row {rows[0][0]}, not at row 0")
        seen = check_rows(app, rows)
        views = [(rows[0][0], rows[-1][0])]

        # Scroll with the mouse wheel: later rows come into view, built for the same C, down to the
        # last row.
        def scroll(notches, until, what):
            x, y, w, h = app.extents_in_window(table)
            app.click(x + w / 2, y + h / 2, button=5, repeat=notches)

            def scrolled():
                rows = visible_rows(app, table)
                return rows if rows and until(rows) else None
            return wait_until(scrolled, 5, what)

        for notches, until, what in (
                (8, lambda rows: rows[0][0] >= 20, "rows from 20 on to scroll into view"),
                (8, lambda rows: rows[0][0] >= 45, "rows from 45 on to scroll into view"),
                (8, lambda rows: rows[0][0] >= 70, "rows from 70 on to scroll into view"),
                (40, lambda rows: rows[-1][0] == ROWS - 1, "the last row to scroll into view")):
            rows = scroll(notches, until, what)
            seen += check_rows(app, rows)
            views.append((rows[0][0], rows[-1][0]))
        check(sorted(seen) == sorted(WORKED_ROWS), f"of the worked rows only {seen} came into view")

        # Close: the panel slides away, its rows stop showing, the focus goes back to the main screen.
        with app.listen(["focus:"]) as log:
            clicked = time.monotonic()
            app.click_accessible(done)
            # Back to where it was when the panel opened: the Values button that was clicked.
            focus_out = log.wait_for(lambda e: e.time >= clicked and e.source_name == values.name,
                                     "the focus to come back to the Values button", timeout=3)
        wait_until(lambda: not app.find_all(role="list item", where=showing), 3,
                   "the rows to stop showing once the panel is closed")
        check(not app.find_all(name="Done", where=showing), "the Done button still shows after closing")
        try:
            wait_until(lambda: showing(values), 3, "the Values button to show again after closing")
        except HarnessError as error:
            raise HarnessError(f"{error}; its states: {sorted(states_of(values))}") from None

        reopened, kept = keyboard_reopening(app, values)

        print(f"values panel: up in {opened:.2f} s, focus in to [{focus_in.source_role}] "
              f"{focus_in.source_name!r}; rows {', '.join(f'{a}-{b}' for a, b in views)} read right for C = 1 "
              f"(worked rows {seen}); focus back to "
              f"[{focus_out.source_role}] {focus_out.source_name!r} "
              f"{focus_out.time - clicked:.2f} s after Done; reopened by the keys on {reopened!r}; "
              f"the focused row scrolled out of view reads {kept!r}; {time.monotonic() - started:.1f} s of checks")


if __name__ == "__main__":
    run_test(main)
