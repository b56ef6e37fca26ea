"""What a screen reader finds on the main screen, read through a real AT-SPI client: the graph as a
container of four elements at their places, the run button's name and hint before, during and after
a run, a name on every control, a keyboard path through all of them from top to bottom, and the
field read word by word whatever it holds.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_screen_reader.py build/sweepgraph

The window sits at the screen's origin, so desktop coordinates are window points.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, HarnessError, run_test, wait_until  # noqa: E402
from harness.atspi import dump_tree, extents, role_name, showing, states_of, text_of, type_into, walk  # noqa: E402

RUN_NAME = "Start animating graph"
RUN_NAME_WHILE_ON = "Stop animating graph"
RUN_HINT = "Toggles animation."

# The graph view's frame on the screen is (20, 56, 280, 200): its bottom edge is at 256, and the
# three points sit in the 40 points above it.
GRAPH_VIEW = (20, 56, 280, 200)
GRAPH_ELEMENTS = [
    ("Graph", "image", (20, 56, 280, 160)),
    ("f of negative pi over 2", "push button", (35, 216, 60, 40)),
    ("f of 0", "push button", (125, 216, 60, 40)),
    ("f of pi over 2", "push button", (210, 216, 60, 40)),
]
# Readers pass the container over and read its elements.
CONTAINER_ROLES = {"filler"}

# The controls a person meets on the main screen, by accessible name and role.
CONTROLS = {
    "Constant C": "text",
    "Constant C|slider": "slider",
    RUN_NAME: "push button",
    "Show table of values": "push button",
    "About Sweepgraph": "push button",
}
INTERACTIVE_ROLES = {"push button", "toggle button", "check box", "radio button", "slider", "text",
                     "entry", "spin button", "combo box", "image", "list item"}


def find_control(app, key):
    name = key.split("|")[0]
    return app.find(name=name, role=CONTROLS[key])


def check_graph(app):
    image = app.find(name="Graph", role="image")
    container = image.parent
    role = role_name(container)
    check(role in CONTAINER_ROLES,
          f"the graph's elements sit in a [{role}] {container.name!r}, expected a container "
          f"({' or '.join(sorted(CONTAINER_ROLES))})")
    check(extents(container) == GRAPH_VIEW,
          f"the graph container is at {extents(container)}, expected {GRAPH_VIEW}")
    children = [container.getChildAtIndex(i) for i in range(container.childCount)]
    found = [(c.name, role_name(c), extents(c)) for c in children]
    check(found == GRAPH_ELEMENTS,
          "the graph container holds\n  " + "\n  ".join(map(str, found))
          + "\nexpected\n  " + "\n  ".join(map(str, GRAPH_ELEMENTS)))
    for i, child in enumerate(children):
        check(child.getIndexInParent() == i,
              f"{child.name!r} says it is child {child.getIndexInParent()} of the graph, it is child {i}")
        check(child.parent == container, f"{child.name!r} does not name the graph as its parent")


def check_names(app):
    unnamed = []
    seen = {}
    for acc in walk(app.application()):
        try:
            role = role_name(acc)
            if role not in INTERACTIVE_ROLES or not showing(acc):
                continue
            name = acc.name
        except Exception:
            continue
        if not name.strip():
            unnamed.append(f"[{role}] at {extents(acc)}")
        seen.setdefault(name, set()).add(role)
    check(not unnamed, f"controls without an accessible name: {unnamed}\n{app.dump()}")
    missing = {n: r for n, r in CONTROLS.items() if r not in seen.get(n.split("|")[0], set())}
    check(not missing, f"controls not found by name and role: {missing}; the program shows:\n{app.dump()}")


def focus_path(app, keys):
    """The accessible names that take the focus as `keys` are pressed, in order, without repeats."""
    def container(event):
        return not event.source_name and event.source_role == "filler"

    with app.listen(["focus:"]) as log:
        for key in keys:
            before = len(log.events)
            app.key(key)
            # Each press moves the focus once: to the next control, or through the graph's
            # container on to the element that has the focus.
            wait_until(lambda: any(not container(e) for e in log.events[before:]), 5,
                       f"the focus to move on {key}")
    path = []
    for event in log.events:
        if container(event):
            continue  # the graph's container, passed over for the element that has the focus
        # The field and the slider share a name; the slider is told apart by its role.
        name = event.source_name + (" (slider)" if event.source_role == "slider" else "")
        if not path or path[-1] != name:
            path.append(name)
    return path


def check_keyboard(app):
    """Tab moves through every control, top to bottom and left to right, and comes round again;
    the graph is one stop, read as its first element."""
    places = {"Graph": extents(app.find(name="Graph", role="image"))}
    places.update({key.split("|")[0] + ("" if CONTROLS[key] != "slider" else " (slider)"):
                   extents(find_control(app, key)) for key in CONTROLS})
    order = sorted(places, key=lambda n: (places[n][1], places[n][0]))
    focused = focus_path(app, ["Tab"] * (len(order) + 2))
    check(len(focused) >= len(order) + 1, f"Tab moved the focus only through {focused}")
    strangers = [n for n in focused if n not in places]
    check(not strangers, f"Tab reached {strangers}, which are not controls of the main screen")
    check(set(focused) == set(order), f"Tab never reached {sorted(set(order) - set(focused))}; it went {focused}")
    for a, b in zip(focused, focused[1:]):
        expected = order[(order.index(a) + 1) % len(order)]
        check(b == expected, f"Tab went from {a!r} to {b!r}, expected {expected!r} (top to bottom); "
                             f"the whole path: {focused}")


def check_slider_value(app):
    """The slider's value, limits and step are C's, and setting the value moves C as a user does."""
    slider = app.find(name="Constant C", role="slider")
    field = app.find(name="Constant C", role="text")
    value = slider.queryValue()
    found = (value.currentValue, value.minimumValue, value.maximumValue)
    check(found == (1.0, -2.0, 2.0), f"the slider's value, minimum and maximum are {found}, expected (1, -2, 2)")
    value.currentValue = 0.25
    wait_until(lambda: text_of(field) == "0.25000", 3, "the field to follow the slider set through AT-SPI to 0.25")
    check(abs(value.currentValue - 0.25) < 1e-6, f"the slider reads {value.currentValue} after being set to 0.25")
    value.currentValue = 1.0
    wait_until(lambda: text_of(field) == "1.00000", 3, "the field to go back to 1.00000")


def main_screen_names(app):
    """Names of the main screen's controls that a screen reader can reach in the tree."""
    names = {"Start animating graph", "Show table of values", "About Sweepgraph", "Constant C", "Graph"}
    return {acc.name for acc in walk(app.application()) if acc.name in names}


def check_covering_screens(app):
    """While the values panel or the info screen covers the main screen, Tab cycles within it, and
    the main screen's controls are out of the accessible tree; on closing, the focus comes back to
    the control that opened it. The panel's rows take the focus with the arrow keys."""
    values = app.find(name="Show table of values", role="push button")
    values.queryComponent().grabFocus()
    wait_until(lambda: "focused" in states_of(values), 3, "the Values button to take the focus")
    values.queryAction().doAction(0)  # press
    table = app.find(name="Values of C times x times sine x", role="list")
    wait_until(lambda: "focused" in states_of(table.getChildAtIndex(0)), 3, "the first row to take the focus")
    check(table.childCount == 100, f"the values list has {table.childCount} rows, expected 100")
    path = focus_path(app, ["Down", "Tab", "Tab", "Tab", "shift+Tab", "shift+Tab"])
    sentence = table.getChildAtIndex(1).name
    check(path[0] == sentence and sentence.startswith("f of -6.16 equals"),
          f"Down went to {path[0]!r}, expected the second row, which reads {sentence!r}")
    check(set(path[1:]) <= {"Done", sentence, table.name}, f"Tab left the values panel: {path}")
    hidden_there = main_screen_names(app)
    check(not hidden_there, f"with the panel open a reader still finds {sorted(hidden_there)}")
    path = focus_path(app, ["Escape"])
    check(path[-1:] == ["Show table of values"], f"Escape should close the panel onto its button: {path}")

    info = app.find(name="About Sweepgraph", role="push button")
    info.queryComponent().grabFocus()
    wait_until(lambda: "focused" in states_of(info), 3, "the ⓘ button to take the focus")
    info.queryAction().doAction(0)
    back = app.find(name="Back to the graph", role="push button")
    path = focus_path(app, ["Tab"] * 4 + ["shift+Tab"] * 2)
    check(set(path) <= {"Back to the graph"} | {n for n in path if n.startswith("Sweepgraph plots")},
          f"Tab left the info screen: {path}")
    hidden_there = main_screen_names(app)
    check(not hidden_there, f"with the info screen open a reader still finds {sorted(hidden_there)}")
    path = focus_path(app, ["Escape"])
    wait_until(lambda: not showing(back), 3, "the info screen to close on Escape")
    check(path[-1:] == ["About Sweepgraph"], f"Escape should close the info screen onto the ⓘ button: {path}")
    check(main_screen_names(app) >= {"Start animating graph", "Graph"}, "the main screen is not back in the tree")


def check_run_button(app):
    run_button = app.find(name=RUN_NAME, role="push button")
    check(run_button.description == RUN_HINT,
          f"the run button's description is {run_button.description!r}, expected {RUN_HINT!r}")
    stop_button = app.find(name="Stop animating graph", role="push button")
    check(stop_button.description == RUN_HINT,
          f"the stop button's description is {stop_button.description!r}, expected {RUN_HINT!r}")
    with app.listen(["object:property-change:accessible-name"]) as log:
        app.click_accessible(run_button)
        log.wait_for(lambda e: e.source_role == "push button" and e.source_name == RUN_NAME_WHILE_ON,
                     f"the run button to be renamed {RUN_NAME_WHILE_ON!r}")
        wait_until(lambda: not showing(run_button), 3, "the run button to hide after Run")
        check(run_button.name == RUN_NAME_WHILE_ON,
              f"the hidden run button is named {run_button.name!r}, expected {RUN_NAME_WHILE_ON!r}")
        check(run_button.description == RUN_HINT,
              f"the run button's description became {run_button.description!r} after Run")

        wait_until(lambda: "sensitive" in states_of(stop_button), 8,
                   "the stop button to become enabled after Run")
        renamed = len(log.events)
        app.click_accessible(stop_button)
        log.wait_for(lambda e: log.events.index(e) >= renamed and e.source_role == "push button"
                     and e.source_name == RUN_NAME, f"the run button to be renamed {RUN_NAME!r} after Stop")
    wait_until(lambda: showing(run_button), 3, "the run button to show again after Stop")
    check(run_button.name == RUN_NAME,
          f"the run button is named {run_button.name!r} after Stop, expected {RUN_NAME!r}")


def check_field_by_word(app):
    """A reader asks the field holding "-1.5" for the word at its start, and at its end, and gets
    each at once: Qt's own line edit never answers either."""
    import pyatspi
    field = app.find(name="Constant C", role="text")
    type_into(app, field, "-1.5")
    text = field.queryText()
    asks = [(0, pyatspi.TEXT_BOUNDARY_WORD_START, ("-", 0, 1)),
            (4, pyatspi.TEXT_BOUNDARY_WORD_START, ("1.5", 1, 4)),
            (0, pyatspi.TEXT_BOUNDARY_LINE_START, ("-1.5", 0, 4))]
    for offset, boundary, expected in asks:
        started = time.monotonic()
        try:
            found = tuple(text.getTextAtOffset(offset, boundary))
        except Exception as error:
            raise HarnessError(f"the field holding '-1.5' gave no text at offset {offset} ({boundary}) in "
                               f"{time.monotonic() - started:.1f} s: {error}") from None
        took = time.monotonic() - started
        check(took < 2, f"the field took {took:.1f} s to give the text at offset {offset} ({boundary})")
        check(found == expected, f"the field holding '-1.5' gives {found} at offset {offset} ({boundary}), "
                                 f"expected {expected}")
    check(field.name == "Constant C", "the program stopped answering after the field was read by word")


def main():
    with App() as app:
        app.wait_for_main_screen(name=RUN_NAME, role="push button")
        try:
            check_graph(app)
        except HarnessError as error:
            raise HarnessError(f"{error}\nthe program shows:\n{dump_tree(app.application())}") from None
        check_names(app)
        check_keyboard(app)
        check_slider_value(app)
        check_covering_screens(app)
        check_run_button(app)
        check_field_by_word(app)
    print("ok: graph container with four elements, named controls, Tab order, slider value, covering "
          "screens, run button names, the field by word")


if __name__ == "__main__":
    run_test(main)
