"""A sweep as a screen reader meets it on the desktop, through a real AT-SPI client: what the sweep
writes into the field and the slider reaches the reader at most once a second, while what is seen
follows every tick; the user's own typing is told at once.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_reader_pace.py build/sweepgraph

Run is pressed (Space) and, while the sweep runs, the keyboard focus is put on the slider and then in the
field (Shift+Tab from the locked Stop button), 5 s each. On the focused control are counted the
field's text changes (object:text-changed, a deletion and an insertion that come together being one
change) and the slider's value changes (object:property-change:accessible-value): at most 6 in
5 s, the first at once and then one a second. Meanwhile the window is photographed 10 times,
0.15 s apart, and the control's part differs each time: the text and the thumb move with the ticks.
After Stop, each key typed into the field is told before the next is typed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, pause, run, run_test, wait_until  # noqa: E402
from harness.atspi import extents, states_of  # noqa: E402

RUN_NAME = "Start animating graph"
STOP_NAME = "Stop animating graph"
SPAN = 5.0
MOST = 6
TOGETHER = 0.01
PHOTOS, PHOTO_GAP = 10, 0.15
STOP_LOCK = 6.0
EVENTS = ["object:text-changed", "object:property-change:accessible-value", "object:value-changed"]


def changes(events, role, since, until):
    """The changes on the control of `role` named "Constant C" between the times."""
    kinds = ("object:text-changed",) if role == "text" else (
        "object:property-change:accessible-value", "object:value-changed")
    times = [e.time for e in events if e.source_name == "Constant C" and e.source_role == role
             and e.type.startswith(kinds) and since <= e.time <= until]
    count, last = 0, None
    for t in times:
        if last is None or t - last > TOGETHER:
            count += 1
        last = t
    return count


def photo(app, path):
    run(["/usr/bin/import", "-window", "root", path])
    return path


def differs(first, second, area):
    x, y, w, h = (int(round(v)) for v in area)
    import subprocess
    result = subprocess.run(["/usr/bin/compare", "-metric", "AE", "-extract", "%dx%d+%d+%d" % (w, h, x, y),
                             first, second, "null:"], capture_output=True, text=True)
    try:
        return float(result.stderr.split()[0]) > 0
    except (ValueError, IndexError):
        return False


def moves(app, acc, folder):
    area = extents(acc)
    paths = []
    for i in range(PHOTOS):
        paths.append(photo(app, os.path.join(folder, "pace-%d.png" % i)))
        time.sleep(PHOTO_GAP)
    return [differs(a, b, area) for a, b in zip(paths, paths[1:])]


def main():
    import tempfile
    folder = tempfile.mkdtemp(prefix="sweepgraph-pace-")
    with App() as app:
        app.wait_for_main_screen(name=RUN_NAME, role="push button")
        run_button = app.find(name=RUN_NAME, role="push button")
        field = app.find(name="Constant C", role="text")
        slider = app.find(name="Constant C", role="slider")
        with app.listen(EVENTS) as log:
            app.key("Tab", "Tab", "Tab")
            wait_until(lambda: "focused" in states_of(run_button), 5, "the focus on Run")
            app.key("space")
            ran = time.monotonic()
            # The run button, hidden, takes Stop's name too: the one with the focus is Stop.
            stop = app.find(name=STOP_NAME, role="push button", where=lambda a: "focused" in states_of(a))
            figures = []
            for acc, role, what in ((slider, "slider", "slider"), (field, "text", "field")):
                app.key("shift+Tab")
                wait_until(lambda: "focused" in states_of(acc), 5, "the focus on the %s" % what)
                start = time.monotonic()
                moved = moves(app, acc, folder)
                log.pump(max(0.0, start + SPAN - time.monotonic()))
                count = changes(log.events, role, start, start + SPAN)
                figures.append((what, count))
                print("desktop %6s: %2d changes in %.0f s of sweep; %d of %d photographs moved"
                      % (what, count, SPAN, sum(moved), len(moved)), flush=True)
                check(count >= 1, "the reader hears the sweep on the %s (%d changes in %.0f s)" % (what, count, SPAN))
                check(count <= MOST, "the sweep reaches the reader at most once a second from the %s: "
                      "%d changes in %.0f s" % (what, count, SPAN))
                check(all(moved), "the %s seen moves with the ticks (%d of %d photographs 0.15 s apart "
                      "differ from the one before)" % (what, sum(moved), len(moved)))
            # Stop, then the user's own typing in the field: each key is told before the next.
            pause(max(0.0, ran + STOP_LOCK + 0.5 - time.monotonic()))
            app.click_accessible(stop)
            wait_until(lambda: "showing" in states_of(run_button), 5, "Run to show after Stop")
            app.key("shift+Tab", "shift+Tab")
            wait_until(lambda: "focused" in states_of(field), 5, "the focus in the field")
            app.key("ctrl+a", "BackSpace")
            late = []
            for key in ("0", "period", "5"):
                before = time.monotonic()
                app.key(key)
                try:
                    log.wait_for(lambda e: e.time >= before and e.source_role == "text"
                                 and e.type.startswith("object:text-changed:insert"), "the key %s told" % key, 0.5)
                except Exception:
                    late.append(key)
            check(not late, "each key typed into the field is told at once (late: %s)" % late)
    print("ok: a sweep reaches a reader at most once a second from the field and the slider, and is seen at every tick")


if __name__ == "__main__":
    run_test(main)
