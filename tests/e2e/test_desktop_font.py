"""Under a large desktop font (GTK's "DejaVu Sans 22", handed to the program through GTK's Qt platform
theme) the controls keep their own fonts: the field shows its whole number, sign and all, and the
values panel's Done its whole title, each with room on both sides inside its frame.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_desktop_font.py build/sweepgraph
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.screen import count_differences  # noqa: E402
from harness.session import check, run_test  # noqa: E402

# Inside the frames, in window points: the field (62, 268, 110, 31) and Done (250, 27, 62, 30).
FIELD_INSIDE = (65, 271, 104, 25)
DONE_INSIDE = (253, 30, 56, 24)
VALUES_BUTTON = (235, 364)
# On the slider, away from its handle.
SLIDER_X, SLIDER_Y = 290, 320


def ink_columns(shot, rect):
    """The first and last columns of rect (relative to it) that hold dark text, or None."""
    x0, y0, w, h = rect
    columns = [x for x in range(w)
               if any(sum(shot.pixel(x0 + x, y0 + y)) < 3 * 128 for y in range(h))]
    return (columns[0], columns[-1]) if columns else None


def first_glyph_height(shot, rect):
    """How many rows of rect the first column of text covers: a minus sign's few, a digit's many."""
    ink = ink_columns(shot, rect)
    if ink is None:
        return None
    x0, y0, _, h = rect
    return sum(1 for y in range(h) if sum(shot.pixel(x0 + ink[0], y0 + y)) < 3 * 128)


def expect_whole(shot, what, rect):
    ink = ink_columns(shot, rect)
    check(ink is not None, f"{what}: no text shows")
    left, right = ink
    check(left > 0, f"{what}: its text reaches the frame's inside on the left (cut there)")
    check(right < rect[2] - 1, f"{what}: its text reaches the frame's inside on the right (cut there)")
    return left, right


def main():
    home = tempfile.mkdtemp(prefix="sweepgraph-font-")
    os.makedirs(os.path.join(home, ".config", "gtk-3.0"))
    with open(os.path.join(home, ".config", "gtk-3.0", "settings.ini"), "w") as settings:
        settings.write("[Settings]\ngtk-font-name = DejaVu Sans 22\n")
    env = {"QT_QPA_PLATFORMTHEME": "gtk3", "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
    with App(env=env) as app:
        app.start()
        with open(f"/proc/{app.pid}/maps") as maps:
            check("libqgtk3.so" in maps.read(), "GTK's platform theme is not loaded: qt6-gtk-platformtheme missing?")
        shot = app.wait_for_picture(lambda s: s.count_matching((236, 240, 245), (0, 400, 320, 60), 4) > 1000,
                                    "the main screen after the launch picture", timeout=15)

        # C = -1.64 from the slider, which takes the focus: Home goes to -2, each Right adds 0.04.
        app.click(SLIDER_X, SLIDER_Y)
        app.key("Home")
        app.key(*["Right"] * 9)
        shot = app.wait_for_picture(lambda s: first_glyph_height(s, FIELD_INSIDE) not in (None, 0)
                                    and first_glyph_height(s, FIELD_INSIDE) <= 3,
                                    "the field to show a negative number, its minus sign first", timeout=10)
        expect_whole(shot, "the field with a negative C", FIELD_INSIDE)

        app.click(*VALUES_BUTTON)
        shots = []

        def panel_up(shot):
            shots.append(shot)
            return (len(shots) > 1 and count_differences(shots[-2], shot) == 0
                    and shot.count_matching((255, 255, 255), (0, 440, 320, 40), 0) > 6000)
        shot = app.wait_for_picture(panel_up, "the values panel to slide up and stop", timeout=10)
        expect_whole(shot, "Done", DONE_INSIDE)
        print("ok: the field and Done show their whole text under a 22-point desktop font")


if __name__ == "__main__":
    run_test(main)
