"""The package as a user gets it: unpacked into a temporary root (dpkg-deb -x), its menu entry's
command is started from there under Xvfb with no hint where the resources are. It must find them
through ../share/sweepgraph, show the curve, tell the desktop who it is (window class and icon),
and quit on Ctrl+Q.

    scripts/headless-session.sh /usr/bin/python3 tests/package/test_installed_program.py BUILD_DIR VERSION APP_ID
"""

import os
import re
import shutil
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(here), "e2e"))
sys.path.insert(0, here)

from check_package import desktop_entry, find_package  # noqa: E402
from harness.graph import GRAPH, describe_curve, shows_curve  # noqa: E402
from harness.program import App  # noqa: E402
from harness.session import check, HarnessError, run, run_test, wait_until  # noqa: E402


def window_property(window, name):
    # Without -len, xprop cuts a long property (the icons) short.
    return run(["xprop", "-id", window, "-len", "100000000", name], timeout=20)


def main():
    build_dir, version, app_id = sys.argv[1:4]
    deb = find_package(build_dir, version)
    root = tempfile.mkdtemp(prefix="sweepgraph-root-")
    try:
        run(["dpkg-deb", "-x", deb, root])
        entry = desktop_entry(os.path.join(root, f"usr/share/applications/{app_id}.desktop"))
        command = entry["Exec"].split()
        program = os.path.join(root, "usr/bin", command[0])
        check(not os.path.exists(os.path.join(root, "usr/bin/resources")),
              "the unpacked package has resources next to the program; the relative path would go untested")

        env = {"SWEEPGRAPH_RESOURCES": ""}
        with App(binary=program, args=command[1:], env=env, cwd=tempfile.gettempdir()) as app:
            app.wait_for_main_screen(name="Constant C", role="text")

            try:
                app.wait_for_picture(shows_curve, "the grey curve across a white graph", timeout=5, rect=GRAPH)
            except HarnessError:
                shot = app.screenshot(rect=GRAPH)
                raise HarnessError(f"no curve across the graph: {describe_curve(shot)}; the program said:\n"
                                   f"{app.output()}") from None

            # The desktop ties the window to the menu entry by its class on X11, and shows its icon.
            wm_class = window_property(app.window, "WM_CLASS")
            check(f'"{entry["StartupWMClass"]}"' in wm_class,
                  f"the window's class ({wm_class.strip()}) is not the entry's StartupWMClass {entry['StartupWMClass']!r}")
            icon = window_property(app.window, "_NET_WM_ICON")
            sizes = sorted({int(w) for w in re.findall(r"Icon \((\d+) x \1\)", icon)})
            packaged = sorted(int(d.split("x")[0]) for d in os.listdir(os.path.join(root, "usr/share/icons/hicolor"))
                              if d != "scalable")
            check(sizes == packaged, f"the window offers icons of sizes {sizes}, the package has {packaged}")

            app.key("ctrl+q")
            status = wait_until(lambda: app.process.poll() is not None and (app.process.returncode,), 10,
                                "the program to quit on Ctrl+Q")[0]
            check(status == 0, f"after Ctrl+Q the program exited with {status}; it said:\n{app.output()}")
            print(f"installed program: curve shown from {root}/usr/share/sweepgraph, window class {wm_class.split('=')[1].strip()}, "
                  f"icons {sizes}, Ctrl+Q quit with 0")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run_test(main)
