"""The pointer over the graph, with real pointer events: a dot in the palette's highlight colour sits
on the curve at the pointer's x, whatever the pointer's y, with a label of the point inside the
graph's frame; with the pointer anywhere else, beside the graph or off the window, the graph is
the picture it was before the pointer came, to the level of rounding on the curve's edges.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_pointer_trace.py build/sweepgraph

The label's text cannot be read off the screen here. What this test shows of it: a box in the
highlight colour with text in the highlighted-text colour, inside the frame along its top and clear
of the dot; other text for another x; the very same pixels again for the same x. The text itself,
"x = ..., f(x) = ...", is checked offscreen in tests/unit/TraceModeTest.cpp.
"""

import math
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.graph import CURVE_GREY, GRAPH, WHITE, curve_changed, describe_curve, shows_curve  # noqa: E402
from harness.program import App  # noqa: E402
from harness.screen import count_differences  # noqa: E402
from harness.session import HarnessError, check, run, run_test, wait_until  # noqa: E402
from harness.atspi import text_of, type_into  # noqa: E402

HIGHLIGHT = (48, 140, 198)      # the palette's highlight: the dot and the label's box
ON_HIGHLIGHT = WHITE            # the palette's highlighted text: the dot's ring and the label's text
HIGHLIGHT_TOLERANCE = 24        # per channel; keeps the anti-aliased rims out
BORDER = 3                      # the graph's black border, inside which everything of the mark lies
INSIDE = (BORDER, BORDER, GRAPH[2] - BORDER, GRAPH[3] - BORDER)   # x0, y0, x1, y1 in the graph
DOT_RADIUS = 4                  # the dot with its ring; its highlight core is smaller
CENTRE_TOLERANCE = 2.0          # points between the dot's centre as seen and as worked out
# Levels per channel by which the graph without the mark may differ from the picture before the
# pointer came: the curve's smoothed edge pixels come out a level apart depending on how much of
# the graph is repainted at once (seen: 251 edge pixels, each one level off, after the repaint that
# takes the mark away). A leftover of the mark, or a curve moved by a tenth of a point, differs by
# tens of levels.
REPAINT_ROUNDING = 2

CONSTANT = "1.5"                # typed into the field: not the first value, so the curve is redrawn

# Where the pointer goes, in the graph's points: (what, x, y). Each x lies near one of the curve's
# samples (so the drawn segments pass within a point of the formula's value there) and far from the
# poles of tan; each y is far from the curve's, so the dot is shown to sit on the curve and not
# under the pointer.
POINTER_SPOTS = [
    ("right of the middle, the curve below the middle line", 155, 40),
    ("further right, the curve above the middle line", 191, 160),
    ("left of the middle, the curve below the middle line", 126, 60),
]
BESIDE_GRAPH = (GRAPH[0] - 10, GRAPH[1] + GRAPH[3] // 2)   # in window points, just left of its frame


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def curve_point(c, graph_x):
    """The point of the curve at a column of the graph, worked out from what the graph draws:
    -2 pi on the left margin (10 points in) and 2 pi on the right one (10 points from the right
    edge); g(x) = (C / x) tan(x), C / x in float, times tan(x) in double, rounded to a float; seven
    units over the height, positive values below the middle. Returns (x, g, y) with y in the
    graph's points."""
    two_pi = 2.0 * math.pi
    x = f32((graph_x - 10.0) / (GRAPH[2] - 20.0) * (2.0 * two_pi) - two_pi)
    g = f32(f32(f32(c) / x) * math.tan(x))
    mid, height = f32(GRAPH[3] / 2.0), f32(GRAPH[3])
    y = f32(mid + f32(height * f32(g / f32(7.0))))
    return x, g, y


def distance_to_pole(x):
    """How far x lies from the nearest odd multiple of pi / 2, where tan has its poles."""
    return abs(x - (math.pi / 2 + round((x - math.pi / 2) / math.pi) * math.pi))


def label_text(x, g):
    # Only for the messages: what the label is meant to say.
    return "x = %.2f, f(x) = %.2f" % (x, g)


def close(colour, target, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, target))


def highlight_blobs(shot):
    """The groups of touching pixels (8 neighbours) of a screenshot of GRAPH in the highlight
    colour, largest first, each as a list of (x, y)."""
    lit = {(x, y) for x, y, colour in shot.pixels() if close(colour, HIGHLIGHT, HIGHLIGHT_TOLERANCE)}
    blobs = []
    while lit:
        seed = lit.pop()
        blob, todo = [seed], [seed]
        while todo:
            x, y = todo.pop()
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    neighbour = (x + dx, y + dy)
                    if neighbour in lit:
                        lit.remove(neighbour)
                        blob.append(neighbour)
                        todo.append(neighbour)
        blobs.append(blob)
    return sorted(blobs, key=len, reverse=True)


def box_of(blob):
    """(x0, y0, x1, y1) of a blob, x1 and y1 one past its last column and row."""
    xs, ys = [x for x, _ in blob], [y for _, y in blob]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def describe_blobs(blobs):
    return ", ".join(f"{len(b)} pixels in {box_of(b)}" for b in blobs) or "none"


def mark_of(shot):
    """The dot and the label box a screenshot of GRAPH shows: (dot blob, label box), each None when
    missing. The label box is the one wide blob (the holes of its letters, such as the inside of a
    0, are blobs of their own within it); the dot is the one small round blob outside it."""
    blobs = [b for b in highlight_blobs(shot) if len(b) >= 4]
    wide = [b for b in blobs if box_of(b)[2] - box_of(b)[0] > 40]
    check(len(wide) <= 1, f"the highlight colour forms more than one wide shape: {describe_blobs(wide)} "
                          f"(see {shot.path})")
    label = box_of(wide[0]) if wide else None

    def in_label(blob):
        x0, y0, x1, y1 = box_of(blob)
        return label is not None and label[0] <= x0 and label[1] <= y0 and x1 <= label[2] and y1 <= label[3]
    others = [b for b in blobs if not in_label(b)]
    dots = [b for b in others if box_of(b)[2] - box_of(b)[0] <= 2 * DOT_RADIUS + 2
            and box_of(b)[3] - box_of(b)[1] <= 2 * DOT_RADIUS + 2]
    check(len(dots) <= 1 and len(dots) == len(others),
          f"the highlight colour forms other shapes than one dot and one label: {describe_blobs(blobs)} "
          f"(see {shot.path})")
    return (dots[0] if dots else None), label


def settled_picture(app, before, changed, what, timeout=10):
    """Takes screenshots of GRAPH until one differs from `before` as `changed` says and the next
    one is the same; returns that picture."""
    last = []

    def look(shot):
        still = bool(last) and count_differences(last[-1], shot) == 0
        last[:] = [shot]
        return still and changed(before, shot)
    return app.wait_for_picture(look, what, timeout=timeout, rect=GRAPH)


def any_difference(before, after):
    return count_differences(before, after) > 0


def picture_again(app, expected, what, tolerance=0, timeout=10):
    """Waits until a screenshot of GRAPH is `expected`, pixel for pixel within `tolerance` levels;
    fails saying how it differs."""
    try:
        return app.wait_for_picture(lambda shot: count_differences(expected, shot, tolerance=tolerance) == 0,
                                    what, timeout=timeout, rect=GRAPH)
    except HarnessError:
        shot = app.screenshot(rect=GRAPH)
        blobs = highlight_blobs(shot)
        raise HarnessError(f"{what}: {count_differences(expected, shot, tolerance=tolerance)} pixels of the "
                           f"graph differ by more than {tolerance} levels from {expected.path}; "
                           f"highlight-coloured pixels: {describe_blobs(blobs)} (see {shot.path})") from None


def off_the_window(app):
    """A window-relative point to the right of the window, on the screen."""
    out = run(["xdotool", "getdisplaygeometry"])
    screen_width = int(out.split()[0])
    wx, wy, ww, wh = app.geometry()
    room = screen_width - (wx + ww)
    check(room >= 20, f"no room for the pointer right of the window: the screen is {screen_width} wide, "
                      f"the window at {wx} is {ww} wide")
    return ww + room // 2, wh // 2


def check_dot(shot, reference, c, spot):
    """The dot sits on the curve at the pointer's x; answers its centre as seen."""
    what, px, py = spot
    x, g, y = curve_point(c, px)
    dot, _ = mark_of(shot)
    check(dot is not None, f"with the pointer {what} ({px}, {py}) no dot in the highlight colour is seen: "
                           f"{describe_blobs(highlight_blobs(shot))} (see {shot.path})")
    # A pixel covers one point from its corner, so a disc about (X, Y) has its pixels' mean at
    # (X - 0.5, Y - 0.5).
    seen = (sum(p[0] for p in dot) / len(dot) + 0.5, sum(p[1] for p in dot) / len(dot) + 0.5)
    check(math.hypot(seen[0] - px, seen[1] - y) <= CENTRE_TOLERANCE,
          f"with the pointer {what} at graph x {px} (x = {x:.4f}, g = {g:.4f}) the dot's centre is at "
          f"({seen[0]:.2f}, {seen[1]:.2f}), expected ({px}, {y:.2f}) (see {shot.path})")
    # The drawn curve passes under it: its grey is within a couple of points in the picture without
    # the mark.
    near = (int(px) - 3, int(y) - 3, 7, 7)
    check(reference.count_matching(CURVE_GREY, rect=near, tolerance=40) > 0,
          f"the curve's grey does not pass by the dot's place ({px}, {y:.1f}) in the picture without "
          f"it (see {reference.path})")
    return seen


def check_label(shot, seen_dot, spot):
    """The label: a box in the highlight colour inside the frame, along its top, clear of the dot,
    with text in the highlighted-text colour. Answers its box."""
    what, px, py = spot
    _, box = mark_of(shot)
    check(box is not None, f"with the pointer {what} no label box in the highlight colour is seen: "
                           f"{describe_blobs(highlight_blobs(shot))} (see {shot.path})")
    x0, y0, x1, y1 = box
    check(INSIDE[0] <= x0 and INSIDE[1] <= y0 and x1 <= INSIDE[2] and y1 <= INSIDE[3],
          f"the label's box {box} reaches out of the frame's inside {INSIDE} (see {shot.path})")
    check(y0 <= INSIDE[1] + 8 and y1 - y0 <= 40,
          f"the label's box {box} does not lie along the top of the graph (see {shot.path})")
    covers = x0 - DOT_RADIUS <= seen_dot[0] <= x1 + DOT_RADIUS and y0 - DOT_RADIUS <= seen_dot[1] <= y1 + DOT_RADIUS
    check(not covers,
          f"the label's box {box} covers the dot at ({seen_dot[0]:.1f}, {seen_dot[1]:.1f}) (see {shot.path})")
    # The letters are thin and smoothed: few pixels have their full colour, many come near it.
    text = shot.count_matching(ON_HIGHLIGHT, rect=(x0, y0, x1 - x0, y1 - y0), tolerance=60)
    check(text >= 60, f"the label's box {box} holds only {text} pixels of text colour (see {shot.path})")
    return box


def main():
    c = float(CONSTANT)
    for what, px, py in POINTER_SPOTS:
        x, g, y = curve_point(c, px)
        # The spots are meant to show the dot well inside the frame, at a point the curve has.
        check(distance_to_pole(x) > 0.5 and 20 < y < GRAPH[3] - 20 and abs(py - y) > 40,
              f"the spot {what} is a poor choice: x = {x:.3f}, the curve at y = {y:.1f}, the pointer at {py}")

    with App() as app:
        field = app.wait_for_main_screen(name="Constant C", role="text")
        started = time.monotonic()
        first = app.screenshot(rect=GRAPH)

        # The picture to come back to: the curve for the typed constant, with the pointer off the
        # window.
        type_into(app, field, CONSTANT)
        away = off_the_window(app)
        app.move(*away)
        reference = settled_picture(app, first, curve_changed, f"the graph to be redrawn for C = {CONSTANT}")
        check(shows_curve(reference), f"the graph does not show the curve: {describe_curve(reference)}")
        stray = highlight_blobs(reference)
        check(not stray, f"with the pointer away the graph shows the highlight colour: {describe_blobs(stray)} "
                         f"(see {reference.path})")

        # The pointer over the graph: the dot and the label, for each spot in turn.
        marked = []
        for spot in POINTER_SPOTS:
            what, px, py = spot
            app.move(GRAPH[0] + px, GRAPH[1] + py)
            before = marked[-1][0] if marked else reference
            shot = settled_picture(app, before, any_difference, f"the mark for the pointer {what}")
            seen = check_dot(shot, reference, c, spot)
            box = check_label(shot, seen, spot)
            marked.append((shot, box))

        # The first two labels sit at the same place and say other things: their pixels differ.
        (shot_a, box_a), (shot_b, box_b) = marked[0], marked[1]
        texts = [label_text(*curve_point(c, px)[:2]) for _, px, _ in POINTER_SPOTS[:2]]
        check(texts[0] != texts[1], f"the first two spots would have the same label {texts[0]!r}")
        union = (min(box_a[0], box_b[0]), min(box_a[1], box_b[1]), max(box_a[2], box_b[2]), max(box_a[3], box_b[3]))
        label_rect = (union[0], union[1], union[2] - union[0], union[3] - union[1])
        label_changes = count_differences(shot_a, shot_b, rect=label_rect)
        check(label_changes >= 20, f"the label for {texts[0]!r} and the one for {texts[1]!r} differ in only "
                                   f"{label_changes} pixels (see {shot_a.path} and {shot_b.path})")

        # The pointer elsewhere, beside the graph or off the window: the graph is the reference
        # again, pixel for pixel. Each time from the first spot, whose mark comes back just as it
        # was drawn the first time, label and all.
        first_spot = POINTER_SPOTS[0]
        repaint_levels = []
        for where, point in [("beside the graph, inside the window", BESIDE_GRAPH), ("off the window", away)]:
            app.move(GRAPH[0] + first_spot[1], GRAPH[1] + first_spot[2])
            picture_again(app, shot_a, f"the mark for the pointer {first_spot[0]} again, as the first time")
            app.move(*point)
            picture_again(app, reference, f"the graph without the mark with the pointer {where}",
                          tolerance=REPAINT_ROUNDING)
            exact = count_differences(reference, app.screenshot(rect=GRAPH))
            repaint_levels.append(f"{exact} pixels one or two levels off {where}")

        seen_at = ", ".join(f"{label_text(*curve_point(c, px)[:2])!r} at graph x {px}"
                            for _, px, _ in POINTER_SPOTS)
        print(f"pointer trace: C = {CONSTANT}; dots on the curve for {seen_at}; labels of the first two "
              f"differ in {label_changes} pixels; without the mark the graph is the reference but for "
              f"{'; '.join(repaint_levels)}; {time.monotonic() - started:.1f} s of checks")


if __name__ == "__main__":
    run_test(main)
