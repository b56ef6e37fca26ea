#!/usr/bin/python3
"""The graph as a screen reader and the keyboard meet it in the page.

    python3 tests/web/test_graph_access.py [PAGE_DIR]     (default: build/web)

Checks, through the browser's accessibility tree (Accessibility.getFullAXTree) and real key
events, that:
  - the graph shows a reader four elements, in this order: "Graph" (an image), then the buttons
    "f of negative pi over 2", "f of 0" and "f of pi over 2", at the frames of the graph's
    definition on the 320 x 480 screen: the graph area above a 40-point strip along the bottom,
    and three 60 x 40 points at 15, 105 and 190 points from the left edge;
  - the graph is one Tab stop: Tab reaches "Graph", the next Tab leaves the graph, Shift+Tab
    comes back to it;
  - the arrows walk the four elements (Right and Down on, Left and Up back, held at the ends),
    the reader's focus following, and the focused element is ringed on the picture 2 points
    outside its frame in one colour of at least 3:1 contrast against every colour it lies on;
  - trace mode's texts reach the page's live region: T's announcement, each step's "x equals ...,
    f equals ..." (worked out here from the formula) and Escape's "Trace mode off.".
"""

import json
import math
import os
import struct
import sys

from harness import Browser, PAGE_DIR, after_frames, check, element, serve, report

ELEMENTS = [("Graph", "image"), ("f of negative pi over 2", "button"), ("f of 0", "button"),
            ("f of pi over 2", "button")]
# The graph's frame on the screen: (20, 36) in the main view, which lies 20 points down.
GRAPH = (20, 56, 280, 200)


def expected_frames():
    x, y, w, h = GRAPH
    return [(x, y, w, h - 40)] + [(x + dx, y + h - 40, 60, 40) for dx in (15, 105, 190)]


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def spoken_at_sample(c, index):
    """What a reader hears at the curve's sample `index`: x from -2 pi in float steps of 0.35,
    g = (C / x) tan(x) with the division in float and the product rounded to a float."""
    x = f32(-6.2831854820251465)
    for _ in range(index):
        x = f32(x + 0.35)
    g = f32(f32(f32(c) / x) * math.tan(x))
    return "x equals %.2f, f equals %.2f" % (x, g)


def press(browser, key, code, key_code, text=None, modifiers=0):
    down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
            "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code, "modifiers": modifiers}
    if text:
        down["text"] = text
        down["unmodifiedText"] = text
    browser.send("Input.dispatchKeyEvent", **down)
    browser.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=key_code,
                 nativeVirtualKeyCode=key_code, modifiers=modifiers)


ARROWS = {"Left": 37, "Up": 38, "Right": 39, "Down": 40}


def arrow(browser, name):
    press(browser, "Arrow" + name, "Arrow" + name, ARROWS[name])


def named_nodes(browser):
    """The tree's nodes that a reader meets, in its order, as (name, role, focused, backend id)."""
    nodes = browser.send("Accessibility.getFullAXTree")["nodes"]
    by_id = {n["nodeId"]: n for n in nodes}
    root = next(n for n in nodes if not n.get("parentId"))
    found = []

    def walk(node):
        if not node.get("ignored"):
            props = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
            found.append((node.get("name", {}).get("value", ""), node["role"]["value"],
                          bool(props.get("focused")), node.get("backendDOMNodeId")))
        for child in node.get("childIds", []):
            if child in by_id:
                walk(by_id[child])

    walk(root)
    return found


def focused_name(browser):
    names = [name for name, _, focused, _ in named_nodes(browser) if focused]
    return names[-1] if names else None


def live_text(browser):
    # The page's live region: the status strip is marked too, as one a reader must not follow.
    return browser.evaluate("document.querySelector('[aria-live=polite]').textContent")


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def ring_pixels(browser, frame):
    """The canvas's pixels in the middle of each side of the ring 2 to 4 points outside `frame`
    (a frame on the screen), at one pixel a point."""
    x, y, w, h = frame
    after_frames(browser)
    points = [(x - 3, y + h // 2), (x + w + 2, y + h // 2), (x + w // 2, y - 3), (x + w // 2, y + h + 2)]
    return browser.evaluate(
        "(() => { const c = %s.querySelector('canvas'); const ctx = c.getContext('2d');"
        " const dx = -parseFloat(c.style.left) - %d, dy = -parseFloat(c.style.top) - %d;"
        " return %s.map(([x, y]) => Array.from(ctx.getImageData(x + dx, y + dy, 1, 1).data)); })()"
        % (element("graphingView"), GRAPH[0], GRAPH[1], json.dumps(points)))


def main():
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        print("No page in %s: build it with `make web`." % PAGE_DIR)
        return 1
    server = serve(PAGE_DIR)
    browser = Browser()
    try:
        browser.send("Page.enable")
        browser.send("Accessibility.enable")
        browser.send("DOM.enable")
        # The screen at one CSS pixel a point.
        browser.send("Emulation.setDeviceMetricsOverride", width=320, height=480, deviceScaleFactor=1,
                     mobile=False)
        browser.send("Page.navigate", url="http://127.0.0.1:%d/" % server.server_address[1])
        ready = browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                 " && !document.querySelector('img'); })()" % element("screen"), 30)
        if not check(bool(ready), "the page launches and its screen takes input"):
            return 1

        # The four elements, in order, with their names, roles and frames.
        nodes = named_nodes(browser)
        wanted = [name for name, _ in ELEMENTS]
        graph_nodes = [n for n in nodes if n[0] in wanted]
        check([(n[0], n[1]) for n in graph_nodes] == ELEMENTS,
              "the graph's elements, in order, with their roles: %s" % [(n[0], n[1]) for n in graph_nodes])
        screen = browser.evaluate("(() => { const r = %s.getBoundingClientRect(); return [r.left, r.top]; })()"
                                  % element("screen"))
        frames = []
        for node in graph_nodes:
            quad = browser.send("DOM.getBoxModel", backendNodeId=node[3])["model"]["border"]
            frames.append((round(quad[0] - screen[0], 3), round(quad[1] - screen[1], 3),
                           round(quad[2] - quad[0], 3), round(quad[5] - quad[1], 3)))
        check(frames == [tuple(float(v) for v in f) for f in expected_frames()],
              "the elements lie at their frames on the screen: %s" % frames)
        check(not any(n[0] == "Graph" and n[1] != "image" for n in nodes),
              "the graph itself is not one more element named Graph")

        # One Tab stop.
        tabs = 0
        while focused_name(browser) != "Graph" and tabs < 20:
            press(browser, "Tab", "Tab", 9)
            tabs += 1
        check(focused_name(browser) == "Graph", "Tab reaches the graph's first element (%d Tabs)" % tabs)
        press(browser, "Tab", "Tab", 9)
        away = focused_name(browser)
        check(away not in wanted, "the next Tab leaves the graph (to %r)" % away)
        press(browser, "Tab", "Tab", 9, modifiers=8)
        check(focused_name(browser) == "Graph", "Shift+Tab comes back to the graph")

        # The arrows walk the elements; the ring follows.
        colours = set()
        walk = [("Right", 1), ("Right", 2), ("Down", 3), ("Right", 3), ("Left", 2), ("Up", 1), ("Left", 0),
                ("Up", 0)]
        for key, index in walk:
            arrow(browser, key)
            now = focused_name(browser)
            check(now == wanted[index], "%s moves the reader's focus to %r (%r)" % (key, wanted[index], now))
            pixels = ring_pixels(browser, expected_frames()[index])
            colours.update(tuple(p) for p in pixels)
            same = all(p == pixels[0] for p in pixels) and pixels[0][3] == 255
            check(same, "the ring surrounds %r in one opaque colour (%s)" % (wanted[index], pixels))
        ring = next(iter(colours))[:3]
        behind = [(255, 255, 255), (206, 222, 240), (236, 240, 245)]
        check(len(colours) == 1 and all(contrast(ring, b) >= 3.0 for b in behind),
              "the ring's colour %s stands out 3:1 from the graph, the panel behind it and the screen"
              " (%s)" % (ring, ", ".join("%.2f" % contrast(ring, b) for b in behind)))

        # Trace mode, heard through the live region; the arrows move the point, not the focus.
        press(browser, "t", "KeyT", 84, text="t")
        text = live_text(browser)
        check(text == "Trace mode. Left and right move along the curve. Escape leaves.",
              "T announces trace mode (%r)" % text)
        arrow(browser, "Right")
        text = live_text(browser)
        check(text == spoken_at_sample(1.0, 1), "Right says the next sample: %r (%r)" % (spoken_at_sample(1.0, 1), text))
        check(focused_name(browser) == "Graph", "while tracing the arrows leave the focus where it was")
        press(browser, "End", "End", 35)
        text = live_text(browser)
        check(text == spoken_at_sample(1.0, 35), "End says the last sample: %r (%r)" % (spoken_at_sample(1.0, 35), text))
        press(browser, "Escape", "Escape", 27)
        text = live_text(browser)
        check(text == "Trace mode off.", "Escape ends trace mode (%r)" % text)
        arrow(browser, "Right")
        check(focused_name(browser) == wanted[1], "after tracing the arrows walk the elements again")

        # Away from the graph, no ring.
        press(browser, "Tab", "Tab", 9)
        pixels = ring_pixels(browser, expected_frames()[1])
        check(not any(tuple(p) in colours for p in pixels), "the ring goes when the focus leaves the graph")
    finally:
        browser.close()
        server.shutdown()

    return report("The graph reads and walks as on the desktop.")


if __name__ == "__main__":
    sys.exit(main())
