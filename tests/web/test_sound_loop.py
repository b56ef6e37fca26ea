#!/usr/bin/python3
"""The run's sound as each browser engine decodes it: the page fetches its MP3 copy of Merge2.wav
(sounds/Merge2.mp3) only when a run first needs it, and loops the very round of the WAV file.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_sound_loop.py [PAGE_DIR] [ENGINE...]

In each engine (all three unless named), checks that:
  - the launch does not fetch the sound: the page has asked for nothing under sounds/ (its own
    resource timing; the service worker keeps every file for offline use, the sound with them) until
    the main screen has shown and 2 s more have gone;
  - a click on Run fetches it, once;
  - the loop the page cut out of what the browser decoded lasts the WAV file's round to the frame
    (1.6 s: 70560 frames at 44100 Hz, as many at the page's rate), so that the rounds follow one
    another at the file's pace;
  - at 44100 Hz, each channel's samples are the file's within what MP3 coding changes (1 % of full
    scale, its noise 40 dB under the sound), and the loop's joint (its last sample to its first)
    steps no further than the file's own largest step between two samples, so it does not click.
Exits 1 and says what failed, if anything did.
"""

import array
import math
import os
import sys
import time
import wave

from engines import open_browser, run_in_engines
from harness import PAGE_DIR, ROOT, centre, check, element

SOUND = "sounds/Merge2.mp3"
SAMPLE_TOLERANCE = 0.01 * 32768
NOISE_TOLERANCE = 10 ** (-40 / 20)
LAUNCHED = ("(() => { const s = %s; return s && !s.hasAttribute('inert') && !document.querySelector('img'); })()"
            % element("screen"))
# The loop the page plays, once decoded: its rate and each channel's samples in 16-bit steps.
READ_LOOP = """(() => { window.pageLoop = null;
  Module.sweepgraphSound.fetched[%r].then(b => { window.pageLoop = {rate: b.sampleRate,
    channels: Array.from({length: b.numberOfChannels}, (_, c) => Array.from(b.getChannelData(c), v => Math.round(v * 32768)))}; });
  return true; })()""" % SOUND


def wav_channels():
    with wave.open(os.path.join(ROOT, "resources", "Merge2.wav")) as w:
        frames = array.array("h", w.readframes(w.getnframes()))
        channels, rate = w.getnchannels(), w.getframerate()
    if sys.byteorder != "little":
        frames.byteswap()
    return [list(frames[c::channels]) for c in range(channels)], rate


def compare(engine, loop, source, source_rate):
    rate = loop["rate"]
    frames = len(source[0])
    wanted = frames * rate / source_rate
    got = len(loop["channels"][0])
    check(len(loop["channels"]) == len(source), "%s: the loop has the file's %d channels (%d)"
          % (engine, len(source), len(loop["channels"])))
    check(abs(got - wanted) < 1, "%s: the loop lasts the file's round: %d frames at %d Hz for %.1f"
          % (engine, got, rate, wanted))
    if rate != source_rate or got != frames:
        print("%s: the page's rate is %d Hz, the samples are not compared" % (engine, rate))
        return
    for c, (played, file) in enumerate(zip(loop["channels"], source)):
        differences = [abs(a - b) for a, b in zip(played, file)]
        noise = sum(d * d for d in differences)
        power = sum(b * b for b in file)
        check(max(differences) <= SAMPLE_TOLERANCE, "%s, channel %d: the loop is the file's samples, largest "
              "difference %d steps (at frame %d)" % (engine, c, max(differences), differences.index(max(differences))))
        check(noise <= NOISE_TOLERANCE ** 2 * power, "%s, channel %d: the difference is %.1f dB under the sound"
              % (engine, c, 10 * math.log10(power / max(noise, 1e-9))))
        joint = abs(played[0] - played[-1])
        largest = max(abs(b - a) for a, b in zip(file, file[1:]))
        check(joint <= largest, "%s, channel %d: the loop's joint steps %d, the file at most %d"
              % (engine, c, joint, largest))


def fetched(browser):
    """The sounds the page has asked for, by its resource timing."""
    return browser.evaluate("performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.slice(1))"
                            ".filter(p => p.startsWith('sounds/'))")


def one_engine(engine, url, source, source_rate):
    browser = open_browser(engine, 320, 480, 1)
    try:
        browser.navigate(url)
        if not check(bool(browser.wait_for(LAUNCHED, 30)), "%s: the page launches" % engine):
            return
        time.sleep(2.0)
        check(not fetched(browser), "%s: the launch fetches no sound (%s)" % (engine, fetched(browser)))
        x, y = centre(browser, "stopWatch")
        browser.click(x, y)
        check(bool(browser.wait_for("getComputedStyle(%s).display == 'block'" % element("stopWatch2"), 5)),
              "%s: Run gave way to Stop" % engine)
        if not check(bool(browser.wait_for("!!(window.Module && Module.sweepgraphSound"
                                           " && Module.sweepgraphSound.fetched[%r])" % SOUND, 5)),
                     "%s: Run fetches %s" % (engine, SOUND)):
            return
        browser.evaluate(READ_LOOP)
        loop = browser.wait_for("window.pageLoop", 10)
        check(fetched(browser) == [SOUND], "%s: once (%s)" % (engine, fetched(browser)))
        if check(bool(loop), "%s: the browser decodes it" % engine):
            compare(engine, loop, source, source_rate)
    finally:
        browser.close()


def main():
    if not os.path.isfile(os.path.join(PAGE_DIR, SOUND)):
        print("No %s in %s: build the page with `make web`." % (SOUND, PAGE_DIR))
        return 1
    source, source_rate = wav_channels()
    return run_in_engines(lambda engine, url: one_engine(engine, url, source, source_rate),
                          "The run's sound is fetched at the first run and loops the file's round, in %s.")


if __name__ == "__main__":
    sys.exit(main())
