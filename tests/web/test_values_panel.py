#!/usr/bin/python3
"""The values panel in the page, as a screen reader and a user meet it.

    python3 tests/web/test_values_panel.py [PAGE_DIR]

Checks that:
  - the Values button slides the panel up from one panel height below to the top in 0.5 s of the
    page's clock, along the ease-in-ease-out curve (cubic Bezier through (0.42, 0) and (0.58, 1)),
    and Done slides it down again;
  - while it is up, the accessibility tree holds the list named "Values of C times x times sine x"
    with 100 options whose names are the rows' sentences, in order, also the rows out of sight,
    each as worked out here from the row formula (float x, float product) for C = 1 and for a
    C typed beyond the slider's range (7.5, which reaches the table unclamped); and the main
    screen's controls are out of the tree (covered);
  - the wheel scrolls the list, and the rows stay named.
"""

import sys
import time

from harness import check, element, report
from screens import ax_find, ax_nodes, click_named, ease, list_rows, open_page, row_sentence


def watch_slide(browser, name, start_top, end_top, what):
    """Samples the panel's top on the page's clock from the click on until it rests at end_top;
    checks the samples against the curve, a frame's lag allowed."""
    samples = []
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        t, top = browser.evaluate("[performance.now() - window.clickedAt, parseFloat(%s.style.top)]"
                                  % element(name))
        samples.append((t / 1000.0, top))
        if top == end_top and t > 600:
            break
        time.sleep(0.01)
    moving = [(t, y) for t, y in samples if y not in (start_top, end_top)]
    check(len(moving) >= 5, "%s: the panel is seen on its way (%d pictures between)" % (what, len(moving)))
    ended = [t for t, y in samples if y == end_top]
    check(ended and ended[0] <= 0.5 + 0.1, "%s: at rest by 0.5 s (%.3f s)" % (what, ended[0] if ended else -1))
    last_moving = max((t for t, _ in moving), default=0)
    check(last_moving >= 0.5 - 0.1, "%s: still moving at %.3f s, near the 0.5 s end" % (what, last_moving))

    def expected(t):
        return start_top + (end_top - start_top) * ease(min(max(t / 0.5, 0.0), 1.0))

    # A frame's lag, and on an opening the building of the rows between the click and the slide's
    # start.
    lag = 0.09
    off = [(round(t, 3), y) for t, y in moving
           if not min(expected(t - lag), expected(t)) - 1 <= y <= max(expected(t - lag), expected(t)) + 1]
    check(not off, "%s: every picture lies on the ease-in-ease-out curve (off: %s)" % (what, off[:4]))


def check_rows(browser, c, what):
    rows = list_rows(browser)
    expected = [row_sentence(r, c) for r in range(100)]
    check(rows is not None and len(rows) == 100, "%s: the list has 100 rows for a reader (%s)"
          % (what, None if rows is None else len(rows)))
    if rows:
        wrong = [(r, a, b) for r, (a, b) in enumerate(zip(rows, expected)) if a != b]
        check(not wrong and len(rows) == 100, "%s: every row's name is its sentence, in order (first wrong: %s)"
              % (what, wrong[:3]))


def main():
    server, browser = open_page()
    try:
        # The sentences of the formula as the check knows them: spot checks of the worked rows.
        for r, c, sentence in ((0, 1, "f of -6.28 equals 0.00"), (25, 1, "f of -3.14 equals -0.00"),
                               (50, 1, "f of 0.00 equals 0.00"), (99, 2.5, "f of 6.16 equals -1.93")):
            check(row_sentence(r, c) == sentence, "the reference gives row %d at C = %g as %r" % (r, c, sentence))

        check(list_rows(browser) in (None, []), "before the first opening no row is there for a reader")
        click_named(browser, "tableButton")
        watch_slide(browser, "tabularDataView", 460.0, 0.0, "opening")
        check_rows(browser, 1.0, "C = 1")
        buttons, _ = ax_find(ax_nodes(browser), "button", "Show table of values")
        check(not buttons, "the main screen's buttons are covered while the panel is up")

        # The wheel scrolls the list.
        box = browser.evaluate("(() => { const r = %s.getBoundingClientRect(); return [r.left + r.width / 2,"
                               " r.top + r.height / 2]; })()" % element("tabularDataTableView"))
        browser.send("Input.dispatchMouseEvent", type="mouseWheel", x=box[0], y=box[1], deltaX=0, deltaY=600)
        scrolled = browser.wait_for("%s.scrollTop" % element("tabularDataTableView"), 3)
        check(bool(scrolled) and scrolled > 100, "the wheel scrolls the list (scrollTop %r)" % scrolled)
        check_rows(browser, 1.0, "C = 1, scrolled")

        click_named(browser, "doneButton")
        watch_slide(browser, "tabularDataView", 0.0, 460.0, "closing")
        buttons, _ = ax_find(ax_nodes(browser), "button", "Show table of values")
        check(len(buttons) == 1, "the main screen's buttons are back for a reader after Done")
        check(list_rows(browser) in (None, []), "the closed panel's list is out of a reader's way")

        # A typed C beyond the slider's range reaches the table as typed.
        click_named(browser, "valueField")
        browser.evaluate("%s.select(), true" % element("valueField"))
        browser.type_text("7.5")
        check(browser.evaluate(element("valueField") + ".value") == "7.5", "7.5 typed into the field")
        click_named(browser, "tableButton")
        watch_slide(browser, "tabularDataView", 460.0, 0.0, "opening again")
        check_rows(browser, 7.5, "typed C = 7.5")
    finally:
        browser.close()
        server.shutdown()
    return report("The values panel slides and reads as it should.")


if __name__ == "__main__":
    sys.exit(main())
