#!/usr/bin/python3
"""How many sweep ticks a second the page runs, against the 1 / 0.02 s that the sweep asks for
and the desktop's 49.4. Run it by hand; it is not a test and asserts nothing.

    scripts/headless-session.sh /usr/bin/python3 bench/web_tick_rate.py [build/web] [--rounds 3]
        [--seconds 10] [--after 9] [--engines chromium,firefox,webkitgtk]

Each round is a fresh browser of each engine (as tests/web/engines.py starts it: Chromium
headless, Firefox ESR and WebKitGTK with a window on the session's display) with a 320 × 480
viewport, on the page served from 127.0.0.1. After the launch Run is clicked; from `--after`
seconds later (by default 9 s, once the backdrop's 8 s slide is over), for `--seconds`, the page
records the time of every tick on its own clock (performance.now, in a MutationObserver on the
slider's value text, which every tick sets). Per round:
  ticks/s     ticks less one over the time from the first to the last
  period      start-to-start time between ticks: median, 90th and 99th percentile and the
              largest, in ms (the sweep asks for 20 ms after each tick's work)
  late        how late the browser's timeouts for the ticks fire, after the time they were set
              for (the page's setTimeout, watched from the page itself): median, in ms
  to re-arm   from such a timeout's firing to the next tick's timeout being set: the tick's own
              work, which the sweep's rule counts into the period: median, in ms
Firefox and WebKit give the page a clock in whole milliseconds, so their single periods read
as 20, 21 or 22 ms; the rate over the whole run is exact all the same.
The medians over each engine's rounds are printed last.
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
from harness import LAUNCHED, element, serve  # noqa: E402

RECORD = """(() => { window.tickTimes = []; window.timeouts = [];
  const setTimeoutOfPage = window.setTimeout.bind(window);
  window.setTimeout = (f, ms, ...rest) => { const set = performance.now();
    return setTimeoutOfPage(() => { window.timeouts.push([ms, set, performance.now()]); f(...rest); }, ms); };
  new MutationObserver(r => { const t = performance.now(); for (const _ of r) window.tickTimes.push(t); })
    .observe(%s, {attributes: true, attributeFilter: ['aria-valuetext']}); return true; })()""" % element("slider")


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def one_round(engine, url, seconds, after):
    browser = open_browser(engine, 320, 480, 1)
    try:
        browser.navigate(url)
        if not browser.wait_for(LAUNCHED, 30):
            raise RuntimeError("the page did not launch")
        box = browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                               " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element("stopWatch"))
        browser.click(*box)
        time.sleep(after)
        browser.evaluate(RECORD)
        time.sleep(seconds)
        times = browser.evaluate("window.tickTimes")
        timeouts = browser.evaluate("window.timeouts")
    finally:
        browser.close()
    periods = [b - a for a, b in zip(times, times[1:])]
    ticks = [t for t in timeouts if t[0] >= 15]
    late = [fired - set_at - ms for ms, set_at, fired in ticks]
    rearm = [b[1] - a[2] for a, b in zip(ticks, ticks[1:]) if 0 <= b[1] - a[2] < 15]
    if len(periods) < 2:
        raise RuntimeError("the page did not sweep (%d ticks)" % len(times))
    return {
        "ticks/s": len(periods) / ((times[-1] - times[0]) / 1000.0),
        "median": statistics.median(periods),
        "p90": percentile(periods, 90),
        "p99": percentile(periods, 99),
        "max": max(periods),
        "late": statistics.median(late) if late else float("nan"),
        "to re-arm": statistics.median(rearm) if rearm else float("nan"),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("page", nargs="?", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--after", type=float, default=9.0)
    parser.add_argument("--engines", default="chromium,firefox,webkitgtk")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.page, "index.html")):
        raise SystemExit("No page in %s: build it with `make web`." % args.page)
    server = serve(os.path.abspath(args.page))
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    engines = args.engines.split(",")
    results = {engine: [] for engine in engines}
    columns = ("ticks/s", "median", "p90", "p99", "max", "late", "to re-arm")
    line = "%-22s" + " %9.2f" * len(columns)
    try:
        print(("%-22s" + " %9s" * len(columns)) % (("",) + columns))
        for r in range(args.rounds):
            for engine in engines:
                result = one_round(engine, url, args.seconds, args.after)
                results[engine].append(result)
                print(line % (("%s, round %d" % (engine, r + 1),) + tuple(result[k] for k in columns)))
    finally:
        server.shutdown()
    for engine in engines:
        print(line % (("%s, median" % engine,)
                      + tuple(statistics.median(r[k] for r in results[engine]) for k in columns)))
    print("(periods in ms; load average %.1f)" % os.getloadavg()[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
