#!/usr/bin/python3
"""The page's accessibility tree as a screen reader gets it over AT-SPI, in each browser engine
(Chromium, Firefox ESR, WebKitGTK): what is on screen says so, and every engine carries the
controls' descriptions.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_reader_tree.py [PAGE_DIR] [ENGINE...]

ENGINE: chromium, firefox or webkitgtk (default: $SWEEPGRAPH_BROWSER's, else all three).

In each engine, checks that:
  - the graph is an image named "Graph" with its three points, push buttons named "f of negative
    pi over 2", "f of 0" and "f of pi over 2", in that order;
  - the run button "Start animating graph" has the description "Toggles animation.";
  - everything of the main screen that lies on the screen has the state SHOWING: the graph's four
    elements and every canvas (the pictures), as well as the controls;
  - with the values panel up, the rows that lie in the list's box (wholly or partly) have SHOWING
    and those beyond it (scrolled out of sight) do not.
"""

import sys
import time

from engines import open_browser, run_in_engines
from harness import check, element
import reader

GRAPH = [("image", "Graph"), ("push button", "f of negative pi over 2"), ("push button", "f of 0"),
         ("push button", "f of pi over 2")]
LIST = "Values of C times x times sine x"


def box(acc):
    try:
        e = acc.queryComponent().getExtents(reader.pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height
    except Exception:
        return None


def overlaps(a, b):
    return bool(a and b and a[2] > 0 and a[3] > 0 and a[0] < b[0] + b[2] and b[0] < a[0] + a[2]
                and a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


def one_engine(engine, url):
    started = time.monotonic()
    browser = open_browser(engine, accessibility=True)
    try:
        browser.navigate(url)
        ready = browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                 " && !document.querySelector('img'); })()" % element("screen"), 30)
        doc = reader.document("Sweepgraph") if ready else None
        if not check(doc is not None, "%s: the page launches and its document is on the AT-SPI bus" % engine):
            return
        everything = list(reader.walk(doc))
        named = [(reader.role(a), a.name) for a in everything]
        graph = [n for n in named if n in GRAPH]
        check(graph == GRAPH, "%s: the graph and its three points, in order (%s)" % (engine, graph))

        run = [a for a in everything if (reader.role(a), a.name) == ("push button", "Start animating graph")]
        description = run[0].description if run else None
        check(description == "Toggles animation.",
              "%s: the run button is described \"Toggles animation.\" (%r)" % (engine, description))

        parts = [a for a in everything if (reader.role(a), a.name) in GRAPH or reader.role(a) == "canvas"]
        parts += [a for a in everything if (reader.role(a), a.name) in
                  (("entry", "Constant C"), ("slider", "Constant C"), ("push button", "Start animating graph"))]
        # All of them lie on the screen at the launch (an engine may give an accessible it thinks
        # is not showing no place, so the state is asked of each, wherever it says it is).
        unshown = [(reader.role(a), a.name, box(a)) for a in parts if "showing" not in reader.states(a)]
        check(parts and not unshown, "%s: all %d of the graph's elements, the canvases and the controls on screen "
              "are SHOWING (not: %s)" % (engine, len(parts), unshown))

        # The values panel, by the keyboard: Tab to Values, Return, and the slide's end.
        for _ in range(4):
            browser.press("Tab")
        browser.press("Enter")
        up = browser.wait_for("parseFloat(%s.style.top) === 0" % element("tabularDataView"), 5)
        lists = reader.wait(lambda: [a for a in reader.walk(doc) if reader.role(a) == "list box" and a.name == LIST]
                            and up, 5) and [a for a in reader.walk(doc)
                                            if reader.role(a) == "list box" and a.name == LIST]
        if not check(bool(lists), "%s: the values panel comes up with its list" % engine):
            return
        # The list's place and its rows' states follow the slide: asked until they agree, for a while.
        def rows_seen():
            area = box(lists[0])
            rows = [r for r in reader.walk(lists[0]) if reader.role(r) == "list item"]
            in_view = [r for r in rows if overlaps(box(r), area)]
            wrong = [(r.name, box(r)) for r in rows if ("showing" in reader.states(r)) != (r in in_view)]
            return rows, in_view, wrong

        seen = reader.wait(lambda: (lambda r: r if r[0] and not r[2] else None)(rows_seen()), 5) or rows_seen()
        rows, in_view, wrong = seen
        check(len(rows) == 100 and 5 <= len(in_view) < 100 and not wrong,
              "%s: of the %d rows the %d in the list's box (or partly) are SHOWING, the others not (wrong: %s)"
              % (engine, len(rows), len(in_view), wrong[:3]))
    finally:
        browser.close()
        print("        %s: %.1f s" % (engine, time.monotonic() - started))


def main():
    return run_in_engines(one_engine, "A reader finds the page's controls, descriptions and what shows in %s.")


if __name__ == "__main__":
    sys.exit(main())
