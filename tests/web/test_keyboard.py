#!/usr/bin/python3
"""The keyboard alone between the page's screens, with real key events.

    python3 tests/web/test_keyboard.py [PAGE_DIR]

Checks that Tab goes through the main screen's controls in the desktop's order and round again;
that Return on the Values button opens the panel with the focus on the list's first row, the keys
move the focused row (Down, Up, Page Down, End, Page Up, Home), the focused row is marked selected,
Tab goes round the panel (the list, Done) only, and Escape closes it with the focus back on the
Values button; that Space on Done closes it too; that Space on the ⓘ button opens the info screen
with the focus on Back, Tab goes round the dialog (Back, the guide) only, and Escape turns it away
with the focus back on the ⓘ button; and Return on Back closes it as well.
"""

import sys
import time

from harness import check, element, report
from screens import focused, focused_name, open_page, press, row_sentence

MAIN_ORDER = ["Graph", "Constant C", "Constant C", "Start animating graph", "Show table of values",
              "About Sweepgraph"]


def tab_round(browser, count, backwards=False):
    names = []
    for _ in range(count):
        press(browser, "Tab", shift=backwards)
        names.append(focused_name(browser))
    return names


def main():
    server, browser = open_page()
    try:
        check(focused_name(browser) == MAIN_ORDER[0], "the first control has the focus after the launch (%r)"
              % focused_name(browser))
        names = tab_round(browser, len(MAIN_ORDER))
        check(names == MAIN_ORDER[1:] + MAIN_ORDER[:1], "Tab goes through the main screen in order and round (%r)"
              % names)
        names = tab_round(browser, 2, backwards=True)
        check(names == [MAIN_ORDER[-1], MAIN_ORDER[-2]], "Shift+Tab goes back round (%r)" % names)
        check(focused_name(browser) == "Show table of values", "on the Values button")

        for opening, (opener, closer) in enumerate((("Enter", "Escape"), (" ", "Done"))):
            what = "opening %d" % (opening + 1)
            press(browser, opener)
            check(focused(browser) == ("option", row_sentence(0, 1.0)),
                  "%s: the focus is on the first row (%r)" % (what, focused(browser)))
            if opening == 0:
                rows = []
                for key in ("ArrowDown", "ArrowDown", "ArrowUp", "PageDown", "End", "PageUp", "Home"):
                    press(browser, key)
                    rows.append(browser.evaluate("+document.activeElement.dataset.row"))
                # A page is the rows the list shows, less one: 416 / 44 → 9, less one.
                check(rows == [1, 2, 1, 9, 99, 91, 0], "the keys move the focused row (%r)" % rows)
                press(browser, "End")
                named = focused_name(browser)
                check(named == row_sentence(99, 1.0), "End reaches the last row, read by its sentence (%r)" % named)
                marked = browser.evaluate("[...document.querySelectorAll('[aria-selected=true]')]"
                                          ".map(e => +e.dataset.row)")
                check(marked == [99], "the focused row alone is marked selected (%r)" % marked)
                seen = browser.evaluate("(() => { const r = document.activeElement.getBoundingClientRect(),"
                                        " l = %s.getBoundingClientRect(); return r.top >= l.top - 1 &&"
                                        " r.bottom <= l.bottom + 1; })()" % element("tabularDataTableView"))
                check(seen, "the list scrolled the focused row into sight")
                press(browser, "Home")
            names = tab_round(browser, 3)
            check(names == ["Done", row_sentence(0, 1.0), "Done"], "%s: Tab goes round the panel (%r)" % (what, names))
            if closer == "Escape":
                press(browser, "Tab")
                press(browser, "Escape")
            else:
                press(browser, " ")
            check(focused_name(browser) == "Show table of values",
                  "%s: %s closes the panel, the focus back on Values (%r)" % (what, closer, focused_name(browser)))
            rested = browser.wait_for("parseFloat(%s.style.top) == 460" % element("tabularDataView"), 3)
            check(bool(rested), "%s: the panel slid away" % what)

        press(browser, "Tab")
        check(focused_name(browser) == "About Sweepgraph", "Tab goes on to the ⓘ button")
        for opening, (opener, closer) in enumerate(((" ", "Escape"), ("Enter", "Enter"))):
            what = "info screen %d" % (opening + 1)
            press(browser, opener)
            check(focused(browser) == ("button", "Back to the graph"),
                  "%s: the focus is on Back at once (%r)" % (what, focused(browser)))
            names = tab_round(browser, 2)
            check(names[0] and names[0].startswith("Sweepgraph plots") and names[1] == "Back to the graph",
                  "%s: Tab goes round the dialog, the guide and Back (%r)" % (what, [n and n[:20] for n in names]))
            time.sleep(0.8)
            check(focused(browser) == ("button", "Back to the graph"), "%s: the focus stays once the turn ends" % what)
            press(browser, closer)
            check(focused_name(browser) == "About Sweepgraph",
                  "%s: %s turns it away, the focus back on ⓘ (%r)" % (what, closer, focused_name(browser)))
            gone = browser.wait_for("document.querySelectorAll('[data-name=infoView]').length == 0", 3)
            check(bool(gone), "%s: the info screen went" % what)
    finally:
        browser.close()
        server.shutdown()
    return report("The keyboard follows the screens.")


if __name__ == "__main__":
    sys.exit(main())
