"""What the screen shows: screenshots of the window or the screen as RGB pictures, and pixel checks
on them (colours, counts, differences). Pictures are taken with ImageMagick's import and read
through convert.
"""

import os
import re
import subprocess

from harness.session import HarnessError, artifacts_dir, run, wait_until

CONVERT = "/usr/bin/convert"
IMPORT = "/usr/bin/import"


class Image:
    """An RGB picture: width, height and data (bytes, 3 per pixel, rows top to bottom)."""

    def __init__(self, width, height, data, path=None):
        if len(data) != width * height * 3:
            raise HarnessError(f"image data has {len(data)} bytes, expected {width * height * 3}")
        self.width, self.height, self.data, self.path = width, height, bytes(data), path

    @classmethod
    def load(cls, path):
        """Reads any picture ImageMagick reads (PNG here) through a binary PPM."""
        ppm = subprocess.run([CONVERT, path, "-depth", "8", "-alpha", "off", "ppm:-"],
                             capture_output=True, timeout=20)
        if ppm.returncode != 0:
            raise HarnessError(f"cannot read {path}: {ppm.stderr.decode(errors='replace').strip()}")
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm.stdout)
        if not match or match.group(3) != b"255":
            raise HarnessError(f"{path}: unexpected PPM header {ppm.stdout[:20]!r}")
        width, height = int(match.group(1)), int(match.group(2))
        return cls(width, height, ppm.stdout[match.end():match.end() + width * height * 3], path)

    def pixel(self, x, y):
        """(r, g, b) at (x, y)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise HarnessError(f"pixel ({x}, {y}) is outside the {self.width}x{self.height} image")
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def _rect(self, rect):
        x, y, w, h = rect if rect is not None else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x)), max(0, int(y))
        x1, y1 = min(self.width, int(x + w)), min(self.height, int(y + h))
        if x0 >= x1 or y0 >= y1:
            raise HarnessError(f"rectangle {rect} lies outside the {self.width}x{self.height} image")
        return x0, y0, x1, y1

    def pixels(self, rect=None):
        """Yields (x, y, (r, g, b)) for every pixel inside rect (x, y, w, h), or the whole image."""
        x0, y0, x1, y1 = self._rect(rect)
        for y in range(y0, y1):
            row = y * self.width * 3
            for x in range(x0, x1):
                i = row + x * 3
                yield x, y, (self.data[i], self.data[i + 1], self.data[i + 2])

    def count_matching(self, color, rect=None, tolerance=0):
        """How many pixels inside rect are within tolerance (per channel) of color."""
        return sum(1 for _, _, p in self.pixels(rect) if _close(p, color, tolerance))

    def mean_color(self, rect=None):
        """The average (r, g, b) inside rect, as floats."""
        total, n = [0, 0, 0], 0
        for _, _, p in self.pixels(rect):
            total[0] += p[0]; total[1] += p[1]; total[2] += p[2]
            n += 1
        return tuple(t / n for t in total)

    def crop(self, rect):
        """A new Image of the part inside rect (x, y, w, h)."""
        x0, y0, x1, y1 = self._rect(rect)
        rows = [self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3] for y in range(y0, y1)]
        return Image(x1 - x0, y1 - y0, b"".join(rows))

    def save(self, path):
        """Writes the image as PNG (or any format ImageMagick knows from the name)."""
        header = f"P6 {self.width} {self.height} 255\n".encode()
        done = subprocess.run([CONVERT, "ppm:-", path], input=header + self.data, capture_output=True,
                              timeout=20)
        if done.returncode != 0:
            raise HarnessError(f"cannot write {path}: {done.stderr.decode(errors='replace').strip()}")
        self.path = path
        return path


def _close(a, b, tolerance):
    return abs(a[0] - b[0]) <= tolerance and abs(a[1] - b[1]) <= tolerance and abs(a[2] - b[2]) <= tolerance


def count_differences(a, b, rect=None, tolerance=0):
    """How many pixels inside rect differ by more than tolerance (in any channel) between two images."""
    if (a.width, a.height) != (b.width, b.height):
        raise HarnessError(f"cannot compare a {a.width}x{a.height} image with a {b.width}x{b.height} one")
    x0, y0, x1, y1 = a._rect(rect)
    count = 0
    for y in range(y0, y1):
        start, end = (y * a.width + x0) * 3, (y * a.width + x1) * 3
        row_a, row_b = a.data[start:end], b.data[start:end]
        if row_a == row_b:
            continue
        for i in range(0, end - start, 3):
            if (abs(row_a[i] - row_b[i]) > tolerance or abs(row_a[i + 1] - row_b[i + 1]) > tolerance
                    or abs(row_a[i + 2] - row_b[i + 2]) > tolerance):
                count += 1
    return count


def screenshot_screen(path=None, rect=None):
    """Takes a screenshot of the whole screen, or of rect (x, y, w, h) in screen pixels, as an Image.

    The PNG is kept at path (default: a numbered file in artifacts_dir())."""
    if path is None:
        global _shot_counter
        _shot_counter += 1
        path = os.path.join(artifacts_dir(), f"shot-{_shot_counter:03d}.png")
    args = [IMPORT, "-window", "root"]
    if rect is not None:
        x, y, w, h = (int(v) for v in rect)
        args += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    run(args + [path], timeout=20)
    return Image.load(path)


_shot_counter = 0


class WindowPictures:
    """Screenshots of App's window. Needs the App's geometry()."""

    def screenshot(self, path=None, rect=None):
        """A screenshot of the window, or of rect (x, y, w, h) in window points, as an Image whose
        coordinates are window points (from rect's corner when a rect is given)."""
        wx, wy, ww, wh = self.geometry()
        x, y, w, h = rect if rect is not None else (0, 0, ww, wh)
        return screenshot_screen(path, (wx + x, wy + y, w, h))

    def wait_for_picture(self, predicate, what, timeout=10, rect=None):
        """Takes screenshots until predicate(image) holds; returns that image."""
        def look():
            image = self.screenshot(rect=rect)
            return image if predicate(image) else None
        return wait_until(look, timeout, what, interval=0.2)
