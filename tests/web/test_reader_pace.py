#!/usr/bin/python3
"""A sweep as a screen reader meets it, in each browser engine: what the sweep writes into the field
and the slider reaches the reader at most once a second, while what is seen follows every tick.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_reader_pace.py [PAGE_DIR] [ENGINE...]

In each engine (all three unless named), with a window on the session's display and the browser's
accessibility on, Run is clicked and, while the sweep runs, the keyboard focus is put on the slider
and then in the field (Shift+Tab from the locked Stop button), 5 s each. A real AT-SPI client
(pyatspi, listening as a screen reader listens) counts, on the focused control:
  - the field's text changes (object:text-changed, an insertion and a deletion being one change when
    they come together) and the slider's value changes (object:property-change:accessible-value,
    and its value text's changes, object:property-change:accessible-description excluded);
  - at most 6 in 5 s on each: the first at once, then at most one a second.
Meanwhile the page is photographed 10 times, 0.15 s apart, and the field's and the slider's part of
the picture differs from one photograph to the next each time: the text and the thumb move with
the ticks (0.005 a tick, 50 ticks a second), not only once a second. The counts are printed, per
engine.
"""

import os
import sys
import tempfile
import threading
import time

sys.path.append("/usr/lib/python3/dist-packages")

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

from engines import ChromiumPage, FirefoxPage, WebKitPage, reader_engines  # noqa: E402
from harness import PAGE_DIR, centre, check, element, report, serve  # noqa: E402

WIDTH, HEIGHT = 320, 480
SPAN = 5.0             # seconds of sweep on each control
MOST = 6               # changes told in SPAN: the first at once, then one a second
TOGETHER = 0.01        # an insertion and a deletion within this are one change of the text
PHOTOS, PHOTO_GAP = 10, 0.15


class Listener:
    """AT-SPI events on objects named "Constant C", by kind, with the time each came."""

    KINDS = {"object:text-changed": "text", "object:property-change:accessible-value": "value",
             "object:value-changed": "value"}

    def __init__(self):
        self.events = []   # (time, kind, role, the value told or None)
        self.lock = threading.Lock()

    def __call__(self, event):
        try:
            source = event.source
            if source is None or source.name != "Constant C":
                return
            role = source.getRoleName()
        except Exception:
            return
        kind = next((k for t, k in self.KINDS.items() if event.type.startswith(t)), None)
        if not kind:
            return
        # A value told is the value a reader then finds (WebKitGTK tells one change of a slider's
        # value and its value text as two events, up to a frame apart).
        value = None
        if kind == "value":
            try:
                value = source.queryValue().currentValue
            except Exception:
                pass
        with self.lock:
            self.events.append((time.monotonic(), kind, role, value))

    def changes(self, kind, role, since, until):
        """The changes of `kind` on the object of `role` between the times: events that come
        within TOGETHER of the one before, or that tell the value the one before told, are one
        change."""
        with self.lock:
            told = [(t, v) for t, k, r, v in self.events if k == kind and r == role and since <= t <= until]
        count, last, last_value = 0, None, None
        for t, value in told:
            if last is None or (t - last > TOGETHER and (value is None or value != last_value)):
                count += 1
            last, last_value = t, value
        return count


def open_engine(engine):
    if engine == "chromium":
        browser = ChromiumPage(headless=False, extra_args=["--force-renderer-accessibility"])
    elif engine == "firefox":
        browser = FirefoxPage()
    else:
        browser = WebKitPage(1, WIDTH, HEIGHT)
    browser.set_viewport(WIDTH, HEIGHT, 1)
    return browser


def launched(browser):
    return browser.wait_for("(() => { const s = %s; return s && %s && !s.hasAttribute('inert')"
                            " && !document.querySelector('img'); })()" % (element("screen"), element("valueField")), 30)


def focused(browser):
    return browser.evaluate("document.activeElement && document.activeElement.dataset.name")


def box(browser, name):
    return browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                            " return [r.left, r.top, r.width, r.height]; })()" % element(name))


def crop_differs(first, second, area, folder):
    """Whether two PNG photographs differ within `area` (x, y, w, h in CSS pixels at ratio 1)."""
    import subprocess
    paths = []
    for i, png in enumerate((first, second)):
        path = os.path.join(folder, "photo%d.png" % i)
        with open(path, "wb") as f:
            f.write(png)
        paths.append(path)
    x, y, w, h = (int(round(v)) for v in area)
    result = subprocess.run(["/usr/bin/compare", "-metric", "AE", "-extract", "%dx%d+%d+%d" % (w, h, x, y),
                             paths[0], paths[1], "null:"], capture_output=True, text=True)
    try:
        return float(result.stderr.split()[0]) > 0
    except (ValueError, IndexError):
        return False


def photos_move(browser, name, folder):
    """Whether the control's part of the page changes in each of PHOTOS - 1 gaps."""
    area = box(browser, name)
    shots = []
    for _ in range(PHOTOS):
        shots.append(browser.screenshot())
        time.sleep(PHOTO_GAP)
    moved = [crop_differs(a, b, area, folder) for a, b in zip(shots, shots[1:])]
    return moved


def run_engine(engine, url, listener, figures):
    browser = open_engine(engine)
    folder = tempfile.mkdtemp(prefix="sweepgraph-pace-")
    try:
        browser.navigate(url)
        if not check(launched(browser), "%s: the page launches" % engine):
            return
        x, y = centre(browser, "stopWatch")
        browser.click(x, y)
        if not check(browser.wait_for("document.activeElement === %s" % element("stopWatch2"), 10),
                     "%s: Run starts the sweep, the focus on Stop" % engine):
            return
        for name, role, kind, presses in (("slider", "slider", "value", 1), ("valueField", "entry", "text", 1)):
            for _ in range(presses):
                browser.press("Tab", shift=True)
            if not check(browser.wait_for("document.activeElement === %s" % element(name), 5),
                         "%s: Shift+Tab reaches the %s" % (engine, name)):
                return
            start = time.monotonic()
            moved = photos_move(browser, name, folder)
            time.sleep(max(0.0, start + SPAN - time.monotonic()))
            count = listener.changes(kind, role, start, start + SPAN)
            figures.append((engine, name, count))
            check(count >= 1, "%s: the reader hears the sweep on the %s (%d changes in %.0f s)"
                  % (engine, name, count, SPAN))
            check(count <= MOST, "%s: the sweep reaches the reader at most once a second from the %s: "
                  "%d changes in %.0f s" % (engine, name, count, SPAN))
            check(all(moved), "%s: the %s seen moves with the ticks (%d of %d photographs 0.15 s apart "
                  "differ from the one before)" % (engine, name, sum(moved), len(moved)))
    finally:
        browser.close()


def main():
    engines = reader_engines()
    server = serve(PAGE_DIR)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    listener = Listener()
    for kind in Listener.KINDS:
        pyatspi.Registry.registerEventListener(listener, kind)
    figures = []

    def drive():
        try:
            for engine in engines:
                run_engine(engine, url, listener, figures)
        except Exception as error:
            check(False, "the run ended early: %r" % error)
        finally:
            GLib.idle_add(pyatspi.Registry.stop)

    threading.Thread(target=drive, daemon=True).start()
    pyatspi.Registry.start()
    server.shutdown()
    for engine, name, count in figures:
        print("%10s %10s: %2d changes in %.0f s of sweep (%.1f a second)" % (engine, name, count, SPAN, count / SPAN))
    return report("A sweep reaches a reader at most once a second from the field and the slider, "
                  "and is seen at every tick.")


if __name__ == "__main__":
    sys.exit(main())
