#!/usr/bin/python3
"""The info screen's guide in the page reads as on the desktop, and all of it can be reached.

    python3 tests/web/test_info_guide.py [PAGE_DIR] [ENGINE...]

At 320 × 480 and on a phone (390 × 844 at 3, touch on):
  - the guide's seven paragraphs stand one under the other: each box as wide as the guide at
    most, inside it, below the one before, and all of them in sight;
  - a picture of the guide shows seven blocks of lines, one under the other down the guide's left
    edge, as the desktop lays out its rich text: paragraphs 12 px apart, lines far wider than
    a narrow column, ink only inside the guide.
With the guide's text enlarged (as a reader's minimum font size would, 24 px) it no longer fits:
  - its paragraphs still stand one under the other inside its width;
  - Tab reaches the guide, and there the Down arrow, Page Down and End scroll it until the last
    paragraph is in sight, Home back to the first;
  - the wheel scrolls it, and so does a finger dragged up the guide (touch emulated);
  - the dialog's focus rules hold while it is scrolled: Tab goes round Back and the guide only,
    and Escape closes the screen with the focus back on the ⓘ button.
In Firefox ESR and WebKitGTK too (unless engines are named; through engines.py, at 320 × 480): the
paragraphs' boxes and the picture, and with the text enlarged Tab to the guide, End, Home, Tab
on to Back and Escape.
"""

import json
import subprocess
import sys
import tempfile
import time
import base64

from engines import ENGINES, open_browser
from harness import after_frames, check, element, report
from screens import click_named, focused, focused_name, open_page, press

GUIDE = element("help")
PARAGRAPHS = 7
ENLARGED = 24


def boxes(browser):
    """The guide's visible box and each paragraph's box, in the page's pixels, with its scroll."""
    return json.loads(browser.evaluate(
        "(() => { const g = %s; const r = g.getBoundingClientRect();"
        " const box = b => ({left: b.left, right: b.right, top: b.top, bottom: b.bottom});"
        " return JSON.stringify({guide: box(r), scrollTop: g.scrollTop,"
        "  maxScroll: g.scrollHeight - g.clientHeight,"
        "  paragraphs: [...g.querySelectorAll('p')].map(p => box(p.getBoundingClientRect()))}); })()" % GUIDE))


def in_sight(paragraph, guide):
    return paragraph["top"] >= guide["top"] - 0.5 and paragraph["bottom"] <= guide["bottom"] + 0.5


def check_stacked(what, b):
    ps, g = b["paragraphs"], b["guide"]
    check(len(ps) == PARAGRAPHS, "%s: the guide has its %d paragraphs (%d)" % (what, PARAGRAPHS, len(ps)))
    inside = all(p["left"] >= g["left"] - 0.5 and p["right"] <= g["right"] + 0.5 for p in ps)
    check(inside, "%s: every paragraph lies inside the guide's width (%s, guide %.1f to %.1f)"
          % (what, [(round(p["left"]), round(p["right"])) for p in ps], g["left"], g["right"]))
    below = all(b2["top"] >= b1["bottom"] - 0.5 for b1, b2 in zip(ps, ps[1:]))
    check(below, "%s: each paragraph lies below the one before (tops %s)" % (what, [round(p["top"]) for p in ps]))


def picture_rows(png, box, ratio):
    """The part of a picture of the viewport (at `ratio` device pixels a CSS pixel) that `box`
    covers, as rows of grey levels (0 to 255)."""
    left, top = int(round(box["left"] * ratio)), int(round(box["top"] * ratio))
    width = int(round((box["right"] - box["left"]) * ratio))
    height = int(round((box["bottom"] - box["top"]) * ratio))
    with tempfile.NamedTemporaryFile(suffix=".png") as f:
        f.write(png)
        f.flush()
        grey = subprocess.run(["/usr/bin/convert", f.name, "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                               "+repage", "-colorspace", "gray", "-depth", "8", "gray:-"],
                              capture_output=True, check=True).stdout
    return [grey[y * width:(y + 1) * width] for y in range(height)], width


def chromium_picture(browser):
    return base64.b64decode(browser.send("Page.captureScreenshot", format="png")["data"])


def check_picture(png, ratio, what, b, scale):
    """Light text on the dark screen: the rows with ink make lines; a gap of more than half a line
    between lines starts a paragraph. `scale`: device pixels a point of the screen."""
    rows, width = picture_rows(png, b["guide"], ratio)
    ink = [[x for x, v in enumerate(row) if v > 128] for row in rows]
    lines = []  # (first row, last row, leftmost ink, rightmost ink)
    for y, xs in enumerate(ink):
        if not xs:
            continue
        if lines and y == lines[-1][1] + 1:
            a, _, l, r = lines[-1]
            lines[-1] = (a, y, min(l, xs[0]), max(r, xs[-1]))
        else:
            lines.append((y, y, xs[0], xs[-1]))
    pitch = 17 * scale
    blocks = [[lines[0]]] if lines else []
    for line in lines[1:]:
        gap = line[0] - blocks[-1][-1][1]
        (blocks.append([line]) if gap > pitch * 0.75 else blocks[-1].append(line))
    check(len(blocks) == PARAGRAPHS, "%s, picture: %d blocks of lines one under the other (%d, of %d lines)"
          % (what, PARAGRAPHS, len(blocks), len(lines)))
    gaps = [(b2[0][0] - b1[-1][1]) / scale for b1, b2 in zip(blocks, blocks[1:])]
    line_gaps = [(l2[0] - l1[1]) / scale for blk in blocks for l1, l2 in zip(blk, blk[1:])]
    if gaps and line_gaps:
        # The space between two paragraphs is a line's own spacing and 12 px more.
        spread = [g - max(line_gaps) for g in gaps]
        check(all(9 <= s <= 16 for s in spread),
              "%s, picture: the paragraphs are about 12 px apart beyond the lines' spacing (%s)"
              % (what, [round(s, 1) for s in spread]))
    lefts = [blk[0][2] / scale for blk in blocks]
    check(all(l <= 2 for l in lefts), "%s, picture: every paragraph starts at the guide's left edge (%s)"
          % (what, [round(l, 1) for l in lefts]))
    widest = max((blk_line[3] - blk_line[2]) / scale for blk in blocks for blk_line in blk) if lines else 0
    guide_width = width / scale
    check(widest > guide_width * 0.8, "%s, picture: lines run across the guide (%.0f of %.0f points)"
          % (what, widest, guide_width))


def scroll_top(browser):
    return browser.evaluate(GUIDE + ".scrollTop")


def settle(browser, expression, timeout=2):
    """Waits for a smooth scroll to reach what `expression` says; its last value."""
    browser.wait_for(expression, timeout)
    time.sleep(0.1)


def check_keys(browser, what):
    b = boxes(browser)
    # From Back, Tab reaches the guide.
    press(browser, "Tab")
    check(browser.evaluate("document.activeElement === %s" % GUIDE), "%s: Tab reaches the guide" % what)
    press(browser, "ArrowDown")
    settle(browser, GUIDE + ".scrollTop > 0")
    check(scroll_top(browser) > 0, "%s: Down scrolls the guide (scrollTop %r)" % (what, scroll_top(browser)))
    before = scroll_top(browser)
    press(browser, "PageDown")
    settle(browser, "%s.scrollTop > %r" % (GUIDE, before + 40))
    check(scroll_top(browser) > before + 40, "%s: Page Down scrolls it further (%r to %r)"
          % (what, before, scroll_top(browser)))
    press(browser, "End")
    settle(browser, "%s.scrollTop >= %r" % (GUIDE, b["maxScroll"] - 1))
    b = boxes(browser)
    check(abs(b["scrollTop"] - b["maxScroll"]) <= 1 and in_sight(b["paragraphs"][-1], b["guide"]),
          "%s: End scrolls to the end, the last paragraph in sight (scrollTop %r of %r)"
          % (what, b["scrollTop"], b["maxScroll"]))
    press(browser, "Home")
    settle(browser, GUIDE + ".scrollTop == 0")
    b = boxes(browser)
    check(b["scrollTop"] == 0 and in_sight(b["paragraphs"][0], b["guide"]),
          "%s: Home scrolls back to the first paragraph" % what)
    # Every paragraph comes into sight on the way down by the arrow key.
    seen = set()
    for _ in range(200):
        b = boxes(browser)
        seen |= {i for i, p in enumerate(b["paragraphs"]) if in_sight(p, b["guide"])}
        if b["scrollTop"] >= b["maxScroll"] - 1:
            break
        press(browser, "ArrowDown")
        settle(browser, "%s.scrollTop > %r" % (GUIDE, b["scrollTop"]), 1)
    check(seen == set(range(PARAGRAPHS)), "%s: Down brings every paragraph into sight in turn (%s)"
          % (what, sorted(seen)))
    check(browser.evaluate("document.activeElement === %s" % GUIDE), "%s: the guide keeps the focus" % what)


def check_wheel_and_finger(browser, what):
    browser.evaluate(GUIDE + ".scrollTop = 0")
    g = boxes(browser)["guide"]
    x, y = (g["left"] + g["right"]) / 2, (g["top"] + g["bottom"]) / 2
    # The scroll's reset reaches the compositor with the next frame; a notch turned before it can be
    # lost on a loaded machine, as a user's would be, so the user turns it once more.
    after_frames(browser)
    for _ in range(3):
        browser.send("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y, deltaX=0, deltaY=120)
        settle(browser, GUIDE + ".scrollTop > 0")
        if scroll_top(browser) > 0:
            break
    check(scroll_top(browser) > 0, "%s: the wheel scrolls the guide (scrollTop %r)" % (what, scroll_top(browser)))

    browser.evaluate(GUIDE + ".scrollTop = 0")
    browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    top, bottom = g["top"] + 40, g["bottom"] - 40
    browser.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": bottom}])
    for i in range(1, 11):
        browser.send("Input.dispatchTouchEvent", type="touchMove",
                     touchPoints=[{"x": x, "y": bottom + (top - bottom) * i / 10}])
        time.sleep(0.016)
    browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    settle(browser, GUIDE + ".scrollTop > 50")
    check(scroll_top(browser) > 50, "%s: a finger dragged up the guide scrolls it (scrollTop %r)"
          % (what, scroll_top(browser)))
    browser.send("Emulation.setTouchEmulationEnabled", enabled=False)


def check_focus_rules(browser, what):
    browser.evaluate("%s.focus()" % GUIDE)
    names = []
    for _ in range(3):
        press(browser, "Tab")
        names.append(focused_name(browser))
    short = [n and n[:17] for n in names]
    check(short == ["Back to the graph", "Sweepgraph plots ", "Back to the graph"],
          "%s: Tab goes round Back and the guide only (%r)" % (what, short))
    press(browser, "Tab")
    press(browser, "End")
    press(browser, "Escape")
    gone = browser.wait_for("document.querySelectorAll('[data-name=infoView]').length == 0", 3)
    check(bool(gone) and focused(browser) == ("button", "About Sweepgraph"),
          "%s: Escape in the scrolled guide closes the screen, the focus back on ⓘ (%r)" % (what, focused(browser)))


def open_info(browser):
    click_named(browser, "infoButton")
    return browser.wait_for("(() => { const v = document.querySelector('[data-name=infoView]');"
                            " return v && !v.style.transform; })()", 3)


def settled(browser, timeout=3):
    """Waits for a smooth scroll of the guide to end: its place the same over a tenth of a second."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        now = scroll_top(browser)
        if now == last:
            return
        last = now
        time.sleep(0.1)


def other_engine(engine, url):
    """The guide's layout, its picture and its keys in Firefox or WebKit, through engines.py."""
    browser = open_browser(engine, 320, 480, 1)
    try:
        browser.navigate(url)
        launched = browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                    " && !document.querySelector('img'); })()" % element("screen"), 30)
        if not check(bool(launched), "%s: the page launches" % engine):
            return
        x, y = browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                                " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element("infoButton"))
        browser.click(x, y)
        opened = browser.wait_for("(() => { const v = document.querySelector('[data-name=infoView]');"
                                  " return v && !v.style.transform; })()", 3)
        if not check(bool(opened), "%s: the info screen opens" % engine):
            return
        b = boxes(browser)
        check_stacked(engine, b)
        check(all(in_sight(p, b["guide"]) for p in b["paragraphs"]), "%s: the whole guide is in sight" % engine)
        check_picture(browser.screenshot(), 1, engine, b, 1)

        what = "%s, text at %d px" % (engine, ENLARGED)
        browser.evaluate("%s.style.fontSize = '%dpx'" % (GUIDE, ENLARGED))
        b = boxes(browser)
        check(b["maxScroll"] > 100, "%s: the guide no longer fits (%r px beyond)" % (what, b["maxScroll"]))
        check_stacked(what, b)
        on_back = browser.wait_for("document.activeElement && document.activeElement.dataset.name == 'backButton'", 2)
        check(bool(on_back), "%s: the focus is on Back" % what)
        browser.press("Tab")
        check(browser.evaluate("document.activeElement === %s" % GUIDE), "%s: Tab reaches the guide" % what)
        browser.press("End")
        settled(browser)
        b = boxes(browser)
        check(abs(b["scrollTop"] - b["maxScroll"]) <= 1.5 and in_sight(b["paragraphs"][-1], b["guide"]),
              "%s: End scrolls to the last paragraph (scrollTop %r of %r)" % (what, b["scrollTop"], b["maxScroll"]))
        browser.press("Home")
        settled(browser)
        check(browser.evaluate(GUIDE + ".scrollTop") == 0, "%s: Home scrolls back to the top" % what)
        browser.press("Tab")
        check(browser.evaluate("document.activeElement.dataset.name") == "backButton",
              "%s: Tab goes on round the dialog to Back" % what)
        browser.press("Escape")
        gone = browser.wait_for("document.querySelectorAll('[data-name=infoView]').length == 0", 3)
        check(bool(gone) and browser.evaluate("document.activeElement.dataset.name") == "infoButton",
              "%s: Escape closes the screen, the focus back on ⓘ" % what)
    finally:
        browser.close()


def main():
    named = [a for a in sys.argv[2:] if a in ENGINES]
    engines = [e for e in (named or ENGINES) if e != "chromium"]
    server, browser = open_page()
    try:
        for width, height, scale, mobile in ((320, 480, 1, False), (390, 844, 3, True)):
            what = "%d × %d at %d" % (width, height, scale)
            browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                         deviceScaleFactor=scale, mobile=mobile)
            time.sleep(0.3)
            if not check(bool(open_info(browser)), "%s: the info screen opens" % what):
                continue
            b = boxes(browser)
            check_stacked(what, b)
            check(all(in_sight(p, b["guide"]) for p in b["paragraphs"]) and b["maxScroll"] <= 0,
                  "%s: the whole guide is in sight" % what)
            screen_scale = scale * (b["guide"]["right"] - b["guide"]["left"]) / 280.0
            check_picture(chromium_picture(browser), scale, what, b, screen_scale)
            press(browser, "Escape")
            browser.wait_for("document.querySelectorAll('[data-name=infoView]').length == 0", 3)

        what = "text at %d px" % ENLARGED
        browser.send("Emulation.setDeviceMetricsOverride", width=320, height=480, deviceScaleFactor=1, mobile=False)
        time.sleep(0.3)
        if check(bool(open_info(browser)), "%s: the info screen opens" % what):
            browser.evaluate("%s.style.fontSize = '%dpx'" % (GUIDE, ENLARGED))
            b = boxes(browser)
            check(b["maxScroll"] > 100, "%s: the guide no longer fits (%r px beyond)" % (what, b["maxScroll"]))
            check_stacked(what, b)
            check_keys(browser, what)
            check_wheel_and_finger(browser, what)
            check_focus_rules(browser, what)
    finally:
        browser.close()
    try:
        for engine in engines:
            other_engine(engine, "http://127.0.0.1:%d/" % server.server_address[1])
    finally:
        server.shutdown()
    return report("The guide reads one paragraph under the other, and all of it can be reached.")


if __name__ == "__main__":
    sys.exit(main())
