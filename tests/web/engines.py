"""The page in any of three browser engines, behind one small interface:

    browser = open_browser("firefox", width=320, height=480, ratio=1)
    browser.navigate(url)                  # waits until the page has loaded
    browser.evaluate("document.title")     # an expression's value, as JSON gives it
    browser.wait_for(expression, timeout)  # its first true value, or None
    browser.press("Tab", shift=True)       # one key press, by its DOM key name
    browser.type_text("0.5")
    browser.click(x, y)                    # a mouse click at CSS pixels in the viewport
    browser.screenshot()                   # the viewport as PNG bytes
    browser.set_viewport(390, 844, 3)      # CSS size and device pixel ratio
    browser.console()                      # the page's console lines so far
    browser.close()

- "chromium": Debian's Chromium over the DevTools protocol (harness.Browser underneath).
- "firefox": Firefox ESR over WebDriver BiDi, which it has built in. With a window on the session's
  display, under a window manager (openbox, started here when none runs) and given one real X
  click in the page: without these Firefox never has the keyboard focus on a bare X server, and
  keys and focus events do nothing.
- "webkitgtk": WebKitGTK through WebKitWebDriver and selenium, in a small window of our own
  (webkit_browser.py) so that the window may take any size. Its device pixel ratio is GDK_SCALE,
  fixed when the browser starts: pass it to open_browser.

Which engine a test uses: the argument, else $SWEEPGRAPH_BROWSER, else Chromium; a test that runs
in each engine runs in those named on its command line, else in $SWEEPGRAPH_BROWSER's, else in all
three (engines_to_run). Every engine
needs the session's display except headless Chromium. Debian's packages only: chromium,
firefox-esr, webkit2gtk-driver and gir1.2-webkit2-4.1, python3-selenium, python3-websocket,
openbox, xdotool.
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from harness import Browser, HERE, PAGE_DIR, element, report, serve

try:
    import websocket
except ImportError:
    sys.path.append("/usr/lib/python3/dist-packages")
    import websocket

ENGINES = ("chromium", "firefox", "webkitgtk")

# Keys by their DOM names: (DevTools code, Windows key code, text) and WebDriver's code point.
KEYS = {
    "Tab": ("Tab", 9, None, "\ue004"), "Enter": ("Enter", 13, "\r", "\ue007"),
    "Escape": ("Escape", 27, None, "\ue00c"), " ": ("Space", 32, " ", "\ue00d"),
    "Backspace": ("Backspace", 8, None, "\ue003"), "Delete": ("Delete", 46, None, "\ue017"),
    "ArrowLeft": ("ArrowLeft", 37, None, "\ue012"), "ArrowUp": ("ArrowUp", 38, None, "\ue013"),
    "ArrowRight": ("ArrowRight", 39, None, "\ue014"), "ArrowDown": ("ArrowDown", 40, None, "\ue015"),
    "PageUp": ("PageUp", 33, None, "\ue00e"), "PageDown": ("PageDown", 34, None, "\ue00f"),
    "Home": ("Home", 36, None, "\ue011"), "End": ("End", 35, None, "\ue010"),
}
SHIFT = "\ue008"


def chosen_engine(engine=None):
    engine = engine or os.environ.get("SWEEPGRAPH_BROWSER") or "chromium"
    if engine not in ENGINES:
        raise SystemExit("unknown browser engine %r (one of %s)" % (engine, ", ".join(ENGINES)))
    return engine


def engines_to_run(argv):
    """The engines a test that can run in each is to run in: those named among its arguments,
    else the one $SWEEPGRAPH_BROWSER names, else all three."""
    named = [a for a in argv if a in ENGINES]
    if named:
        return named
    if os.environ.get("SWEEPGRAPH_BROWSER"):
        return [chosen_engine()]
    return list(ENGINES)


def run_in_engines(one_engine, done):
    """A test's whole run in each engine it is to run in: the page served once, one_engine(engine,
    url) called for each, and the exit status with every check that failed, or 0 and `done` (said
    of the engines)."""
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        print("No page in %s: build it with `make web`." % PAGE_DIR)
        return 1
    engines = engines_to_run(sys.argv[2:])
    server = serve(PAGE_DIR)
    try:
        for engine in engines:
            one_engine(engine, "http://127.0.0.1:%d/" % server.server_address[1])
    finally:
        server.shutdown()
    return report(done % ", ".join(engines))


def reader_engines(among=ENGINES):
    """For a test that listens on the session's accessibility bus: the engines it is to run in
    (those of `among` named among its arguments, else all of them), once the page and the display are there; every
    engine then puts its page on the bus."""
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        raise SystemExit("No page in %s: build it with `make web`." % PAGE_DIR)
    if not os.environ.get("DISPLAY"):
        raise SystemExit("no DISPLAY: run inside scripts/headless-session.sh")
    # Firefox and GTK turn their accessibility on for a desktop that asks for it.
    os.environ["GNOME_ACCESSIBILITY"] = "1"
    return [a for a in sys.argv[2:] if a in among] or list(among)


def open_browser(engine=None, width=320, height=480, ratio=1, window=None, accessibility=False):
    """The chosen engine with one empty page whose viewport is width × height CSS pixels at `ratio`.
    window: whether the browser has a window on the display (Chromium headless otherwise; the
    other engines always have one). accessibility: the page's accessibility tree on the session's
    AT-SPI bus, as a screen reader finds it (WebKitGTK always has it there; Chromium then has a
    window)."""
    engine = chosen_engine(engine)
    if engine == "chromium":
        browser = ChromiumPage(headless=not (window or accessibility),
                               extra_args=["--force-renderer-accessibility"] if accessibility else [])
    elif engine == "firefox":
        browser = FirefoxPage(accessibility)
    else:
        browser = WebKitPage(ratio, width, height)
    try:
        browser.set_viewport(width, height, ratio)
    except BaseException:
        browser.close()
        raise
    return browser


def type_constant(browser, text):
    """Types `text` into the constant's field as a user does, in any engine: a click in the field,
    End, a Backspace for each character it holds, then the text."""
    x, y = browser.evaluate("(() => { const r = %s.getBoundingClientRect();"
                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % element("valueField"))
    browser.click(x, y)
    browser.press("End")
    for _ in range(len(browser.evaluate(element("valueField") + ".value"))):
        browser.press("Backspace")
    browser.type_text(text)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(condition, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(interval)
    return None


class Page:
    """What the engines share: waiting on an expression, typing text."""

    engine = None

    def wait_for(self, expression, timeout):
        return wait_until(lambda: self.evaluate(expression), timeout)

    def type_text(self, text):
        for ch in text:
            self.press(ch)

    def as_json(self, expression):
        # Every engine hands back plain JSON values the same way.
        return "JSON.stringify((%s) ?? null)" % expression


class ChromiumPage(Browser, Page):
    engine = "chromium"

    def __init__(self, headless=True, extra_args=()):
        self.console_lines = []
        Browser.__init__(self, headless=headless, extra_args=extra_args)
        self.send("Page.enable")
        self.send("Runtime.enable")

    def on_event(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            words = [str(a.get("value", a.get("description", ""))) for a in message["params"]["args"]]
            self.console_lines.append(" ".join(words))

    def navigate(self, url):
        self.send("Page.navigate", url=url)
        wait_until(lambda: self.evaluate("location.href === %s && document.readyState === 'complete'"
                                         % json.dumps(url)), 30)

    def press(self, key, shift=False):
        if key in KEYS:
            code, key_code, text, _ = KEYS[key]
        else:
            code = {".": "Period", "-": "Minus"}.get(key, "Digit" + key if key.isdigit() else "Key" + key.upper())
            key_code, text = {".": 190, "-": 189}.get(key, ord(key.upper())), key
        self.key(key, code, key_code, text, shift)

    def screenshot(self):
        return base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"])

    def set_viewport(self, width, height, ratio=1):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=False)

    def console(self):
        return list(self.console_lines)


class WindowManager:
    """openbox on the session's display, unless a window manager already runs there; ended with
    the browser that started it."""

    def __init__(self):
        self.process = None
        if not os.environ.get("DISPLAY"):
            raise SystemExit("no DISPLAY: run inside scripts/headless-session.sh")
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        if "window id" in probe.stdout:
            return
        self.process = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        ready = wait_until(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout, 10)
        if not ready:
            raise RuntimeError("openbox did not start")

    def close(self):
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


# Firefox's preferences for a test profile: no first-run pages, no updates or reports, no
# asking to be the default browser; every page may play sound at once.
FIREFOX_PREFS = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.auto": False,
    "browser.tabs.warnOnClose": False,
    "media.autoplay.default": 0,
    "media.autoplay.blocking_policy": 0,
}


class FirefoxPage(Page):
    engine = "firefox"

    def __init__(self, accessibility=False):
        self.window_manager = WindowManager()
        self.profile = tempfile.mkdtemp(prefix="sweepgraph-firefox-")
        self.process = None
        self.console_lines = []
        self.focused = False
        try:
            with open(os.path.join(self.profile, "user.js"), "w") as prefs:
                for name, value in FIREFOX_PREFS.items():
                    prefs.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
            port = free_port()
            self.process = subprocess.Popen(
                ["firefox-esr", "--no-remote", "--new-instance", "--profile", self.profile,
                 "--remote-debugging-port", str(port), "about:blank"],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                # Without a screen reader running, Firefox builds its accessibility tree when asked.
                env=dict(os.environ, GNOME_ACCESSIBILITY="1") if accessibility else None)
            listening = threading.Event()

            def read_output():
                for line in self.process.stdout:
                    if "WebDriver BiDi listening" in line:
                        listening.set()

            threading.Thread(target=read_output, daemon=True).start()
            if not listening.wait(60):
                raise RuntimeError("Firefox did not open its WebDriver BiDi port")
            self.socket = websocket.create_connection("ws://127.0.0.1:%d/session" % port, timeout=30,
                                                      suppress_origin=True)
            self.next_id = 0
            self.send("session.new", capabilities={"alwaysMatch": {"unhandledPromptBehavior": "ignore"}})
            self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
            self.send("session.subscribe", events=["log.entryAdded"])
        except BaseException:
            self.close()
            raise

    def send(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("type") == "event":
                if message.get("method") == "log.entryAdded":
                    self.console_lines.append(message["params"].get("text") or "")
                continue
            if message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s %s" % (method, message.get("error"), message.get("message")))
                return message.get("result", {})

    def navigate(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")
        if not self.focused:
            self.take_focus()

    def take_focus(self):
        """One real click in the page, through the X server: the first one gives Firefox the
        keyboard. In the viewport's top left corner, where the page has its margin."""
        x, y = self.evaluate("[mozInnerScreenX, mozInnerScreenY]")
        subprocess.run(["xdotool", "mousemove", str(int(x) + 2), str(int(y) + 2), "click", "1"], check=True)
        self.focused = bool(wait_until(lambda: self.evaluate("document.hasFocus()"), 10))
        if not self.focused:
            raise RuntimeError("Firefox's page did not take the keyboard focus")

    def evaluate(self, expression):
        answer = self.send("script.evaluate", expression=self.as_json(expression), awaitPromise=False,
                           target={"context": self.context})
        if answer.get("type") == "exception":
            raise RuntimeError("%s: %s" % (expression, answer["exceptionDetails"].get("text")))
        return json.loads(answer["result"]["value"])

    def actions(self, *sources):
        self.send("input.performActions", context=self.context, actions=list(sources))

    def press(self, key, shift=False):
        value = KEYS[key][3] if key in KEYS else key
        steps = [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        if shift:
            steps = [{"type": "keyDown", "value": SHIFT}] + steps + [{"type": "keyUp", "value": SHIFT}]
        self.actions({"type": "key", "id": "keyboard", "actions": steps})

    def click(self, x, y):
        self.actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                      "actions": [{"type": "pointerMove", "x": int(round(x)), "y": int(round(y))},
                                  {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]})

    def screenshot(self):
        return base64.b64decode(self.send("browsingContext.captureScreenshot", context=self.context)["data"])

    def set_viewport(self, width, height, ratio=1):
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=ratio)

    def console(self):
        self.send("script.evaluate", expression="0", awaitPromise=False, target={"context": self.context})
        return list(self.console_lines)

    def close(self):
        try:
            if getattr(self, "socket", None):
                try:
                    self.send("browser.close")
                except Exception:
                    pass
                self.socket.close()
        finally:
            if self.process:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.window_manager.close()
            shutil.rmtree(self.profile, ignore_errors=True)


class WebKitPage(Page):
    engine = "webkitgtk"

    def __init__(self, ratio=1, width=320, height=480):
        sys.path.append("/usr/lib/python3/dist-packages")
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options

        if not os.environ.get("DISPLAY"):
            raise SystemExit("no DISPLAY: run inside scripts/headless-session.sh")
        self.ratio = ratio
        self.folder = tempfile.mkdtemp(prefix="sweepgraph-webkit-")
        # The driver's output, which the browser's (and so the page's console) goes to.
        self.console_file = os.path.join(self.folder, "driver.log")
        self.driver = None
        options = Options()
        options.binary_location = os.path.join(HERE, "webkit_browser.py")
        for argument in ("--scale=%d" % ratio, "--size=%dx%d" % (width, height), ):
            options.add_argument(argument)
        try:
            self.driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", port=free_port(),
                                              options=options,
                                              service_log_path=self.console_file)
        except BaseException:
            self.close()
            raise

    def navigate(self, url):
        self.driver.get(url)

    def evaluate(self, expression):
        return json.loads(self.driver.execute_script("return " + self.as_json(expression)))

    def press(self, key, shift=False):
        from selenium.webdriver.common.action_chains import ActionChains
        value = KEYS[key][3] if key in KEYS else key
        chain = ActionChains(self.driver)
        if shift:
            chain.key_down(SHIFT)
        chain.key_down(value).key_up(value)
        if shift:
            chain.key_up(SHIFT)
        chain.perform()

    def click(self, x, y):
        from selenium.webdriver.common.action_chains import ActionChains
        chain = ActionChains(self.driver)
        chain.w3c_actions.pointer_action.move_to_location(int(round(x)), int(round(y)))
        chain.w3c_actions.pointer_action.click()
        chain.perform()

    def screenshot(self):
        return self.driver.get_screenshot_as_png()

    def set_viewport(self, width, height, ratio=1):
        if ratio != self.ratio:
            raise ValueError("WebKitGTK's pixel ratio is fixed when it starts (%s here)" % self.ratio)
        self.driver.set_window_rect(width=width, height=height)
        inner = wait_until(lambda: self.evaluate("innerWidth === %d && innerHeight === %d" % (width, height)), 5)
        if not inner:
            raise RuntimeError("WebKitGTK's viewport did not take %d × %d" % (width, height))

    def console(self):
        prefix = "CONSOLE "
        try:
            with open(self.console_file, errors="replace") as f:
                lines = [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            return []
        # "CONSOLE LOG text", "CONSOLE ERROR text", ...: the text alone.
        return [line[len(prefix):].split(" ", 1)[-1] for line in lines if line.startswith(prefix)]

    def close(self):
        try:
            if self.driver:
                try:
                    self.driver.quit()
                except Exception:
                    pass
                if self.driver.service.process:
                    self.driver.service.stop()
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)
