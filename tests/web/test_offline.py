#!/usr/bin/python3
"""The page without a network: after one visit it opens again with its server gone, and it can be
added to a home screen.

    python3 tests/web/test_offline.py [PAGE_DIR]     (default: build/web, as `make web` leaves it)

Serves a copy of the page on 127.0.0.1 (a secure context, as a service worker needs) and checks
that:
  - the web app manifest parses with no errors and gives the name "Sweepgraph", standalone display
    and icons, each of which the page serves as a picture;
  - after the first visit the service worker is active and its cache holds every file of the
    page's folder;
  - a new build (one file changed and the worker written again, as the build writes it) is a new
    worker with a new cache, which takes over once no page of the old build is open, and the old
    cache is gone;
  - with the server stopped, a reload launches the page from the cache, the new build's, and shows
    the main screen with its curve.
Exits 1 and says what failed, if anything did.
"""

import functools
import json
import os
import shutil
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading

from harness import CURVE_PIXELS, LAUNCHED, Browser, PAGE_DIR, ROOT, QuietHandler, after_frames, check, element, report

WORKER = "service-worker.js"


class Server(socketserver.ThreadingTCPServer):
    """The page on 127.0.0.1, which can be stopped outright: the browser keeps connections open
    ahead of its requests, and one still open would answer a request after the server stopped."""

    daemon_threads = True

    def __init__(self, folder):
        super().__init__(("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
        self.connections = []
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def process_request(self, request, client_address):
        self.connections.append(request)
        super().process_request(request, client_address)

    def stop(self):
        self.shutdown()
        self.server_close()
        for connection in self.connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass  # closed already


def run_on_page(browser, promise, timeout=20):
    """The value of a promise the page keeps, or null if it is not kept within `timeout` seconds."""
    within = "Promise.race([%s, new Promise(r => setTimeout(() => r(null), %d))])" % (promise, timeout * 1000)
    result = browser.send("Runtime.evaluate", expression=within, awaitPromise=True, returnByValue=True)
    if "exceptionDetails" in result:
        raise RuntimeError("%s: %s" % (promise, result["exceptionDetails"]))
    return result["result"].get("value")


def page_files(folder):
    """Every file of the page but the worker itself, as paths inside the folder."""
    found = []
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.relpath(os.path.join(top, name), folder)
            if path != WORKER:
                found.append(path.replace(os.sep, "/"))
    return sorted(found)


# What the page's caches hold: {cache name: [paths inside the page's folder]}.
CACHES = """(async () => {
  const base = new URL('./', location).pathname;
  const held = {};
  for (const name of await caches.keys())
    held[name] = (await (await caches.open(name)).keys())
      .map(r => new URL(r.url).pathname.slice(base.length)).sort();
  return held;
})()"""

# The worker's address once it is active.
ACTIVE = """navigator.serviceWorker.ready.then(r => r.active.state === 'activated' ? r.active.scriptURL
  : new Promise(done => r.active.addEventListener('statechange', () => done(r.active.scriptURL))))"""


def wait_for_cache(browser, expected, timeout=30):
    """The one cache of the page's, once it holds `expected`; None if it does not in time."""
    held = {}
    for _ in range(int(timeout / 0.2)):
        held = run_on_page(browser, CACHES)
        ours = {name: files for name, files in held.items() if name.startswith("sweepgraph-")}
        if len(ours) == 1 and list(ours.values())[0] == expected:
            return list(ours.keys())[0]
        run_on_page(browser, "new Promise(r => setTimeout(r, 200))")
    print("        the caches hold: %s" % json.dumps(held))
    return None


def check_manifest(browser, url):
    answer = browser.send("Page.getAppManifest")
    check(answer.get("url", "").startswith(url), "the page names its manifest (%s)" % answer.get("url"))
    errors = answer.get("errors", [])
    check(not errors, "the manifest parses with no errors (%s)" % "; ".join(e.get("message", "") for e in errors))
    data = json.loads(answer.get("data") or "{}")
    check(data.get("name") == "Sweepgraph", "the manifest names the program (%r)" % data.get("name"))
    check(data.get("display") == "standalone", "the manifest asks for standalone display (%r)" % data.get("display"))
    icons = data.get("icons", [])
    check(any(i.get("type") == "image/svg+xml" for i in icons)
          and any(i.get("type") == "image/png" and int(i.get("sizes", "0x0").split("x")[0]) >= 144 for i in icons),
          "the manifest's icons are the drawing and a picture large enough for a home screen (%s)"
          % ", ".join(i.get("sizes", "?") for i in icons))
    served = run_on_page(browser, "Promise.all(%s.map(src => fetch(src).then(r => r.ok"
                         " && r.headers.get('Content-Type').startsWith('image/'))))" % json.dumps([i["src"] for i in icons]))
    check(bool(icons) and all(served), "the page serves every icon as a picture (%r)" % served)


def main():
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        print("No page in %s: build it with `make web`." % PAGE_DIR)
        return 1
    if not os.path.isfile(os.path.join(PAGE_DIR, WORKER)):
        check(False, "the page has its service worker (%s)" % WORKER)
        return 1
    # A copy, so that a new build can be made of it without touching the real one.
    work = tempfile.mkdtemp(prefix="sweepgraph-offline-")
    folder = os.path.join(work, "web")
    shutil.copytree(PAGE_DIR, folder)
    server = Server(folder)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    browser = Browser()
    try:
        browser.send("Page.enable")
        browser.send("Page.navigate", url=url)
        if not check(bool(browser.wait_for(LAUNCHED, 30)), "the page launches on its first visit"):
            return 1
        check_manifest(browser, url)

        active = run_on_page(browser, ACTIVE)
        check(bool(active) and active.endswith("/" + WORKER), "the service worker is active (%s)" % active)
        first = wait_for_cache(browser, page_files(folder))
        check(bool(first), "the worker's cache holds every file of the page (%d files)" % len(page_files(folder)))

        # A new build: one file changed, the worker written again as the build writes it.
        with open(os.path.join(folder, "index.html"), "a") as page:
            page.write("<!-- a new build -->\n")
        files = page_files(folder)
        subprocess.run(["cmake", "-DPAGE_DIR=" + folder,
                        "-DTEMPLATE=" + os.path.join(ROOT, "platform", "web", "page", WORKER + ".in"),
                        "-DFILES=" + ",".join(files), "-P", os.path.join(ROOT, "cmake", "ServiceWorker.cmake")],
                       check=True)
        waiting = run_on_page(browser, "navigator.serviceWorker.getRegistration().then(r => r.update().then(() =>"
                              " new Promise(done => { const w = r.installing || r.waiting;"
                              " if (!w || w.state === 'installed') return done(!!r.waiting);"
                              " w.addEventListener('statechange', () => w.state === 'installed' && done(true)); })))")
        check(bool(waiting), "the new build's worker installs and waits while the old build's page is open")
        # No page of the old build open: the new worker takes over at the next visit.
        browser.send("Page.navigate", url="about:blank")
        browser.wait_for("location.href === 'about:blank'", 10)
        browser.send("Page.navigate", url=url)
        browser.wait_for(LAUNCHED, 30)
        second = wait_for_cache(browser, page_files(folder))
        check(bool(second) and second != first,
              "the new build has a cache of its own in place of the old one (%s, was %s)" % (second, first))

        # Without the server.
        server.stop()
        server = None
        browser.evaluate("window.beforeReload = true")
        browser.send("Page.reload", ignoreCache=False)
        browser.wait_for("!window.beforeReload && document.readyState === 'complete'", 10)
        gone = run_on_page(browser, "fetch('not-kept?' + Math.random()).then(() => false, () => true)")
        check(bool(gone), "the server is gone: what the cache does not hold does not load")
        launched = browser.wait_for(LAUNCHED, 30)
        check(bool(launched), "with no server the page launches from the cache and shows its main screen")
        check(browser.evaluate("[...document.childNodes].some(n => n.nodeType === Node.COMMENT_NODE"
                               " && n.data.includes('a new build'))"),
              "the page that opened is the new build's")
        field = browser.evaluate("(%s || {}).value" % element("valueField"))
        check(field == "1.00000", "the field shows its first value (%r)" % field)
        after_frames(browser)
        pixels = browser.evaluate(CURVE_PIXELS)
        check(pixels > 200, "the graph shows its curve (%d pixels of its grey)" % pixels)
    finally:
        browser.close()
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)

    return report("The page opens without a network.")


if __name__ == "__main__":
    sys.exit(main())
