"""Whole-program timing of cplane-poster: the cusp view (centre 0.2501, 0,
range 0.0002, budget 32767) as a 3840 x 2880 poster against the same view at
640 x 480 (36 times the pixels), on every core; prints the wall-clock and
processor times, their ratios (target: at most 40) and the largest resident
memory of each run (target: under 64 MB). Not a test.

    python3 bench/time_poster.py build
"""

import os
import subprocess
import sys
import tempfile
import time

KEYS = 'F7 F1 F4 "32767\\n" F1 "0\\n0\\n0.2501\\n0\\n0.0002\\n" F12 End'


def timed(command, cwd):
    """Wall-clock and processor seconds, and the largest resident memory in MB
    as /usr/bin/time reports it (the child's own figure from wait4 would count
    the forked Python before the exec)."""
    memory_file = os.path.join(cwd, "memory.txt")
    start = time.monotonic()
    proc = subprocess.Popen(["/usr/bin/time", "-o", memory_file, "-f", "%M", *command], cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        raise SystemExit("%s: status %d: %s" % (" ".join(command), status, proc.stderr.read().decode()))
    with open(memory_file) as f:
        memory = int(f.read().split()[-1]) / 1024.0
    return wall, usage.ru_utime + usage.ru_stime, memory


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    with tempfile.TemporaryDirectory() as directory:
        env = dict(os.environ, CPLANE_DISPLAY="none", CPLANE_KEYS=KEYS, CPLANE_SCREENSHOT_DIR=directory)
        subprocess.run([os.path.join(build, "cplane")], env=env, stdout=subprocess.DEVNULL, check=True)
        poster = os.path.abspath(os.path.join(build, "cplane-poster"))
        runs = {}
        for size in ("640x480", "3840x2880"):
            runs[size] = timed([poster, "--size", size, "--out", size + ".png", "screen-001.png"], directory)
            print("%-10s %7.2f s wall %8.2f s processor %6.1f MB" % ((size,) + runs[size]))
        small, big = runs["640x480"], runs["3840x2880"]
        print("ratio      %7.1f x wall %8.1f x processor (target <= 40); memory %.1f MB (target < 64)" %
              (big[0] / small[0], big[1] / small[1], big[2]))


if __name__ == "__main__":
    main()
