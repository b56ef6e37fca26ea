"""Run and Stop, end to end: the looping sound, the sweep of C in the text field, the swap of the
two buttons and their locks.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_sound_sweep.py build/sweepgraph

Run is pressed with a real click; what reaches the "test" sink is recorded and measured; the text
field, the buttons' names, visibility and enabled state are read through AT-SPI.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, pause, run_test, wait_until  # noqa: E402
from harness.atspi import enabled, showing, text_of  # noqa: E402
from harness.sound import SoundRecorder  # noqa: E402

RUN_NAME = "Start animating graph"
RUN_NAME_WHILE_ON = "Stop animating graph"
RUN_HINT = "Toggles animation."
STEP = 0.005
PERIOD = 0.02
STOP_LOCK = 6.0
RUN_LOCK = 8.0
EARLY = 0.05            # Qt's long timers may fire a few per cent early
LATE = 1.0              # click, event delivery and polling
PEAK = 0.5 * 0.9        # the file peaks at 0.5 and plays at volume 0.9
PEAK_TOLERANCE = 0.02
SILENCE = 0.01          # RMS below this is silence; the quietest part of the loop is about 0.047
LOOP_SECONDS = 1.6
WINDOW = 0.05


def watch_until_enabled(field, button, texts, deadline):
    """Reads the field until the button is enabled or the deadline passes; answers the field's texts
    as they changed, [(time, text)] after the given ones, and when the button was enabled (None if
    it was not)."""
    while time.monotonic() < deadline:
        text = text_of(field)
        if text != texts[-1][1]:
            texts = texts + [(time.monotonic(), text)]
        if enabled(button):
            return texts, time.monotonic()
        pause(0.02)
    return texts, None


def main():
    with App() as app:
        run_button = app.wait_for_main_screen(name=RUN_NAME, role="push button")
        field = app.find(name="Constant C", role="text")
        stop_button = app.find(name="Stop animating graph", role="push button")
        check(text_of(field) == "1.00000", f"the field starts at {text_of(field)!r}, expected '1.00000'")
        check(run_button.description == RUN_HINT,
              f"the run button's description is {run_button.description!r}, expected {RUN_HINT!r}")
        check(enabled(run_button), "the run button is disabled before any run")
        check(not showing(stop_button), "the stop button is showing before any run")

        recorder = SoundRecorder().start()
        quiet_until = time.monotonic()

        # --- Run ----------------------------------------------------------------------------------
        clicked_run = time.monotonic()
        app.click_accessible(run_button)
        wait_until(lambda: showing(stop_button), 3, "the stop button to show after Run")
        check(not enabled(stop_button), "the stop button is enabled right after Run; it should wait 6 s")
        check(not showing(run_button), "the run button still shows after Run")
        check(run_button.name == RUN_NAME_WHILE_ON,
              f"the run button is named {run_button.name!r} after Run, expected {RUN_NAME_WHILE_ON!r}")

        # Watch the field while the stop button is locked.
        deadline = clicked_run + STOP_LOCK + LATE + 1.0
        texts, stop_enabled_at = watch_until_enabled(field, stop_button, [(clicked_run, "1.00000")], deadline)
        check(stop_enabled_at is not None,
              f"the stop button was still disabled {deadline - clicked_run:.1f} s after Run")
        locked = stop_enabled_at - clicked_run
        check(STOP_LOCK * (1 - EARLY) <= locked <= STOP_LOCK + LATE,
              f"the stop button became enabled {locked:.2f} s after Run, expected about {STOP_LOCK} s")

        # --- Stop ---------------------------------------------------------------------------------
        clicking_stop = time.monotonic()
        app.click_accessible(stop_button)
        clicked_stop = time.monotonic()
        wait_until(lambda: showing(run_button), 3, "the run button to show again after Stop")
        check(not showing(stop_button), "the stop button still shows after Stop")
        check(run_button.name == RUN_NAME,
              f"the run button is named {run_button.name!r} after Stop, expected {RUN_NAME!r}")
        check(not enabled(run_button), "the run button is enabled right after Stop; it should wait 8 s")
        pause(0.5)
        text_after_stop = text_of(field)
        pause(1.0)
        sound = recorder.stop()
        check(text_of(field) == text_after_stop,
              f"the field still changes after Stop: {text_after_stop!r}, then {text_of(field)!r}")

        run_enabled_at = wait_until(lambda: enabled(run_button) and time.monotonic(),
                                    RUN_LOCK + LATE + 1.0, "the run button to become enabled after Stop")
        relocked = run_enabled_at - clicking_stop
        check(RUN_LOCK * (1 - EARLY) <= relocked <= RUN_LOCK + LATE,
              f"the run button became enabled {relocked:.2f} s after Stop, expected about {RUN_LOCK} s")
        check(text_of(field) == text_after_stop,
              f"the field changed while the run button was locked: {text_after_stop!r}, then "
              f"{text_of(field)!r}")

    # --- the sweep as the field showed it ----------------------------------------------------------
    values = [float(t) for _, t in texts]
    check(len(values) >= 20, f"the field changed only {len(values) - 1} times in {locked:.1f} s of sweep")
    steps = [round((b - a) / STEP, 6) for a, b in zip(values, values[1:])]
    odd = [(a, b) for (a, b), s in zip(zip(texts, texts[1:]), steps) if s == 0 or s != int(s)]
    check(not odd, f"the field moved by other than whole steps of {STEP}: {odd[:5]}")
    check(steps[0] < 0, f"the first sweep after launch went up first: {texts[:3]}")
    check(all(s < 0 for s in steps),
          f"the sweep from 1 turned before reaching -2: {[t for _, t in texts]}")
    ticks = round((values[0] - values[-1]) / STEP)
    most = (texts[-1][0] - clicked_run) / (PERIOD * (1 - EARLY)) + 1
    check(ticks <= most, f"{ticks} steps in {texts[-1][0] - clicked_run:.2f} s: more than one per {PERIOD} s")
    check(float(text_after_stop) <= values[-1],
          f"the field went back up at Stop: {values[-1]:.5f}, then {text_after_stop}")

    # --- the sound -----------------------------------------------------------------------------------
    levels = sound.rms_windows(WINDOW)
    before = [level for start, level in levels if sound.time_of(start + WINDOW) < quiet_until]
    check(before and max(before) < SILENCE, f"the sink was not silent before Run (RMS up to {max(before, default=0):.3f})")
    onset = sound.onset(SILENCE, WINDOW)
    check(onset is not None, "no sound reached the sink after Run")
    started = sound.time_of(onset) - clicked_run
    check(-WINDOW <= started <= 1.0, f"the sound began {started:.2f} s after the click on Run")
    ended = sound.silence_after(SILENCE, WINDOW)
    check(ended is not None, "the sound was still playing 1.5 s after Stop")
    ended_after = sound.time_of(ended) - clicked_stop
    check(sound.time_of(ended) >= clicking_stop - 0.3,
          f"the sound ended {clicking_stop - sound.time_of(ended):.2f} s before Stop was clicked")
    check(ended_after <= 0.5, f"the sound went on for {ended_after:.2f} s after the click on Stop")
    played = ended - onset
    check(played >= max(4.0, 2.5 * LOOP_SECONDS),
          f"the sound lasted {played:.2f} s, expected it to loop for the whole run (about {locked:.1f} s)")
    gaps = [(round(start, 2), round(level, 4)) for start, level in levels
            if onset <= start and start + WINDOW <= ended - WINDOW and level < SILENCE]
    check(not gaps, f"the looping sound fell silent while running, at (offset, RMS) {gaps[:5]}")
    peak = sound.peak(onset, ended)
    check(abs(peak - PEAK) <= PEAK_TOLERANCE, f"the sound peaks at {peak:.3f}, expected {PEAK:.3f}")

    print(f"ok: field 1.00000 -> {text_after_stop} in {len(values) - 1} changes ({ticks} steps); "
          f"stop lock {locked:.2f} s, run lock {relocked:.2f} s; sound {started:.2f} s after Run, "
          f"{played:.2f} s long, peak {peak:.3f}, silent {ended_after:.2f} s after Stop")


if __name__ == "__main__":
    run_test(main)
