#!/usr/bin/python3
"""What the page says of itself reaches a screen reader over AT-SPI, with its words, in each
browser engine: Chromium, Firefox ESR and WebKitGTK.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_live_region.py [PAGE_DIR] [ENGINE...]

ENGINE: chromium, firefox or webkitgtk (default: $SWEEPGRAPH_BROWSER's, else all three).

The page's announcements (trace mode's texts and readouts, "Sweeping", "Stopped", "Sound is not
available.") go through one live region. A reader hears one when its browser reports the region's
change with the words in it: as text inserted into the region (Chromium, Firefox), or as an
accessible added to it whose text they are (WebKitGTK reports no text change in a region that is
not editable, only accessibles added and removed). In each engine, with the focus on the graph,
the keys T, Right, T, T and Escape and then Return on Run announce, in order, trace mode's start,
a readout, trace mode's end, its start again (a text said twice is reported twice), its end, and
"Sweeping"; each must reach AT-SPI from the live region with its words, in order.
"""

import re
import sys
import time

from engines import open_browser, run_in_engines
from harness import check, element
import reader

TRACE_ON = "Trace mode. Left and right move along the curve. Escape leaves."
TRACE_OFF = "Trace mode off."
READOUT = re.compile(r"^x equals -?\d+\.\d\d, f (equals -?\d+\.\d\d|undefined)$")


def reported_words(event):
    """The words a reader gets from a live region's event: the text inserted, or the text of the
    accessible added; None for other events or those from outside a live region."""
    kind, source, start, length, data = event
    if "container-live" not in reader.attributes(source) and "live" not in reader.attributes(source):
        return None
    if kind.startswith("object:text-changed:insert"):
        if "\ufffc" not in data:
            return data
        # An accessible put in the text: its own text is what was inserted.
        words = "".join(reader.text(c) or "" for c in reader.children(source))
        return words or None
    if kind.startswith("object:children-changed:add"):
        return reader.text(data) or None
    return None


def heard(events, mark):
    """The announcements reported since mark, each once (an engine may report one both ways)."""
    words = []
    for event in events.since(mark):
        w = reported_words(event)
        if w and (not words or words[-1][1] != w or words[-1][0] != event[1]):
            words.append((event[1], w))
    said = []
    for _, w in words:
        if not said or said[-1] != w:
            said.append(w)
    return said


def one_engine(engine, url):
    started = time.monotonic()
    browser = open_browser(engine, accessibility=True)
    events = None
    try:
        browser.navigate(url)
        ready = browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                 " && !document.querySelector('img'); })()" % element("screen"), 30)
        if not check(bool(ready), "%s: the page launches" % engine):
            return
        if not check(reader.document("Sweepgraph") is not None, "%s: the page's document is on the AT-SPI bus" % engine):
            return
        events = reader.Events("object:text-changed:insert", "object:children-changed:add")
        check(browser.evaluate("!!document.activeElement.closest('[data-name=graphingView]')"),
              "%s: the graph has the focus at the launch" % engine)

        region = "document.querySelector('[aria-live=polite]').textContent"
        wanted = []
        for key, words in (("t", TRACE_ON), ("ArrowRight", READOUT), ("t", TRACE_OFF), ("t", TRACE_ON),
                           ("Escape", TRACE_OFF)):
            mark = events.mark()
            browser.press(key)
            said = reader.wait(lambda: heard(events, mark), 5) or []
            shown = browser.evaluate(region)
            expected = shown if words is READOUT else words
            check(said == [expected] and (words is not READOUT or READOUT.match(shown)),
                  "%s: %s announces %r, and a reader is told it (%s)" % (engine, key, expected, said))
            wanted.append(expected)

        for _ in range(3):
            browser.press("Tab")
        check(browser.evaluate("document.activeElement.dataset.name") == "stopWatch", "%s: Tab reaches Run" % engine)
        mark = events.mark()
        browser.press("Enter")
        said = reader.wait(lambda: "Sweeping" in heard(events, mark) and heard(events, mark), 5) or []
        check("Sweeping" in said, "%s: Run announces \"Sweeping\", and a reader is told it (%s)" % (engine, said))
    finally:
        if events:
            events.close()
        browser.close()
        print("        %s: %.1f s" % (engine, time.monotonic() - started))


def main():
    return run_in_engines(one_engine, "The page's announcements reach a reader with their words in %s.")


if __name__ == "__main__":
    sys.exit(main())
