"""The program under test: launched on the headless display, found by its window, stopped with its
whole process group. App puts together the user's hands (input.py), the screen (screen.py) and the
screen reader's view (atspi.py) on that one window.
"""

import os
import subprocess
import time

from harness.atspi import AccessibleProgram, states_of
from harness.input import WindowInput
from harness.screen import WindowPictures
from harness.session import (HarnessError, Started, artifacts_dir, pause, program_path, ready_or_stopped, run,
                             stop_at_exit, stop_process, stopped, wait_until)

WINDOW_TITLE = "Sweepgraph"


class App(Started, WindowInput, WindowPictures, AccessibleProgram):
    """The program under test, started on the headless display.

        app = App()           # program_path() unless binary is given
        app.start()           # returns once its window is mapped
        ...
        app.stop()            # always; `with App() as app:` does it for you
    """

    def __init__(self, binary=None, args=(), env=None, cwd=None):
        self.binary = binary or program_path()
        self.args = list(args)
        self.env = dict(os.environ, **(env or {}))
        self.cwd = cwd
        self.process = None
        self.window = None
        self.window_time = None
        self.log_path = None
        self._application = None

    # lifetime

    def spawn(self, log_name):
        """Starts the program with its output going to log_name in the artifacts folder."""
        self.log_path = os.path.join(artifacts_dir(), log_name)
        log = open(self.log_path, "wb")
        try:
            self.process = subprocess.Popen([self.binary] + self.args, env=self.env, cwd=self.cwd,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        finally:
            log.close()
        stop_at_exit(self)

    def start(self, timeout=20):
        """Launches the program and waits until its window is mapped. Returns self."""
        if not os.environ.get("DISPLAY"):
            raise HarnessError("no DISPLAY: run inside scripts/headless-session.sh")
        self.spawn(f"{os.path.basename(self.binary)}-{time.time_ns()}.log")

        def window_up():
            self.window = self.wait_for_window(timeout)
            self.window_time = time.monotonic()
        return ready_or_stopped(self, window_up)

    @property
    def pid(self):
        return self.process.pid if self.process else None

    def running(self):
        return self.process is not None and self.process.poll() is None

    def output(self):
        """What the program printed so far (stdout and stderr)."""
        if not self.log_path or not os.path.exists(self.log_path):
            return ""
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def _check_alive(self):
        if self.process is None:
            raise HarnessError("the program has not been started")
        code = self.process.poll()
        if code is not None:
            raise HarnessError(f"the program exited with {code}; its output:\n{self.output()[-3000:]}")

    def stop(self, timeout=5):
        """Ends the program (TERM, then KILL) and its process group, and reaps it. Returns its exit code."""
        if self.process is None:
            return None
        stopped(self)
        code = stop_process(self.process, timeout=timeout, group=True)
        self.window = None
        self._application = None
        return code

    # the window

    def wait_for_window(self, timeout=20):
        """The X id of the program's mapped top-level window titled "Sweepgraph"."""
        def look():
            self._check_alive()
            out = run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid),
                       "--name", f"^{WINDOW_TITLE}$"], check=False)
            ids = out.split()
            return ids[0] if ids else None
        return wait_until(look, timeout, f"a visible window titled {WINDOW_TITLE!r}", interval=0.1)

    def wait_for_main_screen(self, name=None, role=None, timeout=15, launch_pause=3.0):
        """Waits until the launch picture has gone and the program handles events again.

        The program holds its main thread for about launch_pause seconds once its window is up, so
        this waits that long after the window appeared, then until the program answers an
        accessibility request (with name given: until that accessible is showing). Returns the
        application accessible, or the one found by name."""
        self._check_alive()
        pause(max(0.0, self.window_time + launch_pause - time.monotonic()))
        if name is not None:
            found = self.find(name=name, role=role, timeout=timeout,
                              where=lambda acc: "showing" in states_of(acc))
        else:
            found = wait_until(lambda: self.application().childCount > 0 and self.application(),
                               timeout, "the program to answer accessibility requests")
        pause(0.3)  # let it paint
        return found
