"""Shared harness of the end-to-end scripts: arguments, running a program
headless on a key script, reading its screen prints, and computing reference
bands in parallel."""

import argparse
import atexit
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import png_read
import reference as ref

EXTENDED_KEYS = {
    # name: code that follows the 0 prefix
    "F1": 59, "F2": 60, "F3": 61, "F4": 62, "F5": 63, "F6": 64, "F7": 65, "F8": 66, "F9": 67, "F10": 68,
    "F12": 134,  # the platform's screen-print key
    "Home": 71, "Up": 72, "PgUp": 73, "Left": 75, "Right": 77, "End": 79, "Down": 80,
}

PROGRAMS = {}  # ref.X87 / ref.SW -> path, filled by parse_arguments


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def keys(*items):
    """A key script: extended key names, or text typed as it stands."""
    out = bytearray()
    for item in items:
        if item in EXTENDED_KEYS:
            out += bytes([0, EXTENDED_KEYS[item]])
        else:
            out += item.encode("latin-1")
    return bytes(out)


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cplane", required=True)
    parser.add_argument("--cplane-sw", required=True)
    args, _ = parser.parse_known_args()
    PROGRAMS[ref.X87] = args.cplane
    PROGRAMS[ref.SW] = args.cplane_sw


class Run:
    """A finished run: its status (-n when signal n ended it), its output, the
    directory it ran in, and the CPU and wall-clock seconds it took."""

    def __init__(self, status, stdout, stderr, directory, cpu=0.0, wall=0.0):
        self.status, self.stdout, self.stderr, self.directory = status, stdout, stderr, directory
        self.cpu, self.wall = cpu, wall

    def screen(self, number):
        path = os.path.join(self.directory, "screen-%03d.png" % number)
        check(os.path.exists(path), "no %s written; files: %s" %
              (os.path.basename(path), sorted(os.listdir(self.directory))))
        return png_read.read_png(path)


_DIRECTORIES = []


@atexit.register
def _remove_directories():
    for d in _DIRECTORIES:
        shutil.rmtree(d, ignore_errors=True)


def new_directory():
    """A fresh working directory for one run, removed when the script ends."""
    d = tempfile.mkdtemp(prefix="cplane-e2e-")
    _DIRECTORIES.append(d)
    return d


def environment(directory, extra=None):
    """The environment of a headless run whose prints land in `directory`."""
    env = dict(os.environ)
    env.pop("CPLANE_KEYS", None)
    env.update({"CPLANE_DISPLAY": "none", "CPLANE_SCREENSHOT_DIR": directory})
    env.update(extra or {})
    return env


def exit_status(wait_status):
    if os.WIFSIGNALED(wait_status):
        return -os.WTERMSIG(wait_status)
    return os.WEXITSTATUS(wait_status)


def cpu_seconds(pid):
    """User and system time of a running process, from /proc."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_measured(proc, deadline, what):
    """Waits for the child with its CPU time (os.wait4); kills it past the deadline.
    Returns the status, the CPU seconds and the wall-clock seconds."""
    start = time.monotonic()
    while True:
        pid, wait_status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid == proc.pid:
            proc.returncode = exit_status(wait_status)
            return proc.returncode, usage.ru_utime + usage.ru_stime, time.monotonic() - start
        if time.monotonic() - start > deadline:
            proc.kill()
            proc.wait()
            raise Failure("%s: still running after %.0f s" % (what or "run", deadline))
        time.sleep(0.005)


def run_program(program, script, args=(), directory=None, env_extra=None, timeout=600, what="", stdout=None):
    """Runs cplane (X87) or cplane-sw (SW) headless with the key script on
    standard input (a file, so that the end of input is real), in `directory`
    (default: a new one), where its prints land. `stdout`: a file to write the
    output to instead of capturing it. `timeout` guards only against a hang: a
    machine busy with the rest of the suite may take many times the usual time."""
    if directory is None:
        directory = new_directory()
    with tempfile.TemporaryFile() as stdin, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        stdin.write(script)
        stdin.seek(0)
        proc = subprocess.Popen([PROGRAMS[program], *args], stdin=stdin, stdout=out if stdout is None else stdout,
                                stderr=err, cwd=directory, env=environment(directory, env_extra))
        status, cpu, wall = wait_measured(proc, timeout, what)
        out.seek(0)
        err.seek(0)
        return Run(status, out.read().decode("latin-1"), err.read().decode("latin-1"), directory, cpu, wall)


# ---------------------------------------------------------------- reference pictures

def sample_pixels(width, height, count, seed=1):
    """A deterministic spread of pixels: the four edges, the centre lines and
    `count` pseudo-random points."""
    rng = random.Random(seed)
    pixels = set()
    for c in range(0, width, max(1, width // 40)):
        pixels.update({(0, c), (height - 1, c), (height // 2, c)})
    for r in range(0, height, max(1, height // 40)):
        pixels.update({(r, 0), (r, width - 1), (r, width // 2)})
    pixels.update({(0, width - 1), (height - 1, 0), (height - 1, width - 1)})
    while len(pixels) < count:
        pixels.add((rng.randrange(height), rng.randrange(width)))
    return sorted(pixels)


def _bands_of(job):
    view, pixels = job
    return [view.band(r, c) for r, c in pixels]


_POOL = None


def pool():
    """Two worker processes: CTest runs the scripts side by side, and two cores
    must serve the whole suite."""
    global _POOL
    if _POOL is None:
        _POOL = multiprocessing.Pool(max(1, min(2, len(os.sched_getaffinity(0)))))
    return _POOL


def reference_bands(view, pixels):
    """{(row, col): band} of the view for the pixels, computed in parallel."""
    chunks = [pixels[i:i + 64] for i in range(0, len(pixels), 64)]
    results = pool().map(_bands_of, [(view, chunk) for chunk in chunks])
    return {p: b for chunk, bands in zip(chunks, results) for p, b in zip(chunk, bands)}


def full_frame_bands(view):
    pixels = [(r, c) for r in range(view.height) for c in range(view.width)]
    return reference_bands(view, pixels)


def compare_pixels(png, expected, what):
    """expected: {(row, col): colour index}. Reports the first mismatches."""
    bad = [(p, png.pixel(*p), want) for p, want in sorted(expected.items()) if png.pixel(*p) != want]
    check(not bad, "%s: %d of %d pixels differ, first (row, col): got, want: %s" %
          (what, len(bad), len(expected), bad[:8]))


def run_tests(tests):
    parse_arguments()
    failures = 0
    for test in tests:
        try:
            test()
            print("ok    %s" % test.__name__)
        except Exception:  # report every failing test, then fail the script
            failures += 1
            print("FAIL  %s" % test.__name__)
            traceback.print_exc(file=sys.stdout)
        sys.stdout.flush()
    if _POOL is not None:
        _POOL.close()
    print("%d of %d tests failed" % (failures, len(tests)) if failures else "all %d passed" % len(tests))
    return 1 if failures else 0
