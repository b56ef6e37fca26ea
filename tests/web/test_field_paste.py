#!/usr/bin/python3
"""A long paste into the constant's field, as a user makes it: the page in headless Chromium, the
text put on the browser's clipboard, then Ctrl+A and Ctrl+V in the field.

    python3 tests/web/test_field_paste.py [PAGE_DIR]     (default: build/web, as `make web` leaves it)

Checks that a paste of 40,000 characters ("-1.25" and zeros) is taken whole, as the desktop's
field takes it, and read as C: the slider moves to -1.25. Exits 1 and says what failed, if
anything did.
"""

import os
import sys

from harness import Browser, PAGE_DIR, centre, check, element, serve, report

PASTED = "-1.25" + "0" * 39995


def keys_with_control(browser, key, code, key_code, command):
    """Key down and up with Ctrl held, the editing command the key stands for carried out."""
    browser.send("Input.dispatchKeyEvent", type="rawKeyDown", key=key, code=code, modifiers=2,
                 windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code, commands=[command])
    browser.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, modifiers=2,
                 windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)


def main():
    folder = PAGE_DIR
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print("No page in %s: build it with `make web`." % folder)
        return 1
    server = serve(folder)
    browser = Browser()
    try:
        origin = "http://127.0.0.1:%d" % server.server_address[1]
        browser.send("Browser.grantPermissions", origin=origin,
                     permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
        browser.send("Page.enable")
        browser.send("Page.navigate", url=origin + "/")
        released = browser.wait_for("(() => { const s = %s; return s && !s.hasAttribute('inert')"
                                    " && !document.querySelector('img'); })()" % element("screen"), 30)
        if not check(bool(released), "the page launches and its screen takes input"):
            return report("")

        x, y = centre(browser, "valueField")
        browser.click(x, y)
        written = browser.send("Runtime.evaluate", awaitPromise=True, returnByValue=True,
                               expression="navigator.clipboard.writeText('%s').then(() => true, String)" % PASTED)
        if not check(written["result"].get("value") is True,
                     "the text is on the clipboard (%r)" % written["result"].get("value")):
            return report("")
        keys_with_control(browser, "a", "KeyA", 65, "selectAll")
        keys_with_control(browser, "v", "KeyV", 86, "paste")

        length = browser.wait_for("(() => { const n = %s.value.length; return n > 7 ? n : 0; })()"
                                  % element("valueField"), 10)
        check(length == len(PASTED), "the field holds all %d characters pasted (%r)" % (len(PASTED), length))
        whole = browser.evaluate("%s.value === '%s'" % (element("valueField"), PASTED))
        check(whole is True, "the field's text is the paste, unchanged")
        slider = browser.evaluate(element("slider") + ".value")
        check(slider is not None and float(slider) == -1.25, "the slider moved to the pasted C (%r)" % slider)
    finally:
        browser.close()
        server.shutdown()

    return report("A long paste is taken whole.")


if __name__ == "__main__":
    sys.exit(main())
