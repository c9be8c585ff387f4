"""Signals and outputs that turn against the program, end to end: every signal
whose default action ends a process, in the dialogue and at the picture; stops
and continues in quick succession; standard output that cannot be written; and
settings that cannot be used."""

import concurrent.futures
import os
import random
import signal
import subprocess
import sys
import time

import e2e_common as ec
import reference as ref
import terminal_run as tr

# Every signal whose default action ends the process; the terminal must be
# restored first, and the process must then die of the signal.
ENDING_SIGNALS = [
    signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGABRT, signal.SIGSEGV,
    signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGALRM,
    signal.SIGUSR1, signal.SIGUSR2, signal.SIGVTALRM, signal.SIGPROF, signal.SIGSYS, signal.SIGTRAP,
    signal.SIGPWR, signal.SIGIO, signal.SIGSTKFLT,
]


def wait_for_menu(t, what):
    """Returns once the first menu is shown and the program waits for a key."""
    deadline = time.monotonic() + tr.DEADLINE
    while b"SELECT GRAPHICS MODE" not in t.output:
        ec.check(time.monotonic() < deadline and t.proc.poll() is None, "%s: the first menu never came" % what)
        time.sleep(0.01)
    time.sleep(0.05)


def ending_case(number, state):
    what = "%s at the %s" % (signal.Signals(number).name, state)
    t = tr.TerminalRun(ref.X87)
    try:
        if state == "picture":
            t.type(tr.xterm_keys(*tr.TERMINAL_DIALOGUE))
            tr.wait_for_picture(t, what)
        else:
            wait_for_menu(t, what)
        t.proc.send_signal(number)
        status, _, restored = t.finish(what)
    finally:
        t.kill()
    return tr.signal_ending_problem(t, what, number, status, restored)


def test_every_ending_signal_restores_the_terminal():
    cases = [(number, state) for number in ENDING_SIGNALS for state in ("dialogue", "picture")]
    # Two at a time: two cores serve them beside the rest of the suite.
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        failures = [f for f in pool.map(lambda c: ending_case(*c), cases) if f]
    ec.check(not failures, "%d of %d cases failed:\n  %s" % (len(failures), len(cases), "\n  ".join(failures)))


def wait_until_stopped(t, what):
    deadline = time.monotonic() + tr.DEADLINE
    while tr.process_state(t.proc.pid) != "T":
        ec.check(time.monotonic() < deadline, "%s: never stopped" % what)
        ec.check(t.proc.poll() is None, "%s: ended with status %s" % (what, t.proc.returncode))
        time.sleep(0.0005)


STOPS = 300


def test_stops_and_continues_leave_the_terminal_as_found():
    """SIGTSTP, then SIGCONT within 10 ms, over and over, at the picture (each
    continue draws it again, so the next stop often comes while it is written):
    every stop leaves the terminal as it was found, every continue takes it back."""
    what = "stop and continue"
    t = tr.TerminalRun(ref.X87, own_session=False, threads_all=True)
    rng = random.Random(7)
    failures = []
    try:
        t.type(tr.xterm_keys(*tr.TERMINAL_DIALOGUE))
        tr.wait_for_picture(t, what)
        for stop in range(STOPS):
            t.proc.send_signal(signal.SIGTSTP)
            wait_until_stopped(t, "%s %d" % (what, stop))
            output = t.drained()
            wrong = tr.left_clean(output)
            if not t.settings_as_found():
                wrong = (wrong + ", " if wrong else "") + "raw mode on"
            if wrong:
                failures.append("stop %d: %s" % (stop, wrong))
            shown = len(output)
            t.proc.send_signal(signal.SIGCONT)
            time.sleep(rng.uniform(0, 0.010))
        t.proc.send_signal(signal.SIGCONT)
        # The last continue takes the terminal back and draws the picture again.
        deadline = time.monotonic() + tr.DEADLINE
        while not (len(t.output) > shown and b"\x1b[?1049h" in t.output[shown:]):
            ec.check(time.monotonic() < deadline, "%s: the last continue did not draw the picture again" % what)
            time.sleep(0.01)
        ec.check(not t.settings_as_found(), "%s: raw mode not taken again after the last continue" % what)
        t.type(tr.xterm_keys("End"))
        status, stderr, restored = t.finish(what)
    finally:
        t.kill()
    ec.check(not failures, "%d of %d stops left the terminal changed:\n  %s"
             % (len(failures), STOPS, "\n  ".join(failures[:20])))
    ec.check(status == 0 and stderr == "", "%s: status %d, stderr %r" % (what, status, stderr))
    ec.check(restored and not tr.left_clean(bytes(t.output)), "%s: the terminal not restored at the end" % what)


# ------------------------------------------------------------------ outputs

DIALOGUE = ["F4", "F1", "F4", "32\n", "F1", "0\n0\n-0.5\n0\n3\n"]


def closed_pipe():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


# (name, how standard output is made, the reason in the message)
OUTPUT_CASES = [
    ("/dev/full", lambda: os.open("/dev/full", os.O_WRONLY), "No space left on device"),
    ("a pipe nobody reads", closed_pipe, "Broken pipe"),
]


def test_standard_output_that_fails():
    """One line on standard error, status 2 at the end, and the run goes on:
    the screen prints asked for after the failure are still made."""
    failures = []
    for name, make, reason in OUTPUT_CASES:
        for program in (ref.X87, ref.SW):
            what = "standard output %s [%s]" % (name, program)
            fd = make()
            try:
                run = ec.run_program(program, ec.keys("F12", *DIALOGUE, "F12", "End"), stdout=fd, what=what)
            finally:
                os.close(fd)
            name_ = "cplane" if program == ref.X87 else "cplane-sw"
            want = "".join("%s: screen print written to %s\n" % (name_, os.path.join(run.directory, p))
                           for p in ("screen-001.txt", "screen-002.png"))
            want += "%s: cannot write the program's text to standard output: %s\n" % (name_, reason)
            prints = sorted(os.listdir(run.directory))
            if run.status != 2 or run.stderr != want or prints != ["screen-001.txt", "screen-002.png"]:
                failures.append("%s: status %d, stderr %r, prints %s" % (what, run.status, run.stderr, prints))
    ec.check(not failures, "\n  ".join(failures))


# ------------------------------------------------------------------ settings

FONT_WANTED = "; expected a PSF console font file (.psf or .psf.gz)\n"


def window_built():
    env = dict(os.environ, CPLANE_DISPLAY="window")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    done = subprocess.run([ec.PROGRAMS[ref.X87]], stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=tr.DEADLINE)
    return b"this build has no window" not in done.stderr


def test_font_that_cannot_be_used():
    """CPLANE_FONT naming no font, with a display variable set: one line naming
    the setting and what it takes, then the program runs headless. A FIFO is
    refused at once instead of waited for."""
    if not window_built():
        print("skip  CPLANE_FONT (this build has no window)")
        return
    directory = ec.new_directory()
    fifo = os.path.join(directory, "font-fifo")
    os.mkfifo(fifo)
    not_a_font = os.path.join(directory, "text.psf")
    with open(not_a_font, "w") as f:
        f.write("not a font\n")
    cases = [("/nonexistent", "No such file or directory"), (fifo, "Not a regular file"),
             (directory, "Is a directory"),
             (not_a_font, "malformed PSF font: no PSF1 or PSF2 magic number")]  # the file named once
    failures = []
    for font, reason in cases:
        what = "CPLANE_FONT=%s" % font
        env = ec.environment(directory, {"CPLANE_FONT": font, "DISPLAY": ":97"})
        env.pop("CPLANE_DISPLAY")
        script = ec.keys(*DIALOGUE, "F12", "End")
        proc = subprocess.Popen([ec.PROGRAMS[ref.X87]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=directory, env=env)
        try:
            out, err = proc.communicate(script, timeout=tr.DEADLINE)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
            failures.append("%s: still running after %d s" % (what, tr.DEADLINE))
            continue
        want = "cplane: CPLANE_FONT=%s: %s%s" % (font, reason, FONT_WANTED)
        err = b"".join(line for line in err.splitlines(True) if b": screen print written to " not in line)
        if proc.returncode != 0 or err.decode("latin-1") != want or b"Enter range" not in out:
            failures.append("%s: status %d, stderr %r, want %r" % (what, proc.returncode, err, want))
    ec.check(not failures, "\n  ".join(failures))


def main():
    return ec.run_tests([
        test_every_ending_signal_restores_the_terminal,
        test_stops_and_continues_leave_the_terminal_as_found,
        test_standard_output_that_fails,
        test_font_that_cannot_be_used,
    ])


if __name__ == "__main__":
    sys.exit(main())
