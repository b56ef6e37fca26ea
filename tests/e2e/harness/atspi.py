"""The program as a screen reader meets it, over AT-SPI (pyatspi, so /usr/bin/python3): what an
accessible reads, the tree, the events, and finding things in the program by name and role.

Extents are screen pixels; App.extents_in_window() gives window points.
"""

import os
import re
import time

from harness.session import HarnessError, deliver_events_while_waiting, pause, wait_until

_pyatspi = None


def _atspi():
    """pyatspi, imported on first use (it needs the session bus)."""
    global _pyatspi
    if _pyatspi is None:
        try:
            import pyatspi
        except ImportError:
            raise HarnessError("pyatspi is missing: run the tests with /usr/bin/python3 "
                               "(python3-pyatspi)") from None
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise HarnessError("no D-Bus session: run inside scripts/headless-session.sh")
        _pyatspi = pyatspi
        deliver_events_while_waiting(_pump_events)
    return _pyatspi


def _pump_events():
    """Delivers pending accessibility events to listeners."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    for _ in range(100):
        if not context.iteration(False):
            break


# --- what an accessible reads ----------------------------------------------------------------------

def role_name(acc):
    """The role as a client sees it, e.g. "push button", "panel", "image", "label"."""
    return acc.getRoleName()


def describe(acc):
    """A dict with what a screen reader reads of acc: name, description, role, states, extents
    (x, y, w, h on the screen), text (for text objects, else None), value (for value objects, else
    None) and the child count."""
    pyatspi = _atspi()
    info = {
        "name": acc.name,
        "description": acc.description,
        "role": role_name(acc),
        "states": sorted(pyatspi.stateToString(s) for s in acc.getState().getStates()),
        "extents": extents(acc),
        "text": text_of(acc),
        "value": value_of(acc),
        "children": acc.childCount,
    }
    return info


def extents(acc):
    """(x, y, w, h) of acc on the screen, or None when it has no component."""
    pyatspi = _atspi()
    try:
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return None
    return (box.x, box.y, box.width, box.height)


def text_of(acc):
    """The text of a text object (a label, a field), or None when acc has no text interface."""
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def type_into(app, field, text):
    """Replaces the field's text by typing, presses Return, and waits until the field reads it."""
    app.click_accessible(field)
    app.key("ctrl+a")
    app.type_text(text)
    app.key("Return")
    wait_until(lambda: text_of(field) == text, 5, f"the field to read {text!r}")


def value_of(acc):
    """The current value of a value object (a slider), or None."""
    try:
        return acc.queryValue().currentValue
    except NotImplementedError:
        return None


def states_of(acc):
    """The set of state names of acc, e.g. {"enabled", "showing", "visible", "focused"}."""
    pyatspi = _atspi()
    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def showing(acc):
    """True when the accessible is on screen."""
    return "showing" in states_of(acc)


def enabled(acc):
    """True when the accessible can be worked (AT-SPI's "sensitive")."""
    return "sensitive" in states_of(acc)


# --- the tree --------------------------------------------------------------------------------------

def walk(root):
    """Yields root and all its descendants, depth first."""
    stack = [root]
    while stack:
        acc = stack.pop()
        if acc is None:
            continue
        yield acc
        try:
            children = [acc.getChildAtIndex(i) for i in range(acc.childCount)]
        except Exception:
            continue
        stack.extend(reversed(children))


def _matches(value, wanted):
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return value is not None and wanted.search(value) is not None
    return value == wanted


def dump_tree(root, max_depth=30):
    """The accessible tree under root as indented text: role, name, extents."""
    lines = []

    def visit(acc, depth):
        if acc is None or depth > max_depth:
            return
        try:
            line = f"{'  ' * depth}[{role_name(acc)}] {acc.name!r} {extents(acc)}"
            if acc.description:
                line += f" desc={acc.description!r}"
            text = text_of(acc)
            if text is not None and text != acc.name:
                line += f" text={text!r}"
        except Exception as error:
            line = f"{'  ' * depth}<unreadable: {error}>"
        lines.append(line)
        for i in range(acc.childCount):
            visit(acc.getChildAtIndex(i), depth + 1)

    visit(root, 0)
    return "\n".join(lines)


# --- events ----------------------------------------------------------------------------------------

class Event:
    """One accessibility event as a listener saw it."""

    def __init__(self, raw):
        self.type = str(raw.type)
        self.detail1, self.detail2 = raw.detail1, raw.detail2
        self.any_data = raw.any_data
        self.time = time.monotonic()
        try:
            self.source_name = raw.source.name
            self.source_role = role_name(raw.source)
        except Exception:
            self.source_name, self.source_role = None, None

    def __repr__(self):
        return (f"Event({self.type!r}, source=[{self.source_role}] {self.source_name!r}, "
                f"detail=({self.detail1}, {self.detail2}), any_data={self.any_data!r})")


class EventLog:
    """Records accessibility events of the given types while it is open.

        with EventLog(["focus:", "object:state-changed:showing"]) as log:
            app.click(...)
            log.wait_for(lambda e: e.type == "focus:", "focus to move")
        print(log.events)

    Types are AT-SPI event names or prefixes ("object:", "window:activate", ...). pid, when given,
    keeps only events from that process (App.listen() passes the program's)."""

    def __init__(self, types, pid=None, settle=0.5):
        self.types = list(types)
        self.pid = pid
        self.settle = settle
        self.events = []
        self._open = False

    def _on_event(self, raw):
        if self.pid is not None:
            try:
                if raw.source.get_process_id() != self.pid:
                    return
            except Exception:
                return
        self.events.append(Event(raw))

    def __enter__(self):
        pyatspi = _atspi()
        pyatspi.Registry.registerEventListener(self._on_event, *self.types)
        self._open = True
        # The program's bridge learns about new listeners through the registry; give it a moment.
        pause(self.settle)
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        if self._open:
            _pump_events()
            _atspi().Registry.deregisterEventListener(self._on_event, *self.types)
            self._open = False

    def pump(self, seconds):
        """Keeps collecting for the given time."""
        pause(seconds)
        return self.events

    def matching(self, predicate):
        return [e for e in self.events if predicate(e)]

    def wait_for(self, predicate, what, timeout=5):
        """Waits until an event satisfying predicate(event) has arrived and returns the first one."""
        try:
            return wait_until(lambda: next(iter(self.matching(predicate)), None), timeout, what)
        except HarnessError as error:
            raise HarnessError(f"{error}; events seen: {self.events}") from None


# --- the program's side ----------------------------------------------------------------------------

class AccessibleProgram:
    """What App reads of the program over AT-SPI. Needs the App's pid, _check_alive(),
    to_window() and click()."""

    _application = None

    def application(self, timeout=15):
        """The program's AT-SPI application object (found by process id), with caching off so that
        every read asks the program."""
        pyatspi = _atspi()
        if self._application is not None:
            return self._application

        def look():
            self._check_alive()
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.pid:
                    return app
            return None
        app = wait_until(look, timeout, f"the program (pid {self.pid}) on the accessibility bus")
        from gi.repository import Atspi
        app.set_cache_mask(Atspi.Cache.NONE)
        self._application = app
        return app

    def find_all(self, name=None, role=None, root=None, where=None):
        """Every accessible under root (default: the application) whose name equals name (or
        matches it, when name is a compiled regular expression), whose role name is role, and for
        which where(acc) holds; None means any."""
        root = root or self.application()
        found = []
        for acc in walk(root):
            try:
                if (_matches(acc.name, name) and _matches(role_name(acc), role)
                        and (where is None or where(acc))):
                    found.append(acc)
            except Exception:
                continue  # it went away while we looked
        return found

    def find(self, name=None, role=None, root=None, where=None, timeout=5):
        """The first accessible matching as in find_all, waiting for it up to timeout seconds."""
        what = f"an accessible named {name!r} with role {role!r}"
        try:
            return wait_until(lambda: next(iter(self.find_all(name, role, root, where)), None),
                              timeout, what, interval=0.1)
        except HarnessError as error:
            tree = ""
            try:
                tree = "\n" + dump_tree(root or self.application())
            except Exception:
                pass
            raise HarnessError(f"{error}; the program shows:{tree}") from None

    def wait_for_name(self, acc, name, timeout=5):
        """Waits until acc's name equals name (or matches a compiled regular expression)."""
        return wait_until(lambda: _matches(acc.name, name), timeout,
                          f"the name of [{role_name(acc)}] {acc.name!r} to become {name!r}")

    def extents_in_window(self, acc):
        """(x, y, w, h) of acc in window points."""
        x, y, w, h = extents(acc)
        wx, wy = self.to_window(x, y)
        return (wx, wy, w, h)

    def click_accessible(self, acc, button=1):
        """Clicks the middle of acc with the real pointer."""
        x, y, w, h = self.extents_in_window(acc)
        if w <= 0 or h <= 0:
            raise HarnessError(f"[{role_name(acc)}] {acc.name!r} has no area to click: {(x, y, w, h)}")
        self.click(x + w / 2, y + h / 2, button)

    def listen(self, types, settle=0.5):
        """An EventLog of this program's events of the given types (use it with `with`)."""
        return EventLog(types, pid=self.pid, settle=settle)

    def dump(self):
        """The program's accessible tree as text, for failure messages and exploring."""
        return dump_tree(self.application())
