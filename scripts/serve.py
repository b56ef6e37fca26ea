#!/usr/bin/env python3
"""Serves the browser build's page on this machine, as a static host should (`make serve`).

    python3 scripts/serve.py [--port 8000] [--bind 127.0.0.1] [PAGE_DIR]   (default build/web)

- Every file with its type: .wasm as application/wasm (so that browsers compile the program while
  it downloads), .webmanifest as application/manifest+json, scripts, styles and the page as text
  in UTF-8.
- index.html and service-worker.js asked again of the server at every load (Cache-Control:
  no-cache), so that a new build is seen at once; the rest kept by the browser for an hour, and
  then asked again with its ETag (a 304 if it is unchanged).
- Compressed with gzip for a browser that takes it, but for the pictures, which are compressed
  already.
- A folder's index.html for the folder, a folder without its slash redirected to it, and no
  listing of a folder's files: a folder without index.html is not found.
- On a loopback address only (127.0.0.1 or ::1): this is for trying the page on this machine,
  which browsers count as a secure context, as the service worker needs.
"""

import argparse
import email.utils
import gzip
import hashlib
import http.server
import ipaddress
import os
import posixpath
import socket
import sys
import threading
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".gif": "image/gif",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".wav": "audio/wav",
}
# Asked of the server at every load: the page, and the worker that decides what is kept offline.
UNCACHED = {"index.html", "service-worker.js"}
# What gzip does not make smaller.
COMPRESSED_ALREADY = {".png", ".jpg", ".gif"}
KEPT_FOR = 3600


class PageHandler(http.server.BaseHTTPRequestHandler):
    server_version = "SweepgraphServe"
    protocol_version = "HTTP/1.1"
    folder = None
    compressed = {}  # (path, size, mtime) -> gzip bytes
    lock = threading.Lock()

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        parts = [p for p in path.split("/") if p]
        if not path.startswith("/") or any(p in (".", "..") or "\\" in p or "\0" in p for p in parts):
            return self.refuse(404)
        file = os.path.join(self.folder, *parts)
        if os.path.isdir(file):
            if not path.endswith("/"):
                location = posixpath.join(url.path, "") + ("?" + url.query if url.query else "")
                self.send_response(301)
                self.send_header("Location", location)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            file = os.path.join(file, "index.html")
        if not os.path.isfile(file) or not os.path.realpath(file).startswith(self.folder + os.sep):
            return self.refuse(404)

        stat = os.stat(file)
        extension = os.path.splitext(file)[1].lower()
        with open(file, "rb") as f:
            body = f.read()
        tag = '"%s"' % hashlib.sha256(body).hexdigest()[:32]
        encoding = None
        compressible = extension not in COMPRESSED_ALREADY
        if compressible and self.takes_gzip():
            body = self.gzipped(file, stat, body)
            encoding = "gzip"
            tag = tag[:-1] + '-gzip"'

        if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.cache_headers(file, tag, compressible)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.cache_headers(file, tag, compressible)
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def cache_headers(self, file, tag, compressible):
        self.send_header("ETag", tag)
        if compressible:
            self.send_header("Vary", "Accept-Encoding")
        if os.path.relpath(file, self.folder).replace(os.sep, "/") in UNCACHED:
            self.send_header("Cache-Control", "no-cache")
        else:
            self.send_header("Cache-Control", "public, max-age=%d" % KEPT_FOR)

    def takes_gzip(self):
        for item in self.headers.get("Accept-Encoding", "").split(","):
            name, _, quality = item.strip().partition(";")
            if name.strip().lower() == "gzip" and quality.replace(" ", "") not in ("q=0", "q=0.0", "q=0.00"):
                return True
        return False

    def gzipped(self, file, stat, body):
        key = (file, stat.st_size, stat.st_mtime_ns)
        with self.lock:
            if key not in self.compressed:
                self.compressed[key] = gzip.compress(body, compresslevel=9, mtime=0)
            return self.compressed[key]

    def refuse(self, status):
        body = b"Not found\n"
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler):
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, handler)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("page", nargs="?", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    try:
        loopback = ipaddress.ip_address(args.bind).is_loopback
    except ValueError:
        loopback = False
    if not loopback:
        print("serve.py serves this machine only: --bind takes a loopback address (127.0.0.1 or ::1),"
              " not %r. For other machines, copy the page to a web server." % args.bind, file=sys.stderr)
        return 2
    if not os.path.isfile(os.path.join(args.page, "index.html")):
        print("No page in %s: run make web first." % args.page, file=sys.stderr)
        return 1
    PageHandler.folder = os.path.realpath(args.page)
    server = Server((args.bind, args.port), PageHandler)
    host = "[%s]" % args.bind if ":" in args.bind else args.bind
    print("Sweepgraph in the browser: http://%s:%d/" % (host, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
