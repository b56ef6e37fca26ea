"""What a screen reader finds on the main screen, read through a real AT-SPI client: the graph as a
container of four elements at their places, the run button's name and hint before, during and after
a run, a name on every control, and a keyboard path through all of them from top to bottom.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_screen_reader.py build/sweepgraph

The window sits at the screen's origin, so desktop coordinates are window points.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import (App, check, dump_tree, extents, HarnessError, pause, role_name, run_test, showing,
                     states_of, wait_until, walk)  # noqa: E402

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
CONTAINER_ROLES = {"panel", "grouping"}

# The controls a person meets on the main screen, by accessible name and role.
CONTROLS = {
    "Constant C": "text",
    "Constant C slider": "slider",
    RUN_NAME: "push button",
    "Show table of values": "push button",
    "About Sweepgraph": "push button",
}
INTERACTIVE_ROLES = {"push button", "toggle button", "check box", "radio button", "slider", "text",
                     "entry", "spin button", "combo box", "image", "list item"}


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
        seen[name] = role
    check(not unnamed, f"controls without an accessible name: {unnamed}\n{app.dump()}")
    missing = {n: r for n, r in CONTROLS.items() if seen.get(n) != r}
    check(not missing, f"controls not found by name and role: {missing}; the program shows:\n{app.dump()}")


def check_keyboard(app):
    """Tab moves through every control, top to bottom and left to right, and comes round again."""
    places = {name: extents(app.find(name=name, role=role)) for name, role in CONTROLS.items()}
    order = sorted(places, key=lambda n: (places[n][1], places[n][0]))
    with app.listen(["focus:"]) as log:
        for _ in range(len(order) + 2):
            app.key("Tab")
            pause(0.25)
        pause(0.5)
    focused = []
    for event in log.events:
        if not focused or focused[-1] != event.source_name:
            focused.append(event.source_name)
    check(len(focused) >= len(order) + 1, f"Tab moved the focus only through {focused}")
    strangers = [n for n in focused if n not in places]
    check(not strangers, f"Tab reached {strangers}, which are not controls of the main screen")
    check(set(focused) == set(order), f"Tab never reached {sorted(set(order) - set(focused))}; it went {focused}")
    for a, b in zip(focused, focused[1:]):
        expected = order[(order.index(a) + 1) % len(order)]
        check(b == expected, f"Tab went from {a!r} to {b!r}, expected {expected!r} (top to bottom); "
                             f"the whole path: {focused}")


def check_run_button(app):
    run_button = app.find(name=RUN_NAME, role="push button")
    check(run_button.description == RUN_HINT,
          f"the run button's description is {run_button.description!r}, expected {RUN_HINT!r}")
    stop_button = app.find(name="Stop", role="push button")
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


def main():
    with App() as app:
        app.wait_for_main_screen(name=RUN_NAME, role="push button")
        try:
            check_graph(app)
        except HarnessError as error:
            raise HarnessError(f"{error}\nthe program shows:\n{dump_tree(app.application())}") from None
        check_names(app)
        check_keyboard(app)
        check_run_button(app)
    print("ok: graph container with four elements, named controls, Tab order, run button names")


if __name__ == "__main__":
    run_test(main)
