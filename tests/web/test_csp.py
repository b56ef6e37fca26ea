#!/usr/bin/python3
"""The page under its own Content-Security-Policy, in each browser engine.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_csp.py [PAGE_DIR] [ENGINE...]

ENGINE: chromium, firefox or webkitgtk (default: $SWEEPGRAPH_BROWSER's, else all three).

Checks that the page's index.html carries the policy
    default-src 'self'; script-src 'self' 'wasm-unsafe-eval'
as a meta tag, and has no inline script, no style element and no style attribute (which the policy
would refuse). Then, in each engine, with the page served as it is built and a watcher of the
policy's violations (a script file of this test's, put in just after the policy's tag) that:
  - the launch picture shows, loaded from the page's own files;
  - the page launches and draws its curve;
  - it responds: "0.5" typed in the field moves the slider to 0.5 and redraws the curve;
  - no violation of the policy was reported all the while;
  - the policy is in force: code made from a string and an inline script are refused, and both
    are reported as violations (so the watcher sees them).
"""

import functools
import os
import re
import sys
from html.parser import HTMLParser

from engines import engines_to_run, open_browser, type_constant
from harness import CURVE_PIXELS, LAUNCHED, PAGE_DIR, QuietHandler, after_frames, check, curve_picture, \
    element, page_text, report, serve

POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"
POLICY_TAG = re.compile(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">')
WATCHER = "/csp-watch.js"
# Records every violation of the page's policy from the start, and tries the two things the policy
# refuses when asked to.
WATCHER_SCRIPT = b"""'use strict';
window.cspViolations = [];
document.addEventListener('securitypolicyviolation', function (e) {
  window.cspViolations.push(e.violatedDirective + ' ' + e.blockedURI);
});
// In a task of the page's own: a browser's driver may let code it runs itself make code from strings.
window.cspTry = function () {
  setTimeout(function () {
    let evalRefused = false;
    try { (0, eval)('1'); } catch (e) { evalRefused = e instanceof EvalError; }
    const inline = document.createElement('script');
    inline.textContent = 'window.inlineScriptRan = true;';
    document.head.appendChild(inline);
    window.cspRefused = [evalRefused, !window.inlineScriptRan];
  }, 0);
  return true;
};
"""


class PageSources(HTMLParser):
    """What of index.html the policy would refuse: inline scripts and styles."""

    def __init__(self):
        super().__init__()
        self.inline = []
        self.in_script = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "script":
            self.in_script = "src" not in attrs
            if self.in_script:
                self.inline.append("a script without src")
        if tag == "style":
            self.inline.append("a style element")
        if "style" in attrs:
            self.inline.append("a style attribute on <%s>" % tag)
        if any(name.startswith("on") for name in attrs):
            self.inline.append("an event handler attribute on <%s>" % tag)


def watched_handler(folder):
    """The page's folder served as it is, but for index.html with the watcher's script put in
    just after the policy's tag, and the watcher's script itself."""

    class Handler(QuietHandler):
        def do_GET(self):
            path = self.path.split("?")[0]
            if path == WATCHER:
                return self.send_bytes(WATCHER_SCRIPT, "text/javascript")
            if path in ("/", "/index.html"):
                with open(os.path.join(folder, "index.html"), "rb") as f:
                    page = f.read().decode("utf-8")
                tag = POLICY_TAG.search(page)
                page = page[:tag.end()] + '\n<script src="%s"></script>' % WATCHER + page[tag.end():]
                return self.send_bytes(page.encode("utf-8"), "text/html; charset=utf-8")
            return super().do_GET()

        def send_bytes(self, body, kind):
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

    return functools.partial(Handler, directory=folder)


def one_engine(engine, url):
    browser = open_browser(engine, width=320, height=480, ratio=1)
    try:
        browser.navigate(url)
        picture = browser.wait_for("(() => { const p = document.querySelector('img');"
                                   " return p && p.complete && p.naturalWidth > 0"
                                   " && new URL(p.src).origin === location.origin ? p.src : null; })()", 30)
        check(bool(picture), "%s: the launch picture shows, from the page's own files (%s)" % (engine, picture))
        if not check(bool(browser.wait_for(LAUNCHED, 30)), "%s: the page launches under the policy" % engine):
            print("        the console: %s" % browser.console()[-5:])
            return
        after_frames(browser)
        pixels = browser.evaluate(CURVE_PIXELS)
        check(pixels > 200, "%s: the graph shows its curve (%d pixels of its grey)" % (engine, pixels))

        before = curve_picture(browser)
        type_constant(browser, "0.5")
        shown = browser.evaluate("[%s.value, +%s.value]" % (element("valueField"), element("slider")))
        check(shown == ["0.5", 0.5], "%s: \"0.5\" typed moves the slider to 0.5 (%s)" % (engine, shown))
        check(curve_picture(browser) != before, "%s: the curve is drawn again for the new constant" % engine)

        violations = browser.evaluate("window.cspViolations")
        check(violations == [], "%s: no violation of the policy was reported (%s)" % (engine, violations))
        browser.evaluate("window.cspTry()")
        refused = browser.wait_for("window.cspRefused", 5)
        check(refused == [True, True], "%s: the policy is in force: code from a string and an inline script "
              "are refused (%s)" % (engine, refused))
        reported = browser.wait_for("window.cspViolations.length >= 2 && window.cspViolations", 5)
        check(bool(reported), "%s: and both are reported as violations (%s)"
              % (engine, browser.evaluate("window.cspViolations")))
    finally:
        browser.close()


def main():
    page = page_text("index.html")
    if page is None:
        return 1
    policies = POLICY_TAG.findall(page)
    if not check(policies == [POLICY], "index.html carries the policy %r as a meta tag (%s)" % (POLICY, policies)):
        return report("")
    sources = PageSources()
    sources.feed(page)
    check(sources.inline == [], "index.html has no inline script or style (%s)" % sources.inline)

    server = serve(PAGE_DIR, watched_handler(PAGE_DIR))
    try:
        for engine in engines_to_run(sys.argv[2:]):
            one_engine(engine, "http://127.0.0.1:%d/" % server.server_address[1])
    finally:
        server.shutdown()
    return report("The page works under its Content-Security-Policy in %s." % ", ".join(engines_to_run(sys.argv[2:])))


if __name__ == "__main__":
    sys.exit(main())
