#!/usr/bin/python3
"""The keyboard in a browser that lacks Element.checkVisibility (Safari before 17.4, as on
iPadOS 16), played in Chromium with the method taken away before the page's own scripts run.

    python3 tests/web/test_keyboard_older_browsers.py [PAGE_DIR]

Walks the page by the keys alone: the first control has the focus after the launch, Tab goes
through the main screen's controls in order, Return on Values opens the panel with the focus on
the list's first row, Escape closes it with the focus back on Values, Tab reaches the ⓘ button,
Space opens the info screen with the focus on Back, Tab goes round the dialog, and Escape turns
it away with the focus back on ⓘ. No error reaches the page's console or its window meanwhile.
"""

import sys

from harness import check, element, report
from screens import focused, focused_name, open_page, press, row_sentence

MAIN_ORDER = ["Graph", "Constant C", "Constant C", "Start animating graph", "Show table of values",
              "About Sweepgraph"]

# Runs before anything of the page: the method goes, and whatever the page reports as an error
# (thrown, or written to the console) is kept for the test.
OLDER_BROWSER = """
delete Element.prototype.checkVisibility;
window.pageErrors = [];
window.addEventListener('error', e => window.pageErrors.push(String(e.message)));
window.addEventListener('unhandledrejection', e => window.pageErrors.push(String(e.reason)));
const consoleError = console.error.bind(console);
console.error = (...args) => { window.pageErrors.push(args.join(' ')); consoleError(...args); };
"""


def tab_round(browser, count):
    names = []
    for _ in range(count):
        press(browser, "Tab")
        names.append(focused_name(browser))
    return names


def main():
    server, browser = open_page(OLDER_BROWSER)
    try:
        check(browser.evaluate("typeof Element.prototype.checkVisibility") == "undefined",
              "the page runs without Element.checkVisibility")
        first = browser.wait_for("document.activeElement !== document.body", 3)
        check(bool(first) and focused_name(browser) == MAIN_ORDER[0],
              "the first control has the focus after the launch (%r)" % focused_name(browser))
        names = tab_round(browser, len(MAIN_ORDER))
        check(names == MAIN_ORDER[1:] + MAIN_ORDER[:1], "Tab goes through the main screen in order and round (%r)"
              % names)
        for _ in range(4):
            press(browser, "Tab")
        check(focused_name(browser) == "Show table of values", "Tab reaches Values (%r)" % focused_name(browser))

        press(browser, "Enter")
        check(focused(browser) == ("option", row_sentence(0, 1.0)),
              "Return on Values opens the panel with the focus on its first row (%r)" % (focused(browser),))
        press(browser, "ArrowDown")
        check(focused(browser) == ("option", row_sentence(1, 1.0)), "Down moves to the next row (%r)"
              % (focused(browser),))
        press(browser, "Escape")
        check(focused_name(browser) == "Show table of values",
              "Escape closes the panel, the focus back on Values (%r)" % focused_name(browser))
        closed = browser.wait_for("(p => p && parseFloat(p.style.top) == 460)(%s)" % element("tabularDataView"), 3)
        check(bool(closed), "the panel slid away")

        press(browser, "Tab")
        check(focused_name(browser) == "About Sweepgraph", "Tab goes on to the ⓘ button (%r)" % focused_name(browser))
        press(browser, " ")
        check(focused(browser) == ("button", "Back to the graph"),
              "Space on ⓘ opens the info screen with the focus on Back (%r)" % (focused(browser),))
        names = tab_round(browser, 2)
        check(names[0] and names[0].startswith("Sweepgraph plots") and names[1] == "Back to the graph",
              "Tab goes round the dialog, the guide and Back (%r)" % [n and n[:20] for n in names])
        press(browser, "Escape")
        check(focused_name(browser) == "About Sweepgraph",
              "Escape turns the info screen away, the focus back on ⓘ (%r)" % focused_name(browser))
        gone = browser.wait_for("document.querySelectorAll('[data-name=infoView]').length == 0", 3)
        check(bool(gone), "the info screen went")

        errors = browser.evaluate("window.pageErrors")
        check(errors == [], "no error on the page (%r)" % errors[:3])
    finally:
        browser.close()
        server.shutdown()
    return report("The keyboard works without Element.checkVisibility.")


if __name__ == "__main__":
    sys.exit(main())
