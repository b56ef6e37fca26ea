#!/usr/bin/python3
"""What the sweep costs in the browser, side by side with a plain canvas page drawing the same
curve, what the page weighs on the wire, and how soon it shows something. Run it by hand; it is
not a test and asserts nothing.

    /usr/bin/python3 bench/web_sweep_cost.py [build/web] [--rounds 3] [--seconds 8] [--scales 1,2]

Each launch is a fresh headless Chromium (as the browser tests start it) with a 320 × 480 viewport
at the given pixel ratio, on a page served from 127.0.0.1:
  - the page (build/web, as `make web` leaves it): after the launch a click on Run, and from 9 s
    later, once the backdrop's slide is over, `--seconds` of the sweep;
  - bench/naive_canvas.html: a setInterval every 20 ms that steps C and redraws the whole graph
    on one canvas, measured over the same `--seconds` from 2 s after it loads.
The two are launched in turn, `--rounds` times each, and the medians are shown. Per launch:
  ticks/s     the page's ticks (one change of the slider's value text each) or the naive page's
              frames, counted in the page
  main thread the renderer's main-thread time from Performance.getMetrics (TaskDuration, and of
              it ScriptDuration, LayoutDuration + RecalcStyleDuration), per tick
  renderer    CPU of the renderer processes from /proc (every thread's schedstat), per tick
  all         CPU of every process of that Chromium (browser, GPU/compositor, utility), per tick
It also prints the page's files and their size gzipped (gzip -9, as a static host would send them),
and, from launches of its own, the time from navigation to the first paint (the launch picture),
to the curve's first frame (the first stroke on a canvas and the frame after it) and to the main
screen (the launch's hold over).
"""

import argparse
import gzip
import os
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

from harness import Browser, element, serve  # noqa: E402

PAGE_FILES = ["index.html", "sweepgraph.js", "sweepgraph.wasm", "sweepgraph.data"]
SLIDE = 8.0


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def kind(pid):
    """"renderer", "gpu-process", "utility", "zygote" or "browser"."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            command = f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return None
    # A child rewrites its command line into one string, its switches among it.
    found = re.search(r"(?:^|\s)--type=(\S+)", command)
    return found.group(1) if found else "browser"


def cpu_seconds(pid):
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    except OSError:
        return 0.0
    return total / 1e9


def cpu_by_kind(browser):
    totals = {}
    for pid in descendants(browser.process.pid):
        k = kind(pid)
        if k:
            totals[k] = totals.get(k, 0.0) + cpu_seconds(pid)
    return totals


def metrics(browser):
    return {m["name"]: m["value"] for m in browser.send("Performance.getMetrics")["metrics"]}


def open_page(url, scale):
    browser = Browser()
    browser.send("Page.enable")
    browser.send("Performance.enable")
    browser.send("Emulation.setDeviceMetricsOverride", width=320, height=480, deviceScaleFactor=scale,
                 mobile=False)
    browser.send("Page.navigate", url=url)
    return browser


def measure(browser, seconds, count):
    """CPU and ticks over `seconds` from now; `count` is the page's expression for its tick count."""
    m0, c0, n0, t0 = metrics(browser), cpu_by_kind(browser), browser.evaluate(count), time.monotonic()
    time.sleep(seconds)
    m1, c1, n1, t1 = metrics(browser), cpu_by_kind(browser), browser.evaluate(count), time.monotonic()
    ticks = n1 - n0
    per = 1000.0 / ticks if ticks else float("nan")
    d = {k: m1.get(k, 0) - m0.get(k, 0) for k in m1}
    cpu = {k: c1.get(k, 0.0) - c0.get(k, 0.0) for k in c1}
    return {
        "ticks/s": ticks / (t1 - t0),
        "main": d["TaskDuration"] * per,
        "script": d["ScriptDuration"] * per,
        "layout": (d["LayoutDuration"] + d["RecalcStyleDuration"]) * per,
        "renderer": cpu.get("renderer", 0.0) * per,
        "gpu": cpu.get("gpu-process", 0.0) * per,
        "all": sum(cpu.values()) * per,
        "all %": sum(cpu.values()) / (t1 - t0) * 100.0,
    }


TICKS = "window.sweepTicks || 0"
# Each tick writes the slider's value once (its value text only when it changed: not at the turns,
# where the value stays clamped).
COUNT_TICKS = """(() => { window.sweepTicks = 0; const slider = %s;
  const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
  Object.defineProperty(slider, 'value', {configurable: true, get() { return value.get.call(this); },
    set(v) { value.set.call(this, v); ++window.sweepTicks; }});
  return true; })()""" % element("slider")
LAUNCHED = ("(() => { const s = %s; return s && !s.hasAttribute('inert') && !document.querySelector('img'); })()"
            % element("screen"))


def sweep_page(url, scale, seconds):
    browser = open_page(url, scale)
    try:
        if not browser.wait_for(LAUNCHED, 30):
            raise RuntimeError("the page did not launch")
        browser.evaluate(COUNT_TICKS)
        idle = measure(browser, 2.0, "1")
        box = browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                               " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element("stopWatch"))
        browser.click(*box)
        time.sleep(SLIDE + 1.0)
        result = measure(browser, seconds, TICKS)
        result["idle %"] = idle["all %"]
        return result
    finally:
        browser.close()


def naive_page(url, scale, seconds):
    browser = open_page(url, scale)
    try:
        browser.wait_for("window.framesDrawn > 0", 30)
        time.sleep(2.0)
        return measure(browser, seconds, "window.framesDrawn")
    finally:
        browser.close()


FIRST_PICTURE = """
  window.firstTimes = {};
  new PerformanceObserver(list => { for (const e of list.getEntries()) firstTimes[e.name] = e.startTime; })
    .observe({type: 'paint', buffered: true});
  const stroke = CanvasRenderingContext2D.prototype.stroke;
  CanvasRenderingContext2D.prototype.stroke = function (...args) {
    if (!('curve' in firstTimes)) {
      firstTimes.curve = -1;
      requestAnimationFrame(() => requestAnimationFrame(t => { firstTimes.curve = performance.now(); }));
    }
    return stroke.apply(this, args);
  };
  new MutationObserver(() => {
    const s = document.querySelector('[data-name="screen"]');
    if (s && !('screen' in firstTimes) && !s.hasAttribute('inert') && !document.querySelector('img'))
      firstTimes.screen = performance.now();
  }).observe(document, {subtree: true, childList: true, attributes: true, attributeFilter: ['inert']});
"""


def first_picture(url, scale):
    browser = Browser()
    try:
        browser.send("Page.enable")
        browser.send("Emulation.setDeviceMetricsOverride", width=320, height=480, deviceScaleFactor=scale,
                     mobile=False)
        browser.send("Page.addScriptToEvaluateOnNewDocument", source=FIRST_PICTURE)
        browser.send("Page.navigate", url=url)
        browser.wait_for("window.firstTimes && firstTimes.screen > 0 && firstTimes.curve > 0", 30)
        return browser.evaluate("firstTimes")
    finally:
        browser.close()


def row(name, values, unit="", digits=2):
    cells = [("%.*f%s" % (digits, v, unit)) if v == v else "–" for v in values]
    print("| %s | %s |" % (name, " | ".join(cells)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("page", nargs="?", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--scales", default="1,2")
    args = parser.parse_args()
    page = os.path.abspath(args.page)
    if not os.path.isfile(os.path.join(page, "index.html")):
        print("No page in %s: build it with `make web`." % page)
        return 1
    scales = [float(s) for s in args.scales.split(",")]

    print("The page's files, and gzipped (gzip -9):\n")
    print("| file | bytes | gzip -9 |\n|---|---|---|")
    raw_total = packed_total = 0
    for name in PAGE_FILES:
        with open(os.path.join(page, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, compresslevel=9, mtime=0))
        raw_total += len(data)
        packed_total += packed
        print("| %s | %d | %d |" % (name, len(data), packed))
    print("| all | %d | %d |\n" % (raw_total, packed_total))

    page_server = serve(page)
    bench_server = serve(HERE)
    page_url = "http://127.0.0.1:%d/" % page_server.server_address[1]
    naive_url = "http://127.0.0.1:%d/naive_canvas.html" % bench_server.server_address[1]
    try:
        columns, results = [], []
        for scale in scales:
            ours, naive = [], []
            for _ in range(args.rounds):
                ours.append(sweep_page(page_url, scale, args.seconds))
                naive.append(naive_page(naive_url, scale, args.seconds))
            columns += ["Sweepgraph %g×" % scale, "naive %g×" % scale]
            results += [{k: median([r[k] for r in ours]) for k in ours[0]},
                        {k: median([r[k] for r in naive]) for k in naive[0]}]
        print("The sweep, medians of %d launches each, %g s each (CPU in ms per tick or frame):\n"
              % (args.rounds, args.seconds))
        print("| | %s |\n|---|%s" % (" | ".join(columns), "---|" * len(columns)))
        row("ticks (frames) per second", [r["ticks/s"] for r in results], digits=1)
        row("main thread (TaskDuration)", [r["main"] for r in results], " ms")
        row("  of it script", [r["script"] for r in results], " ms")
        row("  of it style and layout", [r["layout"] for r in results], " ms")
        row("renderer process CPU", [r["renderer"] for r in results], " ms")
        row("GPU process CPU (compositing)", [r["gpu"] for r in results], " ms")
        row("all of Chromium's CPU", [r["all"] for r in results], " ms")
        row("all of Chromium's CPU, % of one core", [r["all %"] for r in results], digits=1)
        row("idle before Run, % of one core", [r.get("idle %", float("nan")) for r in results], digits=1)
        print()

        times = [first_picture(page_url, scales[0]) for _ in range(args.rounds)]
        print("From navigation (localhost, no throttling), medians of %d launches:\n" % args.rounds)
        print("| | ms |\n|---|---|")
        print("| first paint (the launch picture) | %.0f |" % median([t.get("first-contentful-paint") for t in times]))
        print("| the curve's first frame (under the launch picture) | %.0f |" % median([t.get("curve") for t in times]))
        print("| the main screen, the launch's hold over | %.0f |" % median([t.get("screen") for t in times]))
    finally:
        page_server.shutdown()
        bench_server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
