#!/usr/bin/python3
"""The graph's canvas in each browser engine against the one set of reference pictures that the
desktop's picture test (GraphReferenceFile in tests/unit/GraphPictureTest.cpp) compares with:

    scripts/headless-session.sh /usr/bin/python3 tests/web/test_graph_engines.py [PAGE_DIR] [ENGINE...]

ENGINE: chromium, firefox or webkitgtk (default: $SWEEPGRAPH_BROWSER's, else all three).

The references are tests/unit/data/graph-reference/*.png, which tests/support/graph_reference.py
draws from what the graph is (its 35 segments stroked 4 points wide with round caps and mitres up
to a limit of 10, over a white rounded background, under the 3-point border), by the exact share
of each pixel each shape covers. First the files are checked to be what that script draws now.
Then in each engine, at 1 and 2 pixels a point, for C = 1, 2 and -0.9 typed into the field, the
graph's canvas (which covers its superview, 320 x 460 points, the graph's frame at (20, 36)) is
compared with the reference as the desktop compares: in premultiplied levels, where both pictures
are settled (a pixel's 3 x 3 neighbourhood of one colour) they agree to within 2 levels; an edge
pixel may differ by up to 80, and such pixels are at most 8 % of the reference's edge pixels.
At C = 2 two joins are mitred just within the limit (1 / sin(theta / 2) of 9.6 and 8.5) and six
bevelled beyond it (10.02 to 32), which the engines' own strokers do not all draw alike (WebKitGTK's
did not): the page fills the stroke's outline that the core works out, and strokes nothing.
Last the mouse over the graph marks a point, for which the page clears and draws anew the graph's
frame alone, not the whole canvas.
"""

import base64
import os
import sys
import time

from engines import open_browser, run_in_engines, type_constant
from harness import HERE, after_frames, check, element

sys.path.insert(0, os.path.join(os.path.dirname(HERE), "support"))
import graph_reference  # noqa: E402

ROUNDING, EDGE_TOLERANCE, EDGE_SHARE = 2, 80, 0.08
CASES = [("1", "c1-ratio%d.png"), ("2", "c2-ratio%d.png"), ("-0.9", "c-0.9-ratio%d.png")]
RATIOS = (1, 2)

CANVAS = """(() => {
  const canvas = %s.querySelector('canvas');
  const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return [canvas.width, canvas.height, -parseFloat(canvas.style.left), -parseFloat(canvas.style.top), btoa(s)];
})()""" % element("graphingView")


# Records the areas the page clears on the graph's canvas from now on: what it draws anew.
WATCH_CLEARS = """(() => {
  const canvas = %s.querySelector('canvas');
  window.__cleared = [];
  if (!window.__watching) {
    window.__watching = true;
    const clear = CanvasRenderingContext2D.prototype.clearRect;
    CanvasRenderingContext2D.prototype.clearRect = function (x, y, w, h) {
      if (this.canvas === document.querySelector('[data-name="graphingView"] canvas')) window.__cleared.push([x, y, w, h]);
      return clear.call(this, x, y, w, h);
    };
  }
  return [canvas.width, canvas.height];
})()""" % element("graphingView")


def premultiplied(data):
    """Straight 8-bit RGBA bytes as premultiplied levels, one tuple a pixel."""
    out = []
    for i in range(0, len(data), 4):
        a = data[i + 3]
        out.append((round(data[i] * a / 255), round(data[i + 1] * a / 255), round(data[i + 2] * a / 255), a))
    return out


def settled(pixels, w, h, x, y):
    here = pixels[y * w + x]
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            px, py = x + dx, y + dy
            if 0 <= px < w and 0 <= py < h and pixels[py * w + px] != here:
                return False
    return True


def compare(program, reference, w, h):
    r = {"settled": 0, "beyond": 0, "edge": 0, "reference_edge": 0, "examples": []}
    for y in range(h):
        for x in range(w):
            i = y * w + x
            ref_settled = settled(reference, w, h, x, y)
            r["reference_edge"] += not ref_settled
            diff = max(abs(a - b) for a, b in zip(program[i], reference[i]))
            if diff <= ROUNDING:
                continue
            if ref_settled and settled(program, w, h, x, y):
                r["settled"] += 1
            elif diff > EDGE_TOLERANCE:
                r["beyond"] += 1
            else:
                r["edge"] += 1
                continue
            if len(r["examples"]) < 6:
                r["examples"].append((x, y, program[i], reference[i]))
    return r


def references():
    pictures = {}
    for name, c, ratio in graph_reference.REFERENCES:
        path = os.path.join(graph_reference.PICTURES, name)
        with open(path, "rb") as f:
            stored = f.read()
        check(stored == graph_reference.draw(name, c, ratio),
              "%s is the picture tests/support/graph_reference.py draws (C = %g, %d a point)" % (name, c, ratio))
        w, h, rows = graph_reference.read_png(path)
        pictures[name] = (w, h, premultiplied(b"".join(rows)))
    return pictures


def one_engine(engine, url, pictures):
    for ratio in RATIOS:
        started = time.monotonic()
        browser = open_browser(engine, width=320, height=480, ratio=ratio)
        try:
            browser.navigate(url)
            ready = browser.wait_for("(() => { const s = %s; return s && %s && !s.hasAttribute('inert')"
                                     " && !document.querySelector('img'); })()"
                                     % (element("screen"), element("valueField")), 30)
            if not check(bool(ready), "%s at %d: the page launches and its screen takes input" % (engine, ratio)):
                continue
            for typed, file in CASES:
                type_constant(browser, typed)
                after_frames(browser)
                w, h, gx, gy, data = browser.evaluate(CANVAS)
                rw, rh, reference = pictures[file % ratio]
                if not check((w, h, gx, gy) == (rw, rh, graph_reference.FRAME[0], graph_reference.FRAME[1]),
                             "%s at %d, C = %s: the canvas is %d x %d pixels with the graph at (%g, %g), as the"
                             " reference (%d x %d at (%d, %d))" % (engine, ratio, typed, w, h, gx, gy, rw, rh,
                                                                   *graph_reference.FRAME[:2])):
                    continue
                r = compare(premultiplied(base64.b64decode(data)), reference, w, h)
                ok = r["settled"] == 0 and r["beyond"] == 0 and r["edge"] <= EDGE_SHARE * r["reference_edge"]
                check(ok, "%s at %d, C = %s: %d settled pixels differing, %d edge pixels beyond %d levels, %d of %d"
                      " edge pixels differing" % (engine, ratio, typed, r["settled"], r["beyond"], EDGE_TOLERANCE,
                                                  r["edge"], r["reference_edge"]))
                if not ok:
                    print("        first differences (x, y, program, reference): %s" % r["examples"])
            check_mark_drawn_alone(browser, engine, ratio)
        finally:
            browser.close()
            print("        %s at %d: %.1f s" % (engine, ratio, time.monotonic() - started))


def check_mark_drawn_alone(browser, engine, ratio):
    """The mouse over the graph marks its point: the page clears and draws anew the graph's
    frame, not the whole canvas, which covers the graph's superview."""
    width, height = browser.evaluate(WATCH_CLEARS)
    move = ("(() => { const r = %s.getBoundingClientRect(); window.dispatchEvent(new PointerEvent('pointermove',"
            " {clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, pointerType: 'mouse', bubbles: true}));"
            " return true; })()" % element("graphingView"))
    browser.evaluate(move)
    after_frames(browser)
    cleared = browser.evaluate("window.__cleared")
    gx, gy, gw, gh = (v * ratio for v in graph_reference.FRAME)
    inside = all(gx - 2 <= x and gy - 2 <= y and x + w <= gx + gw + 2 and y + h <= gy + gh + 2
                 for x, y, w, h in cleared)
    check(bool(cleared) and inside and sum(w * h for _, _, w, h in cleared) < width * height,
          "%s at %d: the mouse's mark is drawn by clearing and drawing anew within the graph's frame alone"
          " (%s, of a canvas %d x %d)" % (engine, ratio, cleared, width, height))


def main():
    pictures = references()
    return run_in_engines(lambda engine, url: one_engine(engine, url, pictures),
                          "The graph is the reference picture in %s.")


if __name__ == "__main__":
    sys.exit(main())
