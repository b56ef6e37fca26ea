"""What the program plays, as it reaches the sound server: a recorder on the session's "test"
sink (parec) and the levels of what it recorded, in time.
"""

import array
import math
import os
import signal
import subprocess
import sys
import time

from harness.session import (HarnessError, artifacts_dir, ready_or_stopped, stop_at_exit, stop_process, stopped,
                             wait_until)


class SoundRecorder:
    """Records what reaches the "test" sink, as raw 16-bit little-endian PCM, with parec.

        rec = SoundRecorder().start()   # returns once data flows
        ... make the program play ...
        sound = rec.stop()              # a Recording

    parec drops the first second or two of a capture, so start() waits until data has been
    flowing for `warmup` seconds."""

    def __init__(self, device="test.monitor", rate=44100, channels=2, path=None):
        self.device, self.rate, self.channels = device, rate, channels
        self.path = path or os.path.join(artifacts_dir(), f"capture-{time.time_ns()}.raw")
        self.process = None

    def start(self, warmup=1.0, timeout=10):
        if not os.environ.get("PULSE_SERVER"):
            raise HarnessError("no PULSE_SERVER: run inside scripts/headless-session.sh")
        self._file = open(self.path, "wb")
        self.process = subprocess.Popen(
            ["parec", "-d", self.device, "--latency-msec=50", "--raw", "--format=s16le",
             f"--rate={self.rate}", f"--channels={self.channels}"],
            stdout=self._file, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        stop_at_exit(self)
        bytes_per_second = self.rate * self.channels * 2

        def flowing():
            if self.process.poll() is not None:
                raise HarnessError(f"parec exited with {self.process.returncode}: "
                                   f"{self.process.stderr.read().decode(errors='replace').strip()}")
            return os.path.getsize(self.path) > 0

        def warmed_up():
            wait_until(flowing, timeout, f"parec to deliver sound from {self.device}")
            first = os.path.getsize(self.path)
            wait_until(lambda: os.path.getsize(self.path) - first >= warmup * bytes_per_second,
                       timeout + warmup, f"{warmup} s of sound from {self.device}")
        return ready_or_stopped(self, warmed_up)

    def stop(self):
        """Stops parec (SIGINT) and returns the Recording."""
        if self.process is None:
            raise HarnessError("the recorder was not started")
        stopped(self)
        end = time.monotonic()
        stop_process(self.process, signal.SIGINT)
        self._file.close()
        self.process.stderr.close()
        with open(self.path, "rb") as f:
            raw = f.read()
        return Recording(raw, self.rate, self.channels, end)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.recording = self.stop()
        return False


class Recording:
    """A raw s16le capture. Levels are fractions of full scale (0..1), over all channels."""

    def __init__(self, raw, rate=44100, channels=2, end_time=None):
        raw = raw[:len(raw) - len(raw) % (2 * channels)]
        self.samples = array.array("h", raw)
        if sys.byteorder != "little":
            self.samples.byteswap()
        self.rate, self.channels = rate, channels
        self.end_time = end_time

    @classmethod
    def from_file(cls, path, rate=44100, channels=2):
        """A capture saved earlier; it has no end_time, so time_of() cannot be used."""
        with open(path, "rb") as f:
            return cls(f.read(), rate, channels, end_time=None)

    @property
    def duration(self):
        return len(self.samples) / self.channels / self.rate

    def time_of(self, offset):
        """The time.monotonic() at which the sample at offset seconds was recorded (approximately:
        the capture is taken to end when stop() was called)."""
        if self.end_time is None:
            raise HarnessError("this recording does not know when it was made")
        return self.end_time - self.duration + offset

    def _window(self, start, end):
        start = max(0, int(start * self.rate) * self.channels)
        end = min(len(self.samples), int(end * self.rate) * self.channels)
        return self.samples[start:end]

    def peak(self, start=0.0, end=None):
        """The largest absolute sample between start and end seconds."""
        part = self._window(start, self.duration if end is None else end)
        return max((abs(s) for s in part), default=0) / 32768

    def rms(self, start=0.0, end=None):
        """The root mean square level between start and end seconds."""
        part = self._window(start, self.duration if end is None else end)
        if not part:
            return 0.0
        return math.sqrt(sum(s * s for s in part) / len(part)) / 32768

    def rms_windows(self, window=0.05):
        """[(start seconds, rms)] for consecutive windows of the given length."""
        n = int(self.duration / window)
        return [(i * window, self.rms(i * window, (i + 1) * window)) for i in range(n)]

    def onset(self, threshold=0.01, window=0.01):
        """Seconds from the start of the capture to the first window louder than threshold (RMS),
        or None when it never gets that loud."""
        for start, level in self.rms_windows(window):
            if level > threshold:
                return start
        return None

    def silence_after(self, threshold=0.01, window=0.01):
        """Seconds from the start of the capture to where it last falls silent for good (the start
        of the trailing run of windows at or below threshold), or None if it is loud at the end."""
        levels = self.rms_windows(window)
        last_loud = None
        for start, level in levels:
            if level > threshold:
                last_loud = start
        if last_loud is None:
            return 0.0
        end = last_loud + window
        return end if end < self.duration - window else None

    def save(self, path):
        """Writes the capture as raw s16le (play it with `play -r 44100 -c 2 -b 16 -e signed -t raw`)."""
        with open(path, "wb") as f:
            data = array.array("h", self.samples)
            if sys.byteorder != "little":
                data.byteswap()
            f.write(data.tobytes())
