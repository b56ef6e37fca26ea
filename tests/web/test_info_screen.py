#!/usr/bin/python3
"""The info screen in the page: a modal dialog that turns in and out.

    python3 tests/web/test_info_screen.py [PAGE_DIR]

Checks that the ⓘ button turns the info screen in about the vertical axis with CSS 3D (the main
screen turning away, then the info screen coming round) over 0.75 s of the page's clock; that a
reader then finds one dialog, modal, named by its heading "Sweepgraph", holding the guide and the
Back button, with the main screen out of the tree; that the focus is in the dialog on Back;
that Back turns it away the other way and takes it out of the page, the main screen unchanged
(the constant, the slider) and the focus back on the ⓘ button; and that every opening makes a
new dialog.
"""

import re
import sys
import time

from harness import check, element, report
from screens import ax_find, ax_nodes, ax_value, click_named, descendants, focused, open_page

GUIDE_START = "Sweepgraph plots f(x) = (C ÷ x) · tan(x) from −2π to 2π"
ANGLE = re.compile(r"rotateY\((-?[\d.]+)deg\)")


def watch_turn(browser, what, back=False):
    """The turn's pictures on the page's clock from the click on: (t, the old screen's angle, the
    new one's); on the way back the info screen is the old one."""
    samples = []
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        t, main, info = browser.evaluate(
            "[performance.now() - window.clickedAt, %s.style.transform,"
            " (document.querySelector('[data-name=infoView]') || {style: {}}).style.transform || '']"
            % element("mainView"))
        angle = lambda text: float(ANGLE.search(text).group(1)) if ANGLE.search(text or "") else None
        old, new = (angle(info), angle(main)) if back else (angle(main), angle(info))
        samples.append((t / 1000.0, old, new))
        if t > 300 and old is None and new is None:
            break
        time.sleep(0.01)
    turning = [s for s in samples if s[1] is not None]
    check(len(turning) >= 5, "%s: the screens are seen turning (%d pictures)" % (what, len(turning)))
    first = [s for s in turning if abs(s[1]) < 90]
    second = [s for s in turning if s[2] is not None and abs(s[2]) < 90]
    check(first and second, "%s: first the old screen turns away, then the new one comes round" % what)
    if first and second:
        check(max(t for t, _, _ in first) < min(t for t, _, _ in second), "%s: one half after the other" % what)
    ended = [t for t, m, i in samples if m is None and i is None and t > 0.3]
    end = ended[0] if ended else -1
    check(0.75 <= end <= 0.75 + 0.12, "%s: the turn ends after 0.75 s (%.3f s)" % (what, end))
    return turning


def main():
    server, browser = open_page()
    try:
        field = browser.evaluate(element("valueField") + ".value")
        slider = browser.evaluate(element("slider") + ".value")
        seen = []
        for opening in (1, 2):
            what = "opening %d" % opening
            click_named(browser, "infoButton")
            turning = watch_turn(browser, what)
            if turning:
                check(all(m >= 0 for _, m, _ in turning), "%s: the main screen turns its left edge away" % what)
            dialogs, by_id = ax_find(ax_nodes(browser), "dialog")
            check(len(dialogs) == 1 and ax_value(dialogs[0], "name") == "Sweepgraph",
                  "%s: one dialog named by its heading (%r)" % (what, [ax_value(d, "name") for d in dialogs]))
            dom = browser.evaluate("[...document.querySelectorAll('[role=dialog]')].map(d =>"
                                   " [d.getAttribute('aria-modal'), d.dataset.name])")
            check(dom == [["true", "infoView"]], "%s: the dialog is modal (%r)" % (what, dom))
            if dialogs:
                inside = descendants(dialogs[0], by_id, "heading") + descendants(dialogs[0], by_id, "button")
                check(inside == ["Sweepgraph", "Back to the graph"], "%s: its heading and Back (%r)" % (what, inside))
                guide = "".join(descendants(dialogs[0], by_id, "StaticText"))
                check(GUIDE_START in guide, "%s: the guide is there for a reader (%r)" % (what, guide[:70]))
            main_buttons, _ = ax_find(ax_nodes(browser), "button", "About Sweepgraph")
            check(not main_buttons, "%s: the main screen is covered" % what)
            check(focused(browser) == ("button", "Back to the graph"),
                  "%s: the focus is on Back (%r)" % (what, focused(browser)))
            seen.append(browser.evaluate("(() => { const d = document.querySelector('[role=dialog]');"
                                         " d.marked = (d.marked || 0) + 1; return d.marked; })()"))

            click_named(browser, "backButton")
            turning = watch_turn(browser, what + ", back", back=True)
            if turning:
                check(all(m <= 0 for _, m, _ in turning), "%s, back: the info screen turns the other way" % what)
            gone = browser.evaluate("document.querySelectorAll('[data-name=infoView]').length")
            check(gone == 0, "%s: the info screen is out of the page once it has turned away" % what)
            check(focused(browser) == ("button", "About Sweepgraph"),
                  "%s: the focus is back on the ⓘ button (%r)" % (what, focused(browser)))
            check([browser.evaluate(element("valueField") + ".value"), browser.evaluate(element("slider") + ".value")]
                  == [field, slider], "%s: the constant and the slider are as they were" % what)
        check(seen == [1, 1], "every opening makes a new dialog (marks %r)" % seen)
    finally:
        browser.close()
        server.shutdown()
    return report("The info screen turns in and out as a dialog.")


if __name__ == "__main__":
    sys.exit(main())
