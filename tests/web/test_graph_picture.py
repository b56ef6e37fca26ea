#!/usr/bin/python3
"""The graph's picture in the page against a picture drawn from what the graph is.

    python3 tests/web/test_graph_picture.py [PAGE_DIR]     (default: build/web)

The constant is typed into the field with key events: 0, 0.5, -0.5, 1, 2, and 7.5, which the field
keeps while the graph draws C = 2, the slider's limit. For each, at device pixel ratios 1 and 2
(and once at ratio 1 in a viewport twice the screen's size, where the screen's fit doubles every
point), the graph's canvas is compared with a reference drawn in the same browser with plain
Canvas 2D calls by this test alone: the curve's 36 samples worked out here in JavaScript, float
steps rounded with Math.fround in the order the curve is defined, from a move to the middle of the
left margin, stroked 4 points wide in 50 % grey with round caps and mitred joins (limit 10) over a
white rounded background, and the 3-point black border with 4-point corners over it.

The comparison is the desktop picture test's: where both pictures are settled (a pixel's 3 x 3
neighbourhood of one colour) they agree to within 2 levels; an edge pixel may differ by up to 80
levels, and such pixels are at most 8 % of the reference's edge pixels.

Then the mouse over the graph marks the point under it (the picture changes), and a touch at the
same place marks nothing. Last a sweep runs from C = 1 and is stopped as soon as Stop takes a
click: the graph then shows the curve of the constant the field shows, held to the slider's range.
The graph draws what an event asks for in the next animation frame; each comparison waits for two.
"""

import os
import sys

from harness import Browser, PAGE_DIR, after_frames, centre, check, element, serve, report

# The reference and the comparison, defined once in the page.
REFERENCE = r"""
window.__graphTest = (() => {
  const f = Math.fround;
  // The curve for C in bounds (bx, by, bw, bh): a move to (x0, midY), then 36 samples from the
  // float nearest -2 pi upwards in steps of 0.35 (in double, rounded to a float), each mapped with
  // X in double (add, divide, multiply, add) rounded to a float, and Y in float steps.
  function curve(c, bx, by, bw, bh) {
    const twoPi = 6.283185307179586, fourPi = 12.566370614359172;
    c = f(c);
    const x0 = f(f(bx) + f(10)), w = f(f(bw) - f(20));
    const midY = f(f(by) + f(f(bh) / f(2))), h = f(bh);
    const points = [[x0, midY]];
    let xf = f(-6.2831854820251465), xd = xf;
    for (let i = 0; i < 36; i++) {
      const X = f(((xd + twoPi) / fourPi) * w + x0);
      const q = f(c / xf);
      const t = f(q * Math.tan(xd));
      const Y = f(midY + f(h * f(t / f(7))));
      points.push([X, Y]);
      xf = f(xd + 0.35);
      xd = xf;
    }
    return points;
  }
  function roundedRect(ctx, x, y, w, h, r) {
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
  }
  // The graph of frame (gx, gy, gw, gh) in a canvas of the given size, `ratio` pixels a point.
  function reference(width, height, ratio, gx, gy, gw, gh, c) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    ctx.setTransform(ratio, 0, 0, ratio, gx * ratio, gy * ratio);
    ctx.beginPath();
    roundedRect(ctx, 0, 0, gw, gh, 4);
    ctx.fillStyle = 'rgb(255, 255, 255)';
    ctx.fill();
    ctx.beginPath();
    curve(c, 0, 0, gw, gh).forEach(([x, y], i) => i ? ctx.lineTo(x, y) : ctx.moveTo(x, y));
    ctx.lineWidth = 4;
    ctx.strokeStyle = 'rgb(50%, 50%, 50%)';
    ctx.lineCap = 'round';
    ctx.lineJoin = 'miter';
    ctx.miterLimit = 10;
    ctx.stroke();
    // The border: between the rounded edge and the edge 3 points in, whose corners keep 1 point.
    ctx.beginPath();
    roundedRect(ctx, 0, 0, gw, gh, 4);
    roundedRect(ctx, 3, 3, gw - 6, gh - 6, 1);
    ctx.fillStyle = 'rgb(0, 0, 0)';
    ctx.fill('evenodd');
    return ctx.getImageData(0, 0, width, height).data;
  }
  function settled(d, w, h, x, y) {
    const i = (y * w + x) * 4;
    for (let dy = -1; dy <= 1; dy++)
      for (let dx = -1; dx <= 1; dx++) {
        const px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        const j = (py * w + px) * 4;
        if (d[j] !== d[i] || d[j + 1] !== d[i + 1] || d[j + 2] !== d[i + 2] || d[j + 3] !== d[i + 3])
          return false;
      }
    return true;
  }
  // The graph's canvas against the reference for C, as the desktop's picture test compares.
  function compare(c) {
    const canvas = document.querySelector('[data-name="graphingView"] canvas');
    const graph = document.querySelector('[data-name="graphingView"]');
    const w = canvas.width, h = canvas.height;
    const points = parseFloat(canvas.style.width);
    const ratio = w / points;
    const gx = -parseFloat(canvas.style.left), gy = -parseFloat(canvas.style.top);
    const program = canvas.getContext('2d').getImageData(0, 0, w, h).data;
    const ref = reference(w, h, ratio, gx, gy, parseFloat(graph.style.width), parseFloat(graph.style.height), c);
    const r = {width: w, height: h, ratio: ratio, settledBothDiffering: 0, edgeBeyondTolerance: 0,
               edgeDiffering: 0, referenceEdgePixels: 0, inked: 0, examples: []};
    for (let y = 0; y < h; y++)
      for (let x = 0; x < w; x++) {
        const i = (y * w + x) * 4;
        const refSettled = settled(ref, w, h, x, y);
        if (!refSettled) r.referenceEdgePixels++;
        if (ref[i + 3]) r.inked++;
        // In premultiplied levels, as the desktop's pictures hold them: a colour counts for as
        // much as it covers.
        let diff = Math.abs(program[i + 3] - ref[i + 3]);
        for (let k = 0; k < 3; k++)
          diff = Math.max(diff, Math.abs(Math.round(program[i + k] * program[i + 3] / 255)
                                         - Math.round(ref[i + k] * ref[i + 3] / 255)));
        if (diff <= 2) continue;
        if (refSettled && settled(program, w, h, x, y)) r.settledBothDiffering++;
        else if (diff > 80) r.edgeBeyondTolerance++;
        else { r.edgeDiffering++; continue; }
        if (r.examples.length < 6)
          r.examples.push([x, y, Array.from(program.slice(i, i + 4)), Array.from(ref.slice(i, i + 4))]);
      }
    return r;
  }
  return {compare: compare};
})();
"""

CASES = [("0", 0.0), ("0.5", 0.5), ("-0.5", -0.5), ("1", 1.0), ("2", 2.0), ("7.5", 2.0)]
EDGE_SHARE = 0.08


def set_metrics(browser, ratio, size):
    browser.send("Emulation.setDeviceMetricsOverride", width=size[0], height=size[1],
                 deviceScaleFactor=ratio, mobile=False)


def set_constant(browser, text):
    x, y = centre(browser, "valueField")
    browser.click(x, y)
    browser.key("End", "End", 35)
    for _ in range(len(browser.evaluate(element("valueField") + ".value"))):
        browser.key("Backspace", "Backspace", 8)
    browser.type_text(text)


def compare_with_reference(browser, c):
    # The graph draws what an event asked for in the next animation frame.
    after_frames(browser)
    return browser.evaluate("__graphTest.compare(%r)" % c)


def compare_case(browser, label, drawn):
    r = compare_with_reference(browser, drawn)
    what = ("%s: %dx%d pixels at %g a point; %d settled differing, %d edge beyond 80 levels, "
            "%d of %d edge pixels differing" % (label, r["width"], r["height"], r["ratio"],
                                                r["settledBothDiffering"], r["edgeBeyondTolerance"],
                                                r["edgeDiffering"], r["referenceEdgePixels"]))
    ok = (r["settledBothDiffering"] == 0 and r["edgeBeyondTolerance"] == 0
          and r["edgeDiffering"] <= EDGE_SHARE * r["referenceEdgePixels"] and r["inked"] > 0)
    check(ok, what)
    if not ok:
        print("        first differences (x, y, program, reference): %s" % r["examples"])
    return r


def main():
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        print("No page in %s: build it with `make web`." % PAGE_DIR)
        return 1
    server = serve(PAGE_DIR)
    browser = Browser()
    try:
        browser.send("Page.enable")
        browser.send("Emulation.setDeviceMetricsOverride", width=320, height=480, deviceScaleFactor=1,
                     mobile=False)
        browser.send("Page.navigate", url="http://127.0.0.1:%d/" % server.server_address[1])
        ready = browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                 " && !document.querySelector('img'); })()" % element("screen"), 30)
        if not check(bool(ready), "the page launches and its screen takes input"):
            return 1
        browser.evaluate(REFERENCE)

        # The viewport grows (the screen's fit doubles), then shrinks back as the pixel ratio doubles,
        # each as a page's zoom does: the canvas is drawn anew for its pixels per point when the
        # page hears of the change. (A change of the ratio alone reaches a headless page through no
        # event, so it comes here with a change of the viewport.)
        for ratio, size in ((1, (320, 480)), (1, (640, 960)), (2, (320, 480))):
            set_metrics(browser, ratio, size)
            fit = size[0] // 320
            expected_width = 320 * ratio * fit
            width = browser.wait_for("(() => { const c = %s.querySelector('canvas');"
                                     " return c.width === %d && %s.style.transform === 'scale(%d)'"
                                     " ? c.width : 0; })()"
                                     % (element("graphingView"), expected_width, element("screen"), fit), 5)
            check(width == expected_width,
                  "at pixel ratio %d in a %dx%d viewport the graph's canvas is drawn %d pixels wide (%r)"
                  % (ratio, size[0], size[1], expected_width, width))
            for typed, drawn in CASES:
                set_constant(browser, typed)
                field = browser.evaluate(element("valueField") + ".value")
                if typed == "7.5":
                    check(field == "7.5", "the field keeps 7.5 as typed (%r)" % field)
                compare_case(browser, "C typed %s, drawn %g, ratio %d, viewport %dx%d"
                             % (typed, drawn, ratio, size[0], size[1]), drawn)

        # The comparison sees a curve a little off: the reference for C = 1.02 against the graph's 1.
        near = compare_with_reference(browser, 1.02)
        check(near["settledBothDiffering"] + near["edgeBeyondTolerance"] > 0
              or near["edgeDiffering"] > EDGE_SHARE * near["referenceEdgePixels"],
              "the graph at C = 1 does not pass for the reference at C = 1.02 (%d settled, %d edge pixels"
              " differing)" % (near["settledBothDiffering"], near["edgeDiffering"] + near["edgeBeyondTolerance"]))

        # The pointer: the mouse over the graph marks the point under it, a touch does not.
        set_constant(browser, "1")
        x, y = centre(browser, "graphingView")
        browser.send("Input.dispatchMouseEvent", type="mouseMoved", x=5, y=470)
        unmarked = compare_with_reference(browser, 1)
        check(unmarked["settledBothDiffering"] == 0, "with the mouse away the graph shows no mark")
        browser.send("Input.dispatchTouchEvent", type="touchStart",
                     touchPoints=[{"x": x, "y": y, "id": 1}])
        browser.send("Input.dispatchTouchEvent", type="touchMove",
                     touchPoints=[{"x": x + 10, "y": y, "id": 1}])
        touched = compare_with_reference(browser, 1)
        browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        check(touched["settledBothDiffering"] == 0,
              "a touch moving over the graph marks no point (%d pixels differ)" % touched["settledBothDiffering"])
        browser.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        marked = compare_with_reference(browser, 1)
        if os.environ.get("SWEEPGRAPH_PICTURE_OUT"):
            import base64
            with open(os.environ["SWEEPGRAPH_PICTURE_OUT"], "wb") as out:
                out.write(base64.b64decode(browser.evaluate(
                    element("graphingView") + ".querySelector('canvas').toDataURL()").split(",")[1]))
        check(marked["settledBothDiffering"] > 50,
              "the mouse over the graph marks the point under it (%d pixels differ)" % marked["settledBothDiffering"])
        browser.send("Input.dispatchMouseEvent", type="mouseMoved", x=5, y=470)
        left = compare_with_reference(browser, 1)
        check(left["settledBothDiffering"] == 0, "the mark goes when the mouse leaves the graph")

        # A sweep, stopped: the graph shows the curve of the constant that the last tick left,
        # however many of the ticks' pictures were drawn.
        x, y = centre(browser, "stopWatch")
        browser.click(x, y)
        unlocked = browser.wait_for("(() => { const s = %s; return getComputedStyle(s).display !== 'none'"
                                    " && !s.hasAttribute('aria-disabled'); })()" % element("stopWatch2"), 10)
        check(bool(unlocked), "Stop can be pressed while the sweep runs")
        x, y = centre(browser, "stopWatch2")
        browser.click(x, y)
        browser.send("Input.dispatchMouseEvent", type="mouseMoved", x=5, y=470)
        field = browser.evaluate(element("valueField") + ".value")
        limits = browser.evaluate("[+%s.min, +%s.max]" % (element("slider"), element("slider")))
        last = min(max(float(field), limits[0]), limits[1])
        check(field != "1", "the sweep moved the constant from 1 (to %s)" % field)
        compare_case(browser, "C swept to %s, then Stop" % field, last)
    finally:
        browser.close()
        server.shutdown()

    return report("The graph draws as described at every size.")


if __name__ == "__main__":
    sys.exit(main())
