#!/usr/bin/python3
"""The sweep and the run and stop sequence in the page, on the page's own clock.

    python3 tests/web/test_sweep.py [PAGE_DIR]

The page records, inside itself with performance.now(), every change of the slider (one for each
tick), each click, the buttons' locks ending and every picture of the moving view. Two runs:

  1. From the launch, "-2.01" typed into the field (below the slider's minimum -2), Run clicked:
     the first tick turns the sweep upwards although the first sweep after the launch goes down,
     and every tick's text follows from the one before by the program's float arithmetic, worked
     out here (float parse, float step of 0.005, "%.5f"); the slider follows, clamped; about 50
     ticks a second, none sooner than 20 ms after the last. Stop is disabled for 6 s after Run (as
     the accessibility tree shows it) and a click on it before then does nothing; the labels swap
     from "Stopped" to "Sweeping" and back; the moving view slides up along the ease-in-ease-out
     curve over 8 s from the click and, from Stop, back down over 8 s from where it was; after
     Stop no tick changes anything; Run is disabled for 8 s after Stop and a click on it before
     then does nothing.
  2. "1.9" typed, Run clicked: the sweep goes on upwards, as the last run left it: 1.90500,
     1.91000, ... 2.00000, 2.00500, then down 2.00000, 1.99500 ..., the slider held at 2.
"""

import struct
import sys

from harness import check, element, report
from screens import ax_nodes, ax_value, click_named, ease, open_page

MINIMUM, MAXIMUM = -2.0, 2.0
STEP = struct.unpack("f", struct.pack("f", 0.005))[0]
PERIOD_MS = 1000.0 * struct.unpack("f", struct.pack("f", 0.02))[0]
SLIDE = 8.0
STOP_LOCK, RUN_LOCK = 6.0, 8.0
LATE = 0.2      # how late a timer may fire on a loaded machine, seconds
MOVER_UP_TOP, MOVER_DOWN_TOP = -285.0, 0.0   # centre y -150 and 135, the view 270 high


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


class SweepModel:
    """The tick as the program does it, on numbers: direction turned only beyond a limit, a float
    step, the text "%.5f" of the float widened to a double."""

    def __init__(self):
        self.up = False   # the first sweep after the launch goes down

    def tick(self, text):
        v = f32(float(text))
        if v > f32(MAXIMUM):
            self.up = False
        elif v < f32(MINIMUM):
            self.up = True
        v = f32(v + STEP) if self.up else f32(v - STEP)
        return "%.5f" % v, min(max(v, MINIMUM), MAXIMUM)


RECORDER = """(() => {
  const field = %s, slider = %s, stop = %s, run = %s, mover = %s;
  const rec = window.rec = {ticks: [], clicks: [], pressed: [], unlocked: [], mover: []};
  // Every write of the slider's value, which each tick makes (its value text is written only
  // when it changes), seen once the tick is over, with how many the tick made.
  const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
  let writes = 0;
  Object.defineProperty(slider, 'value', {configurable: true, get() { return value.get.call(this); },
    set(v) {
      value.set.call(this, v);
      if (writes++ == 0)
        queueMicrotask(() => { rec.ticks.push([performance.now(), field.value, +slider.value,
          slider.getAttribute('aria-valuetext'), writes]); writes = 0; });
    }});
  for (const [name, button] of [['stop', stop], ['run', run]])
    new MutationObserver(() => { if (!button.hasAttribute('aria-disabled'))
        rec.unlocked.push([name, performance.now()]); })
      .observe(button, {attributes: true, attributeFilter: ['aria-disabled']});
  new MutationObserver(() => rec.mover.push([performance.now(), parseFloat(mover.style.top)]))
    .observe(mover, {attributes: true, attributeFilter: ['style']});
  document.addEventListener('click', e => rec.clicks.push(performance.now()), true);
  document.addEventListener('click', e => rec.pressed.push(performance.now()));
  return true;
})()""" % tuple(element(n) for n in ("valueField", "slider", "stopWatch2", "stopWatch", "mover"))


def seen_controls(browser):
    """{name: (role, disabled)} of what a reader finds among the run and stop buttons and the
    status labels."""
    found = {}
    for n in ax_nodes(browser):
        # The text runs are not the labels: the live region's last announcement ("Sweeping" until
        # "Stopped" replaces it, once the press's event is over) is one of them.
        if n.get("ignored") or ax_value(n, "role") in ("InlineTextBox", "StaticText"):
            continue
        name = ax_value(n, "name")
        if name in ("Start animating graph", "Stop animating graph", "Sweeping", "Stopped"):
            disabled = any(p["name"] == "disabled" and p["value"].get("value") for p in n.get("properties", []))
            found[name] = (ax_value(n, "role"), disabled)
    return found


def now(browser):
    return browser.evaluate("performance.now()")


def wait_page_time(browser, since_ms, seconds):
    """Until `seconds` of the page's clock have passed since `since_ms`."""
    browser.wait_for("performance.now() - %r >= %r" % (since_ms, seconds * 1000.0), seconds + 30)


def type_into_field(browser, text):
    click_named(browser, "valueField")
    browser.send("Input.dispatchKeyEvent", type="rawKeyDown", key="End", code="End",
                 windowsVirtualKeyCode=35, nativeVirtualKeyCode=35)
    browser.send("Input.dispatchKeyEvent", type="keyUp", key="End", code="End",
                 windowsVirtualKeyCode=35, nativeVirtualKeyCode=35)
    for _ in range(len(browser.evaluate(element("valueField") + ".value"))):
        browser.key("Backspace", "Backspace", 8)
    browser.type_text(text)


def ticks_between(browser, start_ms, end_ms):
    return [t for t in browser.evaluate("rec.ticks") if start_ms < t[0] < end_ms]


def check_ticks(ticks, start_text, model, what):
    """Each tick's text from the one before, the slider's value and value text from the text."""
    text, wrong, off_slider = start_text, [], []
    for i, (t, shown, slider, valuetext, changes) in enumerate(ticks):
        expected, clamped = model.tick(text)
        if shown != expected:
            wrong.append((i, shown, expected))
        if abs(slider - clamped) > 1e-6 or valuetext != "%.5f" % f32(clamped):
            off_slider.append((i, shown, slider, valuetext))
        text = shown
    check(ticks and not wrong, "%s: %d ticks, each text the model's from the one before (first wrong: %s)"
          % (what, len(ticks), wrong[:3]))
    check(ticks and not off_slider, "%s: the slider follows every tick, clamped, its value text with it "
          "(first off: %s)" % (what, off_slider[:3]))
    return [s for _, s, *_ in ticks]


def check_rate(ticks, what):
    times = [t for t, *_ in ticks]
    gaps = sorted(b - a for a, b in zip(times, times[1:]))
    if not check(len(gaps) > 100, "%s: enough ticks to time (%d)" % (what, len(gaps))):
        return
    median = gaps[len(gaps) // 2]
    mean = sum(gaps) / len(gaps)
    p95 = gaps[int(len(gaps) * 0.95)]
    per_second = 1000.0 * len(gaps) / (times[-1] - times[0])
    print("        tick interval: min %.2f, median %.2f, mean %.2f, 95th %.2f, max %.2f ms;"
          " %.1f ticks a second" % (gaps[0], median, mean, p95, gaps[-1], per_second))
    # The page's clock is coarsened to 0.1 ms.
    check(gaps[0] >= PERIOD_MS - 0.15, "%s: no tick sooner than a period after the last (min %.2f ms)"
          % (what, gaps[0]))
    check(PERIOD_MS - 0.15 <= median <= PERIOD_MS + 3.0, "%s: the median interval is the period (%.2f ms)"
          % (what, median))
    check(42.0 <= per_second <= 50.05, "%s: about 50 ticks a second, never more (%.1f)" % (what, per_second))
    check(all(changes == 1 for *_, changes in ticks), "%s: one slider change per tick, one chain of ticks" % what)


def check_slide(samples, start_ms, from_top, to_top, until_ms, what):
    """The moving view's pictures from start_ms: on the ease-in-ease-out curve from from_top to
    to_top over 8 s, a frame's lag allowed; returns where it was at until_ms."""
    moving = [(t, y) for t, y in samples if start_ms < t <= until_ms]
    check(len(moving) >= 100, "%s: the view is seen on its way (%d pictures)" % (what, len(moving)))

    def expected(t):
        return from_top + (to_top - from_top) * ease(min(max((t - start_ms) / 1000.0 / SLIDE, 0.0), 1.0))

    lag = 60.0
    off = [(round((t - start_ms) / 1000.0, 3), y, round(expected(t), 2)) for t, y in moving
           if not min(expected(t - lag), expected(t)) - 0.6 <= y <= max(expected(t - lag), expected(t)) + 0.6]
    check(not off, "%s: every picture on the curve over 8 s (off: %s)" % (what, off[:4]))
    return moving


def main():
    server, browser = open_page()
    try:
        browser.evaluate(RECORDER)
        seen = seen_controls(browser)
        check(seen.get("Start animating graph") == ("button", False) and "Stopped" in seen
              and "Sweeping" not in seen and "Stop animating graph" not in seen,
              "at the launch a reader finds Run enabled and 'Stopped' only (%r)" % seen)
        model = SweepModel()

        # ---- run 1, from below the minimum -------------------------------------------------------
        type_into_field(browser, "-2.01")
        click_named(browser, "stopWatch")
        run_at = browser.evaluate("rec.clicks[rec.clicks.length - 1]")
        seen = seen_controls(browser)
        check(seen.get("Stop animating graph") == ("button", True) and "Sweeping" in seen and "Stopped" not in seen
              and "Start animating graph" not in seen,
              "Run gives way to Stop, disabled, and 'Sweeping' to 'Stopped' (%r)" % seen)

        wait_page_time(browser, run_at, 3.0)
        click_named(browser, "stopWatch2")
        early_stop = browser.evaluate("rec.clicks[rec.clicks.length - 1]")
        wait_page_time(browser, early_stop, 0.3)
        seen = seen_controls(browser)
        check(seen.get("Stop animating graph") == ("button", True) and "Sweeping" in seen
              and len(ticks_between(browser, early_stop, now(browser))) >= 10,
              "a click on Stop 3 s after Run does nothing: still running, Stop disabled (%r)" % seen)

        unlocked = browser.wait_for("(rec.unlocked.find(u => u[0] == 'stop') || [])[1]", STOP_LOCK + 30)
        lock = (unlocked - run_at) / 1000.0 if unlocked else -1
        check(STOP_LOCK <= lock <= STOP_LOCK + LATE, "Stop is enabled %.3f s after Run" % lock)
        seen = seen_controls(browser)
        check(seen.get("Stop animating graph") == ("button", False), "a reader finds Stop enabled (%r)" % seen)

        click_named(browser, "stopWatch2")
        stop_at = browser.evaluate("rec.clicks[rec.clicks.length - 1]")
        seen = seen_controls(browser)
        check(seen.get("Start animating graph") == ("button", True) and "Stopped" in seen and "Sweeping" not in seen
              and "Stop animating graph" not in seen,
              "Stop gives way to Run, disabled, and 'Stopped' comes back (%r)" % seen)
        ticks = ticks_between(browser, run_at, stop_at)
        texts = check_ticks(ticks, "-2.01", model, "run 1")
        check(texts[:4] == ["-2.00500", "-2.00000", "-1.99500", "-1.99000"],
              "run 1: the first sweep turns up at once from below the minimum (%s)" % texts[:4])
        check_rate(ticks, "run 1")
        # The press's own work (reading and preparing the sound among it) comes first; then the tick.
        pressed = [t for t in browser.evaluate("rec.pressed") if t >= run_at][0]
        check(0 <= ticks[0][0] - pressed < PERIOD_MS, "the first tick comes at once after the press (%.1f ms after"
              " its work, which took %.1f ms)" % (ticks[0][0] - pressed, pressed - run_at))

        wait_page_time(browser, stop_at, 4.0)
        click_named(browser, "stopWatch")
        early_run = browser.evaluate("rec.clicks[rec.clicks.length - 1]")
        wait_page_time(browser, early_run, 0.3)
        seen = seen_controls(browser)
        check(seen.get("Start animating graph") == ("button", True) and "Stopped" in seen,
              "a click on Run 4 s after Stop does nothing (%r)" % seen)
        unlocked = browser.wait_for("(rec.unlocked.find(u => u[0] == 'run') || [])[1]", RUN_LOCK + 30)
        lock = (unlocked - stop_at) / 1000.0 if unlocked else -1
        check(RUN_LOCK <= lock <= RUN_LOCK + LATE, "Run is enabled %.3f s after Stop" % lock)
        seen = seen_controls(browser)
        check(seen.get("Start animating graph") == ("button", False), "a reader finds Run enabled (%r)" % seen)
        after = ticks_between(browser, stop_at, now(browser))
        check(not after and browser.evaluate(element("valueField") + ".value") == texts[-1],
              "after Stop no tick changes anything (%d slider changes; the text stays %s)" % (len(after), texts[-1]))

        wait_page_time(browser, stop_at, SLIDE + 0.3)
        pictures = browser.evaluate("rec.mover")
        up = check_slide(pictures, run_at, MOVER_DOWN_TOP, MOVER_UP_TOP, stop_at, "the slide up")
        # From where the view was at the Stop, 2 s short of the top, back down.
        at_stop = up[-1][1] if up else MOVER_UP_TOP
        check(MOVER_UP_TOP < at_stop < MOVER_UP_TOP + 40, "Stop came with 2 s of the slide up to go (top %.1f)"
              % at_stop)
        check_slide(pictures, stop_at, at_stop, MOVER_DOWN_TOP, stop_at + SLIDE * 1000 + 300, "the slide down")
        rest = [t for t, y in pictures if y == MOVER_DOWN_TOP and t > stop_at]
        ended = (rest[0] - stop_at) / 1000.0 if rest else -1
        check(SLIDE - 0.1 <= ended <= SLIDE + LATE, "the view is down again %.3f s after Stop" % ended)

        # ---- run 2, from 1.9: on upwards, as run 1 left it, and down from the maximum -----------
        type_into_field(browser, "1.9")
        click_named(browser, "stopWatch")
        run_at = browser.evaluate("rec.clicks[rec.clicks.length - 1]")
        browser.wait_for("rec.ticks.filter(t => t[0] > %r).length >= 40" % run_at, 10)
        ticks = ticks_between(browser, run_at, now(browser))
        texts = check_ticks(ticks, "1.9", model, "run 2")
        expected = ["%.5f" % (1.9 + 0.005 * k) for k in range(1, 22)] + ["2.00000", "1.99500", "1.99000"]
        check(texts[:24] == expected, "run 2: up from 1.9 through 2.00000 and 2.00500, then down (%s)"
              % ", ".join(texts[16:24]))
        check(all(abs(t[2] - 2.0) < 1e-6 for t in ticks[19:22]), "the slider rests at 2 at the turn")
    finally:
        browser.close()
        server.shutdown()
    return report("The sweep keeps its steps, its rate and its locks.")


if __name__ == "__main__":
    sys.exit(main())
