"""Orca, the screen reader, as a test client: what it speaks, as it speaks it.

Orca runs in the headless session (scripts/headless-session.sh) with a fresh home, so it has its
default settings. A logging handler, added to Orca's "speech" logger through its customizations
file, appends every utterance to a file at the moment Orca sends it to the speech server; tests
wait on what was said instead of pausing for a fixed time.

    with Orca() as orca:                        # returns once Orca has said "Screen reader on."
        with App() as app:
            ...
            mark = orca.mark()
            app.key("Tab")
            orca.wait_for("Start animating graph", since=mark)

Orca refuses to start while another Orca of the same user runs, even in another X session. As root
(CI, and the developers' machines) each Orca therefore runs in a PID namespace of its own, where it
is the first process: it sees no other Orca, and when it ends, so does everything it started
(speech-dispatcher among them), so test runs side by side do not meet. Elsewhere one Orca runs at a
time.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from harness.session import (HarnessError, Started, artifacts_dir, pause, ready_or_stopped, run, stop_process,
                             wait_until)

# Appends each utterance, with the time it was sent, to the file named by SWEEPGRAPH_SPEECH_LOG.
CUSTOMIZATIONS = '''\
import logging
import os
import time


class _SpeechToFile(logging.Handler):
    def emit(self, record):
        with open(os.environ["SWEEPGRAPH_SPEECH_LOG"], "a", encoding="utf-8") as out:
            out.write("%.3f\\t%s\\n" % (time.monotonic(), record.getMessage().replace("\\n", " ")))


logging.getLogger("speech").addHandler(_SpeechToFile())
'''

SPEECH_PREFIX = "SPEECH OUTPUT: '"


def _utterance(message):
    """The spoken words of a logged line: "SPEECH OUTPUT: 'words'", maybe followed by " voice=..."
    or, for an echoed key, by its voice settings " {...}"."""
    if not message.startswith(SPEECH_PREFIX):
        return message
    body = message[len(SPEECH_PREFIX):]
    for tail in ("' {", "' voice="):
        if tail in body:
            return body[:body.rindex(tail)]
    return body[:-1] if body.endswith("'") else body


class Orca(Started):
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="sweepgraph-orca-")
        self.speech_log = os.path.join(self.home, "speech.log")
        self.process = None
        self.output_path = os.path.join(self.home, "orca.out")

    def start(self, timeout=40):
        if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            raise HarnessError("no DISPLAY or D-Bus session: run inside scripts/headless-session.sh")
        if shutil.which("orca") is None:
            raise HarnessError("orca is not installed (see scripts/install-deps.sh)")
        self.namespaced = os.geteuid() == 0 and shutil.which("unshare") is not None
        if not self.namespaced:
            others = run(["pgrep", "-x", "-u", str(os.getuid()), "orca"], check=False).split()
            if others:
                raise HarnessError(f"another Orca runs for this user (pid {', '.join(others)}); Orca "
                                   "refuses to start while one runs")
        data = os.path.join(self.home, ".local", "share")
        os.makedirs(os.path.join(data, "orca"))
        with open(os.path.join(data, "orca", "orca-customizations.py"), "w") as out:
            out.write(CUSTOMIZATIONS)
        open(self.speech_log, "w").close()
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=data,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   SWEEPGRAPH_SPEECH_LOG=self.speech_log)
        with open(self.output_path, "wb") as out:
            command = ["orca"]
            if self.namespaced:
                command = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"] + command
            self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=subprocess.STDOUT)
        return ready_or_stopped(self, lambda: self.wait_for("Screen reader on.", since=0, timeout=timeout))

    def stop(self):
        """Ends Orca as its own shutdown expects: TERM, then a key press so that its handler runs."""
        if self.process is None:
            return
        nudge = lambda: run(["xdotool", "key", "shift"], check=False)
        if self.namespaced:
            # unshare holds SIGTERM back from itself; Orca, its child, is the one to ask. When Orca
            # ends, its namespace ends with it, speech-dispatcher too.
            # Killing unshare kills Orca too (--kill-child), if it has not ended in time.
            orca = self._namespace_first_process()
            if orca is not None:
                try:
                    os.kill(orca, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                nudge()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    pass
            stop_process(self.process, sig=signal.SIGKILL)
        else:
            stop_process(self.process, timeout=10, nudge=nudge)
            self._stop_speech_server()
        self.process = None
        kept = os.environ.get("SWEEPGRAPH_E2E_ARTIFACTS")
        if kept:
            shutil.copy(self.speech_log, os.path.join(artifacts_dir(), f"orca-speech-{time.time_ns()}.log"))
        shutil.rmtree(self.home, ignore_errors=True)

    def _namespace_first_process(self):
        """The pid (as this namespace sees it) of the process that unshare started: Orca."""
        try:
            with open(f"/proc/{self.process.pid}/task/{self.process.pid}/children") as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    @staticmethod
    def _stop_speech_server():
        """Orca started speech-dispatcher in this session's runtime folder; it would outlive Orca
        (and may play into the session's sound sink), so it is stopped by the pid it wrote there."""
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        pid_file = os.path.join(runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid") if runtime else ""
        try:
            with open(pid_file) as f:
                pid = int(f.read().strip())
        except (OSError, ValueError):
            return
        for sig, wait in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 3.0)):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                return
            deadline = time.monotonic() + wait
            while time.monotonic() < deadline:
                if not os.path.exists(f"/proc/{pid}") or open(f"/proc/{pid}/stat").read().split(") ")[-1][0] == "Z":
                    return
                time.sleep(0.05)

    # what was said

    def spoken(self, since=0):
        """[(time, words)] of every utterance from index `since` on."""
        with open(self.speech_log, encoding="utf-8") as f:
            lines = f.read().splitlines()
        said = []
        for line in lines:
            stamp, _, message = line.partition("\t")
            said.append((float(stamp), _utterance(message)))
        return said[since:]

    def mark(self):
        """The index of the next utterance: pass it as `since` to look only at what follows."""
        return len(self.spoken())

    def words(self, since=0):
        return [w for _, w in self.spoken(since)]

    def transcript(self, since=0):
        return "\n".join(f"  {w!r}" for w in self.words(since)) or "  (nothing)"

    def wait_for(self, wanted, since, timeout=8):
        """Waits until an utterance from `since` on contains `wanted` (a string) or satisfies it (a
        predicate on the words); returns that utterance."""
        test = wanted if callable(wanted) else (lambda words: wanted in words)

        def look():
            if self.process is not None and self.process.poll() is not None:
                raise HarnessError(f"Orca exited with {self.process.returncode}")
            for w in self.words(since):
                if test(w):
                    return w
            return None
        try:
            return wait_until(look, timeout, f"Orca to say {wanted!r}", interval=0.05)
        except HarnessError as error:
            raise HarnessError(f"{error}; it said since:\n{self.transcript(since)}") from None

    def quiet_for(self, seconds, since):
        """Lets `seconds` pass; returns what was said from `since` on."""
        pause(seconds)
        return self.words(since)
