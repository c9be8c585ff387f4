#!/usr/bin/env python3
"""Whole-view timings: runs the built programs headless on a set of views and
prints wall times and ratios.

For each view and program path it times the per-point kernel on one thread
(CPLANE_SIMD=off CPLANE_THREADS=1), the row engines on one thread and on all
threads (scaling: of the view time, without the start-up and the dialogue),
and the same view at budget -5 (no iterations: what the mapping, the
drawing and the emulated PC cost, less the start-up and the dialogue), as a
share of the one-thread engine time.

The views that never settle (next to the cusp, a boundary zoom, a Julia set
on a constant just past the cusp, all at 32767) take minutes point by point
and seconds with the engines on one thread; --views picks views by name.

usage: time_views.py --build DIR [--no-per-point | --all-per-point] [--threads N [N ...]]
                     [--repeat K] [--views WORD]
"""
import argparse
import os
import subprocess
import sys
import time

# name, display-mode key, colour key, budget, plane key, Zr, Zi, Cr, Ci, range.
# The per-point kernel takes minutes on the interior view: it runs only with
# --all-per-point.
SLOW_PER_POINT = {"interior at 32767", "cusp at 32767", "boundary at 32767", "Julia 0.250001 at 32767"}
VIEWS = [
    ("whole set", "F7", "F2", 32767, "F1", "0", "0", "-0.5", "0", "3"),
    ("set at 1024", "F7", "F2", 1024, "F1", "0", "0", "-0.5", "0", "3"),
    ("zoom at float limit", "F7", "F2", 4096, "F1", "0", "0", "-0.74364", "0.13183", "0.00004"),
    ("Julia", "F7", "F2", 1024, "F2", "0", "0", "-0.8", "0.156", "3"),
    ("interior at 32767", "F7", "F2", 32767, "F1", "0", "0", "-0.2", "0", "0.5"),
    ("Hercules set", "F1", "F1", 1024, "F1", "0", "0", "-0.5", "0", "3"),
    ("cusp at 32767", "F7", "F2", 32767, "F1", "0", "0", "0.2501", "0", "0.0002"),
    ("boundary at 32767", "F7", "F2", 32767, "F1", "0", "0", "-0.7453", "0.1127", "0.0001"),
    ("Julia 0.250001 at 32767", "F7", "F2", 32767, "F2", "0", "0", "0.250001", "0", "3"),
]

# program, first argument, label
PATHS = [
    ("cplane", None, "cplane real (x87)"),
    ("cplane-sw", None, "cplane-sw real"),
    ("cplane", "1", "fixed point"),
]


def key_script(view, budget):
    _, mode, colours, _, plane, zr, zi, cr, ci, rng = view
    answers = "\\n".join([zr, zi, cr, ci, rng]) + "\\n"
    return f'{mode} {colours} F4 "{budget}\\n" {plane} "{answers}" End'


def run_once(program, arg, keys, env_extra, ok_status=0):
    env = dict(os.environ, CPLANE_DISPLAY="none", CPLANE_KEYS=keys, **env_extra)
    cmd = [program] + ([arg] if arg else [])
    start = time.perf_counter()
    done = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != ok_status:
        sys.exit(f"{' '.join(cmd)} with {keys!r} ended with status {done.returncode}: "
                 f"{done.stderr.decode(errors='replace')}")
    return elapsed


def timed(program, arg, keys, env_extra, repeat, ok_status=0):
    return min(run_once(program, arg, keys, env_extra, ok_status) for _ in range(repeat))


def startup_time(exe, arg, repeat):
    """Start-up and dialogue without a view: the script ends at the first
    parameter prompt (status 2)."""
    return timed(exe, arg, 'F7 F2 F4 "1\\n" F1', {"CPLANE_THREADS": "1"}, max(repeat, 3), ok_status=2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="build directory holding cplane and cplane-sw")
    parser.add_argument("--no-per-point", action="store_true", help="skip the (slow) per-point runs")
    parser.add_argument("--all-per-point", action="store_true", help="also time the per-point kernel where it takes minutes")
    parser.add_argument("--threads", type=int, nargs="+", default=[os.cpu_count()],
                        help="thread counts of the multi-thread runs; scaling is given for the last")
    parser.add_argument("--repeat", type=int, default=1, help="runs per measurement; the fastest counts")
    parser.add_argument("--views", default="", help="only the views whose name holds this text")
    args = parser.parse_args()

    counts = "".join(f"{n:>6} thr" for n in args.threads)
    print(f"{'view':24} {'path':18} {'per-point':>10} {'1 thread':>10} {'x':>7}{counts} {'scaling':>8} {'outside':>8}")
    for view in VIEWS:
        if args.views not in view[0]:
            continue
        for program, arg, label in PATHS:
            exe = os.path.join(args.build, program)
            keys = key_script(view, view[3])
            one = timed(exe, arg, keys, {"CPLANE_THREADS": "1"}, args.repeat)
            many = [timed(exe, arg, keys, {"CPLANE_THREADS": str(n)}, args.repeat) for n in args.threads]
            start = startup_time(exe, arg, args.repeat)
            idle = timed(exe, arg, key_script(view, -5), {"CPLANE_THREADS": "1"}, max(args.repeat, 3)) - start
            if args.no_per_point or (view[0] in SLOW_PER_POINT and not args.all_per_point):
                base, ratio = "-", "-"
            else:
                t = timed(exe, arg, keys, {"CPLANE_THREADS": "1", "CPLANE_SIMD": "off"}, 1)
                base, ratio = f"{t:.3f}", f"{t / one:.1f}"
            times = "".join(f"{t:10.3f}" for t in many)
            print(f"{view[0]:24} {label:18} {base:>10} {one:10.3f} {ratio:>7}{times} "
                  f"{(one - start) / (many[-1] - start) / args.threads[-1]:8.2f} {100 * idle / (one - start):7.1f}%",
                  flush=True)
    print("\ntimes in seconds, whole process; x = per-point / engines on 1 thread; "
          "scaling = (1-thread view time / view time on the last thread count) / threads, "
          "view time = process time less start-up and dialogue; "
          "outside = the same view at budget -5 (no iterations) as a share of the 1-thread view time")


if __name__ == "__main__":
    main()
