"""The constant C through its two controls, seen on the screen: dragging the slider writes C into
the field with five decimals and redraws the graph; typing into the field moves the slider and
redraws the graph; text that is not a number gives C = 0, a flat line along the middle.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_constant_input.py build/sweepgraph
"""

import os
import re
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.graph import CURVE_GREY as GREY, GRAPH, WHITE, curve_changed  # noqa: E402
from harness.program import App  # noqa: E402
from harness.session import check, HarnessError, run_test, wait_until  # noqa: E402
from harness.atspi import text_of, type_into, value_of  # noqa: E402

GRAPH_MIDDLE_ROW = GRAPH[1] + GRAPH[3] // 2
BORDER = 4                      # the 3-point border and its anti-aliased edge
MAIN_BACKGROUND = (236, 240, 245)
C_MIN, C_MAX = -2.0, 2.0        # the slider's range
SLIDER_STEPS = 10000            # the thumb's positions over the range


def in_graph(rect):
    """A window rectangle in the coordinates of a screenshot of GRAPH."""
    return (rect[0] - GRAPH[0], rect[1] - GRAPH[1], rect[2], rect[3])


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def slider_constant(position):
    """The C a slider at the given step stands for, as the program computes it in floats."""
    fraction = f32(f32(position) / f32(SLIDER_STEPS))
    return f32(C_MIN + f32((C_MAX - C_MIN) * fraction))


def thumb_columns(app, slider_rect):
    """The window x range of the slider's thumb: the columns where the control differs from the
    background in the few rows above its groove, which only the thumb reaches into."""
    x, y, w, h = slider_rect
    top = int(y + h / 2) - 7
    shot = app.screenshot(rect=(x, top, w, 4))
    columns = {px for px, _, colour in shot.pixels()
               if max(abs(a - b) for a, b in zip(colour, MAIN_BACKGROUND)) > 6}
    check(columns, f"no slider thumb visible in rows {top} to {top + 3} (see {shot.path})")
    check(max(columns) - min(columns) < 40, f"the slider thumb looks {max(columns) - min(columns)} points wide")
    return x + min(columns), x + max(columns)


def redrawn(app, before, what):
    """Waits until the graph area differs clearly from `before`; answers the new picture and how
    many pixels changed."""
    after = app.wait_for_picture(lambda shot: curve_changed(before, shot), f"the graph to be redrawn {what}",
                                 timeout=3, rect=GRAPH)
    return after, curve_changed(before, after)


# C = 0 draws a line along the middle from the left margin (10 points in) to the last sample (about
# 263 points in), so the middle row is blank just inside the border at both ends.
INSIDE_BORDER = (GRAPH[0] + BORDER, GRAPH[1] + BORDER, GRAPH[2] - 2 * BORDER, GRAPH[3] - 2 * BORDER)
FLAT_LINE = (GRAPH[0] + 12, GRAPH_MIDDLE_ROW, 248, 1)
FLAT_LINE_ENDS = [(GRAPH[0] + BORDER, GRAPH_MIDDLE_ROW - 2, 4, 4), (GRAPH[0] + 268, GRAPH_MIDDLE_ROW - 2, 8, 4)]
FLAT_LINE_BAND = (GRAPH_MIDDLE_ROW - 6, GRAPH_MIDDLE_ROW + 6)


def flat_middle_line(shot):
    """Whether a screenshot of GRAPH shows the flat line of C = 0 on white and nothing else."""
    grey = shot.count_matching(GREY, rect=in_graph(FLAT_LINE), tolerance=40)
    blank_ends = all(shot.count_matching(WHITE, rect=in_graph(end)) == end[2] * end[3] for end in FLAT_LINE_ENDS)
    white = 0
    total = 0
    for _, y, colour in shot.pixels(in_graph(INSIDE_BORDER)):
        if FLAT_LINE_BAND[0] <= y + GRAPH[1] <= FLAT_LINE_BAND[1]:
            continue
        total += 1
        white += colour == WHITE
    return grey >= 0.95 * FLAT_LINE[2] and blank_ends and white >= 0.99 * total


def main():
    with App() as app:
        field = app.wait_for_main_screen(name="Constant C", role="text")
        slider = app.find(name="Constant C", role="slider")
        started = time.monotonic()
        initial_text = text_of(field)
        initial_position = value_of(slider)
        check(initial_text == "1.00000", f"the field starts with {initial_text!r}, expected '1.00000'")

        first = app.screenshot(rect=GRAPH)

        # Drag the thumb to a fifth of the way along with real pointer events.
        slider_rect = app.extents_in_window(slider)
        left, right = thumb_columns(app, slider_rect)
        thumb_width = right - left + 1
        press = ((left + right) / 2, slider_rect[1] + slider_rect[3] / 2)
        drop = (slider_rect[0] + 0.2 * slider_rect[2], press[1])
        app.drag(press, drop, steps=12)
        span = slider_rect[2] - thumb_width
        implied = C_MIN + (C_MAX - C_MIN) * (drop[0] - (slider_rect[0] + thumb_width / 2)) / span

        def settled():
            # The field and the slider agree once the pointer has been released. The slider's
            # accessible value is C, one of the values its thumb's positions stand for.
            value, text = value_of(slider), text_of(field)
            if value == initial_position or text == initial_text:
                return None
            position = int(round((value - C_MIN) / (C_MAX - C_MIN) * SLIDER_STEPS))
            if value != slider_constant(position) or text != "%0.5f" % value or abs(value - implied) >= 0.15:
                return None
            return position, text

        try:
            position, text = wait_until(settled, 5, f"the field to show the value of the slider dragged "
                                                    f"to where C is about {implied:.2f}")
        except HarnessError as error:
            raise HarnessError(f"{error}; the slider is at step {value_of(slider)} and the field shows "
                               f"{text_of(field)!r}") from None
        check(re.fullmatch(r"-?\d\.\d{5}", text), f"after the drag the field shows {text!r}, not '%0.5f'")

        second, dragged_changes = redrawn(app, first, "after the drag")

        # Type a value: the slider follows and the graph is redrawn.
        type_into(app, field, "-1.5")
        wait_until(lambda: value_of(slider) == -1.5, 3, "the slider to move to C = -1.5")
        typed_position = int(round((value_of(slider) - C_MIN) / (C_MAX - C_MIN) * SLIDER_STEPS))
        check(typed_position != position, "the slider did not move when -1.5 was typed")
        third, typed_changes = redrawn(app, second, "for C = -1.5")

        # Text that is not a number counts as 0: the curve is a flat line along the middle.
        type_into(app, field, "abc")
        wait_until(lambda: value_of(slider) == 0.0, 3, "the slider to go to C = 0")

        try:
            app.wait_for_picture(flat_middle_line, "a flat grey line along the middle of a white graph",
                                 timeout=3, rect=GRAPH)
        except HarnessError:
            shot = app.screenshot(rect=GRAPH)
            grey = shot.count_matching(GREY, rect=in_graph(FLAT_LINE), tolerance=40)
            raise HarnessError(f"for 'abc' the graph is not a flat middle line from margin to margin: "
                               f"{grey} of {FLAT_LINE[2]} middle-row pixels are grey (see {shot.path})") from None

        print(f"constant input: drag -> {text} (slider step {position}, {dragged_changes} pixels changed), "
              f"typed -1.5 -> slider step {typed_position} ({typed_changes} pixels changed), "
              f"'abc' -> flat line; {time.monotonic() - started:.1f} s of checks")


if __name__ == "__main__":
    run_test(main)
