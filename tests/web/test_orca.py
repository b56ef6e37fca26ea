#!/usr/bin/python3
"""Orca reading the page in Chromium, as a blind user on a Linux desktop or a Chromebook meets it:
the keyboard only (real X key events to Chromium's window, which Orca hears first), asserting on
what Orca says at each step.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_orca.py [PAGE_DIR]

Orca starts as the desktop test starts it (tests/e2e/harness/orca.py: a fresh home, every utterance
written down as it is spoken), then Chromium with a window on the session's display, its renderer's
accessibility on, the page as an app window (no address bar to Tab through). The DevTools
connection is only for finding the window. The walk: the launch; the field and the slider, moved
with the arrows; the values panel, its rows read by their sentences at C = 1 (worked out from the
row formula) and closed with Escape; the info screen, its Back button and guide; Run, the status
spoken and the locked Stop button holding the focus, the sweep heard on the slider, and Stop;
then Tab on round to the graph, where its own keys reach it past Orca's browse mode: T starts
trace mode, Right reads a step, Escape ends it, and H plays the curve on the sound server.

Orca, by its own rules for web pages, reads the field, the slider and the list in focus mode (the
arrows go to them) and the buttons in browse mode (Return and Space still reach them); the page
asks for neither.
"""

import os
import re
import sys
import time

from harness import ROOT, Browser, PAGE_DIR, check, failures, serve
from screens import row_sentence

GUIDE_START = "Sweepgraph plots f(x) = (C ÷ x) · tan(x) from −2π to 2π"
LIST = "Values of C times x times sine x List with 100 items"
STOP_LOCK = 6.0


def e2e_modules():
    """The desktop tests' Orca and session helpers. Their package is also named `harness`: it is
    imported under that name for the moment, and this folder's harness put back."""
    ours = sys.modules.pop("harness")
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    try:
        from harness.orca import Orca
        from harness.session import HarnessError, pause, run, wait_until
        from harness.sound import SoundRecorder
    finally:
        sys.path.pop(0)
        for name in [n for n in sys.modules if n == "harness" or n.startswith("harness.")]:
            sys.modules["e2e_" + name] = sys.modules.pop(name)
        sys.modules["harness"] = ours
    return Orca, HarnessError, pause, run, wait_until, SoundRecorder


Orca, HarnessError, pause, run, wait_until, SoundRecorder = e2e_modules()


class Walk:
    def __init__(self, orca, window):
        self.orca, self.window = orca, window
        self.log = []  # (step, [utterances]) for the report

    def key(self, key):
        run(["xdotool", "windowfocus", self.window], check=False)
        if key.startswith("shift+"):
            # Held as a person holds it, so that Orca has let the Shift through before the key.
            run(["xdotool", "keydown", "Shift_L"])
            pause(0.15)
            run(["xdotool", "key", key.split("+", 1)[1]])
            pause(0.05)
            run(["xdotool", "keyup", "Shift_L"])
        else:
            run(["xdotool", "key", key])

    def press(self, key, expect, timeout=8):
        """Presses key, waits until Orca says something containing `expect` (or satisfying it) and
        returns what it said without its echo of the key, once it has gone quiet for a moment."""
        mark = self.orca.mark()
        self.key(key)
        self.orca.wait_for(expect, since=mark, timeout=timeout)
        said = self.settle(mark)
        self.log.append((key, said))
        return [w for w in said if not w.endswith(" ")]

    def settle(self, mark, quiet=0.6, limit=4.0):
        deadline = time.monotonic() + limit
        count = -1
        while time.monotonic() < deadline:
            words = self.orca.words(mark)
            if len(words) == count:
                break
            count = len(words)
            pause(quiet)
        return self.orca.words(mark)


def said_plainly(said, text):
    """`text` was said as the page words it, alone in its utterance, with no role before it."""
    heard = [w for w in said if text in w]
    return bool(heard) and all(w.rstrip(".") == text for w in heard)


def scenario_launch(walk):
    walk.orca.wait_for("Graph image", since=0, timeout=20)
    said = walk.settle(0)
    walk.log.append(("launch", said))
    # The window may be announced before the page has given it its title.
    check(("Sweepgraph frame." in said or "Chromium frame." in said) and "Finished loading Sweepgraph." in said,
          "the window and the page are announced by name: %s" % said)
    # Orca says "clickable" of no control whose keys it passes to the page, as it passes the
    # graph's (its elements are in a tool bar inside an application region).
    check("Graph image." in said, "the launch ends on the graph, the first control: %s" % said)
    check(not any(w.rstrip(".") in ("Sweeping", "Stopped") or w.startswith("Status") for w in said),
          "no status is announced at the launch (neither the run state nor the status strip): %s" % said)


def scenario_slider(walk):
    said = walk.press("Tab", "Constant C entry")
    check(said[0] == "Constant C entry 1.00000 selected.", "the field reads its name and text: %s" % said)
    check("Focus mode" in said, "Orca goes into focus mode in the field: %s" % said)
    said = walk.press("Tab", "Constant C horizontal slider")
    check(said == ["Constant C horizontal slider 1.00000."],
          "the slider reads its name and the field's text as its value, once: %s" % said)
    for key, value in (("Left", "0.96000"), ("Left", "0.92000"), ("Right", "0.96000"), ("Right", "1.00000")):
        said = walk.press(key, value)
        check(said == [value], "%s on the slider says only %r: %s" % (key, value, said))


def scenario_values_panel(walk):
    said = walk.press("Tab", "Start animating graph push button.")
    check(said[:2] == ["Start animating graph push button.", "Toggles animation."],
          "the run button reads its name, then its hint: %s" % said)
    check("Browse mode" in said, "Orca leaves focus mode on a button: %s" % said)
    said = walk.press("Tab", "Show table of values push button.")
    check(said == ["Show table of values push button."], "Tab reaches the Values button: %s" % said)
    said = walk.press("Return", "equals")
    first = row_sentence(0, 1.0) + "."
    check(LIST in said, "the panel is spoken as the named list of 100 rows: %s" % said)
    check(first == "f of -6.28 equals 0.00." and first in said and said.index(first) > said.index(LIST),
          "then its first row, %r: %s" % (first, said))
    check("Focus mode" in said, "Orca goes into focus mode in the list: %s" % said)
    for key, row in (("Down", 1), ("Down", 2), ("Up", 1)):
        sentence = row_sentence(row, 1.0) + "."
        said = walk.press(key, "equals")
        check(said == [sentence], "%s in the list says row %d, %r: %s" % (key, row, sentence, said))
    said = walk.press("Tab", "Done push button.")
    check(said[0] == "Done push button.", "Tab goes from the list to Done: %s" % said)
    said = walk.press("Escape", "Show table of values push button.")
    check(said == ["Show table of values push button."], "Escape closes the panel, back on Values: %s" % said)


def scenario_info_screen(walk):
    said = walk.press("Tab", "About Sweepgraph push button.")
    check(said == ["About Sweepgraph push button."], "Tab reaches the ⓘ button: %s" % said)
    said = walk.press("Return", "Back to the graph push button.")
    check(said[-1] == "Back to the graph push button.", "the info screen opens on its Back button: %s" % said)
    # The dialog's name as the focus comes into it. (Were the screen behind covered at once, the
    # ⓘ button would leave a reader's view before the focus reached Back; Orca 43 then puts its
    # caret into the new dialog itself, and Back has no new ancestors left to announce.)
    check(said == ["Sweepgraph dialog", "Back to the graph push button."],
          "the dialog's name is read, then only the Back button: %s" % said)
    said = walk.press("Tab", lambda w: w.startswith(GUIDE_START))
    check(len(said) == 1 and "Zoom — Ctrl+Plus, Ctrl+Minus, Ctrl+0." in said[0],
          "Tab reads the whole guide, once: %s" % said)
    said = walk.press("Tab", "Back to the graph push button.")
    check(said == ["Back to the graph push button."], "Tab goes round the dialog to Back: %s" % said)
    said = walk.press("Escape", "About Sweepgraph push button.")
    check(said == ["About Sweepgraph push button."],
          "Escape turns the info screen away, back on the ⓘ button, the guide not read again: %s" % said)


def scenario_run_and_stop(walk):
    walk.press("shift+Tab", "Show table of values push button.")
    walk.press("shift+Tab", "Start animating graph push button.")
    mark = walk.orca.mark()
    said = walk.press("Return", "Sweeping")
    ran = walk.orca.spoken(mark)[0][0]
    check(said_plainly(said, "Sweeping"), "the run state is said as the page words it: %s" % said)
    check("Stop animating graph push button grayed." in said and "Toggles animation." in said
          and said.index("Stop animating graph push button grayed.") < said.index("Sweeping"),
          "the locked Stop button takes the focus, with its hint, before the state: %s" % said)
    check("Show table of values push button." not in said, "the focus passed by nothing else: %s" % said)

    said = walk.press("shift+Tab", "Constant C horizontal slider")
    mark = walk.orca.mark()
    pause(2.0)
    during = walk.orca.words(mark)
    walk.log.append(("(2 s of sweep on the slider)", during))
    check(during and all(len(w) in (7, 8) and float(w) == round(float(w), 5) for w in during),
          "the sweep is heard on the slider as its values: %s" % during[:8])
    # The program's moves reach a reader at most once a second, as on the desktop: in 2 s, two
    # or three values (the first may come at once), not the sweep's hundred.
    check(1 <= len(during) <= 3, "the sweep's values are told at most once a second: %d in 2 s: %s"
          % (len(during), during[:8]))
    said = walk.press("Tab", "Stop animating graph push button", timeout=3)

    pause(max(0.0, ran + STOP_LOCK + 0.5 - time.monotonic()))
    said = walk.press("space", "Stopped")
    check(said_plainly(said, "Stopped"), "the stopped state is said as the page words it: %s" % said)
    check("Start animating graph push button grayed." in said and "Toggles animation." in said
          and said.index("Start animating graph push button grayed.") < said.index("Stopped"),
          "the locked run button takes the focus back, with its hint: %s" % said)


def scenario_graph_keys(walk):
    # From the run button, in browse mode, Tab goes on round to the graph.
    walk.press("Tab", "Show table of values push button.")
    walk.press("Tab", "About Sweepgraph push button.")
    said = walk.press("Tab", "Graph image")
    check(said[0].startswith("Graph image"), "Tab goes round to the graph: %s" % said)
    graph_keys_reach_the_page(walk)


def graph_keys_reach_the_page(walk, what=""):
    """With the focus on the graph: T starts trace mode, Right reads a step, Escape ends it and H
    plays the curve, each reaching the page past Orca's browse mode. `what` begins each check."""
    said = walk.press("t", "Trace mode")
    check("Trace mode. Left and right move along the curve. Escape leaves." in said,
          "%sT on the graph reaches the page, which starts trace mode (not Orca's table search): %s" % (what, said))
    check(not any(w.startswith("No more") for w in said), "%sOrca did not take T for itself: %s" % (what, said))
    said = walk.press("Right", "equals")
    # The curve's second sample, -2 pi + 0.35; f there depends on where the sweep left C.
    check(len(said) == 1 and re.fullmatch(r"x equals -5\.93, f equals -?\d+\.\d\d", said[0]),
          "%sRight steps along the curve and reads the point (x = -5.93, the second sample): %s" % (what, said))
    said = walk.press("Escape", "Trace mode off.")
    check("Trace mode off." in said, "%sEscape ends trace mode: %s" % (what, said))

    with SoundRecorder() as recorder:
        mark = walk.orca.mark()
        walk.key("h")
        pause(3.5)
        said = walk.orca.words(mark)
        sound = recorder.stop()
    walk.log.append(("h", said))
    check(not any(w.startswith("No more") for w in said), "%sOrca did not take H for itself: %s" % (what, said))
    check(sound.peak() > 0.05, "%sH plays the curve on the sound server (peak %.3f)" % (what, sound.peak()))


def chromium_window(browser):
    """The X window of the page (an app window, titled by the page)."""
    def look():
        ids = run(["xdotool", "search", "--onlyvisible", "--name", "^Sweepgraph$"], check=False).split()
        return ids[0] if ids else None
    return wait_until(look, 20, "Chromium's window titled Sweepgraph", interval=0.1)


def main():
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        raise SystemExit("No page in %s: build it with `make web`." % PAGE_DIR)
    if not os.environ.get("DISPLAY"):
        raise SystemExit("no DISPLAY: run inside scripts/headless-session.sh")
    server = serve(PAGE_DIR)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    walk = None
    try:
        with Orca() as orca:
            browser = Browser(headless=False, extra_args=[
                "--force-renderer-accessibility", "--test-type", "--app=" + url])
            try:
                walk = Walk(orca, chromium_window(browser))
                run(["xdotool", "windowfocus", walk.window], check=False)
                scenario_launch(walk)
                scenario_slider(walk)
                scenario_values_panel(walk)
                scenario_info_screen(walk)
                scenario_run_and_stop(walk)
                scenario_graph_keys(walk)
            finally:
                browser.close()
    except HarnessError as error:
        check(False, str(error))
    finally:
        server.shutdown()
        for step, said in (walk.log if walk else []):
            print("%12s: %s" % (step, said))
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("ok: Orca reads the page's launch, field, slider, values panel, info screen, run and stop")


if __name__ == "__main__":
    main()
