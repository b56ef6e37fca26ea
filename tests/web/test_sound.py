#!/usr/bin/python3
"""The run's sound in the browser, as it reaches the sound server: Chromium with a window on the
session's display plays the page through PulseAudio, and what reaches the session's "test" sink is
recorded (parec on test.monitor) and measured.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_sound.py [PAGE_DIR]

Run is pressed with a click (a trusted input event, so the page's first user gesture, which lets its
audio start); Stop as soon as it is enabled, 6 s later. Checks that:
  - the sink is silent before Run;
  - the sound starts soon after the click;
  - while running, the recording is Merge2.wav's own samples scaled by the volume 0.9, round after
    round, within what the page's MP3 copy of it (sounds/Merge2.mp3) changes of them: the loop has no
    gap, no other level, and its joints differ from the file no more than the rest does;
  - it is silent soon after the click on Stop, and stays silent.
Then, each in a fresh browser:
  - H on the graph, focused with Tab and pressed as a real key (the page's first gesture): the
    curve's sound reaches the sink soon after, stays for its 3 s and ends in silence; H again
    while it plays stops it at once;
  - Run pressed by a script (no user gesture): the page's audio waits, silent, and the first real
    click on the page starts it, the run's sound with it;
  - a page with no Web Audio, and a page whose copy of Merge2.wav is damaged: Run starts the sweep
    without a sound, and the console has one line about the sound, no more.
Exits 1 and says what failed, if anything did.

Chromium needs no switch for sound here beyond having a window: not --mute-audio, and not
--autoplay-policy=no-user-gesture-required either, since the click is a user gesture (the second
part shows that a scripted press is not). It finds the server through PULSE_SERVER.
"""

import array
import math
import os
import shutil
import sys
import tempfile
import time
import wave

from harness import Browser, PAGE_DIR, ROOT, centre, check, element, serve, report


def e2e_sound():
    """The desktop tests' recorder (tests/e2e/harness/sound.py). Its package is also named
    `harness`: it is imported under that name for the moment, and this folder's harness put back."""
    ours = sys.modules.pop("harness")
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    try:
        from harness.sound import SoundRecorder
    finally:
        sys.path.pop(0)
        for name in [n for n in sys.modules if n == "harness" or n.startswith("harness.")]:
            sys.modules["e2e_" + name] = sys.modules.pop(name)
        sys.modules["harness"] = ours
    return SoundRecorder


SoundRecorder = e2e_sound()

from screens import focused_name, press  # noqa: E402  (after the recorder, which borrows `harness`)

VOLUME = 0.9
RATE = 44100
STOP_LOCK = 6.0
CURVE_SECONDS = 3.0
WINDOW = 0.05
SILENCE = 0.01           # RMS below this is silence; the quietest part of the loop is about 0.047
# In 16-bit steps: what the MP3 copy's coding changes of a sample (measured: up to 207 in the
# decoded copy, 1 % of full scale allows for it), and of the whole (its noise 47 dB under the sound).
SAMPLE_TOLERANCE = 0.01 * 32768
NOISE_TOLERANCE = 10 ** (-40 / 20)
JOINT = 0.01             # s either side of a loop's joint
PROBE = 256              # frames matched to find where in the file the recording is


def file_samples(path):
    """Merge2.wav as interleaved 16-bit samples, and its channels and rate."""
    with wave.open(path) as w:
        assert w.getsampwidth() == 2, "the test reads 16-bit files only"
        frames = array.array("h", w.readframes(w.getnframes()))
        if sys.byteorder != "little":
            frames.byteswap()
        return frames, w.getnchannels(), w.getframerate()


def find_in_file(recorded, at, source, channels):
    """The frame of the (looping) file that the recording's frame `at` plays, by the least squared
    difference over PROBE frames of the first channel."""
    frames = len(source) // channels
    probe = [recorded[(at + k) * 2] for k in range(PROBE)]
    scaled = [VOLUME * s for s in source[::channels]]
    best, best_error = None, None
    for start in range(frames):
        error = 0.0
        for k in range(0, PROBE, 8):
            d = probe[k] - scaled[(start + k) % frames]
            error += d * d
            if best_error is not None and error >= best_error:
                break
        if best_error is None or error < best_error:
            best, best_error = start, error
    return best


RELEASED = ("(() => { const s = %s; return s && !s.hasAttribute('inert')"
            " && !document.querySelector('img'); })()" % element("screen"))
# Every console line the page writes, kept where the test can read them.
CONSOLE = ("window.consoleLines = [];"
           "for (const kind of ['log', 'info', 'warn', 'error']) {"
           "  const write = console[kind].bind(console);"
           "  console[kind] = (...words) => { window.consoleLines.push(words.join(' ')); write(...words); };"
           "}")


def open_page(server, before_load=""):
    """A fresh Chromium with a window, the page loaded and past its launch; None if it did not get
    there."""
    browser = Browser(headless=False)
    browser.send("Page.enable")
    browser.send("Page.addScriptToEvaluateOnNewDocument", source=CONSOLE + before_load)
    browser.send("Page.navigate", url="http://127.0.0.1:%d/" % server.server_address[1])
    if not check(bool(browser.wait_for(RELEASED, 30)), "the page launches and takes input"):
        browser.close()
        return None
    return browser


def quiet(sound, start_time, end_time):
    """The loudest RMS window recorded between two monotonic times."""
    return max((level for start, level in sound.rms_windows(WINDOW)
                if start_time <= sound.time_of(start) and sound.time_of(start + WINDOW) <= end_time),
               default=None)


def main():
    folder = PAGE_DIR
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("No page in %s: build it with `make web`." % folder)
        return 1
    if not os.environ.get("PULSE_SERVER") or not os.environ.get("DISPLAY"):
        print("No sound server or display: run inside scripts/headless-session.sh.")
        return 1
    server = serve(folder)
    try:
        run_and_stop(server)
        curve_sound(server)
        first_gesture(server)
        silent_run(server, "delete window.AudioContext; delete window.webkitAudioContext;",
                   "a page with no Web Audio", "cannot play sound")
    finally:
        server.shutdown()
    damaged = damaged_sound_page(folder)
    server = serve(damaged)
    try:
        silent_run(server, "", "a page whose copy of Merge2.wav is damaged", "Merge2.wav' cannot be played")
    finally:
        server.shutdown()
        shutil.rmtree(damaged, ignore_errors=True)
    return report("The run's sound plays in the page and stops with Stop.")


def run_and_stop(server):
    source, channels, rate = file_samples(os.path.join(ROOT, "resources", "Merge2.wav"))
    check(channels == 2 and rate == RATE, "Merge2.wav is stereo at %d Hz as the recording (%d, %d)"
          % (RATE, channels, rate))

    recorder = SoundRecorder(rate=RATE, channels=2).start()
    browser = open_page(server)
    if not browser:
        recorder.stop()
        return
    try:
        quiet_until = time.monotonic()

        x, y = centre(browser, "stopWatch")
        clicked_run = time.monotonic()
        browser.click(x, y)
        check(browser.wait_for("getComputedStyle(%s).display == 'block'" % element("stopWatch2"), 3),
              "Run gave way to Stop")
        state = browser.wait_for("(Module.sweepgraphSound || {context: {}}).context.state", 3)
        check(state == "running", "the page's audio runs after the click (%r)" % state)
        # A disabled button says so to a screen reader, and keeps its focus.
        locked = browser.evaluate("%s.getAttribute('aria-disabled')" % element("stopWatch2"))
        check(locked == "true", "the stop button is disabled at first (aria-disabled %r)" % locked)
        enabled = browser.wait_for("!%s.hasAttribute('aria-disabled')" % element("stopWatch2"),
                                   STOP_LOCK + 2)
        check(bool(enabled), "the stop button is enabled after its lock")

        x, y = centre(browser, "stopWatch2")
        clicking_stop = time.monotonic()
        browser.click(x, y)
        clicked_stop = time.monotonic()
        check(browser.wait_for("getComputedStyle(%s).display == 'block'" % element("stopWatch"), 3),
              "Stop gave way to Run")
        time.sleep(1.5)
        sound = recorder.stop()
    finally:
        browser.close()
    if recorder.process.poll() is None:
        recorder.stop()

    # --- before and after, by level -----------------------------------------------------------------
    levels = sound.rms_windows(WINDOW)
    before = [level for start, level in levels if sound.time_of(start + WINDOW) < quiet_until]
    check(before and max(before) < SILENCE,
          "the sink is silent before Run (RMS up to %.4f)" % max(before, default=0))
    onset = sound.onset(SILENCE, 0.005)
    if not check(onset is not None, "sound reaches the sink after Run"):
        return
    latency = sound.time_of(onset) - clicked_run
    check(-WINDOW <= latency <= 0.5, "the sound begins %.3f s after the click on Run" % latency)
    ended = sound.silence_after(SILENCE, 0.005)
    if not check(ended is not None, "the sink is silent at the end, 1.5 s after Stop"):
        return
    after_stop = sound.time_of(ended) - clicked_stop
    check(sound.time_of(ended) >= clicking_stop - 0.05 and after_stop <= 0.3,
          "the sound ends %.3f s after the click on Stop" % after_stop)
    tail = sound.peak(ended + 0.05)
    check(tail <= 2 / 32768, "nothing at all reaches the sink after that (peak %.5f)" % tail)

    # --- while running, sample for sample ------------------------------------------------------------
    recorded = sound.samples
    first = int((onset + 0.1) * RATE)
    last = int((ended - 0.1) * RATE)
    frames = len(source) // channels
    check((last - first) / RATE >= 3 * frames / rate,
          "the sound played for %.2f s, more than three rounds of the file" % ((last - first) / RATE))
    start = find_in_file(recorded, first, source, channels)
    worst, worst_at, rounds = 0, None, 0
    worst_at_joint, noise, power = 0, 0.0, 0.0
    near = int(JOINT * RATE)
    for k in range(last - first):
        f = (start + k) % frames
        if f == 0:
            rounds += 1
        for c in range(channels):
            wanted = VOLUME * source[f * channels + c]
            d = abs(recorded[(first + k) * 2 + c] - wanted)
            noise += d * d
            power += wanted * wanted
            if f < near or f >= frames - near:
                worst_at_joint = max(worst_at_joint, d)
            elif d > worst:
                worst, worst_at = d, k
    check(max(worst, worst_at_joint) <= SAMPLE_TOLERANCE,
          "while running the sink gets the file's samples times %.1f, across %d loop joins: largest "
          "difference %.1f steps (at %.3f s)" % (VOLUME, rounds, max(worst, worst_at_joint),
                                                (worst_at or 0) / RATE))
    check(noise <= NOISE_TOLERANCE ** 2 * power,
          "the difference from the file is %.1f dB under the sound" % (10 * math.log10(power / max(noise, 1e-9))))
    check(worst_at_joint <= worst,
          "the loop's joints differ from the file no more than the rest of it (%.1f steps within %.0f ms of "
          "a joint, %.1f elsewhere)" % (worst_at_joint, JOINT * 1000, worst))
    peak = sound.peak(onset, ended)
    file_peak = max(abs(s) for s in source) / 32768
    check(abs(peak - VOLUME * file_peak) <= 0.002,
          "the sound peaks at %.4f, the file's peak %.4f times %.1f" % (peak, file_peak, VOLUME))
    gaps = [round(s, 3) for s, level in levels if onset <= s and s + WINDOW <= ended - WINDOW and level < SILENCE]
    check(not gaps, "no gap while running (quiet windows at %s)" % gaps[:5])
    print("measured: onset %.3f s after Run, silent %.3f s after Stop, peak %.4f, %d loop joins, "
          "largest sample difference %.1f steps" % (latency, after_stop, peak, rounds, worst))


def loud_spans(sound, since):
    """[(start, end)] in monotonic time of the recording's sound after `since`, quiet gaps shorter
    than 0.1 s bridged."""
    spans = []
    for start, level in sound.rms_windows(0.01):
        at = sound.time_of(start)
        if at < since or level <= SILENCE:
            continue
        if spans and at - spans[-1][1] < 0.1:
            spans[-1][1] = at + 0.01
        else:
            spans.append([at, at + 0.01])
    return [tuple(span) for span in spans]


def press_h(browser):
    pressed = time.monotonic()
    browser.key("h", "KeyH", 72, text="h")
    return pressed


def curve_sound(server):
    """H on the graph plays the curve for 3 s; H while it plays stops it."""
    recorder = SoundRecorder(rate=RATE, channels=2).start()
    browser = open_page(server)
    if not browser:
        recorder.stop()
        return
    try:
        # Round the main screen with Tab until the graph has the focus.
        for _ in range(8):
            press(browser, "Tab")
            if focused_name(browser) == "Graph":
                break
        check(focused_name(browser) == "Graph", "Tab brings the focus to the graph")
        quiet_until = time.monotonic()
        first = press_h(browser)
        time.sleep(CURVE_SECONDS + 1.0)
        second = press_h(browser)
        time.sleep(1.0)
        third = press_h(browser)
        time.sleep(1.0)
        sound = recorder.stop()
    finally:
        browser.close()
    loudest = quiet(sound, sound.time_of(0), quiet_until)
    check(loudest is not None and loudest < SILENCE, "H: the sink is silent before H (RMS up to %s)" % loudest)
    spans = loud_spans(sound, quiet_until)
    print("measured: H at 0, %.3f and %.3f s; sound from %s" % (second - first, third - first,
          ", ".join("%.3f to %.3f s" % (a - first, b - first) for a, b in spans)))
    if not check(len(spans) == 2, "H: two sounds reach the sink, one for each H that starts one (%d)" % len(spans)):
        return
    (start, end), (again, stopped) = spans
    # The server drops the first 10 to 40 ms of a new stream.
    check(-WINDOW <= start - first <= 0.5, "H: the curve's sound begins %.3f s after H" % (start - first))
    check(CURVE_SECONDS - 0.2 <= end - start <= CURVE_SECONDS + 0.05 and end < second,
          "H: it lasts its %.0f s (%.3f s), then silence until the next H" % (CURVE_SECONDS, end - start))
    check(-WINDOW <= again - second <= 0.5, "H: H again plays it again (%.3f s after)" % (again - second))
    check(third - WINDOW <= stopped <= third + 0.3,
          "H: H while it plays stops it (%.3f s after the press)" % (stopped - third))


def first_gesture(server):
    """Run pressed by a script, which is no user gesture: the page's audio is made but waits; the
    first real click, anywhere on the page, starts it."""
    recorder = SoundRecorder(rate=RATE, channels=2).start()
    browser = open_page(server)
    if not browser:
        recorder.stop()
        return
    try:
        scripted = time.monotonic()
        browser.evaluate(element("stopWatch") + ".click()")
        check(browser.wait_for("getComputedStyle(%s).display == 'block'" % element("stopWatch2"), 3),
              "Run pressed by a script gave way to Stop")
        state = browser.evaluate("(Module.sweepgraphSound || {context: {}}).context.state")
        check(state == "suspended", "the page's audio waits for a user gesture (%r)" % state)
        time.sleep(1.0)
        # The page's background, left of the screen: nothing of the program's is there.
        clicked = time.monotonic()
        browser.click(5, 5)
        state = browser.wait_for("Module.sweepgraphSound.context.state == 'running'"
                                 " && Module.sweepgraphSound.context.state", 3)
        check(state == "running", "the first real click starts the page's audio (%r)" % state)
        time.sleep(1.0)
        sound = recorder.stop()
    finally:
        browser.close()
    loudest = quiet(sound, scripted, clicked)
    check(loudest is not None and loudest < SILENCE,
          "the sink is silent until the first real click (RMS up to %s)" % loudest)
    onset = sound.onset(SILENCE, 0.005)
    latency = None if onset is None else sound.time_of(onset) - clicked
    check(latency is not None and -WINDOW <= latency <= 0.5,
          "the run's sound begins soon after that click (%s s)"
          % (None if latency is None else round(latency, 3)))


def damaged_sound_page(folder):
    """A copy of the page whose Merge2.wav is no sound: its MP3 copy (sounds/Merge2.mp3) made of
    other bytes or, on a page that packs the WAV file, the file's header's first bytes overwritten
    where it lies in sweepgraph.data."""
    copy = tempfile.mkdtemp(prefix="sweepgraph-web-sound-")
    shutil.copytree(folder, copy, dirs_exist_ok=True)
    coded = os.path.join(copy, "sounds", "Merge2.mp3")
    if os.path.isfile(coded):
        size = os.path.getsize(coded)
        with open(coded, "wb") as f:
            f.write((b"JUNK" * size)[:size])
        return copy
    with open(os.path.join(ROOT, "resources", "Merge2.wav"), "rb") as f:
        wav = f.read()
    data_path = os.path.join(copy, "sweepgraph.data")
    with open(data_path, "rb") as f:
        data = bytearray(f.read())
    at = data.find(wav)
    assert at >= 0, "Merge2.wav is not packed whole in sweepgraph.data"
    data[at:at + 4] = b"JUNK"
    with open(data_path, "wb") as f:
        f.write(data)
    return copy


def silent_run(server, before_load, what, line):
    """On a page that cannot play the run's sound: Run starts the sweep, the sink stays silent, and
    the console says so in one line."""
    recorder = SoundRecorder(rate=RATE, channels=2).start()
    browser = open_page(server, before_load)
    if not browser:
        recorder.stop()
        return
    try:
        field = browser.evaluate(element("valueField") + ".value")
        x, y = centre(browser, "stopWatch")
        clicked = time.monotonic()
        browser.click(x, y)
        swept = browser.wait_for("%s.value != %r" % (element("valueField"), field), 3)
        check(bool(swept), "%s: Run starts the sweep" % what)
        time.sleep(1.5)
        sound = recorder.stop()
        lines = browser.evaluate("window.consoleLines")
    finally:
        browser.close()
    loudest = quiet(sound, clicked, sound.time_of(sound.duration))
    check(loudest is not None and loudest < SILENCE,
          "%s: the run is silent (RMS up to %s)" % (what, loudest))
    about_sound = [l for l in lines if "sound" in l]
    check(len(about_sound) == 1 and line in about_sound[0],
          "%s: the console says so in one line (%r)" % (what, about_sound))


if __name__ == "__main__":
    sys.exit(main())
