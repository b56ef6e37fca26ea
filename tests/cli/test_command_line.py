"""The command line, answered with no display at all: each row gives the arguments, the exit status
and what must (and must not) be printed on stdout and stderr. Then a program with no resources
anywhere it looks (on Qt's offscreen platform, which shows nothing to anyone).

    /usr/bin/python3 tests/cli/test_command_line.py build/sweepgraph 1.0
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

USAGE = r"Usage: \S*sweepgraph \[options\]\n"
OPTIONS = r"(?s)-h, --help.*-v, --version.*--resources <dir>"
NOTHING = r"\A\Z"


def cases(version):
    """(name, arguments, status, stdout patterns, stderr patterns); a pattern starting with "!" must
    not match."""
    shown_version = rf"\ASweepgraph {re.escape(version)}\n\Z"
    return [
        ("help", ["--help"], 0, [rf"\A{USAGE}", OPTIONS, "Ctrl\\+Q quits", "!-platform"], [NOTHING]),
        ("short help", ["-h"], 0, [rf"\A{USAGE}", OPTIONS], [NOTHING]),
        ("help with Qt's options", ["--help-all"], 0, [rf"\A{USAGE}", OPTIONS], [NOTHING]),
        ("version", ["--version"], 0, [shown_version], [NOTHING]),
        ("short version", ["-v"], 0, [shown_version], [NOTHING]),
        ("unknown option", ["--colour"], 2, [NOTHING],
         [r"\Asweepgraph: Unknown option 'colour'\.\n\n" + USAGE, OPTIONS]),
        ("unknown short option", ["-x"], 2, [NOTHING], [r"\Asweepgraph: Unknown option 'x'\.\n", USAGE]),
        ("unknown option beside help", ["--help", "--colour"], 2, [NOTHING], ["Unknown option 'colour'", USAGE]),
        ("resources without a folder", ["--resources"], 2, [NOTHING],
         [r"\Asweepgraph: Missing value after '--resources'\.\n", USAGE]),
        ("stray argument", ["plot.txt"], 2, [NOTHING], [r"\Asweepgraph: Unexpected argument 'plot\.txt'\.\n", USAGE]),
        ("resources given, then version", ["--resources", "/nonexistent", "--version"], 0, [shown_version], [NOTHING]),
        ("Qt's own option let through", ["-platform", "offscreen", "--version"], 0, [shown_version], [NOTHING]),
        # Either wording of the Wayland half, with qt6-wayland installed or not.
        ("no display at all", [], 1, [NOTHING],
         [r"\Asweepgraph: no X display \(DISPLAY is not set\) and no Wayland "
          r"(support \(install qt6-wayland\)|display \(WAYLAND_DISPLAY is not set\))\n\Z"]),
    ]


def without_display():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY", "SWEEPGRAPH_RESOURCES"):
        env.pop(name, None)
    return env


def mismatches(text, patterns):
    wrong = []
    for pattern in patterns:
        unwanted = pattern.startswith("!")
        found = re.search(pattern[1:] if unwanted else pattern, text) is not None
        if found == unwanted:
            wrong.append(("has " if unwanted else "lacks ") + repr(pattern.lstrip("!")))
    return wrong


def resources_nowhere(program):
    """A copy of the program with no resources next to it nor in ../share/sweepgraph, on Qt's
    offscreen platform so that it gets as far as looking: one line that names both places, whole,
    and exit status 1. Returns the failures."""
    with tempfile.TemporaryDirectory(prefix="sweepgraph-cli-") as root:
        root = os.path.realpath(root)
        copy = os.path.join(root, "bin", "sweepgraph")
        os.makedirs(os.path.dirname(copy))
        shutil.copy2(program, copy)
        env = dict(without_display(), QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([copy], env=env, capture_output=True, timeout=20, stdin=subprocess.DEVNULL)
    err = done.stderr.decode(errors="replace")
    lines = [line for line in err.splitlines() if line.startswith("sweepgraph:")]
    wanted = (f"sweepgraph: cannot start: no resource folder: neither '{root}/bin/resources' "
              f"nor '{root}/share/sweepgraph' exists")
    problems = []
    if done.returncode != 1:
        problems.append(f"exit status {done.returncode}, expected 1")
    if len(lines) != 1 or not lines[0].startswith(wanted):
        problems.append(f"expected one line starting {wanted!r}")
    if problems:
        return [f"no resources anywhere: {'; '.join(problems)}\n  stderr: {err!r}"]
    print("ok: no resources anywhere")
    return []


def resources_unreadable(program):
    """A resource folder the program may not look into: one line saying its settings file cannot be
    read (not that it does not exist), and exit status 1. Root reads any folder, so as root the
    program runs as the user nobody. Returns the failures."""
    with tempfile.TemporaryDirectory(prefix="sweepgraph-cli-") as root:
        os.chmod(root, 0o755)
        copy = os.path.join(root, "resources")
        shutil.copytree(os.path.join(os.path.dirname(program), "resources"), copy)
        shutil.copy2(program, os.path.join(root, "sweepgraph"))
        os.chmod(copy, 0o000)
        as_nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if os.geteuid() == 0 else []
        env = dict(without_display(), QT_QPA_PLATFORM="offscreen", HOME=root)
        try:
            done = subprocess.run(as_nobody + [os.path.join(root, "sweepgraph"), "--resources", copy], env=env,
                                  capture_output=True, timeout=20, stdin=subprocess.DEVNULL)
        finally:
            os.chmod(copy, 0o755)
    err = done.stderr.decode(errors="replace")
    lines = [line for line in err.splitlines() if line.startswith("sweepgraph:")]
    wanted = f"sweepgraph: cannot start: settings file '{copy}/settings.ini' cannot be read"
    if done.returncode != 1 or lines != [wanted]:
        return [f"unreadable resource folder: exit status {done.returncode}, expected 1, and the one line "
                f"{wanted!r}\n  stderr: {err!r}"]
    print("ok: unreadable resource folder")
    return []


def damaged_interface_files(program):
    """Interface files that give a view what it cannot work with: for each, one line that names the
    file, the view and the value, and exit status 1. Returns the failures."""
    window = "<width>320</width><height>480</height>"
    graph = "<width>280</width><height>200</height>"
    minimum = '<property name="minimumValue" stdset="0"><string>-2</string>'
    maximum = '<property name="maximumValue" stdset="0"><string>2</string>'
    sizes = "; a view's width and height are from 1 to 10000 points"
    rows = [
        ("a window of no size", "MainWindow.ui", [(window, "<width>0</width><height>0</height>")],
         "view 'window' has the size 0 × 0" + sizes),
        ("a graph of 100,000,000 points square", "ViewController.ui",
         [(graph, "<width>100000000</width><height>100000000</height>")],
         "view 'graphingView' has the size 100000000 × 100000000" + sizes),
        ("a slider from 2 to -2", "ViewController.ui",
         [(minimum, minimum.replace("-2", "2")), (maximum, maximum.replace(">2<", ">-2<"))],
         "slider 'slider' has the minimumValue 2, not below its maximumValue -2"),
        ("a slider's minimum that is no number", "ViewController.ui", [(minimum, minimum.replace("-2", "abc"))],
         "the minimumValue 'abc' of slider 'slider' is not a number"),
    ]
    failures = []
    with tempfile.TemporaryDirectory(prefix="sweepgraph-cli-") as root:
        for index, (name, file, edits, fault) in enumerate(rows):
            copy = os.path.join(root, f"resources-{index}")
            shutil.copytree(os.path.join(os.path.dirname(program), "resources"), copy)
            path = os.path.join(copy, file)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for old, new in edits:
                if text.count(old) != 1:
                    failures.append(f"{name}: the shipped {file} does not have {old!r} once")
                text = text.replace(old, new)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            env = dict(without_display(), QT_QPA_PLATFORM="offscreen")
            try:
                done = subprocess.run([program, "--resources", copy], env=env, capture_output=True, timeout=20,
                                      stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                failures.append(f"{name}: the program launched and ran on (ended after 20 s)")
                continue
            err = done.stderr.decode(errors="replace")
            lines = [line for line in err.splitlines() if line.startswith("sweepgraph:")]
            wanted = f"sweepgraph: cannot start: interface file '{path}': {fault}"
            if done.returncode != 1 or lines != [wanted]:
                failures.append(f"{name}: exit status {done.returncode}, expected 1, and the one line "
                                f"{wanted!r}\n  stderr: {err!r}")
            else:
                print(f"ok: {name}")
    return failures


def main():
    program, version = sys.argv[1], sys.argv[2]
    failures = resources_nowhere(program) + resources_unreadable(program) + damaged_interface_files(program)
    for name, args, status, out_patterns, err_patterns in cases(version):
        try:
            done = subprocess.run([program] + args, env=without_display(), capture_output=True, timeout=20,
                                  stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            failures.append(f"{name}: sweepgraph {' '.join(args)} did not end within 20 s")
            continue
        out, err = done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")
        problems = []
        if done.returncode != status:
            problems.append(f"exit status {done.returncode}, expected {status}")
        problems += [f"stdout {m}" for m in mismatches(out, out_patterns)]
        problems += [f"stderr {m}" for m in mismatches(err, err_patterns)]
        if problems:
            failures.append(f"{name}: sweepgraph {' '.join(args)}: {'; '.join(problems)}\n"
                            f"  stdout: {out!r}\n  stderr: {err!r}")
        else:
            print(f"ok: {name}")
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
