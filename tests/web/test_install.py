#!/usr/bin/python3
"""What a phone or a desktop needs to install the page as an app, in the built page's files.

    python3 tests/web/test_install.py [PAGE_DIR]     (default: build/web, as `make web` leaves it)

Checks that:
  - the manifest's icons are all in the page, each PNG of the size the manifest gives it, among
    them PNGs of 192 and 512 px for any use and a maskable one of 512 px;
  - the maskable icon is opaque and keeps its drawing inside the middle circle of 80 % of its side
    (outside it every row is the background's one colour, a vertical gradient), so that any shape
    a home screen cuts it to shows the whole drawing;
  - index.html names an apple-touch-icon of 180 × 180 px, which is that size and has no alpha
    channel (iOS fills transparency black), and gives the page a meta description.
Exits 1 and says what failed, if anything did.
"""

import json
import os
import struct
import subprocess
import sys
from html.parser import HTMLParser

from harness import PAGE_DIR, check, report


def png_header(path):
    """(width, height, colour type, whether it has a tRNS chunk) of a PNG file, from its chunks."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    width, height, _, colour = struct.unpack(">IIBB", data[16:26])
    transparency, at = False, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        transparency |= kind == b"tRNS"
        at += 12 + length
    return width, height, colour, transparency


def rgba(path):
    """The picture's pixels as rows of (r, g, b, a), read by ImageMagick."""
    out = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    width, height = png_header(path)[:2]
    return [[tuple(out[(y * width + x) * 4:(y * width + x) * 4 + 4]) for x in range(width)] for y in range(height)]


class Head(HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.metas = [], []

    def handle_starttag(self, tag, attrs):
        if tag == "link":
            self.links.append(dict(attrs))
        elif tag == "meta":
            self.metas.append(dict(attrs))


def check_maskable(path):
    pixels = rgba(path)
    side = len(pixels)
    opaque = all(p[3] == 255 for row in pixels for p in row)
    check(opaque, "the maskable icon is opaque")
    safe = 0.4 * side
    outside = []
    for y, row in enumerate(pixels):
        background = row[0]
        for x, p in enumerate(row):
            dx, dy = x + 0.5 - side / 2, y + 0.5 - side / 2
            if dx * dx + dy * dy > safe * safe and max(abs(a - b) for a, b in zip(p, background)) > 2:
                outside.append((x, y))
    check(not outside, "the maskable icon draws nothing outside its middle circle of 80 %% (%d pixels do, first %s)"
          % (len(outside), outside[:3]))
    check(len({row[0] for row in pixels}) > 1 and any(
        max(abs(a - b) for a, b in zip(p, row[0])) > 2 for row in pixels for p in row),
        "the maskable icon has its drawing on the background")


def main():
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        print("No page in %s: build it with `make web`." % PAGE_DIR)
        return 1
    with open(os.path.join(PAGE_DIR, "manifest.webmanifest"), encoding="utf-8") as f:
        manifest = json.load(f)
    icons = manifest.get("icons", [])
    sizes = {}
    for icon in icons:
        path = os.path.join(PAGE_DIR, icon["src"])
        if not check(os.path.isfile(path), "the manifest's icon %s is in the page" % icon["src"]):
            continue
        if icon.get("type") != "image/png":
            continue
        header = png_header(path)
        declared = icon.get("sizes", "")
        actual = "%dx%d" % header[:2] if header else "not a PNG"
        check(actual == declared, "%s is %s as the manifest says (%s)" % (icon["src"], declared, actual))
        for purpose in icon.get("purpose", "any").split():
            sizes.setdefault(purpose, set()).add(actual)
    check({"192x192", "512x512"} <= sizes.get("any", set()),
          "the manifest has PNG icons of 192 and 512 px for any use (%s)" % sorted(sizes.get("any", [])))
    check("512x512" in sizes.get("maskable", set()), "the manifest has a maskable icon of 512 px (%s)"
          % sorted(sizes.get("maskable", [])))
    for icon in icons:
        if "maskable" in icon.get("purpose", "").split() and os.path.isfile(os.path.join(PAGE_DIR, icon["src"])):
            check_maskable(os.path.join(PAGE_DIR, icon["src"]))

    head = Head()
    with open(os.path.join(PAGE_DIR, "index.html"), encoding="utf-8") as f:
        head.feed(f.read())
    touch = [link for link in head.links if link.get("rel") == "apple-touch-icon"]
    check(len(touch) == 1 and touch[0].get("sizes") == "180x180",
          "index.html names one apple-touch-icon of 180 × 180 (%s)" % touch)
    if touch and os.path.isfile(os.path.join(PAGE_DIR, touch[0]["href"])):
        header = png_header(os.path.join(PAGE_DIR, touch[0]["href"]))
        check(bool(header) and header[:2] == (180, 180), "the apple-touch-icon is 180 × 180 px (%s)" % (header,))
        # PNG colour types 4 and 6 carry alpha, and a tRNS chunk makes a colour transparent.
        check(bool(header) and header[2] in (0, 2, 3) and not header[3],
              "the apple-touch-icon has no alpha channel and no transparent colour (colour type %s, tRNS %s)"
              % (header[2], header[3]) if header else "the apple-touch-icon is a PNG")
    else:
        check(False, "the apple-touch-icon is in the page (%s)" % touch)
    description = [m.get("content", "") for m in head.metas if m.get("name") == "description"]
    check(len(description) == 1 and len(description[0]) > 20, "index.html has a meta description (%s)" % description)
    return report("The page has what installing it needs.")


if __name__ == "__main__":
    sys.exit(main())
