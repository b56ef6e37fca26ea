#!/usr/bin/python3
"""The smallest browser WebKitWebDriver can drive: one WebKitGTK view in a plain window, which
(unlike MiniBrowser's, held wide by its toolbar) can take any size. WebKitWebDriver starts it with
--automation; it answers to the name the driver asks for, "MiniBrowser".

    webkit_browser.py [--scale=N] [--size=WxH] --automation

--scale: the device pixel ratio (GDK_SCALE, which GTK reads once, at its start).
The page's console messages go to the standard output ("CONSOLE LOG text").
"""

import os
import sys

options = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--") and "=" in a)
if "scale" in options:
    os.environ["GDK_SCALE"] = options["scale"]
    os.environ["GDK_DPI_SCALE"] = "1"
# WebKit writes the page's console (the setting below) to the standard output of its web
# process, which inherits ours: line by line, as they come, rather than when a buffer fills
# (coreutils' stdbuf, which the web process inherits too).
stdbuf = "/usr/libexec/coreutils/libstdbuf.so"
if os.path.exists(stdbuf):
    os.environ["LD_PRELOAD"] = stdbuf
    os.environ["_STDBUF_O"] = "L"

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gtk, WebKit2  # noqa: E402

width, height = (int(n) for n in options.get("size", "320x480").split("x"))
context = WebKit2.WebContext.get_default()
context.set_automation_allowed(True)
windows = []


def closed(view, window):
    window.destroy()
    windows.remove(window)
    if not windows:
        Gtk.main_quit()


def create_view(session):
    view = WebKit2.WebView(web_context=context, is_controlled_by_automation=True)
    settings = view.get_settings()
    settings.set_enable_write_console_messages_to_stdout(True)
    settings.set_media_playback_requires_user_gesture(False)
    window = Gtk.Window(title="Sweepgraph test browser")
    window.set_default_size(width, height)
    window.add(view)
    # Titled by its page, as a browser's window is.
    view.connect("notify::title", lambda v, _: window.set_title(v.get_title() or ""))
    view.connect("close", closed, window)
    window.connect("delete-event", lambda *_: closed(view, window) or True)
    window.show_all()
    windows.append(window)
    return view


def automation_started(_context, session):
    info = WebKit2.ApplicationInfo()
    info.set_name("MiniBrowser")
    info.set_version(2, 50, 0)
    session.set_application_info(info)
    session.connect("create-web-view", create_view)


context.connect("automation-started", automation_started)
Gtk.main()
