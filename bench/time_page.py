#!/usr/bin/env python3
"""The page against the native program: each view drawn on the page in headless
Chromium with --threads threads computing rows (&threads=N: N row workers, or
the page's own thread for 1) and by the native program with as many
(CPLANE_THREADS=N), for each program; prints the times and the page's ratio.

The page's time runs from the key that ends the dialogue (Enter after the range)
to the page's wait after the picture, taken on the page's clock; the native time
is the whole process less its start-up and dialogue (time_views.py's measure).
Each is the median of --repeat runs; the spread is the slowest less the fastest.
The native program runs on N cores with CPLANE_THREADS=N (on the first N of
--cpus, or of the cores this process may use), so that it has N threads of
work however it reads the setting.

While the page draws, it measures what a user would feel: the longest gap
between two animation frames of the page and the longest task on its thread
(PerformanceObserver 'longtask': one over 50 ms), the medians of the runs'
longest. Then, for each program, the stop: the cusp view drawn, S pressed
--stop-after milliseconds into the picture (default 300; the slow rows near
the real axis come about halfway), and the milliseconds from the key to the
program's wait after the stopped picture.

Before the views: each program's first menu, in milliseconds from the navigation
(median of --repeat loads, each in a fresh browser context), and the bytes one
program's page transfers, gzipped as a server would send them.

usage: time_page.py --build DIR [--site DIR] [--threads N] [--repeat K] [--views WORD] [--cpus LIST]
                    [--stop-after MS]
(--site: the built page, default build-web/site; scripts/build-web builds it)"""
import argparse
import contextlib
import gzip
import os
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))

import time_views as tv  # noqa: E402
import web_harness as web  # noqa: E402

# name, display-mode key, colour key, budget, plane key, Zr, Zi, Cr, Ci, range
VIEWS = [
    ("whole set at 1024", "F7", "F2", 1024, "F1", "0", "0", "-0.5", "0", "3"),
    ("whole set at 32767", "F7", "F2", 32767, "F1", "0", "0", "-0.5", "0", "3"),
    ("cusp at 32767", "F7", "F2", 32767, "F1", "0", "0", "0.2501", "0", "0.0002"),
]
PROGRAMS = ["cplane", "cplane-sw"]


# Installed before the page's own script: the longest gap between animation
# frames and the longest task since the last reset.
FREEZE_MONITOR = """
window.cplaneFreezes = (() => {
  let last = 0, gap = 0, task = 0;
  const frame = now => { if (last) gap = Math.max(gap, now - last); last = now; requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  try {
    new PerformanceObserver(list => { for (const e of list.getEntries()) task = Math.max(task, e.duration); })
      .observe({ type: 'longtask' });
  } catch (e) { /* no long task timing: 0 */ }
  return { reset() { last = 0; gap = 0; task = 0; }, longest() { return [gap, task]; } };
})();
"""
RESET_FREEZES = ["eval", "window.cplaneFreezes.reset()"]
LONGEST_FREEZES = ["eval", "window.cplaneFreezes.longest()"]


def page_steps(view, stop_after_ms=None):
    """The view's dialogue, timed from the range's Enter to the wait after the
    picture; with `stop_after_ms`, S pressed that long into the picture and the
    time measured from S."""
    _, mode, colours, budget, plane, *answers = view
    steps = [["key", mode], ["key", colours], ["key", "F4"], ["text", "%d\n" % budget], ["key", plane]]
    steps += [["text", a + "\n"] for a in answers[:-1]] + [RESET_FREEZES, ["text", answers[-1] + "\n"]]
    if stop_after_ms is not None:
        steps += [["sleep", stop_after_ms], ["ahead", "S"]]
    return steps + [["time"], LONGEST_FREEZES, ["end-key", "End"]]


@contextlib.contextmanager
def on_cores(cores):
    """This process and what it starts run on `cores` meanwhile."""
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, cores)
    try:
        yield
    finally:
        os.sched_setaffinity(0, before)


def page_runs(url, out, program, threads, view, repeat, stop_after_ms=None):
    runs = [{"id": "%s-%d" % (program, i), "program": program, "arg": None, "query": {"threads": str(threads)},
             "init": FREEZE_MONITOR, "timeout": 3600000, "steps": page_steps(view, stop_after_ms)}
            for i in range(repeat)]
    results = web.drive(url, out, runs, parallel=1, timeout=4 * 3600)
    failed = [r["error"] for r in results.values() if r["error"]]
    if failed:
        sys.exit("%s on the page: %s" % (program, failed[0]))
    return list(results.values())


def load():
    return "%.1f" % os.getloadavg()[0]


def loaded_module(site, program):
    """The module Chromium's page of `program` loads: with relaxed SIMD where the site has one, else with SIMD."""
    relaxed = program + "-relaxed"
    return relaxed if os.path.exists(os.path.join(site, relaxed + ".wasm")) else program


def transfer_bytes(site, program):
    """The gzipped bytes of the files the page of `program` loads (its module and its row workers')."""
    module = loaded_module(site, program)
    names = ["index.html", "page.js", "page.css", "row_worker.js", module + ".js", module + ".wasm",
             "rows-%s.js" % module, "rows-%s.wasm" % module]
    total = 0
    for name in names:
        with open(os.path.join(site, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def first_menus(url, out, program, threads, repeat):
    runs = [{"id": "%s-menu-%d" % (program, i), "program": program, "arg": None, "query": {"threads": str(threads)},
             "timeout": 60000, "steps": [["first-wait"]]} for i in range(repeat)]
    results = web.drive(url, out, runs, parallel=1)
    failed = [r["error"] for r in results.values() if r["error"]]
    if failed:
        sys.exit("%s on the page: %s" % (program, failed[0]))
    return [r["times"][0] for r in results.values()]


def spread(times):
    return "%8.3f %6.3f" % (statistics.median(times), max(times) - min(times))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="build directory holding cplane and cplane-sw")
    parser.add_argument("--site", default=os.path.join(SOURCE, "build-web", "site"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int, default=1, help="threads computing rows on both sides (default 1)")
    parser.add_argument("--views", default="", help="only the views whose name holds this text")
    parser.add_argument("--stop-after", type=int, default=300, help="milliseconds into the cusp view before S")
    parser.add_argument("--cpus", default="", help="cores to run on, e.g. 3 or 3,4 (the browser and the native "
                                                    "program alike; default: any)")
    args = parser.parse_args()
    web.require_tools()
    if args.cpus:
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})

    with web.serve(args.site) as url:
        for program in PROGRAMS:
            menus = first_menus(url, tempfile.mkdtemp(prefix="cplane-bench-"), program, args.threads, args.repeat)
            print(f"{program:10} first menu {statistics.median(menus):6.0f} ms (spread {max(menus) - min(menus):.0f}); "
                  f"transfer {transfer_bytes(args.site, program) / 1000:.0f} KB gzipped "
                  f"({loaded_module(args.site, program)}); load {load()}", flush=True)
    print()
    print(f"{'view':20} {'program':10} {'page s':>8} {'spread':>6} {'native s':>8} {'spread':>6} {'page/native':>11}"
          f" {'frame gap':>9} {'task':>5} {'load':>5}")
    out = tempfile.mkdtemp(prefix="cplane-bench-")
    usable = sorted(int(c) for c in args.cpus.split(",")) if args.cpus else sorted(os.sched_getaffinity(0))
    native_cores = set(usable[:args.threads])
    with web.serve(args.site) as url:
        for view in VIEWS:
            if args.views not in view[0]:
                continue
            for program in PROGRAMS:
                exe = os.path.join(args.build, program)
                keys = tv.key_script(view, view[3])
                with on_cores(native_cores):
                    start = tv.startup_time(exe, None, args.repeat)
                    native = [tv.run_once(exe, None, keys, {"CPLANE_THREADS": str(args.threads)}) - start
                              for _ in range(args.repeat)]
                results = page_runs(url, out, program, args.threads, view, args.repeat)
                page = [r["times"][0] / 1000 for r in results]
                gap = statistics.median(r["values"][-1][0] for r in results)
                task = statistics.median(r["values"][-1][1] for r in results)
                print(f"{view[0]:20} {program:10} {spread(page)} {spread(native)} "
                      f"{statistics.median(page) / statistics.median(native):11.1f} {gap:7.0f}ms {task:3.0f}ms "
                      f"{load():>5}", flush=True)
        print()
        stop_view = next(v for v in VIEWS if v[0] == "cusp at 32767")
        for program in PROGRAMS:
            results = page_runs(url, out, program, args.threads, stop_view, args.repeat,
                                 stop_after_ms=args.stop_after)
            # A wait reached before S: the picture was done first, and S drew it again.
            stops = [r["times"][0] for r in results if r["times"][0] >= 0]
            if not stops:
                print(f"{program:10} the cusp view was drawn before S came", flush=True)
                continue
            gap = statistics.median(r["values"][-1][0] for r in results)
            print(f"{program:10} S {args.stop_after} ms into the cusp view: "
                  f"stopped after {statistics.median(stops):4.0f} ms (spread {max(stops) - min(stops):.0f}, "
                  f"{len(stops)} of {len(results)} runs stopped); "
                  f"longest frame gap {gap:.0f} ms; load {load()}", flush=True)
    print("\nseconds: median and spread (slowest - fastest) of the runs; %d thread(s) on both sides; native "
          % args.threads +
          "with start-up and dialogue taken off; page from the range's Enter to the wait after the picture; "
          "frame gap and task: the longest while the page drew (medians of the runs); load: the load average")


if __name__ == "__main__":
    main()
