#!/usr/bin/env python3
"""Whole-process timings of the real path: cplane and cplane-sw against the
plain per-point programs (plain_view.cpp), on one pinned core, in the same run.

Each view is first drawn once by every program, untimed: cplane and cplane-sw
print the screen (F12), the plain programs write their picture, and the
pictures must be equal pixel for pixel (plain_view_x87 against cplane,
plain_view_sw against cplane-sw); a difference ends the script with status 1.
Then REPEAT rounds run the programs one after the other on core CPU (taskset),
in the reverse order every other round, headless with CPLANE_THREADS=1 and
without a print. Each run's processor time (user + system, from wait4) and
wall time are taken; the ratios are formed within a round and given as the
median and the range over the rounds.

Views (--views): cusp (0.2501, 0, range 0.0002 at 32767), budget-1 (the whole
set, -0.5, 0, range 3, at budget 1: each program's time beyond /bin/true, run
the same way), boundary (-0.7453, 0.1127, range 0.0001 at 32767) and julia
(the Julia set of c = 0.250001 at 32767); all VGA 640 x 480.

--smoke checks the pictures only, at budget 64 (the budget-1 view at 1, and the
whole set at 64 besides, where the two rules' pictures differ), unpinned, and
times nothing.

usage: time_whole.py --build DIR [--cpu N] [--repeat K] [--views NAME [NAME ...]] [--smoke]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import png_read  # noqa: E402
from time_views import VIEWS, key_script  # noqa: E402

# name: (view of time_views.py, budget; None: the view's own)
WHOLE_VIEWS = {
    "cusp": ("cusp at 32767", None),
    "budget-1": ("whole set", 1),
    "boundary": ("boundary at 32767", None),
    "julia": ("Julia 0.250001 at 32767", None),
}
SMOKE_VIEWS = [("cusp", 64), ("boundary", 64), ("julia", 64), ("budget-1", 1), ("budget-1", 64)]

# The views' choices in the dialogue: F7 is VGA 640 x 480, whose palette key F2
# shows colour table 0; plane key F1 is the Mandelbrot plane, F2 the Julia plane.
VGA_KEY, PALETTE_KEY, PALETTE_TABLE = "F7", "F2", 0
PLANE_OF_KEY = {"F1": "mandelbrot", "F2": "julia"}

# (program, its plain counterpart)
PAIRS = [("cplane", "plain_view_x87"), ("cplane-sw", "plain_view_sw")]


class Programs:
    def __init__(self, build, cpu):
        self.build = build
        self.pin = ["taskset", "-c", str(cpu)] if cpu is not None else []

    def path(self, name):
        return os.path.join(self.build, "bench", name) if name.startswith("plain_") else os.path.join(self.build, name)

    def command(self, name, view, budget, picture=None):
        """The command and environment that draw the view; with `picture` (a
        directory for cplane's print, a file for the plain program's) the
        picture is written."""
        if name == "true":
            return self.pin + ["/bin/true"], dict(os.environ)
        if name.startswith("plain_"):
            _, _, _, _, plane, zr, zi, cr, ci, rng = view
            args = [PLANE_OF_KEY[plane], str(budget), zr, zi, cr, ci, rng]
            if picture:
                args += [str(PALETTE_TABLE), picture]
            return self.pin + [self.path(name)] + args, dict(os.environ)
        keys = key_script(view, budget)
        env = dict(os.environ, CPLANE_DISPLAY="none", CPLANE_THREADS="1")
        for setting in ("CPLANE_SIMD", "CPLANE_SCREENSHOT_DIR"):
            env.pop(setting, None)
        if picture:
            keys = keys[: -len("End")] + "F12 End"
            env["CPLANE_SCREENSHOT_DIR"] = picture
        env["CPLANE_KEYS"] = keys
        return self.pin + [self.path(name)], env

    def run(self, name, view, budget, picture=None):
        """Runs the program to its end; its (processor, wall) seconds."""
        cmd, env = self.command(name, view, budget, picture)
        start = time.perf_counter()
        proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        err = proc.stderr.read()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            sys.exit(f"{' '.join(cmd)} ({env.get('CPLANE_KEYS', '')!r}) ended with status {proc.returncode}: "
                     f"{err.decode(errors='replace')}")
        return usage.ru_utime + usage.ru_stime, wall


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, depth, pixels = data.split(maxsplit=4)
    if magic != b"P5" or depth != b"255":
        raise ValueError(f"{path}: not an 8-bit binary PGM")
    return int(width), int(height), pixels


def check_pictures(programs, name, view, budget):
    """Draws the view with each pair and compares the pictures; exits on a difference."""
    for program, plain in PAIRS:
        with tempfile.TemporaryDirectory() as directory:
            programs.run(program, view, budget, picture=directory)
            prints = sorted(f for f in os.listdir(directory) if f.endswith(".png"))
            if len(prints) != 1:
                sys.exit(f"FAIL {name}: {program} wrote {prints}, not one screen print")
            png = png_read.read_png(os.path.join(directory, prints[0]))
            pgm = os.path.join(directory, "plain.pgm")
            programs.run(plain, view, budget, picture=pgm)
            width, height, pixels = read_pgm(pgm)
            if (width, height) != (png.width, png.height):
                sys.exit(f"FAIL {name}: {plain} drew {width}x{height}, {program} {png.width}x{png.height}")
            differ = [(r, c) for r in range(height) for c in range(width)
                      if pixels[r * width + c] != png.pixel(r, c)]
            if differ:
                shown = ", ".join(f"row {r} col {c}: {pixels[r * width + c]} against {png.pixel(r, c)}"
                                  for r, c in differ[:5])
                sys.exit(f"FAIL {name} at budget {budget}: {plain}'s picture differs from {program}'s "
                         f"in {len(differ)} pixels ({shown})")
        print(f"{name} at budget {budget}: {plain} draws {program}'s picture", flush=True)


def summary(values):
    return statistics.median(values), min(values), max(values)


def time_view(programs, name, view, budget, repeat):
    """K rounds of the view's programs; {program: [(cpu, wall), ...]}."""
    order = ["true", "cplane", "cplane-sw", "plain_view_x87", "plain_view_sw"] if name == "budget-1" else \
            ["plain_view_x87", "cplane", "plain_view_sw", "cplane-sw"]
    times = {p: [] for p in order}
    for r in range(repeat):
        for program in (order if r % 2 == 0 else order[::-1]):
            times[program].append(programs.run(program, view, budget))
        print(f"{name}: round {r + 1} of {repeat} done", file=sys.stderr, flush=True)
    return times


def rows_of_view(name, times, repeat):
    """(measure, [value per round] per clock: cpu, wall, unit)."""
    def per_round(f):
        return [[f(lambda p: times[p][r][clock]) for r in range(repeat)] for clock in (0, 1)]

    rows = []
    if name == "budget-1":
        for p in ["cplane", "cplane-sw", "plain_view_x87", "plain_view_sw"]:
            rows.append((f"budget-1: {p} beyond /bin/true",
                         per_round(lambda t, p=p: 1000 * (t(p) - t("true"))), "ms"))
        rows.append(("budget-1 VGA view, whole process beyond /bin/true: cplane ÷ cplane-sw",
                     per_round(lambda t: (t("cplane") - t("true")) / (t("cplane-sw") - t("true"))), "×"))
        rows.append(("budget-1: /bin/true", per_round(lambda t: 1000 * t("true")), "ms"))
        return rows
    for p in ["cplane", "cplane-sw", "plain_view_x87", "plain_view_sw"]:
        rows.append((f"{name}: {p}", per_round(lambda t, p=p: t(p)), "s"))
    rows.append((f"whole process, VGA {name} view: plain x87 program ÷ cplane",
                 per_round(lambda t: t("plain_view_x87") / t("cplane")), "×"))
    rows.append(("the same for cplane-sw: plain sw program ÷ cplane-sw",
                 per_round(lambda t: t("plain_view_sw") / t("cplane-sw")), "×"))
    rows.append((f"cplane ÷ cplane-sw, {name} view, one core",
                 per_round(lambda t: t("cplane") / t("cplane-sw")), "×"))
    return rows


def print_table(rows, repeat, cpu):
    width = max(len(r[0]) for r in rows)
    print(f"\n{'measure':{width}}  {'processor time':>24}  {'wall time':>24}")
    for measure, (cpu_values, wall_values), unit in rows:
        cells = []
        for values in (cpu_values, wall_values):
            m, lo, hi = summary(values)
            digits = {"s": 3, "ms": 2}.get(unit, 2)
            cells.append(f"{m:.{digits}f} {unit} ({lo:.{digits}f}–{hi:.{digits}f})")
        print(f"{measure:{width}}  {cells[0]:>24}  {cells[1]:>24}")
    print(f"\nmedians over {repeat} rounds (range in parentheses), ratios formed within each round; "
          f"one core ({cpu}), CPLANE_THREADS=1, whole processes\n", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="build directory holding cplane, cplane-sw and bench/")
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)), help="the core to pin to")
    parser.add_argument("--repeat", type=int, default=3, help="timed rounds of the views at 32767")
    parser.add_argument("--quick-repeat", type=int, default=31, help="timed rounds of the budget-1 view")
    parser.add_argument("--views", nargs="+", default=["cusp", "budget-1"], choices=list(WHOLE_VIEWS),
                        help="views to time (default: cusp budget-1)")
    parser.add_argument("--smoke", action="store_true", help="check the pictures at small budgets; time nothing")
    args = parser.parse_args()

    programs = Programs(args.build, None if args.smoke else args.cpu)
    by_name = {v[0]: v for v in VIEWS}
    for _, (view_name, _) in WHOLE_VIEWS.items():
        view = by_name[view_name]
        assert view[1] == VGA_KEY and view[2] == PALETTE_KEY, view

    if args.smoke:
        for name, budget in SMOKE_VIEWS:
            check_pictures(programs, name, by_name[WHOLE_VIEWS[name][0]], budget)
        return

    print(f"load average at the start: {open('/proc/loadavg').read().strip()}", flush=True)
    for name in args.views:
        view_name, budget = WHOLE_VIEWS[name]
        view = by_name[view_name]
        budget = budget if budget is not None else view[3]
        repeat = args.quick_repeat if name == "budget-1" else args.repeat
        check_pictures(programs, name, view, budget)
        rows = rows_of_view(name, time_view(programs, name, view, budget, repeat), repeat)
        print(f"load average: {open('/proc/loadavg').read().strip()}")
        print_table(rows, repeat, args.cpu)


if __name__ == "__main__":
    main()
