#!/usr/bin/python3
"""Measures the real sweep: how regular its ticks are, how long each takes, and what the program
costs while it sweeps and while it idles. Run it by hand; it is not a test and asserts nothing.

    /usr/bin/python3 bench/sweep_period.py build/sweepgraph [--seconds 10] [--idle 10]
                                           [--accessibility on|off|both] [--keep DIR]

Without a display it runs itself inside scripts/headless-session.sh (Xvfb, D-Bus, PulseAudio with a
null sink). For each accessibility setting asked for ("on" is how the end-to-end tests run the
program, with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; "off" is a desktop without a screen reader):

  sweep  The program is started with SWEEPGRAPH_TRACE_RUNLOOP=<file>, Run is clicked with xdotool,
         and for `--seconds` from the first tick the run loop's trace and the process's CPU time
         are taken. A tick is a delivery whose requested delay is the 32-bit float 0.02 widened to
         a double. Reported: the tick period (start to start of consecutive ticks) as overhead
         beyond 0.02 s, the wake-up lateness (start minus due time), the tick's work (end minus
         start), CPU time as a percentage of one core, and context switches per second.
  idle   A fresh program is left alone for `--idle` seconds after its launch picture has gone:
         CPU time, context switches and run-loop deliveries.

Goals: median overhead < 0.5 ms, 99th percentile < 2 ms, CPU < 3 % of one core.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

TICK_DELAY = struct.unpack("f", struct.pack("f", 0.02))[0]   # 0.0199999995529651641845703125
PERIOD = TICK_DELAY
RUN_BUTTON = (20 + 65, 20 + 326 + 18)   # the middle of Run, in window points
LAUNCH_PAUSE = 3.0                      # the launch picture holds the main thread this long
CLK_TCK = os.sysconf("SC_CLK_TCK")

GOAL_MEDIAN_MS = 0.5
GOAL_P99_MS = 2.0
GOAL_CPU_PERCENT = 3.0


# --- the process -------------------------------------------------------------------------------------

def read(path):
    with open(path) as f:
        return f.read()


def process_sample(pid):
    """CPU ticks of the whole process, and per thread: name, on-CPU nanoseconds, context switches."""
    fields = read(f"/proc/{pid}/stat").rsplit(")", 1)[1].split()
    cpu_ticks = int(fields[11]) + int(fields[12])          # utime + stime, all threads
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        base = f"/proc/{pid}/task/{tid}"
        try:
            name = read(f"{base}/comm").strip()
            on_cpu_ns = int(read(f"{base}/schedstat").split()[0])
            status = dict(line.split(":", 1) for line in read(f"{base}/status").splitlines() if ":" in line)
            voluntary = int(status["voluntary_ctxt_switches"])
            involuntary = int(status["nonvoluntary_ctxt_switches"])
        except (FileNotFoundError, ProcessLookupError, KeyError):
            continue
        threads[tid] = (name, on_cpu_ns, voluntary, involuntary)
    return time.monotonic(), cpu_ticks, threads


def usage(before, after, main_tid):
    t0, ticks0, threads0 = before
    t1, ticks1, threads1 = after
    wall = t1 - t0
    rows = []
    for tid, (name, ns1, vol1, invol1) in threads1.items():
        _, ns0, vol0, invol0 = threads0.get(tid, (name, 0, 0, 0))
        rows.append({"tid": tid, "name": name, "cpu%": (ns1 - ns0) / 1e9 / wall * 100,
                     "voluntary/s": (vol1 - vol0) / wall, "involuntary/s": (invol1 - invol0) / wall,
                     "main": tid == str(main_tid)})
    rows.sort(key=lambda r: -r["cpu%"])
    return {
        "wall": wall,
        "cpu%": (ticks1 - ticks0) / CLK_TCK / wall * 100,
        "cpu%_schedstat": sum(r["cpu%"] for r in rows),
        "switches/s": sum(r["voluntary/s"] + r["involuntary/s"] for r in rows),
        "main_voluntary/s": sum(r["voluntary/s"] for r in rows if r["main"]),
        "threads": rows,
    }


# --- the trace ---------------------------------------------------------------------------------------

def read_trace(path):
    """[(delay, due, start, end)] of every delivery traced so far."""
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4 and line.endswith("\n"):
                rows.append(tuple(float(p) for p in parts))
    return rows


def ticks_of(rows):
    return [r for r in rows if r[0] == TICK_DELAY]


def percentile(values, p):
    """Linear interpolation between closest ranks."""
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    k = (len(ordered) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def summary(values_ms):
    return (f"median {percentile(values_ms, 50):.3f}  p90 {percentile(values_ms, 90):.3f}  "
            f"p99 {percentile(values_ms, 99):.3f}  max {max(values_ms):.3f} ms")


# --- the runs ----------------------------------------------------------------------------------------

def launch(binary, accessibility, trace, env=None):
    """Starts the program with its run-loop trace going to `trace` (and `env` added to its
    environment) and returns once its launch is over."""
    from harness.program import App
    app = App(binary, env=dict(env or {}, SWEEPGRAPH_TRACE_RUNLOOP=trace))
    if accessibility:
        app.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    else:
        app.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    app.start()
    # The launch picture holds the main thread; then let the first pictures settle.
    time.sleep(max(0.0, app.window_time + LAUNCH_PAUSE - time.monotonic()) + 1.0)
    return app


def measure_sweep(binary, seconds, accessibility, workdir):
    trace = os.path.join(workdir, f"sweep-{'a11y' if accessibility else 'plain'}.trace")
    app = launch(binary, accessibility, trace)
    try:
        app.click(*RUN_BUTTON)
        deadline = time.monotonic() + 5
        while not ticks_of(read_trace(trace)):
            if time.monotonic() > deadline:
                raise SystemExit(f"no sweep tick within 5 s of clicking Run; trace {trace}; "
                                 f"program output:\n{app.output()[-2000:]}")
            time.sleep(0.005)
        before = process_sample(app.pid)
        samples = [before]
        end = before[0] + seconds
        while samples[-1][0] < end - 1e-3:
            time.sleep(max(0.0, min(1.0, end - time.monotonic())))
            samples.append(process_sample(app.pid))
        after = samples[-1]
        rows = read_trace(trace)
    finally:
        app.stop()
    timeline = [usage(a, b, app.pid)["cpu%_schedstat"] for a, b in zip(samples, samples[1:])]
    ticks = ticks_of(rows)
    first = ticks[0][2]
    ticks = [t for t in ticks if t[2] <= first + seconds]
    starts = [t[2] for t in ticks]
    periods_ms = [(b - a) * 1000 for a, b in zip(starts, starts[1:])]
    return {
        "ticks": len(ticks),
        "overhead_ms": [p - PERIOD * 1000 for p in periods_ms],
        "late_ms": [(t[2] - t[1]) * 1000 for t in ticks],
        "work_ms": [(t[3] - t[2]) * 1000 for t in ticks],
        "usage": usage(before, after, app.pid),
        "timeline": timeline,
        "trace": trace,
    }


def measure_idle(binary, seconds, accessibility, workdir):
    trace = os.path.join(workdir, f"idle-{'a11y' if accessibility else 'plain'}.trace")
    app = launch(binary, accessibility, trace)
    try:
        delivered = len(read_trace(trace))
        before = process_sample(app.pid)
        time.sleep(seconds)
        after = process_sample(app.pid)
        delivered = len(read_trace(trace)) - delivered
    finally:
        app.stop()
    return {"usage": usage(before, after, app.pid), "deliveries": delivered}


def print_threads(u, top=6):
    for r in u["threads"][:top]:
        print(f"      {r['name']:<18} {'(main) ' if r['main'] else '       '}{r['cpu%']:6.2f} %  "
              f"{r['voluntary/s']:7.1f} voluntary/s  {r['involuntary/s']:6.1f} involuntary/s")


def report(label, sweep, idle, seconds, keep=False):
    print(f"\n== {label}")
    if sweep:
        u = sweep["usage"]
        ok_median = percentile(sweep["overhead_ms"], 50) < GOAL_MEDIAN_MS
        ok_p99 = percentile(sweep["overhead_ms"], 99) < GOAL_P99_MS
        ok_cpu = u["cpu%"] < GOAL_CPU_PERCENT
        print(f"  sweep, {seconds:g} s: {sweep['ticks']} ticks ({sweep['ticks'] / seconds:.1f}/s; "
              f"{1 / PERIOD:.1f}/s would be no overhead)")
        print(f"    period overhead beyond 20 ms: {summary(sweep['overhead_ms'])}  "
              f"[goal: median < {GOAL_MEDIAN_MS} {'met' if ok_median else 'MISSED'}, "
              f"p99 < {GOAL_P99_MS} {'met' if ok_p99 else 'MISSED'}]")
        print(f"    wake-up lateness (start - due): {summary(sweep['late_ms'])}")
        print(f"    tick work (end - start):        {summary(sweep['work_ms'])}")
        print(f"    CPU: {u['cpu%']:.2f} % of one core from /proc/<pid>/stat "
              f"({u['cpu%_schedstat']:.2f} % by schedstat)  [goal < {GOAL_CPU_PERCENT} %: "
              f"{'met' if ok_cpu else 'MISSED'}]")
        print(f"    CPU second by second (%): {' '.join(f'{c:.1f}' for c in sweep['timeline'])}  "
              f"(Run also starts an 8 s slide of the panel behind the graph)")
        print(f"    context switches: {u['switches/s']:.0f}/s all threads, "
              f"{u['main_voluntary/s']:.0f}/s voluntary on the main thread")
        print_threads(u)
        if keep:
            print(f"    trace: {sweep['trace']}")
    if idle:
        u = idle["usage"]
        print(f"  idle, {seconds:g} s: CPU {u['cpu%']:.2f} % of one core ({u['cpu%_schedstat']:.2f} % by "
              f"schedstat); context switches {u['switches/s']:.1f}/s all threads, "
              f"{u['main_voluntary/s']:.1f}/s voluntary on the main thread (wake-ups); "
              f"{idle['deliveries']} run-loop deliveries")
        print_threads(u, top=4)


def in_session():
    return bool(os.environ.get("DISPLAY")) and bool(os.environ.get("PULSE_SERVER"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", nargs="?", default=os.path.join(ROOT, "build", "sweepgraph"))
    parser.add_argument("--seconds", type=float, default=10.0, help="length of the sweep measured")
    parser.add_argument("--idle", type=float, default=10.0, help="length of the idle measurement (0: skip)")
    parser.add_argument("--accessibility", choices=["on", "off", "both"], default="both")
    parser.add_argument("--keep", help="keep the traces and the program's output in this folder")
    args = parser.parse_args()

    program = os.path.abspath(args.program)
    if not in_session():
        session = os.path.join(ROOT, "scripts", "headless-session.sh")
        options = ["--seconds", str(args.seconds), "--idle", str(args.idle),
                   "--accessibility", args.accessibility] + (["--keep", os.path.abspath(args.keep)]
                                                             if args.keep else [])
        sys.exit(subprocess.call(["bash", session, "/usr/bin/python3", os.path.abspath(__file__), program]
                                 + options))

    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        os.environ["SWEEPGRAPH_E2E_ARTIFACTS"] = os.path.abspath(args.keep)
    from harness.session import program_path
    program_path([sys.argv[0], program])  # fails clearly if it is not there
    workdir = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp(prefix="sweep-period-")

    settings = {"on": [True], "off": [False], "both": [False, True]}[args.accessibility]
    print(f"program {program}; tick delay {TICK_DELAY!r} s; {os.cpu_count()} CPUs")
    for accessibility in settings:
        sweep = measure_sweep(program, args.seconds, accessibility, workdir)
        idle = measure_idle(program, args.idle, accessibility, workdir) if args.idle > 0 else None
        label = ("accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as in the end-to-end tests)"
                 if accessibility else "accessibility off (no screen reader)")
        report(label, sweep, idle, args.seconds, keep=bool(args.keep))
    if not args.keep:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
