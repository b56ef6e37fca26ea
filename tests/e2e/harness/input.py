"""The user's hands: real pointer and key events on the program's window, sent with xdotool.

Coordinates are window-relative points (one point is one pixel here) unless a name says "screen".
There is no window manager in the headless session, so focus() gives the window the keyboard.
"""

import time

from harness.session import run


class WindowInput:
    """The pointer and the keyboard on App's window. Needs the App's window (an X id) and
    _check_alive()."""

    # where the window is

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

    # the pointer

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

    # the keyboard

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
