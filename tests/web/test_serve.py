#!/usr/bin/python3
"""`make serve`'s server (scripts/serve.py) as a static host: what it sends for the page.

    python3 tests/web/test_serve.py [PAGE_DIR]     (default: build/web, as `make web` leaves it)

Starts scripts/serve.py on the page, on a free port, and checks, over HTTP:
  - each kind of file comes with its type (the program as application/wasm, the manifest as
    application/manifest+json, ...) and its bytes;
  - the page and the service worker are asked for again at every load (no-cache), the rest may
    be kept (a max-age of a minute or more), and a file asked for again with its ETag is a 304;
  - a browser that takes gzip gets the page, the script, the program and the data gzipped (each
    the file's bytes once unpacked, and smaller), the pictures as they are; one that does not gets
    every file as it is;
  - a folder without index.html is not found (no listing of its files), a folder without its slash
    is redirected to it, and nothing outside the page's folder is served;
  - it listens on the loopback address only: not on this machine's other addresses, and it refuses
    to be bound to any other;
  - Chromium launches the page from it, compiling the program as it downloads (no fallback).
Exits 1 and says what failed, if anything did.
"""

import gzip
import http.client
import os
import re
import socket
import subprocess
import sys

from engines import ChromiumPage, free_port, wait_until
from harness import LAUNCHED, PAGE_DIR, ROOT, check, report

SERVE = os.path.join(ROOT, "scripts", "serve.py")

# (path, its file in the page, the type, whether it is asked for again at every load, whether gzip
# makes it smaller)
FILES = [
    ("/", "index.html", "text/html; charset=utf-8", True, True),
    ("/index.html", "index.html", "text/html; charset=utf-8", True, True),
    ("/service-worker.js", "service-worker.js", "text/javascript; charset=utf-8", True, True),
    ("/sweepgraph.js", "sweepgraph.js", "text/javascript; charset=utf-8", False, True),
    ("/sweepgraph.wasm", "sweepgraph.wasm", "application/wasm", False, True),
    ("/sweepgraph.data", "sweepgraph.data", "application/octet-stream", False, True),
    ("/page.css", "page.css", "text/css; charset=utf-8", False, True),
    ("/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json", False, True),
    ("/icons/sweepgraph.svg", "icons/sweepgraph.svg", "image/svg+xml", False, True),
    ("/icons/sweepgraph-192.png", "icons/sweepgraph-192.png", "image/png", False, False),
    ("/resources/Default.png", "resources/Default.png", "image/png", False, False),
]


def ask(port, path, headers=None, method="GET", host="127.0.0.1"):
    connection = http.client.HTTPConnection(host, port, timeout=10)
    try:
        connection.request(method, path, headers=headers or {})
        answer = connection.getresponse()
        return answer.status, {k.lower(): v for k, v in answer.getheaders()}, answer.read()
    finally:
        connection.close()


def page_bytes(file):
    with open(os.path.join(PAGE_DIR, file), "rb") as f:
        return f.read()


def check_files(port):
    for path, file, kind, uncached, shrinks in FILES:
        status, headers, body = ask(port, path)
        check(status == 200 and headers.get("content-type") == kind and body == page_bytes(file)
              and "content-encoding" not in headers,
              "%s: its bytes as they are, as %s (%s, %s, %s)" % (path, kind, status, headers.get("content-type"),
                                                                 headers.get("content-encoding")))
        cache = headers.get("cache-control", "")
        age = re.search(r"max-age=(\d+)", cache)
        if uncached:
            check(cache == "no-cache", "%s: asked for again at every load (%s)" % (path, cache))
        else:
            check("no-cache" not in cache and "no-store" not in cache and bool(age) and int(age.group(1)) >= 60,
                  "%s: may be kept (%s)" % (path, cache))
        again = ask(port, path, {"If-None-Match": headers.get("etag", "none")})
        check(again[0] == 304 and not again[2], "%s: asked again with its ETag, a 304 (%s)" % (path, again[0]))

        status, headers, body = ask(port, path, {"Accept-Encoding": "gzip, deflate, br"})
        if shrinks:
            unpacked = gzip.decompress(body) if headers.get("content-encoding") == "gzip" else None
            check(status == 200 and unpacked == page_bytes(file) and len(body) < len(unpacked)
                  and "accept-encoding" in headers.get("vary", "").lower(),
                  "%s: gzipped for a browser that takes it (%d bytes of %d), varying by Accept-Encoding"
                  % (path, len(body), len(page_bytes(file))))
        else:
            check(status == 200 and "content-encoding" not in headers and body == page_bytes(file),
                  "%s: as it is even to a browser that takes gzip (%s)" % (path, headers.get("content-encoding")))
    status, headers, body = ask(port, "/sweepgraph.wasm", {"Accept-Encoding": "gzip;q=0"})
    check("content-encoding" not in headers, "a browser that refuses gzip gets the file as it is")
    status, headers, body = ask(port, "/sweepgraph.wasm", method="HEAD")
    check(status == 200 and not body and headers.get("content-length") == str(len(page_bytes("sweepgraph.wasm"))),
          "HEAD gives the headers and the length alone")


def check_folders(port):
    status, _, body = ask(port, "/icons/")
    listed = [name for name in os.listdir(os.path.join(PAGE_DIR, "icons")) if name.encode() in body]
    check(status == 404 and not listed, "a folder without index.html is not found, and not listed (%s, %s)"
          % (status, listed))
    status, headers, _ = ask(port, "/icons?x=1")
    check(status == 301 and headers.get("location") == "/icons/?x=1",
          "a folder without its slash is redirected to it (%s, %s)" % (status, headers.get("location")))
    for outside in ("/../Makefile", "/%2e%2e/Makefile", "/icons/..%2f..%2fMakefile"):
        status, _, _ = ask(port, outside)
        check(status == 404, "%s: nothing outside the page's folder (%s)" % (outside, status))


def other_addresses():
    """This machine's addresses other than loopback ones, IPv4 and IPv6."""
    found = set()
    for family in (socket.AF_INET, socket.AF_INET6):
        try:
            for info in socket.getaddrinfo(socket.gethostname(), None, family):
                found.add((family, info[4][0]))
        except socket.gaierror:
            pass
    out = subprocess.run(["hostname", "-I"], capture_output=True, text=True).stdout.split()
    found |= {(socket.AF_INET6 if ":" in a else socket.AF_INET, a) for a in out}
    return sorted(a for a in found if not a[1].startswith("127.") and a[1] != "::1")


def check_loopback(port):
    addresses = other_addresses()
    if not addresses:
        print("        this machine has no address but loopback ones: nothing else to try")
    for family, address in addresses:
        with socket.socket(family, socket.SOCK_STREAM) as s:
            s.settimeout(3)
            reached = s.connect_ex((address, port)) == 0
        check(not reached, "the server does not answer on %s" % address)
    for bind in ("0.0.0.0", "::", addresses[0][1] if addresses else "192.0.2.1"):
        refused = subprocess.run([sys.executable, SERVE, "--bind", bind, "--port", str(free_port()), PAGE_DIR],
                                 capture_output=True, text=True, timeout=10)
        check(refused.returncode != 0 and "loopback" in refused.stderr,
              "it refuses to be bound to %s (%s: %s)" % (bind, refused.returncode, refused.stderr.strip()))


def check_in_chromium(port):
    browser = ChromiumPage()
    try:
        browser.navigate("http://127.0.0.1:%d/" % port)
        check(bool(browser.wait_for(LAUNCHED, 30)), "Chromium launches the page from the server")
        fallback = [line for line in browser.console() if "wasm" in line.lower()]
        check(not fallback, "Chromium compiled the program as it downloaded (%s)" % fallback)
    finally:
        browser.close()


def listening(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def main():
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        print("No page in %s: build it with `make web`." % PAGE_DIR)
        return 1
    port = free_port()
    server = subprocess.Popen([sys.executable, SERVE, "--port", str(port), PAGE_DIR], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    try:
        first = server.stdout.readline().strip()
        check(first == "Sweepgraph in the browser: http://127.0.0.1:%d/" % port, "it says where: %r" % first)
        if not wait_until(lambda: listening(port), 10):
            check(False, "the server listens on 127.0.0.1:%d" % port)
            return report("")
        check_files(port)
        check_folders(port)
        check_loopback(port)
        check_in_chromium(port)
    finally:
        server.terminate()
        server.wait(timeout=10)
    return report("make serve's server sends what a static host should.")


if __name__ == "__main__":
    sys.exit(main())
