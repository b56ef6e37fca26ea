"""Helpers for end-to-end tests of the real Sweepgraph program.

Run the tests with /usr/bin/python3 inside scripts/headless-session.sh, which provides the X display,
the D-Bus session (and with it the accessibility bus) and the sound server with its "test" sink:

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_something.py build/sweepgraph

The program is found through program_path(): the first command-line argument, else $SWEEPGRAPH_BIN.
Coordinates are window-relative points unless a name says "screen"; one point is one pixel here.
Everything that waits has a timeout and fails with HarnessError, which says what it waited for.

    with App() as app:                                  # launches and waits for the window
        app.wait_for_main_screen()                      # the launch picture stays ~3 s
        button = app.find(name="Start animating graph", role="push button")
        app.click_accessible(button)
        before = app.screenshot("before.png")
        ...
"""

import array
import atexit
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Sweepgraph"
CONVERT = "/usr/bin/convert"
IMPORT = "/usr/bin/import"


class HarnessError(AssertionError):
    """A step of an end-to-end test failed; the message says which and why."""


# --- basics ----------------------------------------------------------------------------------------

def program_path(argv=None):
    """The program to test: argv[1] when given, else $SWEEPGRAPH_BIN. Fails if it is not executable."""
    argv = sys.argv if argv is None else argv
    candidates = [a for a in argv[1:2] if not a.startswith("-")] or [os.environ.get("SWEEPGRAPH_BIN", "")]
    path = candidates[0]
    if not path:
        raise HarnessError("no program given: pass its path as the first argument or set SWEEPGRAPH_BIN")
    path = os.path.abspath(path)
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise HarnessError(f"the program {path} does not exist or is not executable")
    return path


def artifacts_dir():
    """Where screenshots, captures and the program's output go: $SWEEPGRAPH_E2E_ARTIFACTS (kept),
    else a temp folder that is removed when the tests end."""
    global _artifacts
    if _artifacts is None:
        kept = os.environ.get("SWEEPGRAPH_E2E_ARTIFACTS")
        if kept:
            os.makedirs(kept, exist_ok=True)
            _artifacts = kept
        else:
            _artifacts = tempfile.mkdtemp(prefix="sweepgraph-e2e-")
            _temporary.append(_artifacts)
    return _artifacts


_artifacts = None
_temporary = []


def run(args, timeout=10, check=True, input=None):
    """Runs a command and returns its stdout; fails on a timeout or, with check, on a non-zero exit."""
    try:
        done = subprocess.run(args, input=input, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"{' '.join(map(str, args))} did not finish within {timeout} s") from None
    except FileNotFoundError:
        raise HarnessError(f"{args[0]} is not installed (see scripts/install-deps.sh)") from None
    if check and done.returncode != 0:
        raise HarnessError(f"{' '.join(map(str, args))} failed with {done.returncode}: "
                           f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout.decode(errors="replace")


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls predicate() until it returns something truthy, and returns that.

    Exceptions from predicate count as "not yet"; the last one is named if time runs out."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = predicate()
            if result:
                return result
        except HarnessError:
            raise
        except Exception as error:  # the thing polled for may not exist yet
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise HarnessError(f"timed out after {timeout} s waiting for {what}{detail}")
        _pump_events()
        time.sleep(interval)


def pause(seconds):
    """Waits while still delivering accessibility events; for letting an effect happen."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        _pump_events()
        time.sleep(min(0.02, max(0.0, deadline - time.monotonic())))


# --- pictures --------------------------------------------------------------------------------------

class Image:
    """An RGB picture: width, height and data (bytes, 3 per pixel, rows top to bottom)."""

    def __init__(self, width, height, data, path=None):
        if len(data) != width * height * 3:
            raise HarnessError(f"image data has {len(data)} bytes, expected {width * height * 3}")
        self.width, self.height, self.data, self.path = width, height, bytes(data), path

    @classmethod
    def load(cls, path):
        """Reads any picture ImageMagick reads (PNG here) through a binary PPM."""
        ppm = subprocess.run([CONVERT, path, "-depth", "8", "-alpha", "off", "ppm:-"],
                             capture_output=True, timeout=20)
        if ppm.returncode != 0:
            raise HarnessError(f"cannot read {path}: {ppm.stderr.decode(errors='replace').strip()}")
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm.stdout)
        if not match or match.group(3) != b"255":
            raise HarnessError(f"{path}: unexpected PPM header {ppm.stdout[:20]!r}")
        width, height = int(match.group(1)), int(match.group(2))
        return cls(width, height, ppm.stdout[match.end():match.end() + width * height * 3], path)

    def pixel(self, x, y):
        """(r, g, b) at (x, y)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise HarnessError(f"pixel ({x}, {y}) is outside the {self.width}x{self.height} image")
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def _rect(self, rect):
        x, y, w, h = rect if rect is not None else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x)), max(0, int(y))
        x1, y1 = min(self.width, int(x + w)), min(self.height, int(y + h))
        if x0 >= x1 or y0 >= y1:
            raise HarnessError(f"rectangle {rect} lies outside the {self.width}x{self.height} image")
        return x0, y0, x1, y1

    def pixels(self, rect=None):
        """Yields (x, y, (r, g, b)) for every pixel inside rect (x, y, w, h), or the whole image."""
        x0, y0, x1, y1 = self._rect(rect)
        for y in range(y0, y1):
            row = y * self.width * 3
            for x in range(x0, x1):
                i = row + x * 3
                yield x, y, (self.data[i], self.data[i + 1], self.data[i + 2])

    def count_matching(self, color, rect=None, tolerance=0):
        """How many pixels inside rect are within tolerance (per channel) of color."""
        return sum(1 for _, _, p in self.pixels(rect) if _close(p, color, tolerance))

    def mean_color(self, rect=None):
        """The average (r, g, b) inside rect, as floats."""
        total, n = [0, 0, 0], 0
        for _, _, p in self.pixels(rect):
            total[0] += p[0]; total[1] += p[1]; total[2] += p[2]
            n += 1
        return tuple(t / n for t in total)

    def crop(self, rect):
        """A new Image of the part inside rect (x, y, w, h)."""
        x0, y0, x1, y1 = self._rect(rect)
        rows = [self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def save(self, path):
        """Writes the image as PNG (or any format ImageMagick knows from the name)."""
        header = f"P6 {self.width} {self.height} 255\n".encode()
        done = subprocess.run([CONVERT, "ppm:-", path], input=header + self.data, capture_output=True,
                              timeout=20)
        if done.returncode != 0:
            raise HarnessError(f"cannot write {path}: {done.stderr.decode(errors='replace').strip()}")
        self.path = path
        return path


def _close(a, b, tolerance):
    return abs(a[0] - b[0]) <= tolerance and abs(a[1] - b[1]) <= tolerance and abs(a[2] - b[2]) <= tolerance


def count_differences(a, b, rect=None, tolerance=0):
    """How many pixels inside rect differ by more than tolerance (in any channel) between two images."""
    if (a.width, a.height) != (b.width, b.height):
        raise HarnessError(f"cannot compare a {a.width}x{a.height} image with a {b.width}x{b.height} one")
    x0, y0, x1, y1 = a._rect(rect)
    count = 0
    for y in range(y0, y1):
        start, end = (y * a.width + x0) * 3, (y * a.width + x1) * 3
        row_a, row_b = a.data[start:end], b.data[start:end]
        if row_a == row_b:
            continue
        for i in range(0, end - start, 3):
            if (abs(row_a[i] - row_b[i]) > tolerance or abs(row_a[i + 1] - row_b[i + 1]) > tolerance
                    or abs(row_a[i + 2] - row_b[i + 2]) > tolerance):
                count += 1
    return count


def screenshot_screen(path=None, rect=None):
    """Takes a screenshot of the whole screen, or of rect (x, y, w, h) in screen pixels, as an Image.

    The PNG is kept at path (default: a numbered file in artifacts_dir())."""
    if path is None:
        global _shot_counter
        _shot_counter += 1
        path = os.path.join(artifacts_dir(), f"shot-{_shot_counter:03d}.png")
    args = [IMPORT, "-window", "root"]
    if rect is not None:
        x, y, w, h = (int(v) for v in rect)
        args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    run(args + [path], timeout=20)
    return Image.load(path)


_shot_counter = 0


# --- accessibility ---------------------------------------------------------------------------------

_pyatspi = None


def _atspi():
    """pyatspi, imported on first use (it needs the session bus), with caching turned off."""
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
    return _pyatspi


def _pump_events():
    """Delivers pending accessibility events to listeners (only once pyatspi is in use)."""
    if _pyatspi is None:
        return
    from gi.repository import GLib
    context = GLib.MainContext.default()
    for _ in range(100):
        if not context.iteration(False):
            break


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


def check(condition, message):
    """Fails the test with `message` unless `condition` holds."""
    if not condition:
        raise HarnessError(message)


def run_test(main):
    """Runs a test's main(); a failed check ends the process with status 1 and its message."""
    try:
        main()
    except HarnessError as error:
        print(f"FAIL: {error}", file=sys.stderr)
        sys.exit(1)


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


# --- the program -----------------------------------------------------------------------------------

class Started:
    """Something a test starts and stops: `with Thing() as thing:` starts it unless it was started,
    and stops it on the way out."""

    def __enter__(self):
        return self if self.process else self.start()

    def __exit__(self, *exc):
        self.stop()
        return False


class App(Started):
    """The program under test, started on the headless display.

        app = App()           # program_path() unless binary is given
        app.start()           # returns once its window is mapped
        ...
        app.stop()            # always; `with App() as app:` does it for you
    """

    def __init__(self, binary=None, args=(), env=None, cwd=None):
        self.binary = binary or program_path()
        self.args = list(args)
        self.env = dict(os.environ, **(env or {}))
        self.cwd = cwd
        self.process = None
        self.window = None
        self.window_time = None
        self.log_path = None
        self._application = None

    # lifetime

    def start(self, timeout=20):
        """Launches the program and waits until its window is mapped. Returns self."""
        if not os.environ.get("DISPLAY"):
            raise HarnessError("no DISPLAY: run inside scripts/headless-session.sh")
        self.log_path = os.path.join(artifacts_dir(), f"{os.path.basename(self.binary)}-{time.time_ns()}.log")
        log = open(self.log_path, "wb")
        try:
            self.process = subprocess.Popen([self.binary] + self.args, env=self.env, cwd=self.cwd,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        finally:
            log.close()
        _running.add(self)
        try:
            self.window = self.wait_for_window(timeout)
            self.window_time = time.monotonic()
        except HarnessError:
            self.stop()
            raise
        return self

    @property
    def pid(self):
        return self.process.pid if self.process else None

    def running(self):
        return self.process is not None and self.process.poll() is None

    def output(self):
        """What the program printed so far (stdout and stderr)."""
        if not self.log_path or not os.path.exists(self.log_path):
            return ""
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def _check_alive(self):
        if self.process is None:
            raise HarnessError("the program has not been started")
        code = self.process.poll()
        if code is not None:
            raise HarnessError(f"the program exited with {code}; its output:\n{self.output()[-3000:]}")

    def stop(self, timeout=5):
        """Ends the program (TERM, then KILL) and its process group, and reaps it. Returns its exit code."""
        if self.process is None:
            return None
        _running.discard(self)
        if self.process.poll() is None:
            for sig, wait in ((signal.SIGTERM, timeout), (signal.SIGKILL, 5)):
                try:
                    os.killpg(self.process.pid, sig)
                except ProcessLookupError:
                    pass
                try:
                    self.process.wait(wait)
                    break
                except subprocess.TimeoutExpired:
                    continue
        # Anything else left in its group goes too.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        code = self.process.wait(5)
        self.window = None
        self._application = None
        return code

    # the window

    def wait_for_window(self, timeout=20):
        """The X id of the program's mapped top-level window titled "Sweepgraph"."""
        def look():
            self._check_alive()
            out = run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid),
                       "--name", f"^{WINDOW_TITLE}$"], check=False)
            ids = out.split()
            return ids[0] if ids else None
        return wait_until(look, timeout, f"a visible window titled {WINDOW_TITLE!r}", interval=0.1)

    def geometry(self):
        """(x, y, w, h) of the window on the screen."""
        self._check_alive()
        out = run(["xdotool", "getwindowgeometry", "--shell", self.window])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def to_screen(self, x, y):
        """Window-relative point to screen pixel."""
        wx, wy, _, _ = self.geometry()
        return (int(round(wx + x)), int(round(wy + y)))

    def to_window(self, x, y):
        """Screen pixel to window-relative point."""
        wx, wy, _, _ = self.geometry()
        return (x - wx, y - wy)

    def wait_for_main_screen(self, name=None, role=None, timeout=15, launch_pause=3.0):
        """Waits until the launch picture has gone and the program handles events again.

        The program holds its main thread for about launch_pause seconds once its window is up, so
        this waits that long after the window appeared, then until the program answers an
        accessibility request (with name given: until that accessible is showing). Returns the
        application accessible, or the one found by name."""
        self._check_alive()
        pause(max(0.0, self.window_time + launch_pause - time.monotonic()))
        if name is not None:
            found = self.find(name=name, role=role, timeout=timeout,
                              where=lambda acc: "showing" in states_of(acc))
        else:
            found = wait_until(lambda: self.application().childCount > 0 and self.application(),
                               timeout, "the program to answer accessibility requests")
        pause(0.3)  # let it paint
        return found

    # pointer and keyboard (window-relative points)

    def move(self, x, y):
        sx, sy = self.to_screen(x, y)
        run(["xdotool", "mousemove", str(sx), str(sy)])

    def click(self, x, y, button=1, repeat=1):
        """Clicks at (x, y); repeat=2 double-clicks."""
        sx, sy = self.to_screen(x, y)
        run(["xdotool", "mousemove", str(sx), str(sy), "click", "--repeat", str(repeat),
             "--delay", "80", str(button)])

    def mouse_down(self, x, y, button=1):
        sx, sy = self.to_screen(x, y)
        run(["xdotool", "mousemove", str(sx), str(sy), "mousedown", str(button)])

    def mouse_up(self, x, y, button=1):
        sx, sy = self.to_screen(x, y)
        run(["xdotool", "mousemove", str(sx), str(sy), "mouseup", str(button)])

    def drag(self, start, end, steps=10, step_delay=0.02, button=1):
        """Presses at start, moves to end in steps, releases there."""
        wx, wy, _, _ = self.geometry()
        (x0, y0), (x1, y1) = start, end

        def at(x, y):
            return [str(int(round(wx + x))), str(int(round(wy + y)))]
        run(["xdotool", "mousemove"] + at(x0, y0) + ["mousedown", str(button)])
        try:
            for i in range(1, steps + 1):
                time.sleep(step_delay)
                run(["xdotool", "mousemove"] + at(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps))
            time.sleep(step_delay)
        finally:
            run(["xdotool", "mousemove"] + at(x1, y1) + ["mouseup", str(button)])

    def focus(self):
        """Gives the window the keyboard focus (there is no window manager to do it)."""
        self._check_alive()
        run(["xdotool", "windowfocus", self.window])

    def key(self, *keys):
        """Presses keys by X keysym name, e.g. key("Tab"), key("ctrl+a", "BackSpace"), key("Return")."""
        self.focus()
        run(["xdotool", "key", "--delay", "30"] + list(keys))

    def type_text(self, text, delay_ms=20):
        """Types text into the focused control."""
        self.focus()
        run(["xdotool", "type", "--delay", str(delay_ms), "--", text], timeout=10 + len(text) * delay_ms / 1000)

    # pictures

    def screenshot(self, path=None, rect=None):
        """A screenshot of the window, or of rect (x, y, w, h) in window points, as an Image whose
        coordinates are window points (from rect's corner when a rect is given)."""
        wx, wy, ww, wh = self.geometry()
        x, y, w, h = rect if rect is not None else (0, 0, ww, wh)
        return screenshot_screen(path, (wx + x, wy + y, w, h))

    def wait_for_picture(self, predicate, what, timeout=10, rect=None):
        """Takes screenshots until predicate(image) holds; returns that image."""
        def look():
            image = self.screenshot(rect=rect)
            return image if predicate(image) else None
        return wait_until(look, timeout, what, interval=0.2)

    # accessibility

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


_running = set()     # Apps started and not yet stopped
_recorders = set()   # SoundRecorders started and not yet stopped


def _clean_up():
    """Whatever a test left running is stopped when the tests end, however they end."""
    for rec in list(_recorders):
        try:
            rec.stop()
        except Exception:
            pass
    for app in list(_running):
        try:
            app.stop()
        except Exception:
            pass
    for folder in _temporary:
        shutil.rmtree(folder, ignore_errors=True)


def _on_signal(signum, frame):
    sys.exit(128 + signum)  # atexit then runs _clean_up


atexit.register(_clean_up)
signal.signal(signal.SIGTERM, _on_signal)


# --- sound -----------------------------------------------------------------------------------------

class SoundRecorder:
    """Records what reaches the "test" sink, as raw 16-bit little-endian PCM, with parec.

        rec = SoundRecorder().start()   # returns once data flows
        ... make the program play ...
        sound = rec.stop()              # a Recording

    parec drops the first second or two of a capture, so start() waits until data has been
    flowing for `warmup` seconds."""

    def __init__(self, device="test.monitor", rate=44100, channels=2, path=None):
        self.device, self.rate, self.channels = device, rate, channels
        self.path = path or os.path.join(artifacts_dir(), f"capture-{time.time_ns()}.raw")
        self.process = None

    def start(self, warmup=1.0, timeout=10):
        if not os.environ.get("PULSE_SERVER"):
            raise HarnessError("no PULSE_SERVER: run inside scripts/headless-session.sh")
        self._file = open(self.path, "wb")
        self.process = subprocess.Popen(
            ["parec", "-d", self.device, "--latency-msec=50", "--raw", "--format=s16le",
             f"--rate={self.rate}", f"--channels={self.channels}"],
            stdout=self._file, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        _recorders.add(self)
        bytes_per_second = self.rate * self.channels * 2

        def flowing():
            if self.process.poll() is not None:
                raise HarnessError(f"parec exited with {self.process.returncode}: "
                                   f"{self.process.stderr.read().decode(errors='replace').strip()}")
            return os.path.getsize(self.path) > 0
        try:
            wait_until(flowing, timeout, f"parec to deliver sound from {self.device}")
            first = os.path.getsize(self.path)
            wait_until(lambda: os.path.getsize(self.path) - first >= warmup * bytes_per_second,
                       timeout + warmup, f"{warmup} s of sound from {self.device}")
        except HarnessError:
            self.stop()
            raise
        return self

    def stop(self):
        """Stops parec (SIGINT) and returns the Recording."""
        if self.process is None:
            raise HarnessError("the recorder was not started")
        _recorders.discard(self)
        end = time.monotonic()
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        self._file.close()
        self.process.stderr.close()
        with open(self.path, "rb") as f:
            raw = f.read()
        return Recording(raw, self.rate, self.channels, end)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.recording = self.stop()
        return False


class Recording:
    """A raw s16le capture. Levels are fractions of full scale (0..1), over all channels."""

    def __init__(self, raw, rate=44100, channels=2, end_time=None):
        raw = raw[:len(raw) - len(raw) % (2 * channels)]
        self.samples = array.array("h", raw)
        if sys.byteorder != "little":
            self.samples.byteswap()
        self.rate, self.channels = rate, channels
        self.end_time = end_time

    @classmethod
    def from_file(cls, path, rate=44100, channels=2):
        """A capture saved earlier; it has no end_time, so time_of() cannot be used."""
        with open(path, "rb") as f:
            return cls(f.read(), rate, channels, end_time=None)

    @property
    def duration(self):
        return len(self.samples) / self.channels / self.rate

    def time_of(self, offset):
        """The time.monotonic() at which the sample at offset seconds was recorded (approximately:
        the capture is taken to end when stop() was called)."""
        if self.end_time is None:
            raise HarnessError("this recording does not know when it was made")
        return self.end_time - self.duration + offset

    def _window(self, start, end):
        start = max(0, int(start * self.rate) * self.channels)
        end = min(len(self.samples), int(end * self.rate) * self.channels)
        return self.samples[start:end]

    def peak(self, start=0.0, end=None):
        """The largest absolute sample between start and end seconds."""
        part = self._window(start, self.duration if end is None else end)
        return max((abs(s) for s in part), default=0) / 32768

    def rms(self, start=0.0, end=None):
        """The root mean square level between start and end seconds."""
        part = self._window(start, self.duration if end is None else end)
        if not part:
            return 0.0
        return math.sqrt(sum(s * s for s in part) / len(part)) / 32768

    def rms_windows(self, window=0.05):
        """[(start seconds, rms)] for consecutive windows of the given length."""
        n = int(self.duration / window)
        return [(i * window, self.rms(i * window, (i + 1) * window)) for i in range(n)]

    def onset(self, threshold=0.01, window=0.01):
        """Seconds from the start of the capture to the first window louder than threshold (RMS),
        or None when it never gets that loud."""
        for start, level in self.rms_windows(window):
            if level > threshold:
                return start
        return None

    def silence_after(self, threshold=0.01, window=0.01):
        """Seconds from the start of the capture to where it last falls silent for good (the start
        of the trailing run of windows at or below threshold), or None if it is loud at the end."""
        levels = self.rms_windows(window)
        last_loud = None
        for start, level in levels:
            if level > threshold:
                last_loud = start
        if last_loud is None:
            return 0.0
        end = last_loud + window
        return end if end < self.duration - window else None

    def save(self, path):
        """Writes the capture as raw s16le (play it with `play -r 44100 -c 2 -b 16 -e signed -t raw`)."""
        with open(path, "wb") as f:
            data = array.array("h", self.samples)
            if sys.byteorder != "little":
                data.byteswap()
            f.write(data.tobytes())


# --- exploring -------------------------------------------------------------------------------------

def _main():
    """`harness.py [PROGRAM]`: starts the program, waits for the main screen, prints the window's
    geometry and accessible tree, saves a screenshot (kept), and stops it."""
    global _artifacts
    if not os.environ.get("SWEEPGRAPH_E2E_ARTIFACTS"):
        _artifacts = tempfile.mkdtemp(prefix="sweepgraph-look-")
    with App() as app:
        print("window", app.window, "at", app.geometry())
        app.wait_for_main_screen()
        pause(3.5)
        print(app.dump())
        shot = app.screenshot(os.path.join(artifacts_dir(), "window.png"))
        print("screenshot", shot.path, f"{shot.width}x{shot.height}")


if __name__ == "__main__":
    _main()
