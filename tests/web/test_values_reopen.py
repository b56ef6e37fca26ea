#!/usr/bin/python3
"""The values panel opens on its first row every time, wherever the focus was when it closed.

    python3 tests/web/test_values_reopen.py [PAGE_DIR]

With real keys: Values, then End (or Down five times), then Escape, without going back to the
top first; Values again opens the panel with the keyboard focus on row 0, the only row marked
selected and the only one in the Tab order, the list scrolled to the top with row 0 in sight, and
the accessibility tree's focused option row 0's sentence. Once more after End and a click on
Done, and after a scroll of the wheel alone.
"""

import sys

from harness import check, element, report
from screens import click_named, focused, focused_name, open_page, press, row_sentence

LIST = element("tabularDataTableView")
PANEL = element("tabularDataView")


def list_state(browser):
    return browser.evaluate(
        "(() => { const l = %s, a = document.activeElement, r = a.getBoundingClientRect(),"
        " b = l.getBoundingClientRect(); return {row: a.dataset.row === undefined ? null : +a.dataset.row,"
        " scrollTop: l.scrollTop, inSight: r.top >= b.top - 1 && r.bottom <= b.bottom + 1,"
        " selected: [...l.querySelectorAll('[aria-selected=true]')].map(e => +e.dataset.row),"
        " tabStops: [...l.querySelectorAll('[tabindex=\"0\"]')].map(e => +e.dataset.row)}; })()" % LIST)


def open_panel(browser):
    press(browser, "Enter")
    return browser.wait_for("parseFloat(%s.style.top) == 0" % PANEL, 3)


def close_panel(browser, how):
    if how == "Done":
        click_named(browser, "doneButton")
    else:
        press(browser, "Escape")
    browser.wait_for("parseFloat(%s.style.top) == 460" % PANEL, 3)
    if how == "Done":
        # Back to the Values button by the keys, as a keyboard user would.
        while focused_name(browser) != "Show table of values":
            press(browser, "Tab")


def check_first_row(browser, what):
    state = list_state(browser)
    check(state["row"] == 0 and state["inSight"],
          "%s: the focus is on row 0, in sight (%r)" % (what, state))
    check(state["scrollTop"] == 0, "%s: the list is scrolled to the top (scrollTop %r)" % (what, state["scrollTop"]))
    check(state["selected"] == [0] and state["tabStops"] == [0],
          "%s: row 0 alone is selected and in the Tab order (%r, %r)" % (what, state["selected"], state["tabStops"]))
    check(focused(browser) == ("option", row_sentence(0, 1.0)),
          "%s: a reader is on row 0's sentence (%r)" % (what, focused(browser)))


def main():
    server, browser = open_page()
    try:
        for _ in range(4):
            press(browser, "Tab")
        check(focused_name(browser) == "Show table of values", "Tab reaches Values (%r)" % focused_name(browser))
        cases = [("End, Escape", ["End"], "Escape", 99),
                 ("Down five times, Escape", ["ArrowDown"] * 5, "Escape", 5),
                 ("End, Done", ["End"], "Done", 99)]
        for what, keys, how, row in cases:
            check(bool(open_panel(browser)), "%s: the panel opens" % what)
            for key in keys:
                press(browser, key)
            state = list_state(browser)
            check(state["row"] == row, "%s: the keys reach row %d (%r)" % (what, row, state["row"]))
            close_panel(browser, how)
            check(focused_name(browser) == "Show table of values", "%s: back on Values" % what)
            check(bool(open_panel(browser)), "%s: the panel opens again" % what)
            check_first_row(browser, what + ", opened again")
            close_panel(browser, "Escape")

        what = "the wheel, Escape"
        open_panel(browser)
        box = browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                               " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % LIST)
        browser.send("Input.dispatchMouseEvent", type="mouseWheel", x=box[0], y=box[1], deltaX=0, deltaY=1500)
        scrolled = browser.wait_for("%s.scrollTop > 1000" % LIST, 3)
        check(bool(scrolled), "%s: the wheel scrolls the list down" % what)
        close_panel(browser, "Escape")
        open_panel(browser)
        check_first_row(browser, what + ", opened again")
    finally:
        browser.close()
        server.shutdown()
    return report("The values panel opens on its first row every time.")


if __name__ == "__main__":
    sys.exit(main())
