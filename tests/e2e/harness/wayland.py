"""Wayland: Weston started for a test and stopped with it, pictures of its output, and the program
started on it alone, with no X display.

    with Weston() as weston, WaylandApp(weston) as app:       # Weston's headless backend
        ...
    with Weston(backend="x11") as weston, ...                   # a seat fed by the session's X server

Weston's headless backend keeps its output in memory and has no seat: nothing can press a key or
move a pointer there. Its X11 backend shows the output as a window at the top-left of the session's
Xvfb screen and takes that X server's pointer and keyboard as its seat, so xdotool's events reach
the program as Wayland input from the compositor, as a desktop's do; the program itself
still sees no X display. Both run with --debug, which lets weston-screenshooter take pictures of the
output, on the pixman renderer (the headless backend draws nothing without one), with no panel and
a plain background colour around the windows.
"""

import glob
import os
import shutil
import subprocess
import tempfile
import time

from harness.program import App
from harness.screen import Image
from harness.session import (HarnessError, Started, artifacts_dir, check, ready_or_stopped, run, stop_at_exit,
                             stop_process, stopped, wait_until)

BACKGROUND = (0x20, 0x50, 0x80)     # the desktop around the windows

CONFIG = f"""[core]
idle-time=0

[shell]
panel-position=none
background-color=0xff{BACKGROUND[0]:02x}{BACKGROUND[1]:02x}{BACKGROUND[2]:02x}
"""


class Weston(Started):
    """Weston on its headless backend (backend="headless") or in the session's X display
    (backend="x11"), listening on a socket of its own in XDG_RUNTIME_DIR. The output is
    width x height pixels at scale 1."""

    def __init__(self, backend="headless", width=640, height=480):
        if backend not in ("headless", "x11"):
            raise HarnessError(f"no Weston backend {backend!r}")
        self.backend, self.width, self.height = backend, width, height
        self.socket = f"sweepgraph-{backend}-{os.getpid()}-{time.monotonic_ns()}"
        self.process = None
        self.log_path = None

    def start(self):
        if not shutil.which("weston"):
            raise HarnessError("weston is not installed (see scripts/install-deps.sh)")
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        if not runtime:
            raise HarnessError("no XDG_RUNTIME_DIR: run inside scripts/headless-session.sh")
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        if self.backend == "x11" and not env.get("DISPLAY"):
            raise HarnessError("no DISPLAY for Weston's X11 backend: run inside scripts/headless-session.sh")
        config = os.path.join(artifacts_dir(), f"weston-{self.socket}.ini")
        with open(config, "w") as f:
            f.write(CONFIG)
        self.log_path = os.path.join(artifacts_dir(), f"weston-{self.socket}.log")
        log = open(self.log_path, "wb")
        try:
            self.process = subprocess.Popen(
                ["weston", f"--backend={self.backend}-backend.so", f"--socket={self.socket}", f"--config={config}",
                 "--use-pixman", f"--width={self.width}", f"--height={self.height}", "--idle-time=0", "--debug"],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        finally:
            log.close()
        stop_at_exit(self)
        path = os.path.join(runtime, self.socket)
        # The desktop's background is drawn by a client of Weston's own: wait for it as well, so that
        # a picture shows the background colour where no window is.
        return ready_or_stopped(self, lambda: (
            wait_until(lambda: os.path.exists(path) or self._gone(), 15, f"Weston's socket {path}"),
            wait_until(lambda: self._gone() or self._background_drawn(), 15,
                       f"Weston's background ({self.log_path})", interval=0.2),
            self._pointer_entered()))

    def _pointer_entered(self):
        """Weston's X11 window fills the screen, so it comes up under the X pointer, and a Weston
        that misses that first enter never follows the pointer (its cursor stays in the corner and
        clicks go nowhere), with no way for the pointer to leave and come back. Mapping the window
        again makes the X server say the pointer entered it, once Weston listens."""
        if self.backend != "x11":
            return
        tree = run(["xwininfo", "-root", "-children"])
        windows = [line.split()[0] for line in tree.splitlines() if '"Weston Compositor' in line]
        check(windows, f"no Weston window on the X display:\n{tree}")
        for window in windows:
            run(["xdotool", "windowunmap", "--sync", window])
            run(["xdotool", "windowmap", "--sync", window])

    def _gone(self):
        if self.process.poll() is not None:
            raise HarnessError(f"weston exited with {self.process.returncode}: {self.output()[-1500:]}")
        return False

    def _background_drawn(self):
        # Most of it: with a seat, Weston draws the pointer on the output too.
        shot = self.screenshot(keep=False)
        return shot.count_matching(BACKGROUND) > 0.95 * shot.width * shot.height

    def output(self):
        if not self.log_path or not os.path.exists(self.log_path):
            return ""
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def screenshot(self, path=None, keep=True):
        """A picture of the whole output as an Image, taken by weston-screenshooter (which writes
        into its working folder). Kept at path, by default a numbered file in artifacts_dir()."""
        global _shot_counter
        folder = tempfile.mkdtemp(prefix="weston-shot-")
        try:
            run(["weston-screenshooter"], timeout=20, cwd=folder,
                env=dict(os.environ, WAYLAND_DISPLAY=self.socket))
            taken = glob.glob(os.path.join(folder, "*.png"))
            if len(taken) != 1:
                raise HarnessError(f"weston-screenshooter left {taken} instead of one picture")
            if keep:
                if path is None:
                    _shot_counter += 1
                    path = os.path.join(artifacts_dir(), f"wayland-{_shot_counter:03d}.png")
                shutil.move(taken[0], path)
                return Image.load(path)
            return Image.load(taken[0])
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def stop(self):
        if self.process is None:
            return None
        stopped(self)
        return stop_process(self.process, group=True)


_shot_counter = 0


class WaylandApp(App):
    """The program started on Weston alone: no X display, and Qt left to choose its platform
    unless env says otherwise.

    Its window's place on the output is found in a picture of the output (Weston places new windows
    where it likes), so geometry() gives the window's content there, and with it screenshot(),
    click() and the rest of App work in window points. Clicks need Weston(backend="x11")."""

    def __init__(self, weston, **kwargs):
        super().__init__(**kwargs)
        for name in ("DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"):
            self.env.pop(name, None)
        self.env.update(kwargs.get("env") or {})
        self.env["WAYLAND_DISPLAY"] = weston.socket
        self.weston = weston
        self.content = None

    def start(self, timeout=20):
        self.spawn(f"sweepgraph-wayland-{time.time_ns()}.log")
        return self

    def platform_plugins(self):
        with open(f"/proc/{self.pid}/maps") as maps:
            return {os.path.basename(line.split()[-1]) for line in maps if "/plugins/platforms/" in line}

    def frame(self, timeout=30):
        """The window's accessible frame, once it shows."""
        return self.find(name="Sweepgraph", role="frame", timeout=timeout)

    def wait_for_window_on_output(self, size=None, until=None, timeout=30):
        """Waits until the window shows on Weston's output, and until(picture of its content) holds
        when given, and answers its content's rectangle (x, y, w, h) in output pixels. The window's
        size in pixels is size (w, h) when given, else what a screen reader reads of it."""
        from harness.atspi import extents
        width, height = size if size is not None else extents(self.frame(timeout))[2:]

        def look():
            self._check_alive()
            shot = self.weston.screenshot(keep=False)
            content = find_content(shot, width, height)
            if content is None or (until is not None and not until(shot.crop(content))):
                return None
            return content
        self.content = wait_until(look, timeout, f"a {width}x{height} window on Weston's output", interval=0.3)
        return self.content

    # App's window, on the Wayland output

    def extents_in_window(self, acc):
        """(x, y, w, h) of acc in window points: on Wayland a program does not know where its window
        is, so the accessible's extents are in window points already."""
        from harness.atspi import extents
        return extents(acc)

    def park_pointer(self):
        """Moves the pointer onto the desktop beside the window, where neither the window nor a
        picture of it sees it (Weston draws the pointer on the output)."""
        x, _, w, h = self.geometry()
        left, right = x, self.weston.width - x - w
        check(max(left, right) >= 40, "no room beside the window to put the pointer")
        px = -left / 2 if left >= right else w + right / 2
        self.move(px, h / 2)

    def geometry(self):
        self._check_alive()
        if self.content is None:
            raise HarnessError("the window has not been found on the output: call wait_for_window_on_output()")
        return self.content

    def screenshot(self, path=None, rect=None):
        """A picture of the window, or of rect (x, y, w, h) in window points, as an Image in window
        points (from rect's corner when a rect is given)."""
        wx, wy, ww, wh = self.geometry()
        x, y, w, h = rect if rect is not None else (0, 0, ww, wh)
        global _shot_counter
        if path is None:
            _shot_counter += 1
            path = os.path.join(artifacts_dir(), f"wayland-window-{_shot_counter:03d}.png")
        image = self.weston.screenshot(keep=False).crop((wx + x, wy + y, w, h))
        image.save(path)
        return image


def x_screen_size():
    """(width, height) of the session's X screen, which Weston's X11 backend can fill."""
    out = run(["xdpyinfo"])
    width, height = next(line.split()[1] for line in out.splitlines() if "dimensions:" in line).split("x")
    return int(width), int(height)


def find_content(shot, width, height):
    """The rectangle (x, y, w, h) of a width x height window's content in a picture of the output,
    or None when no window of that size shows. The window is what is not the background over a
    good part of a row or column (Weston's pointer is too small to count): its content and the
    frame the program draws around it, equally wide left, right and below it, with the title bar
    above it."""
    def covered(pixels, span):
        return sum(1 for p in pixels if p != BACKGROUND) * 4 >= span / 2
    rows = [y for y in range(shot.height)
            if covered((shot.pixel(x, y) for x in range(0, shot.width, 4)), width)]
    columns = [x for x in range(shot.width)
               if covered((shot.pixel(x, y) for y in range(0, shot.height, 4)), height)]
    if not rows or not columns:
        return None
    top, bottom, left, right = rows[0], rows[-1] + 1, columns[0], columns[-1] + 1
    side = (right - left - width) / 2
    if side < 0 or side != int(side) or bottom - top < height + side:
        return None
    side = int(side)
    return (left + side, bottom - side - height, width, height)
