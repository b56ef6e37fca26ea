"""The graph view as a screenshot shows it: where it lies in the window, whether it shows the curve,
and whether the curve was redrawn between two pictures of it. The judgements take a screenshot of
GRAPH alone (app.screenshot(rect=GRAPH)), whatever display it came from.
"""

from harness.screen import count_differences

GRAPH = (20, 56, 280, 200)      # the graph view in window points: the main view starts at y = 20
CURVE_GREY = (128, 128, 128)    # the curve's stroke
WHITE = (255, 255, 255)         # the graph's paper
# A redrawn curve changes far more than this many pixels of the graph (at tolerance 40 per channel);
# noise changes none.
CURVE_CHANGED = 1500


def curve_columns(shot):
    """The columns of a screenshot of GRAPH that hold some of the curve's grey."""
    return {x for x, _, colour in shot.pixels() if all(abs(a - b) <= 40 for a, b in zip(colour, CURVE_GREY))}


def shows_curve(shot):
    """Whether a screenshot of GRAPH shows the grey curve across a white graph: grey in more than 60 %
    of the columns, and white over more than half of the area."""
    return len(curve_columns(shot)) > 0.6 * shot.width and shot.count_matching(WHITE) > 0.5 * shot.width * shot.height


def describe_curve(shot):
    """What a screenshot of GRAPH shows of the curve, for a failure message."""
    return (f"grey in {len(curve_columns(shot))} of {shot.width} columns, white over "
            f"{shot.count_matching(WHITE)} of {shot.width * shot.height} pixels (see {shot.path})")


def curve_changed(before, after):
    """How many pixels differ clearly between two screenshots of GRAPH when the curve was redrawn
    between them, else 0."""
    changed = count_differences(before, after, tolerance=40)
    return changed if changed > CURVE_CHANGED else 0
