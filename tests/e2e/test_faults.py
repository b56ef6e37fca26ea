"""Faults around the real program, one row each: no display, a broken resource (said on stderr and
in a message box, which an ending signal closes), a sound file that cannot be played, ending
signals, no sound server, and a sound server that dies during a sweep and comes back.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_faults.py build/sweepgraph

Every wait is for a condition: the process's end, a line of output, an AT-SPI state or text, a
sound stream appearing on or leaving a server.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.session import (artifacts_dir, check, HarnessError, program_path, run, run_test,  # noqa: E402
                             stop_process, wait_until)
from harness.atspi import enabled, showing, text_of  # noqa: E402

RUN_NAME = "Start animating graph"
STOP_NAME = "Stop animating graph"
STOP_LOCK = 6.0
RUN_LOCK = 8.0


# --- helpers ---------------------------------------------------------------------------------------

def resources_dir():
    return os.path.join(os.path.dirname(program_path()), "resources")


def run_to_end(env, args=(), timeout=30):
    """Runs the program to its end; returns (exit status, stderr lines)."""
    done = subprocess.run([program_path()] + list(args), env=env, capture_output=True, timeout=timeout,
                          stdin=subprocess.DEVNULL)
    lines = [line for line in done.stderr.decode(errors="replace").splitlines() if line.strip()]
    return done.returncode, lines


def expect_one_line_and_status_one(what, env, args, wanted):
    status, lines = run_to_end(env, args)
    check(status == 1, f"{what}: exit status {status}, expected 1 (a negative one is a signal: "
                       f"{-status if status < 0 else ''}); stderr: {lines}")
    check(len(lines) == 1, f"{what}: {len(lines)} lines on stderr, expected one: {lines}")
    for part in wanted:
        check(part in lines[0], f"{what}: the line {lines[0]!r} does not say {part!r}")


def streams_of(pid, server=None):
    """The sound streams that process `pid` has open on the server."""
    args = ["pactl"] + (["-s", server] if server else []) + ["list", "sink-inputs"]
    out = run(args, check=False, timeout=10)
    return out.count(f'application.process.id = "{pid}"')


class PrivateSoundServer:
    """A PulseAudio server of this test's own with a null sink, that it may kill and restart."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="sweepgraph-pulse-")
        os.chmod(self.dir, 0o700)
        self.address = f"unix:{self.dir}/pulse.sock"
        self.process = None
        self.feeder = None

    def start(self):
        env = dict(os.environ, HOME=self.dir, XDG_CONFIG_HOME=os.path.join(self.dir, ".config"),
                   XDG_RUNTIME_DIR=self.dir)
        # Without the session's bus and display: the session's own server holds the bus name.
        for name in ("PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"):
            env.pop(name, None)
        log = open(os.path.join(artifacts_dir(), f"pulse-{time.time_ns()}.log"), "wb")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", f"module-native-protocol-unix socket={self.dir}/pulse.sock auth-anonymous=1",
             "-L", "module-null-sink sink_name=test"],
            env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        log.close()
        wait_until(lambda: subprocess.run(["pactl", "-s", self.address, "info"], capture_output=True,
                                          timeout=5).returncode == 0, 15, "the private sound server")
        run(["pactl", "-s", self.address, "set-default-sink", "test"])
        return self

    def kill(self):
        if self.process:
            stop_process(self.process, signal.SIGKILL, timeout=10)
        self.process = None

    def close(self):
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def field_keeps_moving(field, what):
    first = text_of(field)
    wait_until(lambda: text_of(field) != first, 5, f"the field to move {what}")
    second = text_of(field)
    wait_until(lambda: text_of(field) != second, 5, f"the field to keep moving {what}")


def stop_when_enabled(app, run_button, stop_button):
    """Stop once its lock has run out; returns when the run button can be pressed again."""
    wait_until(lambda: enabled(stop_button), STOP_LOCK + 10, "the stop button to be enabled")
    app.click_accessible(stop_button)
    wait_until(lambda: showing(run_button), 5, "the run button to show after Stop")
    wait_until(lambda: enabled(run_button), RUN_LOCK + 10, "the run button to be enabled")


def sweep_goes_on(app, field, run_button, stop_button):
    """Run, the field moving, Stop once it is enabled, and the run button back after its lock."""
    app.click_accessible(run_button)
    wait_until(lambda: showing(stop_button), 5, "the stop button to show after Run")
    field_keeps_moving(field, "with the sweep")
    stop_when_enabled(app, run_button, stop_button)


# --- launch faults ---------------------------------------------------------------------------------

def launch_faults():
    bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    expect_one_line_and_status_one("no display", bare, [],
                                   ["sweepgraph: no X display (DISPLAY is not set) and no Wayland "])
    expect_one_line_and_status_one("a display nobody serves", dict(bare, DISPLAY=":1999"), [],
                                   ["sweepgraph: cannot open X display :1999 and no Wayland "])

    scratch = tempfile.mkdtemp(prefix="sweepgraph-faults-")
    try:
        for name, spoil in (("info.ui", lambda p: os.remove(p)),
                            ("settings.ini", lambda p: open(p, "w").write("[Application\n"))):
            copy = os.path.join(scratch, name.replace(".", "-"))
            shutil.copytree(resources_dir(), copy)
            spoil(os.path.join(copy, name))
            failure_shown_in_a_message_box(f"{name} spoiled", ["--resources", copy],
                                           ["sweepgraph: cannot start", os.path.join(copy, name)])
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def failure_shown_in_a_message_box(what, args, wanted):
    """On a display a launch that fails says its one line on stderr and in a message box titled
    "Sweepgraph", which a screen reader meets as an alert; once the box is closed (Return presses its
    OK) the program ends with status 1."""
    app = App(args=args)
    app.spawn(f"failed-launch-{time.time_ns()}.log")
    try:
        app.window = app.wait_for_window(20)
        box = app.find(role="alert", timeout=10)
        shown = app.find(role="label", root=box, where=lambda acc: "cannot start" in (acc.name or "")).name
        for part in wanted:
            check(part in shown, f"{what}: the message box reads {shown!r}, which does not say {part!r}")
        app.screenshot(os.path.join(artifacts_dir(), f"failed-launch-{what.split()[0]}.png"))
        app.key("Return")
        try:
            status = app.process.wait(15)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{what}: the program did not end within 15 s of closing the message box")
    finally:
        app.stop()
    lines = [line for line in app.output().splitlines() if line.startswith("sweepgraph:")]
    check(status == 1, f"{what}: exit status {status}, expected 1; output: {app.output()[-2000:]}")
    check(lines == [shown], f"{what}: stderr says {lines}, expected the box's one line {shown!r}")


def status_within_a_second_of(app, signum, when):
    """Sends the signal and returns the exit status the program ends with, within a second."""
    name = signal.Signals(signum).name
    sent = time.monotonic()
    os.kill(app.pid, signum)
    try:
        status = app.process.wait(1.0)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"{name}: the program did not end within a second {when}")
    print(f"{name}: ended {time.monotonic() - sent:.3f} s after the signal {when}")
    return status


def failure_box_ends_on(signum):
    """SIGINT or SIGTERM while the message box of a failed launch is up ends the program within a
    second, with the failed launch's status 1, the box still unanswered."""
    name = signal.Signals(signum).name
    scratch = tempfile.mkdtemp(prefix="sweepgraph-faults-")
    try:
        copy = os.path.join(scratch, "resources")
        shutil.copytree(resources_dir(), copy)
        os.remove(os.path.join(copy, "info.ui"))
        app = App(args=["--resources", copy])
        app.spawn(f"failed-launch-{name}-{time.time_ns()}.log")
        try:
            app.window = app.wait_for_window(20)
            app.find(role="alert", timeout=10)
            status = status_within_a_second_of(app, signum, "with its message box up")
        finally:
            app.stop()
        check(status == 1, f"{name} with the message box up: exit status {status}, expected 1; output: "
                           f"{app.output()[-2000:]}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def sound_file_spoiled_at_launch():
    """An empty sound file does not stop the launch: one line on stderr names it, and a run sweeps
    without opening a sound stream."""
    scratch = tempfile.mkdtemp(prefix="sweepgraph-faults-")
    try:
        copy = os.path.join(scratch, "resources")
        shutil.copytree(resources_dir(), copy)
        sound = os.path.join(copy, "Merge2.wav")
        open(sound, "wb").close()
        with App(args=["--resources", copy]) as app:
            run_button = app.wait_for_main_screen(name=RUN_NAME, role="push button")
            said = [line for line in app.output().splitlines() if line.startswith("sweepgraph:")]
            check(len(said) == 1 and f"sound file '{sound}'" in said[0] and "runs will be silent" in said[0],
                  f"expected one line naming {sound}; the program said: {said}")
            field = app.find(name="Constant C", role="text")
            stop_button = app.find(name=STOP_NAME, role="push button")
            app.click_accessible(run_button)
            wait_until(lambda: showing(stop_button), 5, "the stop button to show after Run")
            field_keeps_moving(field, "with the sweep")
            check(streams_of(app.pid) == 0, "a sound stream is open for an empty sound file")
            stop_when_enabled(app, run_button, stop_button)
            said_after = [line for line in app.output().splitlines() if line.startswith("sweepgraph:")]
            check(said_after == said, f"the run said more: {said_after[len(said):]}")
            check(app.running(), "the program ended")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def info_file_gone_after_launch():
    """The file is checked at launch; if it goes later, opening the screen reports it on stderr and
    on screen, Escape puts the message away, and the main screen goes on."""
    scratch = tempfile.mkdtemp(prefix="sweepgraph-faults-")
    try:
        copy = os.path.join(scratch, "resources")
        shutil.copytree(resources_dir(), copy)
        with App(args=["--resources", copy]) as app:
            run_button = app.wait_for_main_screen(name=RUN_NAME, role="push button")
            os.remove(os.path.join(copy, "info.ui"))
            app.click_accessible(app.find(name="About Sweepgraph", role="push button"))
            # A screen reader hears the message as a notification when it shows.
            message = app.find(role="notification",
                               where=lambda acc: "info.ui" in (acc.name or "") and showing(acc), timeout=10)
            check("Something went wrong" in message.name, f"the message on screen reads {message.name!r}")
            wait_until(lambda: "unexpected error" in app.output() and "info.ui" in app.output(), 5,
                       "the error on stderr")
            app.screenshot(os.path.join(artifacts_dir(), "error-message.png"))
            app.key("Escape")
            wait_until(lambda: not showing(message), 5, "Escape putting the message away")
            field = app.find(name="Constant C", role="text")
            stop_button = app.find(name=STOP_NAME, role="push button")
            sweep_goes_on(app, field, run_button, stop_button)
            check(app.running(), "the program ended after the error")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# --- ending signals --------------------------------------------------------------------------------

def ends_cleanly_on(signum):
    app = App().start()
    try:
        run_button = app.wait_for_main_screen(name=RUN_NAME, role="push button")
        if signum == signal.SIGTERM:
            app.click_accessible(run_button)
            wait_until(lambda: streams_of(app.pid) > 0, 10, "the run's sound stream to open")
        os.kill(app.pid, signum)
        try:
            status = app.process.wait(15)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the program did not end within 15 s of {signal.Signals(signum).name}")
        check(status == 0, f"{signal.Signals(signum).name}: exit status {status}, expected 0; output:\n"
                           f"{app.output()[-2000:]}")
    finally:
        app.stop()


def ends_during_the_launch_pause(signum):
    """SIGINT or SIGTERM while the launch picture is up, in the launch's pause, ends the program
    within a second, cleanly (exit status 0), without the pause running out."""
    name = signal.Signals(signum).name
    app = App().start()
    try:
        status = status_within_a_second_of(app, signum, "in the launch's pause")
        check(status == 0, f"{name} in the launch's pause: exit status {status}, expected 0; output:\n"
                           f"{app.output()[-2000:]}")
    finally:
        app.stop()


# --- sound servers ---------------------------------------------------------------------------------

def no_sound_server():
    with App(env={"PULSE_SERVER": "unix:/nonexistent/pulse.sock"}) as app:
        run_button = app.wait_for_main_screen(name=RUN_NAME, role="push button")
        field = app.find(name="Constant C", role="text")
        stop_button = app.find(name=STOP_NAME, role="push button")
        sweep_goes_on(app, field, run_button, stop_button)
        check(app.running(), "the program ended without a sound server")


def server_dies_and_comes_back():
    server = PrivateSoundServer().start()
    try:
        with App(env={"PULSE_SERVER": server.address}) as app:
            run_button = app.wait_for_main_screen(name=RUN_NAME, role="push button")
            field = app.find(name="Constant C", role="text")
            stop_button = app.find(name=STOP_NAME, role="push button")

            app.click_accessible(run_button)
            wait_until(lambda: streams_of(app.pid, server.address) > 0, 10, "the sound stream to open")
            server.kill()
            field_keeps_moving(field, "after the server died")
            stop_when_enabled(app, run_button, stop_button)

            # A run without a server is silent and goes on.
            sweep_goes_on(app, field, run_button, stop_button)

            # The server is back: the next run is heard again.
            server.start()
            app.click_accessible(run_button)
            wait_until(lambda: streams_of(app.pid, server.address) > 0, 15,
                       "the sound stream to open on the server that came back")
            wait_until(lambda: enabled(stop_button), STOP_LOCK + 10, "the stop button to be enabled")
            app.click_accessible(stop_button)
            wait_until(lambda: streams_of(app.pid, server.address) == 0, 10, "the sound to stop")
            check(app.running(), "the program ended")
    finally:
        server.close()


def main():
    launch_faults()
    failure_box_ends_on(signal.SIGTERM)
    failure_box_ends_on(signal.SIGINT)
    sound_file_spoiled_at_launch()
    info_file_gone_after_launch()
    ends_cleanly_on(signal.SIGINT)
    ends_cleanly_on(signal.SIGTERM)
    ends_during_the_launch_pause(signal.SIGTERM)
    ends_during_the_launch_pause(signal.SIGINT)
    no_sound_server()
    server_dies_and_comes_back()


if __name__ == "__main__":
    run_test(main)
