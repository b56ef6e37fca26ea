"""The page as a screen reader meets it over AT-SPI (pyatspi, Debian's /usr/bin/python3), in any
engine: the page's document found by its title, its accessibles walked, their roles, names,
descriptions, states and attributes read, and the events that reach a reader collected.

Events are delivered by running GLib's main context while the test waits (Events.wait), so the
test drives the browser from its one thread; nothing calls pyatspi.Registry.start(), which would
block. WebKitGTK puts an accessible on the bus only once a reader has asked for it: walk the
document first (as Orca does when the page loads), then listen.
"""

import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    raise SystemExit("pyatspi is missing: run the tests with /usr/bin/python3 (python3-pyatspi)") from None


def pump():
    context = GLib.MainContext.default()
    for _ in range(1000):
        if not context.iteration(False):
            break


def wait(condition, timeout, interval=0.02):
    """Delivers events until condition() holds; its value, or None after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        pump()
        value = condition()
        if value or time.monotonic() >= deadline:
            return value or None
        time.sleep(interval)


def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return []
    found = []
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            found.append(child)
    return found


def walk(acc):
    """acc and every accessible under it, depth first in the tree's order."""
    yield acc
    for child in children(acc):
        yield from walk(child)


def role(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return None


def attributes(acc):
    try:
        return dict(a.split(":", 1) for a in acc.getAttributes() if ":" in a)
    except Exception:
        return {}


def states(acc):
    try:
        return {pyatspi.stateToString(s) for s in acc.getState().getStates()}
    except Exception:
        return set()


def text(acc):
    """What acc reads as text: its text, else its name."""
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        pass
    try:
        return acc.name
    except Exception:
        return None


def document(title, timeout=20):
    """The page's document ("document web" named by the page's title), in whichever browser shows
    it; walked once, so that every accessible of the page is on the bus."""
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            for acc in walk(app):
                if role(acc) == "document web" and acc.name == title:
                    return acc
        return None
    found = wait(look, timeout, interval=0.3)
    if found:
        for _ in walk(found):
            pass
    return found


class Events:
    """The events of the given types from the page's accessibles, as (type, source, detail1,
    detail2, any_data) in the order they came."""

    def __init__(self, *types):
        self.types = types
        self.seen = []
        pyatspi.Registry.registerEventListener(self._heard, *types)

    def _heard(self, event):
        self.seen.append((event.type, event.source, event.detail1, event.detail2, event.any_data))

    def mark(self):
        pump()
        return len(self.seen)

    def since(self, mark):
        return self.seen[mark:]

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._heard, *self.types)
