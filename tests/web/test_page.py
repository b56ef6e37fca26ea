#!/usr/bin/python3
"""The browser build as a user meets it: the page in headless Chromium, driven over the DevTools
protocol with real keys and clicks.

    python3 tests/web/test_page.py [PAGE_DIR]     (default: build/web, as `make web` leaves it)

Serves the page on 127.0.0.1 (a free port), loads it, and checks that:
  - the launch holds the page for its pause: the launch picture covers the screen and the screen
    takes no input until 3 s of page time have passed, then the main screen shows;
  - typing "0.5" into the constant's field with key events moves the slider to 0.5, leaves the
    field's text as typed, and redraws the curve;
  - a click on Run starts the sweep: the field's text changes tick by tick, by 0.005 a tick, the
    slider following it, and Run gives way to Stop.
Exits 1 and says what failed, if anything did.
"""

import os
import sys
import time

from harness import Browser, PAGE_DIR, centre, check, curve_picture, element, serve, report

def main():
    folder = PAGE_DIR
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("No page in %s: build it with `make web`." % folder)
        return 1
    server = serve(folder)
    browser = Browser()
    try:
        browser.send("Page.enable")
        browser.send("Page.navigate", url="http://127.0.0.1:%d/" % server.server_address[1])

        # The launch: the screen is there, held under the launch picture, for 3 s of page time.
        shown = browser.wait_for("(() => { const s = %s; return s && %s && s.hasAttribute('inert')"
                                 " ? performance.now() : 0; })()" % (element("screen"), element("valueField")),
                                 30)
        if not check(bool(shown), "the page launches and shows the launch picture over its screen"):
            failure = browser.evaluate("(%s || {}).textContent" % element("launch-failure"))
            if failure:
                print("        the page says: " + failure)
            return 1
        # The page is first seen once the launch has returned, which is when its pause began: a
        # click on Run meanwhile must find nothing to press.
        x, y = centre(browser, "stopWatch")
        browser.click(x, y)
        released = browser.wait_for("(() => !%s.hasAttribute('inert') && !document.querySelector('img')"
                                    " ? performance.now() : 0)()" % element("screen"), 30)
        check(bool(released), "the launch picture goes and the screen takes input after the pause")
        if released:
            held = released - shown
            check(2900.0 <= held <= 3600.0, "the launch held the page for 3 s of page time (%.0f ms)" % held)
        run_shown = browser.evaluate("getComputedStyle(%s).display" % element("stopWatch"))
        check(run_shown == "block", "a click during the pause pressed nothing (Run is still there)")

        field = browser.evaluate(element("valueField") + ".value")
        check(field == "1.00000", "the field shows the interface file's text (%r)" % field)
        before = curve_picture(browser)

        # C by the keyboard: click into the field, clear it, type 0.5.
        x, y = centre(browser, "valueField")
        browser.click(x, y)
        browser.key("End", "End", 35)
        for _ in range(len(field)):
            browser.key("Backspace", "Backspace", 8)
        browser.type_text("0.5")
        field = browser.evaluate(element("valueField") + ".value")
        check(field == "0.5", "the field keeps the text as typed (%r)" % field)
        slider = browser.evaluate(element("slider") + ".value")
        check(slider is not None and abs(float(slider) - 0.5) < 1e-6,
              "the slider moved to the typed value (%r)" % slider)
        check(curve_picture(browser) != before, "the curve was redrawn for the new constant")

        # Run, with a click: the sweep steps C by 0.005 a tick from 0.5.
        x, y = centre(browser, "stopWatch")
        browser.click(x, y)
        samples = []
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            samples.append(browser.evaluate("[%s.value, %s.value]" % (element("valueField"), element("slider"))))
            time.sleep(0.03)
        texts = [s[0] for s in samples]
        distinct = []
        for t in texts:
            if not distinct or distinct[-1] != t:
                distinct.append(t)
        check(len(distinct) >= 10, "the field's text changes tick by tick during the run (%d texts)" % len(distinct))
        well_formed = all(len(t.split(".")[-1]) == 5 for t in distinct[1:])
        check(well_formed, "each tick writes C with five decimals (%s)" % ", ".join(distinct[:6]))
        steps = []
        for a, b in zip(distinct, distinct[1:]):
            ticks = (float(b) - float(a)) / 0.005
            steps.append(abs(ticks - round(ticks)) < 1e-3 and round(ticks) != 0)
        check(all(steps), "the text moves by whole ticks of 0.005")
        check(all(abs(float(f) - float(s)) < 0.0051 for f, s in samples[1:]),
              "the slider follows the field during the run")
        hidden = browser.evaluate("[getComputedStyle(%s).display, getComputedStyle(%s).display]"
                                  % (element("stopWatch"), element("stopWatch2")))
        check(hidden == ["none", "block"], "Run gave way to Stop (%r)" % hidden)
    finally:
        browser.close()
        server.shutdown()

    return report("The page works as a user meets it.")


if __name__ == "__main__":
    sys.exit(main())
