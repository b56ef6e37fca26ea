#!/usr/bin/python3
"""The page in each of the three browser engines the tests drive: Chromium (DevTools), Firefox ESR
(WebDriver BiDi) and WebKitGTK (WebKitWebDriver), through the one interface of engines.py.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_engines.py [PAGE_DIR] [ENGINE...]

ENGINE: chromium, firefox or webkitgtk (default: $SWEEPGRAPH_BROWSER's, else all three).

In each engine (all three unless named), at a device pixel ratio of 2, checks that:
  - the page launches: the launch picture goes and the screen takes input;
  - Tab from the page's start walks field, slider, Run and Values, and Shift+Tab steps back, so
    keys reach the page (Firefox only once it has the keyboard, see engines.FirefoxPage);
  - a click on the graph focuses it, one on the formula above it does not; a click in the field
    and typed keys change the constant: "0.5" typed moves the slider to 0.5;
  - a screenshot is the viewport at the ratio's pixels and shows the page: the status strip's
    near black along its top, the screen's light background below it;
  - Return on the focused Values button opens the values panel (keys press buttons too);
  - a line the page writes to its console reaches the test.
"""

import subprocess
import sys
import time

from engines import open_browser, run_in_engines
from harness import check, element

WIDTH, HEIGHT, RATIO = 320, 480, 2
TAB_ORDER = ["valueField", "slider", "stopWatch", "tableButton"]


def launched(browser):
    return browser.wait_for("(() => { const s = %s; return s && %s && !s.hasAttribute('inert')"
                            " && !document.querySelector('img'); })()" % (element("screen"), element("valueField")), 30)


def focused(browser):
    return browser.evaluate("document.activeElement && document.activeElement.dataset.name")


def middle(browser, name):
    return browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element(name))


def pixel(png, x, y):
    """(r, g, b) of the picture at (x, y), read by ImageMagick."""
    out = subprocess.run(["/usr/bin/convert", "png:-", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         input=png, capture_output=True, check=True).stdout
    return tuple(out[:3])


def size(png):
    return int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")


def one_engine(engine, url):
    started = time.monotonic()
    browser = open_browser(engine, width=WIDTH, height=HEIGHT, ratio=RATIO)
    try:
        browser.navigate(url)
        if not check(bool(launched(browser)), "%s: the page launches and its screen takes input" % engine):
            return
        ratio = browser.evaluate("[innerWidth, innerHeight, devicePixelRatio]")
        check(ratio == [WIDTH, HEIGHT, RATIO], "%s: the viewport is %d × %d at %d (%s)"
              % (engine, WIDTH, HEIGHT, RATIO, ratio))

        walked = []
        for _ in TAB_ORDER:
            browser.press("Tab")
            walked.append(focused(browser))
        check(walked == TAB_ORDER, "%s: Tab walks %s (%s)" % (engine, TAB_ORDER, walked))
        browser.press("Tab", shift=True)
        check(focused(browser) == "stopWatch", "%s: Shift+Tab steps back to Run (%s)" % (engine, focused(browser)))

        in_graph = "!!document.activeElement.closest('[data-name=graphingView]')"
        browser.click(*middle(browser, "resultLabel"))
        check(not browser.evaluate(in_graph), "%s: a click on the formula above the graph (under the graph's "
              "picture where it reaches beyond the graph) does not focus the graph" % engine)
        browser.click(*middle(browser, "graphingView"))
        check(browser.evaluate(in_graph), "%s: a click on the graph focuses it" % engine)
        browser.click(*middle(browser, "valueField"))
        check(focused(browser) == "valueField", "%s: a click puts the focus in the field" % engine)
        browser.press("End")
        for _ in range(len(browser.evaluate(element("valueField") + ".value"))):
            browser.press("Backspace")
        browser.type_text("0.5")
        shown = browser.evaluate("[%s.value, +%s.value]" % (element("valueField"), element("slider")))
        check(shown == ["0.5", 0.5], "%s: \"0.5\" typed moves the slider to 0.5 (%s)" % (engine, shown))

        png = browser.screenshot()
        check(size(png) == (WIDTH * RATIO, HEIGHT * RATIO), "%s: the screenshot is %d × %d pixels (%s)"
              % (engine, WIDTH * RATIO, HEIGHT * RATIO, size(png)))
        strip, below = pixel(png, 4, 4), pixel(png, 4, 60 * RATIO)
        check(max(strip) < 40 and min(below) > 150, "%s: it shows the status strip (%s) over the screen (%s)"
              % (engine, strip, below))

        for _ in range(3):
            browser.press("Tab")
        check(focused(browser) == "tableButton", "%s: Tab reaches Values" % engine)
        browser.press("Enter")
        opened = browser.wait_for("parseFloat(%s.style.top) === 0" % element("tabularDataView"), 5)
        check(bool(opened), "%s: Return on Values slides up the values panel" % engine)

        browser.evaluate("console.log('written by the page', 42)")
        check(browser_said(browser, "written by the page 42"), "%s: the console's line reaches the test" % engine)
    finally:
        browser.close()
        print("        %s: %.1f s" % (engine, time.monotonic() - started))


def browser_said(browser, line):
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        if line in browser.console():
            return True
        time.sleep(0.1)
    return False


def main():
    return run_in_engines(one_engine, "The page launches, takes keys and clicks, and is pictured in %s.")


if __name__ == "__main__":
    sys.exit(main())
