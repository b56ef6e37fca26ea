"""H on the graph plays the curve as sound, end to end: what reaches the session's "test" sink is
recorded and measured against the formula g(x) = (C / x) tan(x), for C = 1 (the field's first
value) and C = -0.5 (typed into the field).

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_audio_graph.py build/sweepgraph

The sound, as the program's guide and README state it: x runs evenly from the curve's first sample
(-2 pi) to its last (5.9668) in 3 s; the pitch is 200 Hz at g = -3.5 and 1600 Hz at g = +3.5 on a
logarithmic scale (the seven units the view shows), held at the edge beyond the view; the pan is
equal-power from far left at x = -2 pi to far right at x = 2 pi; a soft static plays where g < 0;
a click marks each pole of tan that the curve jumps across. Measured here: the pitch by zero
crossings over short windows, the pan by the channels' energy, the static by the energy of the
third difference (white noise has plenty, a tone of a few kHz little), the clicks by sharp steps.
The curve's time is taken from the sound itself: its first loud sample plus an offset fitted to
the pitch. The session's server drops the first 10 to 40 ms of every new stream (pacat's too), so
the sound starts a little into the curve, and ends on time: the fitted offset must agree with what
is missing from the three seconds.
Then H again and Escape each stop it.

Plain Python (array and math): numpy is not among the test packages.
"""

import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import check, pause, run_test, wait_until  # noqa: E402
from harness.atspi import text_of  # noqa: E402
from harness.sound import SoundRecorder  # noqa: E402

RATE = 44100
FIRST_X = -6.2831854820251465     # the curve's first sample, the float nearest -2 pi
LAST_X = 5.96681261               # its last sample
SECONDS = 3.0
LOW_HZ, HIGH_HZ = 200.0, 1600.0   # the pitches of g = -3.5 and g = +3.5
POLES = [k * math.pi / 2 for k in (-3, -1, 1, 3)]
LOUD = 0.02                       # a mono sample beyond this is sound; the sink is silent otherwise

# Tolerances: loose enough for a loaded 2-core machine (the timing is taken from the sound itself),
# tight enough that another mapping fails (a semitone is 6 %; the scale's unit is 3/7 octave, 35 %).
PITCH_TOLERANCE = 0.03            # of the expected mean frequency in a window
PITCH_WINDOWS_PASSING = 0.9
PAN_TOLERANCE = 0.05              # of the right channel's share of the energy
CLICK_TOLERANCE = 0.005           # seconds
STATIC_THRESHOLD = 0.1            # third-difference RMS, mono; static gives >= 0.25, the tone <= 0.03
OFFSET_RANGE_MS = 120             # the fitted start of the curve, after the first loud sample
LOST_START = 0.12                 # the most of a stream's start that the server may drop, seconds


def g(c, x):
    return c / x * math.tan(x)


def hz_of(value):
    shown = min(3.5, max(-3.5, value))
    return LOW_HZ * (HIGH_HZ / LOW_HZ) ** ((shown + 3.5) / 7.0)


def x_at(t):
    return FIRST_X + t / SECONDS * (LAST_X - FIRST_X)


def time_of_x(x):
    return (x - FIRST_X) / (LAST_X - FIRST_X) * SECONDS


def right_share(x):
    pan = min(1.0, max(0.0, (x + 2 * math.pi) / (4 * math.pi)))
    return math.sin(pan * math.pi / 2) ** 2


def expected_mean_hz(c, t0, t1, steps=200):
    """The mean pitch over [t0, t1]: what zero crossings measure of a gliding tone."""
    return sum(hz_of(g(c, x_at(t0 + (t1 - t0) * (i + 0.5) / steps))) for i in range(steps)) / steps


def near_pole(t, margin):
    return any(abs(t - time_of_x(p)) < margin for p in POLES)


class Sound:
    """The played curve cut out of a recording: left, right and mono (their sum) as floats, time 0
    at its first loud sample."""

    def __init__(self, recording):
        samples = recording.samples
        left = [s / 32768 for s in samples[0::2]]
        right = [s / 32768 for s in samples[1::2]]
        mono = [a + b for a, b in zip(left, right)]
        loud = [i for i, s in enumerate(mono) if abs(s) > LOUD]
        check(loud, "nothing reached the sink after H")
        self.start, self.end = loud[0], loud[-1] + 1
        self.recording = recording
        self.left = left[self.start:self.end]
        self.right = right[self.start:self.end]
        self.mono = mono[self.start:self.end]
        self.duration = len(self.mono) / RATE
        # The mono signal averaged over 15 frames, centred: the static is quieted for the pitch.
        half = 7
        sums = [0.0]
        for s in self.mono:
            sums.append(sums[-1] + s)
        n = len(self.mono)
        self.smooth = [(sums[min(n, i + half + 1)] - sums[max(0, i - half)]) / (2 * half + 1) for i in range(n)]

    def onset_time(self):
        """The monotonic time at which the sound began."""
        return self.recording.time_of(self.start / RATE)

    def frames(self, t0, t1):
        return max(0, int(round(t0 * RATE))), min(len(self.mono), int(round(t1 * RATE)))

    def hz(self, t0, t1):
        """Mean frequency over [t0, t1] from rising zero crossings with hysteresis, interpolated;
        None when fewer than three crossings."""
        a, b = self.frames(t0, t1)
        crossings = []
        armed = False
        previous = self.smooth[a]
        for i in range(a + 1, b):
            s = self.smooth[i]
            if s < -0.1:
                armed = True
            if armed and previous < 0.0 <= s:
                crossings.append(i - 1 + previous / (previous - s))
                armed = False
            previous = s
        if len(crossings) < 3:
            return None
        return (len(crossings) - 1) / ((crossings[-1] - crossings[0]) / RATE)

    def roughness(self, t0, t1):
        a, b = self.frames(t0, t1)
        a = max(a, 3)
        m = self.mono
        total = sum((m[i] - 3 * m[i - 1] + 3 * m[i - 2] - m[i - 3]) ** 2 for i in range(a, b))
        return math.sqrt(total / max(1, b - a))

    def right_share(self, t0, t1):
        a, b = self.frames(t0, t1)
        lsum = sum(v * v for v in self.left[a:b])
        rsum = sum(v * v for v in self.right[a:b])
        return rsum / (lsum + rsum) if lsum + rsum > 0 else 0.5

    def clicks(self, step=0.6):
        """Times of steps larger than `step` from one frame to the next, one per 5 ms cluster."""
        found = []
        m = self.mono
        for i in range(1, len(m)):
            if abs(m[i] - m[i - 1]) > step:
                t = i / RATE
                if not found or t - found[-1] > 0.005:
                    found.append(t)
        return found


def record_h(app, setup=None, listen=SECONDS + 1.5):
    """Records what one H on the graph sets playing; `setup(app)` runs after the recorder is up.
    Answers the Recording and the monotonic time of the press."""
    recorder = SoundRecorder().start()
    pause(0.3)
    pressed = time.monotonic()
    app.key("h")
    if setup:
        setup(app)
    pause(listen)
    return recorder.stop(), pressed


def check_curve(c, recording, pressed):
    """Measures the played curve for C against the formula; answers the table of pitches."""
    sound = Sound(recording)
    name = f"C = {c}"
    late = sound.onset_time() - pressed
    check(-0.05 <= late <= 1.0, f"{name}: the sound began {late:.2f} s after H")
    check(SECONDS - LOST_START <= sound.duration <= SECONDS + 0.02,
          f"{name}: the sound lasted {sound.duration:.3f} s, expected {SECONDS} s less what the server drops")

    # Pitch, in windows of 40 ms every 20 ms, away from the poles (where the tone pauses). The
    # curve's time is the sound's time plus an offset of a few milliseconds, fitted here.
    measured = []
    t = 0.03
    while t + 0.04 < SECONDS - 0.02:
        measured.append((t, sound.hz(t, t + 0.04)))
        t += 0.02

    # The mean error, each capped: the steep stretches beside the poles, where a few milliseconds
    # change the pitch by far more than the tolerance, fix the offset.
    def misfit(offset):
        errors = [min(0.2, abs(math.log(m / expected_mean_hz(c, t + offset, t + offset + 0.04, steps=40))))
                  for t, m in measured if m is not None and not near_pole(t + offset + 0.02, 0.035)]
        return sum(errors) / len(errors) if errors else 1.0
    offset = min((ms / 1000 for ms in range(-10, OFFSET_RANGE_MS + 1)), key=misfit)
    check(abs(offset - (SECONDS - sound.duration)) <= 0.01,
          f"{name}: the pitch fits best {offset * 1000:.0f} ms into the curve, but the sound lacks "
          f"{(SECONDS - sound.duration) * 1000:.0f} ms of its three seconds")
    windows = [(t + offset + 0.02, expected_mean_hz(c, t + offset, t + offset + 0.04), m) for t, m in measured
               if not near_pole(t + offset + 0.02, 0.035)]
    good = [w for w in windows if w[2] is not None and abs(w[2] / w[1] - 1) <= PITCH_TOLERANCE]
    bad = [(round(t, 3), round(e, 1), m and round(m, 1)) for t, e, m in windows if (t, e, m) not in good]
    check(len(good) >= PITCH_WINDOWS_PASSING * len(windows),
          f"{name}: the pitch follows the formula in only {len(good)} of {len(windows)} windows; "
          f"(time, expected Hz, measured Hz) off by more than {PITCH_TOLERANCE:.0%}: {bad[:12]}")
    errors = sorted(abs(m / e - 1) for _, e, m in good)
    median = errors[len(errors) // 2]
    check(median <= 0.01, f"{name}: the median pitch error is {median:.2%}")

    # Pan: the right channel's share of the energy in 50 ms windows.
    pans = []
    for t in [0.05 + 0.25 * i for i in range(12)]:
        if near_pole(t + 0.025, 0.03):
            continue
        x = x_at(t + offset + 0.025)
        pans.append((round(x, 2), round(right_share(x), 3), round(sound.right_share(t, t + 0.05), 3)))
    off = [p for p in pans if abs(p[1] - p[2]) > PAN_TOLERANCE]
    check(not off, f"{name}: the pan is off at (x, expected, measured right share): {off}")
    check(pans[0][2] < 0.1 and pans[-1][2] > 0.9, f"{name}: the pan does not go from left to right: {pans}")

    # Static: in 10 ms windows, exactly where g < 0 (a window within 8 ms of a change of sign or a
    # pole may go either way).
    wrong = []
    noisy = quiet = 0
    t = 0.015
    while t + 0.01 < sound.duration - 0.015:
        values = [g(c, x_at(u + offset)) for u in (t - 0.008, t + 0.005, t + 0.018)]
        if not near_pole(t + offset + 0.005, 0.013) and len({v < 0 for v in values}) == 1:
            rough = sound.roughness(t, t + 0.01)
            if (rough > STATIC_THRESHOLD) != (values[1] < 0):
                wrong.append((round(t + offset, 3), round(x_at(t + offset + 0.005), 2), round(values[1], 2), round(rough, 3)))
            noisy += values[1] < 0
            quiet += values[1] >= 0
        t += 0.01
    check(noisy > 40 and quiet > 40, f"{name}: too few windows to judge the static ({noisy}, {quiet})")
    check(not wrong, f"{name}: static where g >= 0 or none where g < 0, at (t, x, g, roughness): {wrong[:10]}")

    # Clicks at the four poles, and nowhere else.
    clicks = [t + offset for t in sound.clicks()]
    expected = [time_of_x(p) for p in POLES]
    check(len(clicks) == len(expected) and all(abs(a - b) <= CLICK_TOLERANCE for a, b in zip(clicks, expected)),
          f"{name}: clicks at {[round(t, 4) for t in clicks]} s, expected at the poles "
          f"{[round(t, 4) for t in expected]} s")

    table = []
    for x in (-6.0, -5.0, -4.0, -3.0, -2.0, -1.3, -0.5, 0.0, 0.5, 1.3, 2.0, 3.0, 4.0, 5.0, 5.8):
        t = time_of_x(x)
        hz = sound.hz(t - offset - 0.02, t - offset + 0.02)
        table.append((x, round(t, 3), round(expected_mean_hz(c, t - 0.02, t + 0.02), 1), hz and round(hz, 1)))
    return table, len(good), len(windows), median, offset


def check_stopped(name, recording, pressed, stopped_at):
    sound = Sound(recording)
    ended = sound.recording.time_of(sound.end / RATE)
    check(ended - stopped_at <= 0.4, f"{name}: the sound went on {ended - stopped_at:.2f} s after the stop")
    check(sound.duration <= stopped_at - pressed + 0.2,
          f"{name}: it played {sound.duration:.2f} s, though stopped {stopped_at - pressed:.2f} s after H")
    return sound.duration


def main():
    with App() as app:
        field = app.wait_for_main_screen(name="Constant C", role="text")
        check(text_of(field) == "1.00000", f"the field starts at {text_of(field)!r}, expected '1.00000'")
        # The graph has the keyboard focus at launch.
        one, pressed = record_h(app)
        table, good, windows, median, offset = check_curve(1.0, one, pressed)

        app.click_accessible(field)
        app.key("ctrl+a")
        app.type_text("-0.5")
        app.key("Return")
        wait_until(lambda: text_of(field) == "-0.5", 5, "the field to read -0.5")
        app.key("shift+Tab")  # back to the graph
        pause(0.3)
        half, pressed = record_h(app)
        _, good_half, windows_half, median_half, offset_half = check_curve(-0.5, half, pressed)

        stops = {}
        for how in ("h", "Escape"):
            times = {}

            def stop_after_a_second(app, how=how, times=times):
                pause(1.0)
                times["stopped"] = time.monotonic()
                app.key(how)
            recording, pressed = record_h(app, stop_after_a_second, listen=1.5)
            stops[how] = check_stopped(f"{how} after a second", recording, pressed, times["stopped"])

    print("ok: C = 1, pitch by x (x, t s, expected Hz, measured Hz):")
    for row in table:
        print(f"    {row[0]:6.2f} {row[1]:6.3f} {row[2]:8.1f} {row[3] if row[3] is not None else '-':>8}")
    print(f"  {good} of {windows} pitch windows within {PITCH_TOLERANCE:.0%}, median error {median:.2%}, "
          f"start offset {offset * 1000:+.0f} ms; C = -0.5: {good_half} of {windows_half}, median error "
          f"{median_half:.2%}, offset {offset_half * 1000:+.0f} ms; H again stopped it after {stops['h']:.2f} s, "
          f"Escape after {stops['Escape']:.2f} s")


if __name__ == "__main__":
    run_test(main)
