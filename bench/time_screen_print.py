#!/usr/bin/env python3
"""Time of one screen print (F12) of a 640 x 480 VGA picture, the whole key:
the frame's capture, the PNG's encoding and the file's writing. The program
draws a picture headless, then prints it PRINTS times; the same run without the
prints is subtracted. Pinned to one core; medians and quartiles of REPEATS runs.

    bench/time_screen_print.py build/cplane [--prints 50] [--repeats 15] [--core 14]
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time

F = {"F1": 59, "F2": 60, "F3": 61, "F7": 65, "F12": 134, "End": 79}
# VGA, default palette and resolution, the whole Mandelbrot set and a zoom at its edge.
VIEWS = {
    "whole set": b"0\n0\n-0.5\n0\n3\n",
    "edge zoom": b"0\n0\n-0.7436\n0.1318\n0.002\n",
}


def key(name):
    return bytes([0, F[name]])


def script(view, prints):
    return key("F7") + key("F1") + key("F2") + key("F1") + VIEWS[view] + key("F12") * prints + key("End")


def run_once(program, keys, core):
    with tempfile.TemporaryDirectory() as directory, tempfile.TemporaryFile() as stdin:
        stdin.write(keys)
        stdin.seek(0)
        env = dict(os.environ, CPLANE_DISPLAY="none", CPLANE_SCREENSHOT_DIR=directory)
        env.pop("CPLANE_KEYS", None)
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", str(core), program], stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=env, check=True)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--prints", type=int, default=50)
    parser.add_argument("--repeats", type=int, default=15)
    parser.add_argument("--core", type=int, default=14)
    args = parser.parse_args()
    print("load: %s" % open("/proc/loadavg").read().strip())
    for view in VIEWS:
        per_print = []
        for _ in range(args.repeats):
            without = run_once(args.program, script(view, 0), args.core)
            with_prints = run_once(args.program, script(view, args.prints), args.core)
            per_print.append((with_prints - without) / args.prints * 1000)
        q = statistics.quantiles(per_print, n=4)
        print("%-10s one F12: median %.2f ms (quartiles %.2f-%.2f), %d runs of %d prints" %
              (view, q[1], q[0], q[2], args.repeats, args.prints))


if __name__ == "__main__":
    main()
