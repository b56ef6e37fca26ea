#!/usr/bin/python3
"""Offline copies of builds side by side on one site, and a new build's download, in each engine.

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_offline_builds.py [PAGE_DIR] [ENGINE...]

ENGINE: chromium, firefox or webkitgtk (default: $SWEEPGRAPH_BROWSER's, else all three).

Checks that the built sweepgraph.js names no folder of the machine that built it, then serves
two copies of the page on one site, at /stable/ and at /beta/, and in each engine checks that:
  - after a visit to each, each has its offline copy: a cache holding its every file;
  - a new build at /beta/ (one file changed and the worker written again, as the build writes
    it) downloads only the file that changed and the worker, and once it has taken over, /beta/
    has one offline copy, the new build's, holding every file;
  - /stable/'s offline copy is there all the while, whole.
Exits 1 and says what failed, if anything did.
"""

import functools
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from engines import engines_to_run, open_browser
from harness import LAUNCHED, PAGE_DIR, ROOT, QuietHandler, check, page_text, report, serve

WORKER = "service-worker.js"

# Every cache of the site: {name: [the paths of the requests it holds]}.
CACHES = """(async () => {
  const held = {};
  for (const name of await caches.keys())
    held[name] = (await (await caches.open(name)).keys()).map(r => new URL(r.url).pathname).sort();
  return held;
})()"""

# Asks the page's worker registration for the worker on the server, and waits until a new one has
# installed (true) or none came (false).
UPDATE = """navigator.serviceWorker.getRegistration().then(r => r.update().then(() =>
  new Promise(done => { const w = r.installing || r.waiting;
    if (!w || w.state === 'installed') return done(!!r.waiting);
    w.addEventListener('statechange', () => w.state === 'installed' && done(true)); })))"""


def settle(browser, promise, timeout=20):
    """The value a promise of the page's settles to, in any engine; None if it does not in time."""
    browser.evaluate("(() => { window.settled = undefined; Promise.resolve(%s).then("
                     "v => { window.settled = {value: v}; }, e => { window.settled = {error: String(e)}; });"
                     " return true; })()" % promise)
    settled = browser.wait_for("window.settled", timeout)
    if settled and "error" in settled:
        raise RuntimeError("%s: %s" % (promise, settled["error"]))
    return settled["value"] if settled else None


def page_files(folder):
    """Every file of the page but the worker itself, as paths inside the folder."""
    found = []
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.relpath(os.path.join(top, name), folder).replace(os.sep, "/")
            if path != WORKER:
                found.append(path)
    return sorted(found)


class Site:
    """Copies of the page at /stable/ and /beta/ of one site on 127.0.0.1, with the paths asked for."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="sweepgraph-builds-")
        for place in ("stable", "beta"):
            shutil.copytree(PAGE_DIR, os.path.join(self.root, place))
        self.asked = []
        lock = threading.Lock()
        asked = self.asked

        class Handler(QuietHandler):
            def do_GET(self):
                with lock:
                    asked.append(self.path.split("?")[0])
                super().do_GET()

        self.server = serve(self.root, functools.partial(Handler, directory=self.root))
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def files(self, place):
        return ["/%s/%s" % (place, f) for f in page_files(os.path.join(self.root, place))]

    def new_build(self, place):
        folder = os.path.join(self.root, place)
        with open(os.path.join(folder, "index.html"), "a") as page:
            page.write("<!-- a new build -->\n")
        subprocess.run(["cmake", "-DPAGE_DIR=" + folder,
                        "-DTEMPLATE=" + os.path.join(ROOT, "platform", "web", "page", WORKER + ".in"),
                        "-DFILES=" + ",".join(page_files(folder)), "-P",
                        os.path.join(ROOT, "cmake", "ServiceWorker.cmake")], check=True, capture_output=True)

    def close(self):
        self.server.shutdown()
        shutil.rmtree(self.root, ignore_errors=True)


def copies(browser, site, place, timeout=30):
    """The names of the caches that hold exactly every file of the copy at `place`, once there
    is one (or when `timeout` is over)."""
    expected = site.files(place)
    deadline = time.monotonic() + timeout
    while True:
        held = settle(browser, CACHES) or {}
        found = sorted(name for name, paths in held.items() if paths == expected)
        if found or time.monotonic() > deadline:
            return found, held
        time.sleep(0.2)


def holding_any(held, place):
    return sorted(name for name, paths in held.items() if any(p.startswith("/%s/" % place) for p in paths))


def visit(browser, url):
    browser.navigate(url)
    return bool(browser.wait_for(LAUNCHED, 30))


def one_engine(engine):
    site = Site()
    browser = open_browser(engine, width=320, height=480, ratio=1)
    try:
        if not check(visit(browser, site.url + "stable/"), "%s: the page at /stable/ launches" % engine):
            return
        stable, held = copies(browser, site, "stable")
        check(len(stable) == 1, "%s: /stable/ has its offline copy (%s)" % (engine, stable or held))
        check(visit(browser, site.url + "beta/"), "%s: the page at /beta/ launches" % engine)
        beta, held = copies(browser, site, "beta")
        check(len(beta) == 1, "%s: /beta/ has its offline copy (%s)" % (engine, beta or held))
        kept, held = copies(browser, site, "stable", timeout=2)
        check(kept == stable, "%s: /stable/'s copy is still there, whole, after /beta/'s (%s)" % (engine, kept or held))

        site.new_build("beta")
        del site.asked[:]
        installed = settle(browser, UPDATE, 30)
        asked = sorted(set(site.asked))
        check(bool(installed), "%s: /beta/'s new build's worker installs" % engine)
        check(asked == ["/beta/index.html", "/beta/" + WORKER],
              "%s: it downloads only the file that changed and the worker (%s)" % (engine, asked))

        browser.navigate("about:blank")
        check(visit(browser, site.url + "beta/"), "%s: /beta/'s new build launches" % engine)
        renewed, held = copies(browser, site, "beta")
        check(len(renewed) == 1 and renewed != beta and holding_any(held, "beta") == renewed,
              "%s: /beta/ has one offline copy, the new build's, whole (%s, was %s)" % (engine, renewed or held, beta))
        kept, held = copies(browser, site, "stable", timeout=2)
        check(kept == stable, "%s: /stable/'s copy is still there, whole, after /beta/'s new build (%s)"
              % (engine, kept or held))
    finally:
        browser.close()
        site.close()


def main():
    text = page_text("sweepgraph.js")
    if text is None:
        return 1
    folders = {os.path.realpath(ROOT), os.path.realpath(PAGE_DIR)}
    named = sorted(folder for folder in folders if folder in text)
    check(not named, "sweepgraph.js names no folder of the machine that built it (%s)" % named)

    engines = engines_to_run(sys.argv[2:])
    for engine in engines:
        one_engine(engine)
    return report("Builds at two places of one site keep their own offline copies, and a new build "
                  "downloads only what changed, in %s." % ", ".join(engines))


if __name__ == "__main__":
    sys.exit(main())
