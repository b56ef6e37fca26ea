"""What the browser tests share: Chromium started headless (or with a window on the session's
display), spoken to over the DevTools protocol with real keys and clicks, and the page served on
127.0.0.1 on a free port. Debian's chromium and python3-websocket; nothing is downloaded.
"""

import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

try:
    import websocket
except ImportError:
    # Debian's python3-websocket, for a python3 other than Debian's own on the PATH.
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
# The page as `make web` leaves it, or the folder the first argument names.
PAGE_DIR = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "web")

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    if not condition:
        failures.append(what)
    return condition


def report(done):
    """The test's exit status: 1, with every check that failed, or 0 and `done`."""
    if failures:
        print("\n%d check(s) failed:" % len(failures))
        for f in failures:
            print("  - " + f)
        return 1
    print("\n" + done)
    return 0


def page_text(name):
    """The text of a file of the built page, or None, having said so, if there is no page."""
    path = os.path.join(PAGE_DIR, name)
    if not os.path.isfile(path):
        print("No page in %s: build it with `make web`." % PAGE_DIR)
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder, handler=None):
    """The folder on 127.0.0.1 at a free port, by a handler of its own if given one."""
    handler = handler or functools.partial(QuietHandler, directory=folder)
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """Chromium with one page, spoken to over the DevTools protocol: headless, or with a window on
    the session's display (headless=False), with any further switches in `extra_args`."""

    def __init__(self, headless=True, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="sweepgraph-web-test-")
        args = ["chromium"] + (["--headless=new"] if headless else []) + [
                "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=320,480"] + list(extra_args) + ["about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = self._port()
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10) as answer:
            pages = [t for t in json.load(answer) if t["type"] == "page"]
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=30,
                                                  suppress_origin=True)
        self.next_id = 0

    def _port(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if os.path.exists(active):
                with open(active) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            time.sleep(0.05)
        raise RuntimeError("Chromium did not open its DevTools port")

    def send(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if "method" in message:
                self.on_event(message)
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})

    def on_event(self, message):
        """An event the browser sent while an answer was awaited; dropped unless a subclass keeps it."""

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        return None

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def key(self, key, code, key_code, text=None, shift=False):
        modifiers = 8 if shift else 0
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code, "modifiers": modifiers}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code, modifiers=modifiers)

    def type_text(self, text):
        keys = {".": ("Period", 190), "-": ("Minus", 189)}
        for ch in text:
            code, key_code = keys.get(ch, ("Digit" + ch, ord(ch)))
            self.key(ch, code, key_code, text=ch)

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
            shutil.rmtree(self.profile, ignore_errors=True)


def element(name):
    return "document.querySelector('[data-name=\"%s\"]')" % name


def centre(browser, name):
    box = browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element(name))
    return box[0], box[1]


# Counts the page's requests to wait for frames and the last one answered.
_FRAMES = """(() => { const asked = (window.__framesAsked = (window.__framesAsked || 0) + 1);
  requestAnimationFrame(() => requestAnimationFrame(() => { window.__framesSeen = asked; }));
  return asked; })()"""


def after_frames(browser, timeout=5):
    """Returns once the page has been through two animation frames from now: a canvas that the
    page draws anew in the next frame (as it does whatever an event asks to draw) shows it then.
    Any engine's browser (evaluate and wait_for)."""
    asked = browser.evaluate(_FRAMES)
    if not browser.wait_for("window.__framesSeen >= %d" % asked, timeout):
        raise RuntimeError("the page went through no animation frames in %g s" % timeout)


def curve_picture(browser):
    after_frames(browser)
    return browser.evaluate(element("graphingView") + ".querySelector('canvas').toDataURL()")




# Whether the page has launched: its screen is there and takes input, the launch picture gone.
LAUNCHED = ("(() => { const s = %s; return s && !s.hasAttribute('inert') && !document.querySelector('img'); })()"
            % element("screen"))

# Pixels of the curve's grey on the graph's canvases.
CURVE_PIXELS = """[...%s.querySelectorAll('canvas')].reduce((n, c) => {
  if (!c.width || !c.height) return n;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  for (let i = 0; i < d.length; i += 4)
    if (d[i + 3] > 200 && Math.abs(d[i] - 128) < 12 && d[i] === d[i + 1] && d[i + 1] === d[i + 2]) n++;
  return n;
}, 0)""" % element("graphingView")
