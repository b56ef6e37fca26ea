#!/usr/bin/python3
"""The main screen's controls as a screen reader finds them, and the field typed into key by key.

    python3 tests/web/test_main_access.py [PAGE_DIR]

From the accessibility tree (Accessibility.getFullAXTree; the slider's aria-valuetext, which the
tree does not carry, from DOM.describeNode), checks that:
  - the slider is named "Constant C" and its value text is "1.00000" at the launch; the field is
    named "Constant C" with the value "1.00000"; the run button is named "Start animating graph"
    with the description "Toggles animation."; the Values and the ⓘ buttons are named "Show table
    of values" and "About Sweepgraph";
  - after 7.5 is typed, the field's value is "7.5" and the slider's value text "2.00000": as on the
    desktop, the slider speaks its own value, held to its range, with five decimals;
  - typing into the field with real key events moves the slider at every keystroke to the typed
    text's number (its longest leading number, 0 for none) held to the range -2 to 2, its value
    text with it, and the curve is drawn anew exactly where that value changes.
"""

import struct
import sys

from harness import check, curve_picture, element, report
from screens import ax_nodes, ax_value, click_named, open_page


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def leading_number(text):
    """The text's longest leading decimal number, 0 when it begins with none."""
    best = 0.0
    for end in range(1, len(text) + 1):
        try:
            best = float(text[:end]) if text[:end] not in ("-", ".", "-.") else best
        except ValueError:
            pass
    return best


def clamped(text):
    return min(max(f32(leading_number(text)), -2.0), 2.0)


def seen(browser):
    """The reader's nodes by (role, name), first of each."""
    found = {}
    for n in ax_nodes(browser):
        if not n.get("ignored"):
            found.setdefault((ax_value(n, "role"), ax_value(n, "name")), n)
    return found


def attribute(browser, node, name):
    described = browser.send("DOM.describeNode", backendNodeId=node["backendDOMNodeId"])["node"]
    attributes = described.get("attributes", [])
    return dict(zip(attributes[::2], attributes[1::2])).get(name)


def check_controls(browser, field_text, slider_text, what):
    nodes = seen(browser)
    slider = nodes.get(("slider", "Constant C"))
    field = nodes.get(("textbox", "Constant C"))
    if check(slider is not None, "%s: a slider named 'Constant C'" % what):
        valuetext = attribute(browser, slider, "aria-valuetext")
        check(valuetext == slider_text, "%s: the slider's value text is %r (%r)" % (what, slider_text, valuetext))
    if check(field is not None, "%s: a text box named 'Constant C'" % what):
        check(ax_value(field, "value") == field_text, "%s: the field's value is %r (%r)"
              % (what, field_text, ax_value(field, "value")))
    return nodes


def main():
    server, browser = open_page()
    try:
        nodes = check_controls(browser, "1.00000", "1.00000", "at the launch")
        run = nodes.get(("button", "Start animating graph"))
        check(run is not None and ax_value(run, "description") == "Toggles animation.",
              "the run button is named 'Start animating graph', described 'Toggles animation.' (%r)"
              % (run and ax_value(run, "description")))
        for name in ("Show table of values", "About Sweepgraph"):
            check(("button", name) in nodes, "a button named %r" % name)

        # Key by key: the field emptied with Backspace, then typed, then emptied and 7.5 typed.
        click_named(browser, "valueField")
        browser.key("End", "End", 35)
        text = browser.evaluate(element("valueField") + ".value")
        keys = ["Backspace"] * len(text) + list("-1.53") + ["Backspace"] * 5 + list("0.5") + \
            ["Backspace"] * 3 + list("7.5")
        picture, value = curve_picture(browser), clamped(text)
        wrong_slider, wrong_curve = [], []
        for key in keys:
            if key == "Backspace":
                browser.key("Backspace", "Backspace", 8)
                text = text[:-1]
            else:
                browser.type_text(key)
                text += key
            shown = browser.evaluate("[%s.value, +%s.value, %s.getAttribute('aria-valuetext')]"
                                     % (element("valueField"), element("slider"), element("slider")))
            expected = clamped(text)
            if shown[0] != text or abs(shown[1] - expected) > 1e-6 or shown[2] != "%.5f" % expected:
                wrong_slider.append((text, shown, expected))
            now = curve_picture(browser)
            if (now != picture) != (expected != value):
                wrong_curve.append((text, now != picture, value, expected))
            picture, value = now, expected
        check(not wrong_slider, "every keystroke moves the slider to the text's number held to the range "
              "(%d keys; first wrong: %s)" % (len(keys), wrong_slider[:3]))
        check(not wrong_curve, "the curve is drawn anew exactly where that value changes (first wrong: %s)"
              % wrong_curve[:3])

        check_controls(browser, "7.5", "2.00000", "after typing 7.5")
    finally:
        browser.close()
        server.shutdown()
    return report("A reader finds the main screen's controls, and the field moves the slider at every key.")


if __name__ == "__main__":
    sys.exit(main())
