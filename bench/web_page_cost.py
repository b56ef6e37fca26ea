#!/usr/bin/python3
"""What a tick of the sweep costs the browser, side by side with two plain pages, at pixel ratios
1, 2 and 3, in the three engines. Run it by hand; it is not a test and asserts nothing.

    HEADLESS_SESSION_SCREEN=1280x1600x24 scripts/headless-session.sh /usr/bin/python3 \\
        bench/web_page_cost.py [NAME=]PAGE_DIR ... [--rounds 3] [--seconds 10] [--ratios 1,2,3]
        [--engines chromium,firefox,webkitgtk]

The pages (each one or more PAGE_DIRs as `make web` leaves them, named NAME or "Sweepgraph"):
  - the page: after its launch a click on Run, and from 9 s later, once the backdrop's slide is
    over, `--seconds` of the sweep, whose ticks are counted by the writes of the slider's value;
  - bench/naive_canvas.html, "plain canvas": the same 36-point curve redrawn whole on one canvas
    by a setInterval every 20 ms, measured from 2 s after it loads;
  - bench/plain_controls.html, "plain + controls": the same, and a range input and a text input
    whose values are set at every tick.
Each launch is a fresh browser of the engine (as tests/web/engines.py starts it: Chromium
headless, Firefox ESR and WebKitGTK with a window on the session's display, which at ratio 3 must
be at least 960 × 1440) with a 320 × 480 viewport. For each ratio the pages are launched in turn,
`--rounds` times, so that a change in the machine's load falls on all of them alike. Measured
over the same seconds: the ticks (frames) the page counts, and the CPU time of every process of
that browser (utime + stime from /proc, with the threads that ended), per tick. Printed per engine:
the median and the range of the launches, in ms of CPU per tick, the ticks a second, and the
page's cost over each plain page's. The machine's load average is printed with each launch.
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

from engines import open_browser  # noqa: E402
from harness import element, serve  # noqa: E402
from web_sweep_cost import COUNT_TICKS, descendants  # noqa: E402

SLIDE = 8.0
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

LAUNCHED = ("(() => { const s = %s; return s && !s.hasAttribute('inert') && !document.querySelector('img'); })()"
            % element("screen"))


def cpu_seconds(pid):
    """The process's CPU so far, its ended threads included."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return {}
    # utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    return {pid: (int(fields[11]) + int(fields[12])) / CLOCK_TICKS}


def browser_pid(browser):
    if browser.engine == "webkitgtk":
        # The WebDriver, which starts the browser and its web and network processes.
        return browser.driver.service.process.pid
    return browser.process.pid


def cpu_of(browser):
    found = {}
    for pid in descendants(browser_pid(browser)):
        found.update(cpu_seconds(pid))
    return found


def measure(browser, seconds, count):
    """Ticks a second and CPU ms per tick over `seconds` from now; `count` is the page's
    expression for its ticks so far. A process that started meanwhile counts from zero."""
    c0, n0, t0 = cpu_of(browser), browser.evaluate(count), time.monotonic()
    time.sleep(seconds)
    c1, n1, t1 = cpu_of(browser), browser.evaluate(count), time.monotonic()
    ticks = n1 - n0
    cpu = sum(c1[p] - c0.get(p, 0.0) for p in c1)
    return {"ticks/s": ticks / (t1 - t0), "ms": cpu * 1000.0 / ticks if ticks else float("nan")}


def sweep_page(engine, url, ratio, seconds):
    browser = open_browser(engine, 320, 480, ratio)
    try:
        browser.navigate(url)
        if not browser.wait_for(LAUNCHED, 30):
            raise RuntimeError("the page did not launch")
        browser.evaluate(COUNT_TICKS)
        box = browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                               " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element("stopWatch"))
        browser.click(*box)
        time.sleep(SLIDE + 1.0)
        return measure(browser, seconds, "window.sweepTicks")
    finally:
        browser.close()


def plain_page(engine, url, ratio, seconds):
    browser = open_browser(engine, 320, 480, ratio)
    try:
        browser.navigate(url)
        if not browser.wait_for("window.framesDrawn > 0", 30):
            raise RuntimeError("the plain page did not draw")
        time.sleep(2.0)
        return measure(browser, seconds, "window.framesDrawn")
    finally:
        browser.close()


def cell(results):
    values = sorted(r["ms"] for r in results)
    return "%.2f (%.2f–%.2f)" % (statistics.median(values), values[0], values[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("pages", nargs="*", default=[os.path.join(ROOT, "build", "web")])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--ratios", default="1,2,3")
    parser.add_argument("--engines", default="chromium,firefox,webkitgtk")
    args = parser.parse_args()
    ratios = [int(r) for r in args.ratios.split(",")]
    servers, pages = [], []
    plain_server = serve(HERE)
    servers.append(plain_server)
    try:
        for named_folder in args.pages:
            name, _, folder = named_folder.rpartition("=")
            folder = os.path.abspath(folder)
            if not os.path.isfile(os.path.join(folder, "index.html")):
                raise SystemExit("No page in %s: build it with `make web`." % folder)
            server = serve(folder)
            servers.append(server)
            pages.append((name or "Sweepgraph", sweep_page, "http://127.0.0.1:%d/" % server.server_address[1]))
        plain = "http://127.0.0.1:%d/" % plain_server.server_address[1]
        pages += [("plain canvas", plain_page, plain + "naive_canvas.html"),
                  ("plain + controls", plain_page, plain + "plain_controls.html")]
        names = [p[0] for p in pages]
        results = {}
        for engine in args.engines.split(","):
            for ratio in ratios:
                for r in range(args.rounds):
                    for name, launch, url in pages:
                        result = launch(engine, url, ratio, args.seconds)
                        results.setdefault((engine, ratio, name), []).append(result)
                        print("%-10s ratio %d, round %d, %-18s %6.2f ms per tick, %5.1f ticks/s (load %.1f)"
                              % (engine, ratio, r + 1, name + ":", result["ms"], result["ticks/s"],
                                 os.getloadavg()[0]), flush=True)
            print()
            print("%s: CPU of all the browser's processes per tick, median (range) of %d launches, ms\n"
                  % (engine, args.rounds))
            print("| pixel ratio | %s | ticks/s (median) | %s |" % (
                " | ".join(names), " | ".join("%s / %s" % (n, p) for n in names[:-2] for p in names[-2:])))
            print("|---" * (2 + len(names) + 2 * (len(names) - 2)) + "|")
            for ratio in ratios:
                got = [results[(engine, ratio, n)] for n in names]
                medians = [statistics.median(r["ms"] for r in g) for g in got]
                rates = [statistics.median(r["ticks/s"] for r in g) for g in got]
                ratios_over = ["%.2f" % (medians[i] / medians[j]) for i in range(len(names) - 2)
                               for j in (len(names) - 2, len(names) - 1)]
                print("| %d | %s | %s | %s |" % (ratio, " | ".join(cell(g) for g in got),
                                                 " / ".join("%.1f" % t for t in rates), " | ".join(ratios_over)))
            print(flush=True)
    finally:
        for server in servers:
            server.shutdown()
    print("(load average at the end %.1f, %.1f, %.1f)" % os.getloadavg())
    return 0


if __name__ == "__main__":
    sys.exit(main())
