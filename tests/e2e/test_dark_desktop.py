"""Under GNOME's dark theme, handed to the program through GTK's Qt platform theme, every text still
reads dark on the light panels: the main screen's field and buttons and the values panel's rows.

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_dark_desktop.py build/sweepgraph
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.program import App  # noqa: E402
from harness.screen import count_differences  # noqa: E402
from harness.session import check, run_test  # noqa: E402

DARK_GNOME = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark", "XDG_CURRENT_DESKTOP": "GNOME"}
READABLE = 4.5

# Texts whose colour is the palette's, in window points: (what, rect inside the control's frame).
MAIN_SCREEN_TEXTS = [
    ("the field", (66, 272, 100, 23)),
    ("Run", (26, 350, 118, 29)),
    ("Values", (176, 350, 118, 29)),
]
VALUES_BUTTON = (235, 364)
ROWS = (0, 64, 300, 416)        # the values table once the panel is up, left of its scroll bar


def luminance(rgb):
    def channel(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def text_contrast(shot, rect):
    """The area's commonest colour is its background; the text is the colour that stands out most
    from it (the cores of anti-aliased glyphs have the text's full colour)."""
    counts = {}
    for _, _, pixel in shot.pixels(rect):
        counts[pixel] = counts.get(pixel, 0) + 1
    background = max(counts, key=counts.get)
    return max(contrast(pixel, background) for pixel in counts), background


def theme_loaded(app):
    with open(f"/proc/{app.pid}/maps") as maps:
        return "libqgtk3.so" in maps.read()


def expect_readable(shot, what, rect):
    ratio, background = text_contrast(shot, rect)
    check(ratio >= READABLE, f"{what}: its text stands out only {ratio:.2f}:1 from its background {background}")


def main():
    with App(env=DARK_GNOME) as app:
        app.start()
        check(theme_loaded(app), "GTK's platform theme is not loaded: qt6-gtk-platformtheme missing?")
        shot = app.wait_for_picture(lambda s: s.count_matching((236, 240, 245), (0, 400, 320, 60), 4) > 1000,
                                    "the main screen after the launch picture", timeout=15)
        for what, rect in MAIN_SCREEN_TEXTS:
            expect_readable(shot, what, rect)

        app.click(*VALUES_BUTTON)
        # The panel is up once the table's white fills the bottom of the window and nothing moves.
        shots = []

        def panel_up(shot):
            shots.append(shot)
            return (len(shots) > 1 and count_differences(shots[-2], shot) == 0
                    and shot.count_matching((255, 255, 255), (0, 440, 320, 40), 0) > 6000)
        shot = app.wait_for_picture(panel_up, "the values panel to slide up and stop", timeout=10)
        rows_shown = 0
        x, y, w, h = ROWS
        for top in range(y + 4, y + h - 44, 44):
            expect_readable(shot, f"the row at y={top}", (x + 4, top, w - 8, 36))
            rows_shown += 1
        check(rows_shown >= 8, f"only {rows_shown} rows checked")
        print(f"ok: {len(MAIN_SCREEN_TEXTS)} main screen texts and {rows_shown} rows read under Adwaita:dark")


if __name__ == "__main__":
    run_test(main)
