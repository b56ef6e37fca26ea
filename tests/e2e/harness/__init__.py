"""Helpers for end-to-end tests of the real Sweepgraph program, one module per concern:

    session  the program's path, the artifacts folder, commands, waiting, failing, clean-up at exit
    program  App: the program launched, found by its window, stopped
    input    the pointer and the keyboard on the window (xdotool)
    screen   screenshots and pixel checks
    atspi    what a screen reader reads of the program, its tree and its events (pyatspi)
    sound    what reaches the sound server, recorded and measured
    orca     Orca, the screen reader, as a test client: what it says
    graph    the graph in a screenshot: does it show the curve, was the curve redrawn
    wayland  Weston started for a test, pictures of its output, the program on it with no X display

Run the tests with /usr/bin/python3 inside scripts/headless-session.sh, which provides the X display,
the D-Bus session (and with it the accessibility bus) and the sound server with its "test" sink:

    scripts/headless-session.sh /usr/bin/python3 tests/e2e/test_something.py build/sweepgraph

The program is found through program_path(): the first command-line argument, else $SWEEPGRAPH_BIN.
Coordinates are window-relative points unless a name says "screen"; one point is one pixel here.
Everything that waits has a timeout and fails with HarnessError, which says what it waited for.

    with App() as app:                                  # launches and waits for the window
        app.wait_for_main_screen()                      # the launch picture stays ~3 s
        button = app.find(name="Start animating graph", role="push button")
        app.click_accessible(button)
        before = app.screenshot("before.png")
        ...

`python3 -m harness PROGRAM` (from tests/e2e) shows what a test sees of the program.
"""
