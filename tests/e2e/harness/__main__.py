"""Shows what a test sees of the program: starts it, waits for the main screen, prints the window's
geometry and accessible tree, saves a screenshot (kept), and stops it. Inside the headless session:

    cd tests/e2e && /usr/bin/python3 -m harness ../../build/sweepgraph
"""

import os
import tempfile

from harness.program import App
from harness.session import artifacts_dir, pause, use_artifacts_dir


def main():
    if not os.environ.get("SWEEPGRAPH_E2E_ARTIFACTS"):
        use_artifacts_dir(tempfile.mkdtemp(prefix="sweepgraph-look-"))
    with App() as app:
        print("window", app.window, "at", app.geometry())
        app.wait_for_main_screen()
        pause(3.5)
        print(app.dump())
        shot = app.screenshot(os.path.join(artifacts_dir(), "window.png"))
        print("screenshot", shot.path, f"{shot.width}x{shot.height}")


main()
