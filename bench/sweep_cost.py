#!/usr/bin/python3
"""What the sweep costs, side by side with the plain Qt way of drawing the same thing. Run it by
hand; it is not a test and asserts nothing.

    /usr/bin/python3 bench/sweep_cost.py [build/sweepgraph] [--naive build/bench/naive_widget]
                                         [--rounds 3] [--seconds 8] [--scales 1,2] [--keep DIR]
                                         [--platforms x11,wayland]

Without a display it runs itself inside scripts/headless-session.sh on a 1280x1024 screen (room
for the window at twice the pixel ratio). Each platform is measured in turn: "x11" on that screen,
"wayland" with QT_QPA_PLATFORM=wayland and no X display on a fresh Weston for each launch, started
as the end-to-end test starts it for Run (tests/e2e/harness/wayland.py): its X11 backend fills the
X screen, so that the click on Run reaches the program through Weston's seat as Wayland input, and
the window has no title bar, as in the test. Weston's own CPU is not counted.

For each platform and pixel ratio (QT_SCALE_FACTOR) it launches the program and the naive widget
(bench/naive_widget.cpp: QTimer every 20 ms, update(), an anti-aliased QPainter polyline)
`--rounds` times each, interleaved, and reports the median of the launches. Each round also
launches the floor (the naive widget with NAIVE_WIDGET_FLOOR=1, repainting one pixel a frame):
what a frame costs any widget that shows one every 20 ms, whatever it draws; and the naive widget
with NAIVE_WIDGET_CONTROLS=1, which sets a QLineEdit and a QSlider every frame as the program sets
its field and slider every tick. The screen-reader
bridge is off (no QT_LINUX_ACCESSIBILITY_ALWAYS_ON), as on a desktop without a screen reader; one
more launch of the program with the bridge on gives its figures too.

Per launch of the program:
  idle      after the launch picture, before Run: CPU, main-thread wake-ups, resident memory
  slide     the first 7.5 s after the first tick, while the backdrop slides away: ticks/s,
            CPU per tick, wake-ups
  sweep     `--seconds` from 8.5 s after the first tick: ticks/s, CPU % of one core, CPU ms per
            tick (whole process), main-thread wake-ups/s and per tick, the tick period's overhead beyond 20 ms
            (median, p99), resident memory
  stopped   Stop is clicked, the backdrop slides back; from 9 s later: wake-ups and memory idle
            with the sound loaded
A wake-up is a voluntary context switch of the main thread (/proc/PID/task/PID/status): each is
one time the thread slept and was woken. CPU is the sum of every thread's on-CPU time
(/proc/PID/task/*/schedstat). The naive widget is measured the same way over `--seconds` of its
animation; its frames are counted from its own trace, one line per paint.

Pixels per flush come from one more launch of each with QT_LOGGING_RULES=qt.widgets.painting.info
(Qt logs every region it flushes to the window), not timed. The memory breakdown groups the
program's /proc/PID/smaps while sweeping.
"""

import argparse
import collections
import contextlib
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import sweep_period as sp  # noqa: E402  (the process sampling and trace reading)

RUN_BUTTON = sp.RUN_BUTTON           # Run and Stop share a place
SLIDE = 8.0                          # the backdrop's slide on Run and on Stop, in seconds
SCREEN = "1280x1024x24"


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def main_wakeups(pid):
    status = sp.read(f"/proc/{pid}/task/{pid}/status")
    return int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", status, re.M).group(1))


def rss_kb(pid):
    status = sp.read(f"/proc/{pid}/status")
    return int(re.search(r"^VmRSS:\s*(\d+)", status, re.M).group(1))


def cpu_seconds(sample):
    """On-CPU time of every thread in a process_sample()."""
    return sum(ns for _, ns, _, _ in sample[2].values()) / 1e9


class Window:
    """Measures one stretch of a process's life."""

    def __init__(self, pid):
        self.pid = pid
        self.sample = sp.process_sample(pid)
        self.wakeups = main_wakeups(pid)

    def until_now(self, frames=None):
        after = sp.process_sample(self.pid)
        wall = after[0] - self.sample[0]
        cpu = cpu_seconds(after) - cpu_seconds(self.sample)
        result = {"wall": wall, "cpu%": cpu / wall * 100, "wakeups/s": (main_wakeups(self.pid) - self.wakeups) / wall,
                  "rss_kb": rss_kb(self.pid)}
        if frames:
            result["frames/s"] = frames / wall
            result["ms/frame"] = cpu * 1000 / frames
            result["wakeups/tick"] = result["wakeups/s"] / result["frames/s"]
        return result


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise SystemExit(f"timed out waiting for {what}")
        time.sleep(0.01)


def sleep_until(t):
    time.sleep(max(0.0, t - time.monotonic()))


def ticks_between(trace, t0, t1):
    """Ticks of the run-loop trace that started in [t0, t1] on the program's clock."""
    return [t for t in sp.ticks_of(sp.read_trace(trace)) if t0 <= t[2] <= t1]


def program_clock_offset(trace):
    """The program's clock minus time.monotonic(), from the latest delivery it traced."""
    rows = sp.read_trace(trace)
    return rows[-1][3] - time.monotonic() if rows else None


WAYLAND_ENV = {"QT_QPA_PLATFORM": "wayland", "QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"}
WINDOW = (320, 480)                  # the window in points


def launch(binary, accessibility, trace, env, scale, weston):
    """The program started on X11 (weston None) or on Weston, once its launch is over."""
    if weston is None:
        return sp.launch(binary, accessibility, trace, env)
    from harness.graph import GRAPH, shows_curve
    from harness.wayland import WaylandApp
    app = WaylandApp(weston, binary=binary, env=dict(env, SWEEPGRAPH_TRACE_RUNLOOP=trace, **WAYLAND_ENV))
    if accessibility:
        app.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    else:
        app.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    app.start()
    # The launch picture holds the main thread, and a click then could land on it: wait for the
    # curve, which shows once it has gone (and tells the window from the naive widget's, of the same
    # size, when that is still on the output), then let the first pictures settle as on X11.
    graph = tuple(v * scale for v in GRAPH)
    app.wait_for_window_on_output(size=(WINDOW[0] * scale, WINDOW[1] * scale),
                                  until=lambda window: shows_curve(window.crop(graph)))
    time.sleep(1.0)
    return app


def measure_program(binary, seconds, scale, workdir, accessibility=False, env=None, platform="x11"):
    with compositor(platform) as weston:
        return measure_program_on(binary, seconds, scale, workdir, accessibility, env, weston)


def measure_program_on(binary, seconds, scale, workdir, accessibility, env, weston):
    trace = os.path.join(workdir, f"program-{time.time_ns()}.trace")
    app = launch(binary, accessibility, trace, dict(env or {}, QT_SCALE_FACTOR=str(scale)), scale, weston)
    run = (RUN_BUTTON[0] * scale, RUN_BUTTON[1] * scale)
    out = {"marks": {}}
    mark = lambda name: out["marks"].__setitem__(name, time.clock_gettime(time.CLOCK_BOOTTIME))  # noqa: E731
    try:
        w = Window(app.pid)
        time.sleep(3.0)
        out["idle"] = w.until_now()

        app.click(*run)
        wait_for(lambda: sp.ticks_of(sp.read_trace(trace)), 5, "the first tick")
        start = time.monotonic()
        mark("slide")
        w = Window(app.pid)
        sleep_until(start + SLIDE - 0.5)
        offset = program_clock_offset(trace)
        slide_ticks = ticks_between(trace, start + offset - 1, start + offset + SLIDE - 0.5)
        out["slide"] = w.until_now(len(slide_ticks))
        mark("slide end")

        sleep_until(start + SLIDE + 0.5)
        w = Window(app.pid)
        mark("sweep")
        t0 = time.monotonic()
        sleep_until(t0 + seconds)
        t1 = time.monotonic()
        offset = program_clock_offset(trace)
        ticks = ticks_between(trace, t0 + offset, t1 + offset)
        out["sweep"] = w.until_now(len(ticks))
        mark("sweep end")
        starts = [t[2] for t in ticks]
        overhead = [(b - a) * 1000 - sp.PERIOD * 1000 for a, b in zip(starts, starts[1:])]
        out["sweep"]["overhead_median_ms"] = sp.percentile(overhead, 50)
        out["sweep"]["overhead_p99_ms"] = sp.percentile(overhead, 99)
        out["smaps"] = smaps_breakdown(app.pid)

        app.click(*run)  # Stop
        mark("stop")
        sleep_until(time.monotonic() + SLIDE - 0.5)
        mark("stop end")
        sleep_until(time.monotonic() + 1.5)
        w = Window(app.pid)
        time.sleep(3.0)
        out["stopped"] = w.until_now()
        out["output"] = app.output()
    finally:
        app.stop()
    return out


class NaiveApp:
    def __init__(self, binary, env, weston=None):
        self.binary, self.env = binary, dict(os.environ, **env)
        self.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        if weston is not None:
            for name in ("DISPLAY", "XAUTHORITY"):
                self.env.pop(name, None)
            self.env.update(WAYLAND_ENV, WAYLAND_DISPLAY=weston.socket)
        self.log = tempfile.TemporaryFile()

    def __enter__(self):
        self.process = subprocess.Popen([self.binary], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


def frames_in(trace):
    if not os.path.exists(trace):
        return 0
    with open(trace) as f:
        return sum(1 for line in f if line.endswith("\n"))


def measure_naive(binary, seconds, scale, workdir, env=None, platform="x11"):
    trace = os.path.join(workdir, f"naive-{time.time_ns()}.trace")
    app_env = {"NAIVE_WIDGET_TRACE": trace, "QT_SCALE_FACTOR": str(scale)}
    app_env.update(env or {})
    with compositor(platform) as weston, NaiveApp(binary, app_env, weston) as app:
        wait_for(lambda: frames_in(trace) > 10, 20, "the naive widget's first frames")
        time.sleep(1.0)
        w = Window(app.process.pid)
        before = frames_in(trace)
        time.sleep(seconds)
        result = w.until_now(frames_in(trace) - before)
        result["output"] = app.output()
    return result


# --- pixels per flush ---------------------------------------------------------------------------------

RECT = re.compile(r"\((-?\d+),(-?\d+) (\d+)x(\d+)\)")


def flushed_areas(output):
    """(time since boot, pixels, rectangles) of every region Qt's widget painting flushed."""
    areas = []
    for line in output.splitlines():
        if "qt.widgets.painting: Flushing QRegion" not in line:
            continue
        body = line.split("Flushing ", 1)[1].rsplit(" of ", 1)[0]
        rects = RECT.findall(body.split(" - ", 1)[1] if "size=" in body else body)
        areas.append((float(line.split()[0]), sum(int(w) * int(h) for _, _, w, h in rects), len(rects)))
    return areas


def measure_pixels(binary, naive, scale, workdir, platform="x11"):
    """Per stretch of the program's run (slide, sweep, Stop's slide) and for the naive widget:
    [(pixels, rectangles)] of each flush."""
    logging = {"QT_LOGGING_RULES": "qt.widgets.painting.info=true",
               "QT_MESSAGE_PATTERN": "%{time boot} %{if-category}%{category}: %{endif}%{message}"}
    run = measure_program(binary, 4.0, scale, workdir, env=logging, platform=platform)
    areas, marks = flushed_areas(run["output"]), run["marks"]

    def within(a, b):
        return [(px, n) for t, px, n in areas if marks[a] <= t <= marks[b]]
    naive_areas = [(px, n) for _, px, n in
                   flushed_areas(measure_naive(naive, 2.0, scale, workdir, env=logging, platform=platform)["output"])]
    return {"slide": within("slide", "slide end"), "sweep": within("sweep", "sweep end"),
            "stop": within("stop", "stop end"), "naive": naive_areas}


# --- memory --------------------------------------------------------------------------------------------

def smaps_breakdown(pid):
    groups = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 5 and re.fullmatch(r"[0-9a-f]+-[0-9a-f]+", parts[0]):
                name = parts[5] if len(parts) > 5 else ""
            elif parts and parts[0] == "Rss:":
                groups[classify(name)] += int(parts[1])
    return groups


def classify(name):
    base = os.path.basename(name)
    if name in ("[heap]", ""):
        return "heap and anonymous memory"
    if name.startswith("["):
        return "stack and kernel pages"
    if "/fonts/" in name or "fontconfig" in name:
        return "fonts and the font cache"
    if name.startswith("/memfd:") or name.startswith("/dev/shm"):
        return "shared with the X and sound servers"
    if re.match(r"libQt6(Quick|Qml)|/designer/", base) or "/designer/" in name:
        return "Qt Quick and QML (Designer plugins)"
    if re.match(r"libQt6Multimedia|libpulse|libsndfile|libFLAC|libvorbis|libogg|libopus|libmp3lame|"
                r"libmpg123|libasyncns|libQt6Network|libkrb5|libgssapi|libk5crypto|libcom_err|libkeyutils",
                base) or "/pulseaudio/" in name:
        return "sound: the PulseAudio client library and what it loads"
    if re.match(r"libQt6(Core|Gui|Widgets|XcbQpa|DBus|UiTools|OpenGL)", base) or "/qt6/plugins/" in name:
        return "Qt Core, Gui, Widgets and plugins"
    if re.match(r"libicu", base):
        return "ICU"
    if re.match(r"lib(c|m|stdc\+\+|gcc_s)\.|ld-linux", base):
        return "C and C++ runtime"
    if name.startswith("/usr/lib/locale") or "gconv" in name:
        return "locale data"
    if ".so" in base:
        return "other libraries (X11, xcb, glib, freetype, harfbuzz, GL, ...)"
    return "the program and other files"


# --- report --------------------------------------------------------------------------------------------

def mb(kb):
    return kb / 1024


def report(platform, scale, programs, naives, floors, controls, pixels, accessible=None):
    p = lambda phase, key: median([r[phase].get(key) for r in programs])  # noqa: E731
    n = lambda key: median([r.get(key) for r in naives])  # noqa: E731
    f = lambda key: median([r.get(key) for r in floors])  # noqa: E731
    c = lambda key: median([r.get(key) for r in controls])  # noqa: E731
    print(f"\n== {platform}, pixel ratio {scale} (QT_SCALE_FACTOR={scale}); medians of {len(programs)} launches "
          f"each, interleaved; accessibility bridge off")
    print(f"  {'':34}{'Sweepgraph':>14}{'naive widget':>16}{'floor':>10}{'naive + controls':>18}")
    rows = (("ticks (frames) per second", "frames/s", "14.1f"), ("CPU, % of one core", "cpu%", "14.2f"),
            ("CPU per tick (frame), ms", "ms/frame", "14.3f"), ("main-thread wake-ups per second", "wakeups/s", "14.1f"),
            ("main-thread wake-ups per tick", "wakeups/tick", "14.2f"))
    for label, key, form in rows:
        precision = form[2:]
        print(f"  {label:34}{p('sweep', key):{form}}{n(key):16{precision}}{f(key):10{precision}}{c(key):18{precision}}")
    print(f"  {'resident memory, MB':34}{mb(p('sweep', 'rss_kb')):14.1f}{mb(n('rss_kb')):16.1f}{mb(f('rss_kb')):10.1f}"
          f"{mb(c('rss_kb')):18.1f}")
    ratio = n("ms/frame") / p("sweep", "ms/frame")
    goal = 2 if scale == 1 else 3  # at most half the naive widget's cost at 1x, a third at 2x
    print(f"  naive ms per frame / Sweepgraph ms per tick = {ratio:.2f}  "
          f"[goal >= {goal}: {'met' if ratio >= goal else 'MISSED'}]")
    # The floor repaints and flushes one pixel a frame: what showing a frame costs whatever is drawn.
    # No program that shows a frame per tick can do better than naive / floor.
    print(f"  naive / floor = {n('ms/frame') / f('ms/frame'):.2f} (the best ratio any program could reach); "
          f"Sweepgraph above the floor: {p('sweep', 'ms/frame') - f('ms/frame'):.3f} ms per tick, "
          f"the naive widget {n('ms/frame') - f('ms/frame'):.3f} ms")
    # The naive widget with a QLineEdit and a QSlider set every frame, as the program's field and
    # slider are set every tick.
    print(f"  naive + controls ms per frame / Sweepgraph ms per tick = {c('ms/frame') / p('sweep', 'ms/frame'):.2f}")
    print(f"  tick period overhead beyond 20 ms: median {p('sweep', 'overhead_median_ms'):.3f} ms, "
          f"p99 {p('sweep', 'overhead_p99_ms'):.3f} ms  [goals < 0.5, < 2]")
    print(f"  while the backdrop slides (first 7.5 s): {p('slide', 'frames/s'):.1f} ticks/s, "
          f"{p('slide', 'ms/frame'):.3f} ms CPU per tick, {p('slide', 'wakeups/s'):.1f} wake-ups/s")
    print(f"  idle before Run: {p('idle', 'cpu%'):.2f} % CPU, {p('idle', 'wakeups/s'):.1f} wake-ups/s, "
          f"{mb(p('idle', 'rss_kb')):.1f} MB;  idle after Stop (sound loaded): {p('stopped', 'cpu%'):.2f} % CPU, "
          f"{p('stopped', 'wakeups/s'):.1f} wake-ups/s, {mb(p('stopped', 'rss_kb')):.1f} MB")
    if pixels:
        # Qt logs the regions in window points; a point is scale x scale device pixels.
        px = scale * scale
        print(f"  device pixels per flush (median, max; rectangles): " + "; ".join(
            f"{label} {median([a * px for a, _ in pixels[key]]):.0f}, {max((a * px for a, _ in pixels[key]), default=0)}"
            f" ({median([n for _, n in pixels[key]]):.0f}; {len(pixels[key])} flushes)"
            for label, key in (("sweep", "sweep"), ("Run's slide", "slide"), ("Stop's slide", "stop"),
                               ("naive widget", "naive"))))
    if accessible:
        a = accessible
        print(f"  with the screen-reader bridge on (one launch): {a['sweep']['frames/s']:.1f} ticks/s, "
              f"{a['sweep']['cpu%']:.2f} % CPU, {a['sweep']['ms/frame']:.3f} ms per tick, "
              f"{a['sweep']['wakeups/s']:.1f} wake-ups/s ({a['sweep']['wakeups/tick']:.2f} per tick), "
              f"{mb(a['sweep']['rss_kb']):.1f} MB sweeping, "
              f"{mb(a['idle']['rss_kb']):.1f} MB idle")


def report_memory(programs, how):
    total = collections.Counter()
    for r in programs:
        total.update(r["smaps"])
    print(f"\n== where the resident memory goes while sweeping, {how} (first pixel ratio, bridge off, "
          f"mean of {len(programs)} launches, /proc/PID/smaps Rss)")
    for group, kb in total.most_common():
        print(f"  {mb(kb / len(programs)):6.1f} MB  {group}")
    print(f"  {mb(sum(total.values()) / len(programs)):6.1f} MB  in all")


def in_session():
    return bool(os.environ.get("DISPLAY")) and bool(os.environ.get("PULSE_SERVER"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", nargs="?", default=os.path.join(ROOT, "build", "sweepgraph"))
    parser.add_argument("--naive", default=os.path.join(ROOT, "build", "bench", "naive_widget"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--scales", default="1,2")
    parser.add_argument("--keep", help="keep the traces and the programs' output in this folder")
    parser.add_argument("--platforms", default="x11,wayland", help="x11, wayland or both, comma-separated")
    args = parser.parse_args()
    platforms = args.platforms.split(",")
    if not platforms or any(p not in ("x11", "wayland") for p in platforms):
        parser.error(f"--platforms takes x11 and wayland, not {args.platforms!r}")
    program, naive = os.path.abspath(args.program), os.path.abspath(args.naive)

    if not in_session():
        env = dict(os.environ, HEADLESS_SESSION_SCREEN=SCREEN)
        options = ["--naive", naive, "--rounds", str(args.rounds), "--seconds", str(args.seconds),
                   "--scales", args.scales, "--platforms", args.platforms] + (
                       ["--keep", os.path.abspath(args.keep)] if args.keep else [])
        sys.exit(subprocess.call(["bash", os.path.join(ROOT, "scripts", "headless-session.sh"),
                                  "/usr/bin/python3", os.path.abspath(__file__), program] + options, env=env))

    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        os.environ["SWEEPGRAPH_E2E_ARTIFACTS"] = os.path.abspath(args.keep)
    from harness.session import program_path
    program_path([sys.argv[0], program])
    workdir = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="sweep-cost-")
    print(f"program {program}; naive widget {naive}; {os.cpu_count()} CPUs; load average "
          f"{' '.join(f'{load:.2f}' for load in os.getloadavg())}; {args.seconds:g} s of sweep per launch")
    for platform in platforms:
        first = None
        for scale in [float(s) for s in args.scales.split(",")]:
            scale = int(scale) if scale.is_integer() else scale
            programs, naives, floors, controls = [], [], [], []
            for _ in range(args.rounds):
                programs.append(measure_program(program, args.seconds, scale, workdir, platform=platform))
                naives.append(measure_naive(naive, args.seconds, scale, workdir, platform=platform))
                floors.append(measure_naive(naive, args.seconds, scale, workdir, env={"NAIVE_WIDGET_FLOOR": "1"},
                                            platform=platform))
                controls.append(measure_naive(naive, args.seconds, scale, workdir, env={"NAIVE_WIDGET_CONTROLS": "1"},
                                              platform=platform))
            pixels = measure_pixels(program, naive, scale, workdir, platform=platform)
            accessible = measure_program(program, args.seconds, scale, workdir, accessibility=True, platform=platform)
            report(platform, scale, programs, naives, floors, controls, pixels, accessible)
            sys.stdout.flush()
            if first is None:
                first = programs
        report_memory(first, f"on {platform} at the first scale")
    print(f"load average at the end: {' '.join(f'{load:.2f}' for load in os.getloadavg())}")


@contextlib.contextmanager
def compositor(platform):
    """A fresh Weston for each launch on Wayland, filling the X screen as in the end-to-end test;
    None for X11. (On one Weston for all launches, a later launch sometimes missed its click on Run.)"""
    if platform == "x11":
        yield None
        return
    from harness.wayland import Weston, x_screen_size
    width, height = x_screen_size()
    with Weston(backend="x11", width=width, height=height) as weston:
        yield weston


if __name__ == "__main__":
    main()
