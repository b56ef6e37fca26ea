"""On a Wayland desktop with no X display the program runs natively, in two scenes on Weston:

1. Weston's headless backend: the program loads Qt's Wayland platform plugin (and not the X one),
   its window and main screen reach a screen reader, a picture of Weston's output shows the curve
   in the window's graph (judged as on X11), and it ends cleanly on SIGTERM.
2. Weston's X11 backend in the session's Xvfb, the one Weston that has a seat: a real click on Run
   (xdotool's pointer, taken by Weston's seat and sent to the program as Wayland input) starts the
   sweep: the status reads "Sweeping", and a second picture shows the curve redrawn as C moves;
   a real click on Stop, once its lock is over, ends it.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_wayland.py build/sweepgraph
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.atspi import enabled, extents, showing, text_of  # noqa: E402
from harness.graph import GRAPH, curve_changed, describe_curve, shows_curve  # noqa: E402
from harness.session import HarnessError, check, pause, run, run_test, wait_until  # noqa: E402
from harness.wayland import WaylandApp, Weston, x_screen_size  # noqa: E402

RUN_NAME = "Start animating graph"
STOP_NAME = "Stop animating graph"
STOP_LOCK = 6.0         # the stop button is disabled this long after Run
LATE = 4.0              # a loaded machine: event delivery, pictures, polling


def fitted(rect, first, window):
    """Where rect (x, y, w, h) of a window of size `first` lies in the window at size `window`,
    which shows the screen as large as fits, centred."""
    scale = min(window[0] / first[0], window[1] / first[1])
    left = (window[0] - int(first[0] * scale)) // 2
    top = (window[1] - int(first[1] * scale)) // 2
    x, y, w, h = rect
    return (round(left + x * scale), round(top + y * scale), round(w * scale), round(h * scale))


def curve_on_screen(app, what, rect=GRAPH):
    """Waits until a picture of the window's graph shows the curve and answers it."""
    try:
        return app.wait_for_picture(shows_curve, f"the grey curve across a white graph {what}", timeout=20,
                                    rect=rect)
    except HarnessError:
        shot = app.screenshot(rect=rect)
        raise HarnessError(f"no curve across the graph {what}: {describe_curve(shot)}; the program said:\n"
                           f"{app.output()[-2000:]}") from None


def headless_scene():
    with Weston(width=800, height=600) as weston, WaylandApp(weston) as app:
        run_button = app.find(name=RUN_NAME, role="push button", timeout=30, where=showing)
        check(run_button is not None, "the main screen's Run button does not show")
        plugins = app.platform_plugins()
        check(any(p.startswith("libqwayland") for p in plugins) and "libqxcb.so" not in plugins,
              f"the platform plugins loaded are {sorted(plugins)}, not Wayland's alone")
        frames = [app.application().getChildAtIndex(i) for i in range(app.application().childCount)]
        check(any(f is not None and f.name == "Sweepgraph" for f in frames),
              f"no window named Sweepgraph: {[f.name for f in frames if f is not None]}")

        content = app.wait_for_window_on_output()
        shot = curve_on_screen(app, "on the headless output")
        code = app.stop()
        check(code == 0, f"the program ended with {code} on SIGTERM; its output:\n{app.output()[-2000:]}")
        return plugins, content, shot


def run_scene():
    width, height = x_screen_size()
    check(width >= 640 and height >= 480, f"the X screen is {width}x{height}, too small for the window")
    # Weston's output fills the X screen, whose 480 rows are the window's height: without the title
    # bar that Qt draws on a Weston desktop, the whole window fits.
    with Weston(backend="x11", width=width, height=height) as weston, \
            WaylandApp(weston, env={"QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"}) as app:
        run_button = app.find(name=RUN_NAME, role="push button", timeout=30, where=showing)
        stop_button = app.find(name=STOP_NAME, role="push button")
        sweeping = app.find(name="Sweeping")
        field = app.find(name="Constant C", role="text")
        app.wait_for_window_on_output()
        app.park_pointer()
        before = curve_on_screen(app, "before Run")
        check(not showing(sweeping), "the status reads Sweeping before Run")
        c_before = text_of(field)

        clicked = time.monotonic()
        app.click_accessible(run_button)
        wait_until(lambda: showing(sweeping), 5, "the status to read Sweeping after a click on Run")
        check(showing(stop_button) and not showing(run_button), "after Run the stop button does not replace it")
        app.park_pointer()
        try:
            during = app.wait_for_picture(lambda shot: curve_changed(before, shot) and shows_curve(shot),
                                          "the curve to be redrawn as C moves", timeout=10, rect=GRAPH)
        except HarnessError:
            shot = app.screenshot(rect=GRAPH)
            raise HarnessError(f"the graph was not redrawn during the sweep: {curve_changed(before, shot)} "
                               f"pixels differ clearly (see {before.path} and {shot.path}); "
                               f"{describe_curve(shot)}") from None
        c_during = text_of(field)
        check(c_during != c_before, f"C still reads {c_during} while the curve changes")

        wait_until(lambda: enabled(stop_button), STOP_LOCK + LATE, "the stop button to unlock")
        check(time.monotonic() - clicked >= STOP_LOCK * 0.95, "the stop button unlocked before its 6 s")
        app.click_accessible(stop_button)
        wait_until(lambda: not showing(sweeping) and showing(run_button), 5,
                   "the status to leave Sweeping and Run to show after a click on Stop")
        # Nothing to wait for: C must stay put, and a sweep would move it 25 times in this half second.
        stopped_at = text_of(field)
        pause(0.5)
        check(text_of(field) == stopped_at, f"C goes on moving after Stop: {stopped_at}, then {text_of(field)}")
        return curve_changed(before, during), c_before, c_during, stopped_at


def resize_scene():
    """Weston's X11 backend again, with the title bar Qt draws: a real click on its maximize button
    makes Weston configure the window maximized, and F11 full screen; the window takes each size
    (a fixed-size window would break the protocol there and be cut off), shows the screen as large
    as fits, and still answers a click on Run."""
    width, height = x_screen_size()
    with Weston(backend="x11", width=width, height=height) as weston, WaylandApp(weston) as app:
        run_button = app.find(name=RUN_NAME, role="push button", timeout=30, where=showing)
        sweeping = app.find(name="Sweeping")
        _, _, w, h = app.wait_for_window_on_output()
        first = (w, h)
        # Qt's title bar: the maximize button is the middle one of three at its right end. The
        # pointer comes onto it before the click, as a hand's would.
        app.move(w - 37, -15)
        pause(0.5)
        app.click(w - 37, -15)

        def resized(expected=None):
            def look():
                check(app.running(), f"the program ended; it said:\n{app.output()[-2000:]}")
                size = tuple(extents(app.frame())[2:])
                return size if (size != first and (expected is None or size == expected)) else None
            return look
        maximized = wait_until(resized(), 5, "Weston to maximize the window after a click on its button")
        check(maximized[0] > w and maximized[1] > h, f"the maximized window is {maximized}, not larger than {first}")
        app.wait_for_window_on_output(size=maximized)
        curve_on_screen(app, "maximized", rect=fitted(GRAPH, (320, 480), maximized))

        # Weston's seat gives the keys to the window the click went to: no X window to focus.
        run(["xdotool", "key", "F11"])
        full = wait_until(resized((width, height)), 5, "F11 to make the window fill the output")
        app.wait_for_window_on_output(size=full)
        app.click_accessible(run_button)
        wait_until(lambda: showing(sweeping), 5, "the status to read Sweeping after a click on Run in full screen")
        check(app.running(), f"the program ended; it said:\n{app.output()[-2000:]}")
        errors = [line for line in app.output().splitlines() if "rror" in line]
        check(not errors, f"the program reported errors: {errors}")
        return first, maximized, full


def main():
    plugins, content, shot = headless_scene()
    changed, c_before, c_during, c_stopped = run_scene()
    first, maximized, full = resize_scene()
    print(f"ok: native on Wayland ({', '.join(sorted(plugins))}); on the headless output the window's "
          f"content at {content[:2]} shows the curve ({describe_curve(shot)}); clean exit on SIGTERM; "
          f"a click on Run through Weston's seat: Sweeping, C {c_before} -> {c_during}, {changed} pixels "
          f"of the graph redrawn; Stop at C = {c_stopped}; with Qt's title bar, {first[0]}x{first[1]} "
          f"maximized to {maximized[0]}x{maximized[1]} by a click on its button and {full[0]}x{full[1]} "
          f"in full screen, the screen fitted and a click on Run sweeping")


if __name__ == "__main__":
    run_test(main)
