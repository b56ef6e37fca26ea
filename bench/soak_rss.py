#!/usr/bin/python3
"""Soak of the real program: a long sweep with the values panel and the info screen opened and
closed every few seconds, watching the program's resident memory. Run it by hand; it is a
benchmark that reports a figure, not a test.

    /usr/bin/python3 bench/soak_rss.py build/sweepgraph [--minutes 10] [--every 3] [--keep DIR]

Without a display it runs itself inside scripts/headless-session.sh (Xvfb, D-Bus with the
accessibility bus, PulseAudio with a null sink). Run is clicked once and the sweep (and its sound)
goes on for the whole soak. Every `--every` seconds one of these happens in turn, through real
clicks on the elements a screen reader sees: the values panel opens (and is scrolled), the panel
closes, the info screen flips in, the info screen flips back. VmRSS is read from /proc every
second.

Reported: RSS at the end of the first minute, its lowest and highest value after that minute,
the spread (highest minus lowest) and the change from the end of the first minute to the end.
The aim is a spread within 1 MB: memory flat once the program has warmed up.
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

WARM_UP = 60.0


def in_session():
    return bool(os.environ.get("DISPLAY")) and bool(os.environ.get("PULSE_SERVER"))


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def soak(program, minutes, every, samples_path):
    from harness.atspi import showing
    from harness.program import App
    from harness.session import pause

    with App(binary=program) as app:
        run_button = app.wait_for_main_screen(name="Start animating graph", role="push button")
        app.click_accessible(run_button)
        # The sweep has started once the stop button shows (the hidden run button takes its name).
        stop_button = app.find(name="Stop animating graph", role="push button", where=showing)

        def open_panel():
            app.click_accessible(app.find(name="Show table of values", role="push button", where=showing))
            done = app.find(name="Done", role="push button", where=showing, timeout=10)
            x, y, w, h = app.extents_in_window(done)
            app.click(x + w / 2, y + 200, button=5, repeat=6)   # scroll the table down

        def close_panel():
            app.click_accessible(app.find(name="Done", role="push button", where=showing))
            app.find(name="Show table of values", role="push button", where=showing, timeout=10)

        def open_info():
            app.click_accessible(app.find(name="About Sweepgraph", role="push button", where=showing))
            app.find(name="Back to the graph", role="push button", where=showing, timeout=10)

        def close_info():
            app.click_accessible(app.find(name="Back to the graph", role="push button", where=showing))
            app.find(name="About Sweepgraph", role="push button", where=showing, timeout=10)

        steps = [open_panel, close_panel, open_info, close_info]
        started = time.monotonic()
        end = started + minutes * 60.0
        next_step = started + every
        next_sample = started
        samples = []
        done_steps = 0
        with open(samples_path, "w") as out:
            while time.monotonic() < end:
                now = time.monotonic()
                if now >= next_sample:
                    kib = rss_kib(app.pid)
                    samples.append((now - started, kib))
                    out.write(f"{now - started:.1f} {kib}\n")
                    out.flush()
                    next_sample += 1.0
                if now >= next_step:
                    steps[done_steps % len(steps)]()
                    done_steps += 1
                    next_step += every
                pause(0.1)
            if not app.running():
                raise RuntimeError("the program ended during the soak")
            if not showing(stop_button):
                raise RuntimeError("the sweep is no longer running")
        return samples, done_steps


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", nargs="?", default=os.path.join(ROOT, "build", "sweepgraph"))
    parser.add_argument("--minutes", type=float, default=10.0)
    parser.add_argument("--every", type=float, default=3.0, help="seconds between panel/info steps")
    parser.add_argument("--keep", help="keep the samples and the program's output in this folder")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    if not in_session():
        session = os.path.join(ROOT, "scripts", "headless-session.sh")
        options = ["--minutes", str(args.minutes), "--every", str(args.every)] + (
            ["--keep", os.path.abspath(args.keep)] if args.keep else [])
        sys.exit(subprocess.call(["bash", session, "/usr/bin/python3", os.path.abspath(__file__), program]
                                 + options))

    keep = os.path.abspath(args.keep) if args.keep else None
    if keep:
        os.makedirs(keep, exist_ok=True)
        os.environ["SWEEPGRAPH_E2E_ARTIFACTS"] = keep
    samples_path = os.path.join(keep or "/tmp", f"soak-rss-{os.getpid()}.txt")
    samples, steps = soak(program, args.minutes, args.every, samples_path)

    after = [kib for t, kib in samples if t >= WARM_UP]
    if not after:
        print("the soak was shorter than its warm-up minute: nothing to report")
        return 1
    at_minute = after[0]
    spread = max(after) - min(after)
    print(f"soak: {samples[-1][0] / 60:.1f} min of sweep, {steps} panel/info steps "
          f"(one every {args.every:g} s), {len(samples)} RSS samples in {samples_path}")
    print(f"RSS at 1 min {at_minute / 1024:.2f} MB; after it: lowest {min(after) / 1024:.2f} MB, "
          f"highest {max(after) / 1024:.2f} MB, spread {spread / 1024:.2f} MB; "
          f"end minus 1 min {(after[-1] - at_minute) / 1024:+.2f} MB")
    print("flat within 1 MB" if spread <= 1024 else "NOT flat within 1 MB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
