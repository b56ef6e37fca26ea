#!/usr/bin/python3
"""The page on a phone: headless Chromium told it is one (a mobile viewport at the phone's size
and pixel ratio, touch on), the screen fitted to its width and used with a finger.

    python3 tests/web/test_phone.py [PAGE_DIR]     (default: build/web, as `make web` leaves it)

Checks that:
  - at the sizes of two phones (390 × 844 points at pixel ratio 3, 360 × 640 at 2) the page's
    viewport is the phone's width, and the 320 × 480 screen fills that width, keeps its 2:3 and
    lies wholly in view;
  - a finger dragged along the slider takes the slider with it, the field showing the slider's
    value at each step, and the curve is redrawn;
  - a finger on the graph, moving and lifted, leaves the graph's picture as it was: a touch shows
    no pointer's dot;
  - a tap on Run presses it (Stop shows, the field starts to change), and once Stop can be
    pressed, a tap on it stops the sweep and brings Run back.
Exits 1 and says what failed, if anything did.
"""

import json
import os
import sys
import time

from harness import Browser, PAGE_DIR, after_frames, centre, check, element, serve, report

PHONES = [  # (width, height, pixel ratio): points, as the phone's browser lays out a page
    (390, 844, 3),
    (360, 640, 2),
]


def rect(browser, name):
    return json.loads(browser.evaluate("JSON.stringify(%s.getBoundingClientRect())" % element(name)))


def touch(browser, kind, x=None, y=None):
    points = [] if x is None else [{"x": x, "y": y}]
    browser.send("Input.dispatchTouchEvent", type=kind, touchPoints=points)


def tap(browser, name):
    x, y = centre(browser, name)
    touch(browser, "touchStart", x, y)
    # A finger stays down a moment; a touch that ends in the same instant is not read as a tap.
    time.sleep(0.05)
    touch(browser, "touchEnd")


def shown(browser, name):
    return browser.evaluate("getComputedStyle(%s).display" % element(name)) != "none"


def graph_pictures(browser):
    # Every canvas of the graph: the curve's layers and whatever draws over them.
    after_frames(browser)
    return browser.evaluate("[...%s.querySelectorAll('canvas')].map(c => c.toDataURL())" % element("graphingView"))


def wait_on_page(browser, promise):
    browser.send("Runtime.evaluate", expression=promise, awaitPromise=True)


TWO_FRAMES = "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))"


def controls(browser):
    return browser.evaluate("[%s.value, %s.value]" % (element("slider"), element("valueField")))


def check_fit(browser, phone):
    width, height, ratio = phone
    browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                 mobile=True)
    what = "%d × %d at pixel ratio %d" % phone
    fitted = browser.wait_for("innerWidth === %d && Math.abs(%s.getBoundingClientRect().width - %d) < 0.5"
                              % (width, element("screen"), width), 10)
    viewport = browser.evaluate("[innerWidth, innerHeight, devicePixelRatio]")
    check(viewport == [width, height, ratio], "%s: the page's viewport is the phone's (%r)" % (what, viewport))
    box = rect(browser, "screen")
    check(bool(fitted) and abs(box["width"] - width) < 0.5,
          "%s: the screen fills the width (%.2f of %d)" % (what, box["width"], width))
    check(abs(box["height"] / box["width"] - 1.5) < 0.002,
          "%s: the screen keeps 2:3 (%.2f × %.2f)" % (what, box["width"], box["height"]))
    check(box["left"] > -0.5 and box["top"] > -0.5 and box["bottom"] < height + 0.5,
          "%s: the whole screen is in view (top %.1f, bottom %.1f)" % (what, box["top"], box["bottom"]))


def check_slider_drag(browser):
    box = rect(browser, "slider")
    y = box["top"] + box["height"] / 2
    minimum, maximum = browser.evaluate("[+%s.min, +%s.max]" % (element("slider"), element("slider")))
    before = graph_pictures(browser)
    # From near the right end to a quarter of the way, in ten moves; the value at each step.
    start, end = box["left"] + box["width"] * 0.85, box["left"] + box["width"] * 0.25
    touch(browser, "touchStart", start, y)
    steps = []
    for i in range(1, 11):
        touch(browser, "touchMove", start + (end - start) * i / 10, y)
        steps.append(controls(browser))
    touch(browser, "touchEnd")
    values = [float(s) for s, _ in steps]
    listed = ", ".join("%.3f" % v for v in values)
    # The browser takes a drag as one once the finger has left its touch slop, which the first
    # move may not; from then on each move of 6 % of the width moves the thumb by as much, on a
    # track as wide less the thumb's width: a little more of the range.
    moves = [(a - b) / (maximum - minimum) for a, b in zip(values[1:], values[2:])]
    check(values[1] <= values[0] and all(0.06 <= m <= 0.075 for m in moves),
          "the slider follows the finger leftwards, each move of 6 %% of its width moving it by"
          " 6 to 7.5 %% of its range (%s)" % listed)
    check(all(f == "%.5f" % float(s) for s, f in steps),
          "the field shows the slider's value at every step (%s)" % ", ".join(f for _, f in steps[:4]))
    check(graph_pictures(browser) != before, "the curve was redrawn for the dragged value")


def check_no_hover_dot(browser):
    box = rect(browser, "graphingView")
    y = box["top"] + box["height"] * 0.4
    # Whatever the drag before asked to draw (the curve at its last value, sharp at this size) is
    # drawn first.
    wait_on_page(browser, TWO_FRAMES)
    before = graph_pictures(browser)
    touch(browser, "touchStart", box["left"] + box["width"] * 0.3, y)
    for i in range(1, 6):
        touch(browser, "touchMove", box["left"] + box["width"] * (0.3 + 0.08 * i), y)
    # Two frames for anything the moves asked to draw.
    wait_on_page(browser, TWO_FRAMES)
    during = graph_pictures(browser)
    touch(browser, "touchEnd")
    wait_on_page(browser, TWO_FRAMES)
    check(during == before, "a finger moving on the graph draws no dot on it")
    check(graph_pictures(browser) == before, "the graph is as it was once the finger is lifted")


def check_taps(browser):
    field = browser.evaluate(element("valueField") + ".value")
    tap(browser, "stopWatch")
    pressed = browser.wait_for("getComputedStyle(%s).display === 'none'" % element("stopWatch"), 5)
    check(bool(pressed) and shown(browser, "stopWatch2"), "a tap on Run presses it: Stop shows in its place")
    moved = browser.wait_for("%s.value !== %s" % (element("valueField"), json.dumps(field)), 5)
    check(bool(moved), "the sweep runs after the tap on Run")
    # Stop takes presses once its wait is over.
    ready = browser.wait_for("!%s.hasAttribute('aria-disabled')" % element("stopWatch2"), 15)
    check(bool(ready), "Stop can be pressed after its wait")
    tap(browser, "stopWatch2")
    stopped = browser.wait_for("getComputedStyle(%s).display === 'none'" % element("stopWatch2"), 5)
    check(bool(stopped) and shown(browser, "stopWatch"), "a tap on Stop presses it: Run shows again")
    # The sweep has ended once two ticks' time passes with the text unchanged.
    last = browser.evaluate(element("valueField") + ".value")
    wait_on_page(browser, "new Promise(r => setTimeout(r, 200))")
    still = browser.evaluate(element("valueField") + ".value")
    check(still == last, "the sweep stopped with the tap on Stop (%s, then %s)" % (last, still))


def main():
    folder = PAGE_DIR
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("No page in %s: build it with `make web`." % folder)
        return 1
    server = serve(folder)
    browser = Browser()
    try:
        browser.send("Page.enable")
        width, height, ratio = PHONES[0]
        browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                     mobile=True)
        browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.send("Page.navigate", url="http://127.0.0.1:%d/" % server.server_address[1])
        ready = browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                 " && !document.querySelector('img'); })()" % element("screen"), 30)
        if not check(bool(ready), "the page launches on the phone and shows its main screen"):
            return 1
        check(browser.evaluate("navigator.maxTouchPoints") > 0, "the page sees a touch screen")
        for phone in PHONES:
            check_fit(browser, phone)
        check_slider_drag(browser)
        check_no_hover_dot(browser)
        check_taps(browser)
    finally:
        browser.close()
        server.shutdown()

    return report("The page works on a phone.")


if __name__ == "__main__":
    sys.exit(main())
