"""What the screens' browser tests share: the page opened past its launch, the accessibility tree
as Chromium gives it to screen readers, the rows' sentences worked out from the row formula, and
the keys by their DevTools names."""

import math
import os
import struct

from harness import Browser, PAGE_DIR, centre, element, serve

LIST_NAME = "Values of C times x times sine x"


def open_page(before_page=None):
    """Serves the page, loads it and waits for the launch's pause to end; (server, browser).
    before_page: a script run in each new document before the page's own."""
    if not os.path.isfile(os.path.join(PAGE_DIR, "index.html")):
        raise SystemExit("No page in %s: build it with `make web`." % PAGE_DIR)
    server = serve(PAGE_DIR)
    browser = Browser()
    browser.send("Page.enable")
    browser.send("Accessibility.enable")
    if before_page:
        browser.send("Page.addScriptToEvaluateOnNewDocument", source=before_page)
    browser.send("Page.navigate", url="http://127.0.0.1:%d/" % server.server_address[1])
    released = browser.wait_for("(() => { const s = %s; return s && %s && !s.hasAttribute('inert')"
                                " && !document.querySelector('img'); })()"
                                % (element("screen"), element("valueField")), 30)
    if not released:
        browser.close()
        server.shutdown()
        raise SystemExit("the page did not launch")
    # Every click's time on the page's clock, for the slides and turns that start with it.
    browser.evaluate("document.addEventListener('click', () => { window.clickedAt = performance.now(); },"
                     " true), true")
    return server, browser


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def ease(t):
    """The ease-in-ease-out curve: y at x = t on the Bezier (0,0) (0.42,0) (0.58,1) (1,1)."""
    lo, hi = 0.0, 1.0
    for _ in range(60):
        s = (lo + hi) / 2
        x = 3 * (1 - s) ** 2 * s * 0.42 + 3 * (1 - s) * s * s * 0.58 + s ** 3
        lo, hi = (s, hi) if x < t else (lo, s)
    s = (lo + hi) / 2
    return 3 * (1 - s) * s * s + s ** 3


def row_sentence(row, c):
    """A row's spoken sentence from the row formula: x in double steps, narrowed to a float; the
    value a float product, then a double product narrowed again."""
    a = float(row)
    a = a / 100.0
    a = a * 4.0
    a = a * 3.141592653589793
    a = a - 6.283185307179586
    x = f32(a)
    p = f32(x * f32(c))
    s = math.sin(x)
    v = f32(p * s)
    return "f of %.2f equals %.2f" % (x, v)


def ax_nodes(browser):
    return browser.send("Accessibility.getFullAXTree")["nodes"]


def ax_value(node, key):
    return (node.get(key) or {}).get("value")


def ax_find(nodes, role, name=None):
    """The nodes a reader sees (not ignored) with `role` (and `name`), in the tree's order."""
    by_id = {n["nodeId"]: n for n in nodes}
    roots = [n for n in nodes if not n.get("parentId")]
    found = []

    def walk(n):
        if not n.get("ignored") and ax_value(n, "role") == role and (name is None or ax_value(n, "name") == name):
            found.append(n)
        for c in n.get("childIds", []):
            if c in by_id:
                walk(by_id[c])

    for r in roots:
        walk(r)
    return found, by_id


def descendants(node, by_id, role):
    """The names of `node`'s descendants with `role`, in order, that a reader sees."""
    names = []

    def walk(n):
        for c in n.get("childIds", []):
            child = by_id.get(c)
            if not child:
                continue
            if not child.get("ignored") and ax_value(child, "role") == role:
                names.append(ax_value(child, "name"))
            walk(child)

    walk(node)
    return names


def list_rows(browser):
    """The values list's rows as a reader finds them: their names, in order; None without the list."""
    lists, by_id = ax_find(ax_nodes(browser), "listbox", LIST_NAME)
    if len(lists) != 1:
        return None
    return descendants(lists[0], by_id, "option")


def click_named(browser, name):
    x, y = centre(browser, name)
    browser.click(x, y)


KEYS = {"Tab": ("Tab", 9), "Enter": ("Enter", 13), "Escape": ("Escape", 27), " ": ("Space", 32),
        "ArrowDown": ("ArrowDown", 40), "ArrowUp": ("ArrowUp", 38), "PageDown": ("PageDown", 34),
        "PageUp": ("PageUp", 33), "Home": ("Home", 36), "End": ("End", 35)}


def press(browser, key, shift=False):
    """One real key press (down and up) through the DevTools protocol."""
    code, key_code = KEYS[key]
    browser.key(key, code, key_code, {"Enter": "\r", " ": " "}.get(key), shift)


def focused(browser):
    """(role, name) of what holds the keyboard focus, as the accessibility tree gives them."""
    found = browser.send("Runtime.evaluate", expression="document.activeElement")["result"]
    nodes = browser.send("Accessibility.getPartialAXTree", objectId=found["objectId"],
                         fetchRelatives=False)["nodes"]
    return (ax_value(nodes[0], "role"), ax_value(nodes[0], "name")) if nodes else (None, None)


def focused_name(browser):
    return focused(browser)[1]


def top_of(browser, name):
    return browser.evaluate("parseFloat(%s.style.top)" % element(name))
