"""On a Wayland desktop with no X display the program runs natively: under Weston's headless
backend it loads Qt's Wayland platform plugin (and not the X one), its window and main screen reach
a screen reader, and it ends cleanly on SIGTERM.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_wayland.py build/sweepgraph
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.atspi import states_of  # noqa: E402
from harness.program import App  # noqa: E402
from harness.session import (HarnessError, Started, artifacts_dir, check, ready_or_stopped, run_test,  # noqa: E402
                             stop_at_exit, stop_process, stopped, wait_until)


class Weston(Started):
    """Weston on its headless backend, listening on a socket of its own in XDG_RUNTIME_DIR."""

    def __init__(self):
        self.socket = f"sweepgraph-test-{os.getpid()}"
        self.process = None

    def start(self):
        if not shutil.which("weston"):
            raise HarnessError("weston is not installed (see scripts/install-deps.sh)")
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        if not runtime:
            raise HarnessError("no XDG_RUNTIME_DIR: run inside scripts/headless-session.sh")
        log = open(os.path.join(artifacts_dir(), f"weston-{time.time_ns()}.log"), "wb")
        try:
            self.process = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", f"--socket={self.socket}", "--idle-time=0"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        finally:
            log.close()
        stop_at_exit(self)
        path = os.path.join(runtime, self.socket)
        return ready_or_stopped(self, lambda: wait_until(lambda: os.path.exists(path) or self._gone(), 15,
                                                         f"Weston's socket {path}"))

    def _gone(self):
        if self.process.poll() is not None:
            raise HarnessError(f"weston exited with {self.process.returncode}")
        return False

    def stop(self):
        if self.process is None:
            return None
        stopped(self)
        return stop_process(self.process, group=True)


class WaylandApp(App):
    """The program started on Weston alone: no X display, and Qt left to choose its platform."""

    def __init__(self, weston, **kwargs):
        super().__init__(**kwargs)
        for name in ("DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"):
            self.env.pop(name, None)
        self.env["WAYLAND_DISPLAY"] = weston.socket

    def start(self, timeout=20):
        self.log_path = os.path.join(artifacts_dir(), f"sweepgraph-wayland-{time.time_ns()}.log")
        log = open(self.log_path, "wb")
        try:
            self.process = subprocess.Popen([self.binary] + self.args, env=self.env, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        finally:
            log.close()
        stop_at_exit(self)
        return self

    def platform_plugins(self):
        with open(f"/proc/{self.pid}/maps") as maps:
            return {os.path.basename(line.split()[-1]) for line in maps if "/plugins/platforms/" in line}


def main():
    with Weston() as weston, WaylandApp(weston) as app:
        run_button = app.find(name="Start animating graph", role="push button", timeout=30,
                              where=lambda acc: "showing" in states_of(acc))
        check(run_button is not None, "the main screen's Run button does not show")
        plugins = app.platform_plugins()
        check(any(p.startswith("libqwayland") for p in plugins) and "libqxcb.so" not in plugins,
              f"the platform plugins loaded are {sorted(plugins)}, not Wayland's alone")
        frames = [app.application().getChildAtIndex(i) for i in range(app.application().childCount)]
        check(any(f is not None and f.name == "Sweepgraph" for f in frames),
              f"no window named Sweepgraph: {[f.name for f in frames if f is not None]}")
        code = app.stop()
        check(code == 0, f"the program ended with {code} on SIGTERM; its output:\n{app.output()[-2000:]}")
        print(f"ok: native on Wayland ({', '.join(sorted(plugins))}), main screen shown, clean exit")


if __name__ == "__main__":
    run_test(main)
