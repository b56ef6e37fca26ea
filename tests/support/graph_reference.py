#!/usr/bin/python3
"""The graph's reference picture, drawn from what the graph is and from nothing of the program's:

    python3 tests/support/graph_reference.py            (writes every picture in REFERENCES)
    python3 tests/support/graph_reference.py --check    (says whether the files are what it draws)

The graph of frame (gx, gy, gw, gh), in a picture `width` x `height` points of the graph's
superview at `ratio` pixels a point:
- a white background, the frame's rectangle with 4-point round corners;
- over it the curve for constant C: a move to the middle of the left margin, then the 36 samples
  from the float nearest -2 pi upwards in steps of 0.35, worked out in the float and double steps
  the curve is defined by (a point within 1/4096 of the one before has no direction and is left
  out), stroked 4 points wide in 50 % grey: each segment the rectangle 2 points to either side of
  it, each end a disc of radius 2 (a round cap), and at each point where two segments meet the
  wedge on the outer side of the turn, a mitre whose tip lies 2 / sin(theta / 2) from the point
  along the bisector of the two outer normals (theta the angle between the segments), a bevel
  where 1 / sin(theta / 2) exceeds the miter limit, 10;
- over all, the 3-point black border: the band between the rounded edge and the edge 3 points in,
  whose corners keep 1 point.
Not clipped: the curve runs out of the frame over the superview.

Each pixel's colour is the exact share of it that each shape covers (the area of the pixel's
square within the shape, by clipping the square with the shape's convex pieces, and inclusion and
exclusion where pieces overlap), laid on with "over" in the order above; arcs are polygons of 256
sides a full turn. The pictures are PNG files of straight (not premultiplied) 8-bit RGBA.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(os.path.dirname(HERE), "unit", "data", "graph-reference")

# The main screen's graph: its frame in the controller's view (320 x 460), which its picture covers.
SUPERVIEW = (320, 460)
FRAME = (20, 36, 280, 200)
# (file name, C, pixels a point)
REFERENCES = [
    ("c1-ratio1.png", 1.0, 1),
    ("c2-ratio1.png", 2.0, 1),
    ("c-0.9-ratio1.png", -0.9, 1),
    ("c1-ratio2.png", 1.0, 2),
    ("c2-ratio2.png", 2.0, 2),
    ("c-0.9-ratio2.png", -0.9, 2),
]

HALF_WIDTH = 2.0
MITER_LIMIT = 10.0
ARC_SIDES = 256


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def curve(c, bx, by, bw, bh):
    """The curve's points for C in bounds (bx, by, bw, bh): X in double (add, divide, multiply, add)
    rounded to a float, Y in float steps."""
    two_pi, four_pi = 6.283185307179586, 12.566370614359172
    c = f32(c)
    x0, w = f32(f32(bx) + 10.0), f32(f32(bw) - 20.0)
    mid_y, h = f32(f32(by) + f32(f32(bh) / 2.0)), f32(bh)
    points = [(x0, mid_y)]
    xf = f32(-6.2831854820251465)
    xd = xf
    for _ in range(36):
        x = f32(((xd + two_pi) / four_pi) * w + x0)
        q = f32(c / xf)
        t = f32(q * math.tan(xd))
        y = f32(mid_y + f32(h * f32(t / f32(7.0))))
        points.append((x, y))
        xf = f32(xd + 0.35)
        xd = xf
    kept = [points[0]]
    for p in points[1:]:
        if math.hypot(p[0] - kept[-1][0], p[1] - kept[-1][1]) > 1.0 / 4096.0:
            kept.append(p)
    return kept


# ---- shapes: convex polygons, counter-clockwise as the screen shows them (y downwards) ----

def oriented(polygon):
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(polygon, polygon[1:] + polygon[:1]))
    return polygon if area < 0 else polygon[::-1]


def disc(cx, cy, r):
    return oriented([(cx + r * math.cos(2 * math.pi * i / ARC_SIDES),
                      cy + r * math.sin(2 * math.pi * i / ARC_SIDES)) for i in range(ARC_SIDES)])


def rounded_rect(x, y, w, h, r):
    quarter = ARC_SIDES // 4
    corners = [(x + w - r, y + h - r, 0), (x + r, y + h - r, 1), (x + r, y + r, 2), (x + w - r, y + r, 3)]
    points = []
    for cx, cy, k in corners:
        for i in range(quarter + 1):
            a = (k + i / quarter) * math.pi / 2
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return oriented(points)


def stroke_pieces(points):
    """The stroke of the run `points` as convex pieces whose union it is."""
    hw = HALF_WIDTH
    pieces = []
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        length = math.hypot(bx - ax, by - ay)
        nx, ny = -(by - ay) / length * hw, (bx - ax) / length * hw
        pieces.append(oriented([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]))
    for prev, at, nxt in zip(points, points[1:], points[2:]):
        u = (at[0] - prev[0], at[1] - prev[1])
        v = (nxt[0] - at[0], nxt[1] - at[1])
        lu, lv = math.hypot(*u), math.hypot(*v)
        u, v = (u[0] / lu, u[1] / lu), (v[0] / lv, v[1] / lv)
        cross = u[0] * v[1] - u[1] * v[0]
        if cross == 0:
            continue
        # The outer side is the one the turn leaves: the normals pointing away from it.
        s = -1.0 if cross > 0 else 1.0
        n1, n2 = (-u[1] * s, u[0] * s), (-v[1] * s, v[0] * s)
        a = (at[0] + n1[0] * hw, at[1] + n1[1] * hw)
        b = (at[0] + n2[0] * hw, at[1] + n2[1] * hw)
        # theta, the angle between the segments at the point, is pi less the turn.
        turn = math.atan2(abs(cross), u[0] * v[0] + u[1] * v[1])
        theta = math.pi - turn
        ratio = 1.0 / math.sin(theta / 2.0) if theta > 0 else math.inf
        if ratio <= MITER_LIMIT:
            mx, my = n1[0] + n2[0], n1[1] + n2[1]
            ml = math.hypot(mx, my)
            tip = (at[0] + mx / ml * hw * ratio, at[1] + my / ml * hw * ratio)
            pieces.append(oriented([at, a, tip, b]))
        else:
            pieces.append(oriented([at, a, b]))
    pieces.append(disc(points[0][0], points[0][1], hw))
    pieces.append(disc(points[-1][0], points[-1][1], hw))
    return pieces


# ---- coverage ----

def clip(polygon, convex):
    """`polygon` cut to the counter-clockwise convex polygon `convex` (Sutherland and Hodgman)."""
    out = polygon
    n = len(convex)
    for i in range(n):
        if not out:
            return out
        (x1, y1), (x2, y2) = convex[i], convex[(i + 1) % n]
        ex, ey = x2 - x1, y2 - y1
        src, out = out, []
        m = len(src)
        for j in range(m):
            p, q = src[j - 1], src[j]
            dp = ex * (p[1] - y1) - ey * (p[0] - x1)
            dq = ex * (q[1] - y1) - ey * (q[0] - x1)
            # Inside is to the left as the screen shows it: a negative cross product.
            if dq <= 0:
                if dp > 0:
                    t = dp / (dp - dq)
                    out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))
                out.append(q)
            elif dp <= 0:
                t = dp / (dp - dq)
                out.append((p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t))
    return out


def area(polygon):
    if len(polygon) < 3:
        return 0.0
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(polygon, polygon[1:] + polygon[:1]))) / 2.0


def bounds(polygon):
    xs, ys = [p[0] for p in polygon], [p[1] for p in polygon]
    return min(xs), min(ys), max(xs), max(ys)


def coverage(pieces, width, height, inner=()):
    """For each pixel of a width x height grid (pixel (i, j) the unit square at (i, j)), the share
    of it that the union of `pieces` covers. `inner`: rectangles (x0, y0, x1, y1) known to lie
    inside the union, whose whole pixels are covered without working out more."""
    lists = {}
    for k, piece in enumerate(pieces):
        x0, y0, x1, y1 = bounds(piece)
        for j in range(max(0, int(math.floor(y0))), min(height, int(math.ceil(y1)))):
            for i in range(max(0, int(math.floor(x0))), min(width, int(math.ceil(x1)))):
                lists.setdefault((i, j), []).append(k)
    result = {}
    for (i, j), ks in lists.items():
        if any(x0 <= i and i + 1 <= x1 and y0 <= j and j + 1 <= y1 for x0, y0, x1, y1 in inner):
            result[(i, j)] = 1.0
            continue
        square = [(i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j)]  # counter-clockwise on the screen
        parts = []
        full = False
        for k in ks:
            part = clip(square, pieces[k])
            a = area(part)
            if a >= 1.0 - 1e-12:
                full = True
                break
            if a > 0.0:
                parts.append(k)
        if full:
            result[(i, j)] = 1.0
            continue
        if not parts:
            continue
        # Inclusion and exclusion over the pieces that cover part of the pixel.
        total = 0.0
        for mask in range(1, 1 << len(parts)):
            polygon = square
            bits = 0
            for b, k in enumerate(parts):
                if mask >> b & 1:
                    bits += 1
                    polygon = clip(polygon, pieces[k])
                    if not polygon:
                        break
            if polygon:
                total += area(polygon) if bits % 2 else -area(polygon)
        result[(i, j)] = min(1.0, max(0.0, total))
    return result


def scaled(polygon, ratio, dx, dy):
    return [((x + dx) * ratio, (y + dy) * ratio) for x, y in polygon]


def picture(width, height, ratio, frame, c):
    """The picture as premultiplied RGBA in [0, 1], a list of rows of [r, g, b, a]."""
    gx, gy, gw, gh = frame
    pw, ph = int(math.ceil(width * ratio)), int(math.ceil(height * ratio))
    pixels = [[[0.0, 0.0, 0.0, 0.0] for _ in range(pw)] for _ in range(ph)]

    def lay(cov, colour):
        for (i, j), a in cov.items():
            px = pixels[j][i]
            for k in range(3):
                px[k] = colour[k] * a + px[k] * (1.0 - a)
            px[3] = a + px[3] * (1.0 - a)

    def place(polygon):
        return scaled(polygon, ratio, gx, gy)

    def rounded(x, y, w, h, r):
        # With the two rectangles that make the shape less its corners' squares.
        inside = [((x + r + gx) * ratio, (y + gy) * ratio, (x + w - r + gx) * ratio, (y + h + gy) * ratio),
                  ((x + gx) * ratio, (y + r + gy) * ratio, (x + w + gx) * ratio, (y + h - r + gy) * ratio)]
        return coverage([place(rounded_rect(x, y, w, h, r))], pw, ph, inside)

    outer = rounded(0, 0, gw, gh, 4.0)
    lay(outer, (1.0, 1.0, 1.0))
    lay(coverage([place(p) for p in stroke_pieces(curve(c, 0, 0, gw, gh))], pw, ph), (0.5, 0.5, 0.5))
    inner = rounded(3, 3, gw - 6, gh - 6, 1.0)
    band = {key: a - inner.get(key, 0.0) for key, a in outer.items() if a - inner.get(key, 0.0) > 0.0}
    lay(band, (0.0, 0.0, 0.0))
    return pixels


def straight_rgba(pixels):
    """8-bit straight RGBA rows from premultiplied ones."""
    rows = []
    for row in pixels:
        out = bytearray()
        for r, g, b, a in row:
            alpha = int(math.floor(a * 255.0 + 0.5))
            if alpha == 0:
                out += b"\0\0\0\0"
                continue
            out += bytes(min(255, int(math.floor(v / a * 255.0 + 0.5))) for v in (r, g, b)) + bytes([alpha])
        rows.append(bytes(out))
    return rows


def png(rows, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    """(width, height, rows of straight RGBA bytes) of a PNG this script wrote."""
    with open(path, "rb") as f:
        data = f.read()
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            if body[8:] != bytes([8, 6, 0, 0, 0]):
                raise ValueError("%s: not 8-bit RGBA" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    rows = []
    for j in range(height):
        line = raw[j * stride:(j + 1) * stride]
        if line[0] != 0:
            raise ValueError("%s: row %d is filtered" % (path, j))
        rows.append(line[1:])
    return width, height, rows


def draw(name, c, ratio):
    rows = straight_rgba(picture(SUPERVIEW[0], SUPERVIEW[1], ratio, FRAME, c))
    return png(rows, SUPERVIEW[0] * ratio, SUPERVIEW[1] * ratio)


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(PICTURES, exist_ok=True)
    stale = []
    for name, c, ratio in REFERENCES:
        path = os.path.join(PICTURES, name)
        data = draw(name, c, ratio)
        if check:
            with open(path, "rb") as f:
                if f.read() != data:
                    stale.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
            print("wrote %s (C = %g, %d pixels a point)" % (path, c, ratio))
    if check:
        print("stale: %s" % ", ".join(stale) if stale else "every reference picture is what this script draws")
        return 1 if stale else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
