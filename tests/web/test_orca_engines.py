#!/usr/bin/python3
"""Orca on the page in Chromium and in Firefox: a sweep heard on the slider and in the field, and the
graph's own keys.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_orca_engines.py [PAGE_DIR] [ENGINE...]

In each engine (Chromium and Firefox unless named), with Orca started as the desktop test starts it
and real X keys to the browser's window (Firefox under a window manager, given one real click):
  - Run, pressed from the keyboard, starts a sweep; on the slider and then in the field (Shift+Tab;
    the field in Chromium only, see sweep_heard), Orca says at most 6 things in 5 s on each (the
    first at once, then one a second), each of them one of the sweep's values;
  - after Stop, Shift+Tab goes back past the field to the graph, where T starts trace mode ("Trace
    mode. ..."), Right reads a step ("x equals -5.93, f equals ..."), Escape ends it, and H plays
    the curve on the session's sound server: Orca takes none of these keys for its own moves.
The number of utterances in each 5 s is printed.
"""

import re
import sys
import time

from test_orca import Orca, HarnessError, Walk, graph_keys_reach_the_page, pause, run, wait_until  # noqa: E402
from harness import Browser, PAGE_DIR, check, element, report, serve  # noqa: E402
from engines import FirefoxPage, reader_engines  # noqa: E402

SPAN = 5.0
MOST = 6
STOP_LOCK = 6.0
ENGINES = ("chromium", "firefox")


def window_named(pattern):
    def look():
        ids = run(["xdotool", "search", "--onlyvisible", "--name", pattern], check=False).split()
        return ids[-1] if ids else None
    return wait_until(look, 20, "the browser's window titled %s" % pattern, interval=0.1)


def saying(*words):
    """An utterance that holds each of the words (the engines' role names differ a little)."""
    return lambda w: all(x in w for x in words)


FIELD, SLIDER = saying("Constant C", "entry"), saying("Constant C", "slider")


def reach_graph(walk, browser):
    """Tab until the focus is on the graph. Firefox with Orca: Orca's reading of the page at its
    load may leave the caret at the page's start, and the first Tab then pass the field and leave
    the focus on the document (Firefox's doing, as its events show); from there Tab goes on."""
    on_graph = "!!(document.activeElement && document.activeElement.hasAttribute('data-element'))"
    in_field = "document.activeElement === %s" % element("valueField")
    anything = lambda w: not w.endswith(" ")  # noqa: E731
    walk.press("Tab", anything)
    if browser.evaluate(in_field):
        walk.press("shift+Tab", anything)
    for _ in range(3):
        if browser.evaluate(on_graph):
            return
        walk.press("Tab", anything)
    raise HarnessError("Tab did not reach the graph")


def sweep_heard(walk, engine, figures):
    walk.press("Tab", FIELD)
    walk.press("Tab", SLIDER)
    walk.press("Tab", saying("Start animating graph", "button"))
    ran = time.monotonic()
    walk.press("Return", saying("Stop animating graph", "button"))
    # Firefox sends a caret move for each write of the field's text, focused or not, and Orca then
    # takes the field for the focus (its caret moved, the last key a Tab): in Firefox, Orca is left
    # on the field after the slider's first value, so the field is not walked to there.
    controls = [("slider", SLIDER)] + ([("field", FIELD)] if engine == "chromium" else [])
    for what, name in controls:
        walk.press("shift+Tab", name)
        mark = walk.orca.mark()
        pause(SPAN)
        said = walk.orca.words(mark)
        walk.log.append(("(%.0f s of sweep on the %s)" % (SPAN, what), said))
        figures.append((engine, what, len(said)))
        values = [w for w in said if re.fullmatch(r"-?\d\.\d{5}\.?( selected\.?)?", w)]
        check(len(values) == len(said), "%s: what Orca says on the %s during the sweep are its values: %s"
              % (engine, what, said[:8]))
        check(len(said) <= MOST, "%s: on the %s Orca says at most one thing a second during a sweep: %d in "
              "%.0f s: %s" % (engine, what, len(said), SPAN, said[:8]))
    if engine == "chromium":
        walk.press("Tab", SLIDER)
    walk.press("Tab", saying("Stop animating graph", "button"))
    pause(max(0.0, ran + STOP_LOCK + 0.5 - time.monotonic()))
    walk.press("space", saying("Start animating graph", "button"))


def graph_keys(walk, engine):
    walk.press("shift+Tab", SLIDER)
    walk.press("shift+Tab", FIELD)
    said = walk.press("shift+Tab", "Graph image")
    check(said[0].startswith("Graph image"), "%s: Shift+Tab goes back to the graph: %s" % (engine, said))
    graph_keys_reach_the_page(walk, "%s: " % engine)


def run_engine(engine, url, figures):
    walk = None
    with Orca() as orca:
        if engine == "chromium":
            browser = Browser(headless=False, extra_args=[
                "--force-renderer-accessibility", "--test-type", "--app=" + url])
            pattern = "^Sweepgraph$"
        else:
            browser = FirefoxPage()
            pattern = "Sweepgraph"
        try:
            if engine == "firefox":
                browser.navigate(url)
            walk = Walk(orca, window_named(pattern))
            run(["xdotool", "windowfocus", walk.window], check=False)
            orca.wait_for("Graph image", since=0, timeout=30)
            # The launch's pause over, the screen takes the keyboard.
            check(browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                   " && !document.querySelector('img'); })()" % element("screen"), 30),
                  "%s: the page launches" % engine)
            walk.settle(0)
            reach_graph(walk, browser)
            sweep_heard(walk, engine, figures)
            graph_keys(walk, engine)
        finally:
            browser.close()
            for step, said in (walk.log if walk else []):
                print("%10s %12s: %s" % (engine, step, said))


def main():
    engines = reader_engines(ENGINES)
    server = serve(PAGE_DIR)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    figures = []
    try:
        for engine in engines:
            try:
                run_engine(engine, url, figures)
            except HarnessError as error:
                check(False, "%s: %s" % (engine, error))
    finally:
        server.shutdown()
    for engine, what, count in figures:
        print("%10s %6s: Orca said %d things in %.0f s of sweep" % (engine, what, count, SPAN))
    return report("Orca hears a sweep at most once a second and passes the graph's keys on, in each engine.")


if __name__ == "__main__":
    sys.exit(main())
