#!/usr/bin/python3
"""The browser build as a user meets it: the page in headless Chromium, driven over the DevTools
protocol with real keys and clicks.

    python3 tests/web/page_test.py [PAGE_DIR]     (default: build/web, as `make web` leaves it)

Serves the page on 127.0.0.1 (a free port), loads it, and checks that:
  - the launch holds the page for its pause: the launch picture covers the screen and the screen
    takes no input until 3 s of page time have passed, then the main screen shows;
  - typing "0.5" into the constant's field with key events moves the slider to 0.5, leaves the
    field's text as typed, and redraws the curve;
  - a click on Run starts the sweep: the field's text changes tick by tick, by 0.005 a tick, the
    slider following it, and Run gives way to Stop.
Exits 1 and says what failed, if anything did.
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

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what)
    if not condition:
        failures.append(what)
    return condition


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    """Headless Chromium with one page, spoken to over the DevTools protocol."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="sweepgraph-web-test-")
        args = ["chromium", "--headless=new", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=320,480", "about:blank"]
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
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})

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

    def key(self, key, code, key_code, text=None):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)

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


def curve_picture(browser):
    return browser.evaluate(element("graphingView") + ".querySelector('canvas').toDataURL()")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "web")
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("No page in %s: build it with `make web`." % folder)
        return 1
    server = serve(folder)
    browser = Browser()
    try:
        browser.send("Page.enable")
        browser.send("Page.navigate", url="http://127.0.0.1:%d/" % server.server_address[1])

        # The launch: the screen is there, held under the launch picture, for 3 s of page time.
        shown = browser.wait_for("(() => { const s = %s; return s && %s && s.hasAttribute('inert')"
                                 " ? performance.now() : 0; })()" % (element("screen"), element("valueField")),
                                 30)
        if not check(bool(shown), "the page launches and shows the launch picture over its screen"):
            failure = browser.evaluate("(%s || {}).textContent" % element("launch-failure"))
            if failure:
                print("        the page says: " + failure)
            return 1
        # The page is first seen once the launch has returned, which is when its pause began: a
        # click on Run meanwhile must find nothing to press.
        x, y = centre(browser, "stopWatch")
        browser.click(x, y)
        released = browser.wait_for("(() => !%s.hasAttribute('inert') && !document.querySelector('img')"
                                    " ? performance.now() : 0)()" % element("screen"), 30)
        check(bool(released), "the launch picture goes and the screen takes input after the pause")
        if released:
            held = released - shown
            check(2900.0 <= held <= 3600.0, "the launch held the page for 3 s of page time (%.0f ms)" % held)
        run_shown = browser.evaluate("getComputedStyle(%s).display" % element("stopWatch"))
        check(run_shown == "block", "a click during the pause pressed nothing (Run is still there)")

        field = browser.evaluate(element("valueField") + ".value")
        check(field == "1.00000", "the field shows the interface file's text (%r)" % field)
        before = curve_picture(browser)

        # C by the keyboard: click into the field, clear it, type 0.5.
        x, y = centre(browser, "valueField")
        browser.click(x, y)
        browser.key("End", "End", 35)
        for _ in range(len(field)):
            browser.key("Backspace", "Backspace", 8)
        browser.type_text("0.5")
        field = browser.evaluate(element("valueField") + ".value")
        check(field == "0.5", "the field keeps the text as typed (%r)" % field)
        slider = browser.evaluate(element("slider") + ".value")
        check(slider is not None and abs(float(slider) - 0.5) < 1e-6,
              "the slider moved to the typed value (%r)" % slider)
        check(curve_picture(browser) != before, "the curve was redrawn for the new constant")

        # Run, with a click: the sweep steps C by 0.005 a tick from 0.5.
        x, y = centre(browser, "stopWatch")
        browser.click(x, y)
        samples = []
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            samples.append(browser.evaluate("[%s.value, %s.value]" % (element("valueField"), element("slider"))))
            time.sleep(0.03)
        texts = [s[0] for s in samples]
        distinct = []
        for t in texts:
            if not distinct or distinct[-1] != t:
                distinct.append(t)
        check(len(distinct) >= 10, "the field's text changes tick by tick during the run (%d texts)" % len(distinct))
        well_formed = all(len(t.split(".")[-1]) == 5 for t in distinct[1:])
        check(well_formed, "each tick writes C with five decimals (%s)" % ", ".join(distinct[:6]))
        steps = []
        for a, b in zip(distinct, distinct[1:]):
            ticks = (float(b) - float(a)) / 0.005
            steps.append(abs(ticks - round(ticks)) < 1e-3 and round(ticks) != 0)
        check(all(steps), "the text moves by whole ticks of 0.005")
        check(all(abs(float(f) - float(s)) < 0.0051 for f, s in samples[1:]),
              "the slider follows the field during the run")
        hidden = browser.evaluate("[getComputedStyle(%s).display, getComputedStyle(%s).display]"
                                  % (element("stopWatch"), element("stopWatch2")))
        check(hidden == ["none", "block"], "Run gave way to Stop (%r)" % hidden)
    finally:
        browser.close()
        server.shutdown()

    if failures:
        print("\n%d check(s) failed:" % len(failures))
        for f in failures:
            print("  - " + f)
        return 1
    print("\nThe page works as a user meets it.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
