"""The test's session: the program to test, where its pictures and captures go, running commands,
waiting for conditions, failing a step, and stopping whatever a test started, however it ends.

The headless session itself (the X display, the D-Bus session with the accessibility bus, the
sound server) is set up by scripts/headless-session.sh; the modules here only check that they run
inside one.
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class HarnessError(AssertionError):
    """A step of an end-to-end test failed; the message says which and why."""


def check(condition, message):
    """Fails the test with `message` unless `condition` holds."""
    if not condition:
        raise HarnessError(message)


def run_test(main):
    """Runs a test's main(); a failed check ends the process with status 1 and its message."""
    try:
        main()
    except HarnessError as error:
        print(f"FAIL: {error}", file=sys.stderr)
        sys.exit(1)


def program_path(argv=None):
    """The program to test: argv[1] when given, else $SWEEPGRAPH_BIN. Fails if it is not executable."""
    argv = sys.argv if argv is None else argv
    candidates = [a for a in argv[1:2] if not a.startswith("-")] or [os.environ.get("SWEEPGRAPH_BIN", "")]
    path = candidates[0]
    if not path:
        raise HarnessError("no program given: pass its path as the first argument or set SWEEPGRAPH_BIN")
    path = os.path.abspath(path)
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise HarnessError(f"the program {path} does not exist or is not executable")
    return path


def artifacts_dir():
    """Where screenshots, captures and the program's output go: $SWEEPGRAPH_E2E_ARTIFACTS (kept),
    else a temp folder that is removed when the tests end."""
    global _artifacts
    if _artifacts is None:
        kept = os.environ.get("SWEEPGRAPH_E2E_ARTIFACTS")
        if kept:
            os.makedirs(kept, exist_ok=True)
            _artifacts = kept
        else:
            _artifacts = tempfile.mkdtemp(prefix="sweepgraph-e2e-")
            _temporary.append(_artifacts)
    return _artifacts


def use_artifacts_dir(path):
    """Puts what follows into `path` instead."""
    global _artifacts
    _artifacts = path


_artifacts = None
_temporary = []


def run(args, timeout=10, check=True, input=None, cwd=None, env=None):
    """Runs a command (in cwd, with env, when given) and returns its stdout; fails on a timeout or,
    with check, on a non-zero exit."""
    try:
        done = subprocess.run(args, input=input, capture_output=True, timeout=timeout, cwd=cwd, env=env)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"{' '.join(map(str, args))} did not finish within {timeout} s") from None
    except FileNotFoundError:
        raise HarnessError(f"{args[0]} is not installed (see scripts/install-deps.sh)") from None
    if check and done.returncode != 0:
        raise HarnessError(f"{' '.join(map(str, args))} failed with {done.returncode}: "
                           f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout.decode(errors="replace")


# --- waiting ---------------------------------------------------------------------------------------

def wait_until(predicate, timeout, what, interval=0.05):
    """Polls predicate() until it returns something truthy, and returns that.

    Exceptions from predicate count as "not yet"; the last one is named if time runs out."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = predicate()
            if result:
                return result
        except HarnessError:
            raise
        except Exception as error:  # the thing polled for may not exist yet
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise HarnessError(f"timed out after {timeout} s waiting for {what}{detail}")
        _deliver_events()
        time.sleep(interval)


def pause(seconds):
    """Waits while still delivering events to listeners; for letting an effect happen."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        _deliver_events()
        time.sleep(min(0.02, max(0.0, deadline - time.monotonic())))


_event_pumps = []


def deliver_events_while_waiting(pump):
    """Has wait_until() and pause() call pump() between their looks, so that listeners hear of
    events while a test waits (the accessibility module asks for it once it is in use)."""
    if pump not in _event_pumps:
        _event_pumps.append(pump)


def _deliver_events():
    for pump in _event_pumps:
        pump()


# --- what a test starts ----------------------------------------------------------------------------

class Started:
    """Something a test starts and stops: `with Thing() as thing:` starts it unless it was started,
    and stops it on the way out."""

    def __enter__(self):
        return self if self.process else self.start()

    def __exit__(self, *exc):
        self.stop()
        return False


def ready_or_stopped(thing, ready):
    """Runs ready(), which waits for `thing`, just started, to be ready; if that fails, stops thing
    and lets the failure through. Returns thing."""
    try:
        ready()
    except HarnessError:
        thing.stop()
        raise
    return thing


def stop_at_exit(thing):
    """Has thing.stop() called when the tests end, however they end, unless stopped(thing) came
    first. What started last is stopped first."""
    _live[id(thing)] = thing


def stopped(thing):
    """thing is being stopped: nothing left to do for it at the end."""
    _live.pop(id(thing), None)


def stop_process(process, sig=signal.SIGTERM, timeout=5, group=False, nudge=None):
    """Ends a process started with subprocess.Popen and reaps it; returns its exit code.

    Unless it has ended already: sends it `sig` (with group, to its whole process group), calls
    nudge() when given, and waits up to `timeout` seconds before it kills it. With group, whatever
    else is left in its group is killed too."""
    def send(sig):
        try:
            if group:
                os.killpg(process.pid, sig)
            else:
                process.send_signal(sig)
        except ProcessLookupError:
            pass

    if process.poll() is None:
        send(sig)
        if nudge is not None:
            nudge()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            send(signal.SIGKILL)
    if group:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    return process.wait(5)


_live = {}  # what tests started and did not stop, in the order they started it


def _clean_up():
    """Whatever a test left running is stopped when the tests end, however they end."""
    for thing in reversed(list(_live.values())):
        try:
            thing.stop()
        except Exception:
            pass
    for folder in _temporary:
        shutil.rmtree(folder, ignore_errors=True)


def _on_signal(signum, frame):
    sys.exit(128 + signum)  # atexit then runs _clean_up


atexit.register(_clean_up)
signal.signal(signal.SIGTERM, _on_signal)
