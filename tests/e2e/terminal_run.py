"""The terminal presentation end to end: the program on a pseudo-terminal, its
output drained and read for the state it leaves the terminal in."""

import os
import pty
import resource
import select
import subprocess
import tempfile
import termios
import threading
import time

import e2e_common as ec

# The longest a passing case waits for what it expects: long, since a machine
# busy with the rest of the suite may take that long, and a passing case
# returns as soon as the event comes.
DEADLINE = 120

# A picture that takes minutes: inside the set at the largest budget, on one
# thread with the per-point kernel (no cycle detection to cut it short).
SLOW = ["F7", "F1", "F4", "32767\n", "F1", "0\n0\n-0.2\n0\n0.5\n"]
SLOW_ENVIRONMENT = {"CPLANE_THREADS": "1", "CPLANE_SIMD": "off"}
# A small EGA picture, quickly drawn.
TERMINAL_DIALOGUE = ["F4", "F1", "F4", "32\n", "F1", "0\n0\n-0.5\n0\n3\n"]


def xterm_keys(*items):
    """Keys as an xterm sends them."""
    sequences = {"F1": "\x1bOP", "F4": "\x1bOS", "F7": "\x1b[18~", "F10": "\x1b[21~", "F12": "\x1b[24~",
                 "End": "\x1b[F", "Left": "\x1b[D"}
    return b"".join(sequences[i].encode() if i in sequences else i.replace("\n", "\r").encode() for i in items)


def stty_settings(fd):
    return subprocess.run(["stty", "-g"], stdin=fd, capture_output=True, check=True).stdout


def no_core_dumps():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class TerminalRun:
    """The program in the terminal presentation on a pseudo-terminal; its output
    drained. `own_session`: the program leads a session of its own, as a program
    started from another terminal does; otherwise it is a process group of this
    session, which a stop signal really stops."""

    def __init__(self, program, args=(), directory=None, own_session=True, env_extra=None, threads_all=False):
        self.master, self.slave = pty.openpty()
        self.directory = directory or ec.new_directory()
        self.before = stty_settings(self.slave)
        self.termios_before = termios.tcgetattr(self.slave)
        env = ec.environment(self.directory, {"CPLANE_DISPLAY": "terminal", "CPLANE_TERMINAL_GRAPHICS": "256",
                                              "TERM": "xterm-256color",
                                              **({} if threads_all else SLOW_ENVIRONMENT), **(env_extra or {})})
        env.pop("DISPLAY", None)
        self.proc = subprocess.Popen([ec.PROGRAMS[program], *args], stdin=self.slave, stdout=self.slave,
                                     stderr=subprocess.PIPE, cwd=self.directory, env=env,
                                     start_new_session=own_session, process_group=None if own_session else 0,
                                     preexec_fn=no_core_dumps)
        self.output = bytearray()
        self.reading = threading.Lock()  # held while a chunk is read and appended
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        while True:
            readable, _, _ = select.select([self.master], [], [], 0.1)
            if not readable:
                continue
            with self.reading:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:  # the program and every other holder of the terminal gone
                    return
                if not chunk:
                    return
                self.output += chunk

    def drained(self):
        """Everything written so far (the program stopped or waiting): once the
        terminal holds nothing unread and no chunk is on its way into the output."""
        while True:
            with self.reading:
                readable, _, _ = select.select([self.master], [], [], 0)
                if not readable:
                    return bytes(self.output)
            time.sleep(0.001)

    def type(self, data):
        """Types once the program shows its first menu: the terminal is in raw
        mode by then, and entering raw mode may discard what was typed before."""
        deadline = time.monotonic() + DEADLINE
        while b"SELECT GRAPHICS MODE" not in self.output:
            ec.check(time.monotonic() < deadline and self.proc.poll() is None, "the first menu never came")
            time.sleep(0.01)
        os.write(self.master, data)

    def settings_as_found(self):
        return termios.tcgetattr(self.slave) == self.termios_before

    def finish(self, what, deadline=DEADLINE):  # generous: a loaded machine may take long to run the handler
        status, cpu, wall = ec.wait_measured(self.proc, deadline, what)
        after = stty_settings(self.slave)
        self.after = after
        stderr = self.proc.stderr.read().decode("latin-1")
        os.close(self.slave)
        self.reader.join(DEADLINE)  # it ends when the terminal has no other holder left
        os.close(self.master)
        return status, stderr, after == self.before

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def after_last(output, later, earlier):
    """Whether `later` was sent after the last `earlier` (or `earlier` never was)."""
    at = output.rfind(earlier)
    return at < 0 or output.rfind(later) > at


def left_graphics(output):
    """Whether the terminal was taken out of the alternate screen after the last time it entered it."""
    return after_last(output, b"\x1b[?1049l", b"\x1b[?1049h")


def left_clean(output):
    """What is wrong with the screen state the output leaves ("" when nothing):
    the main screen, the cursor shown, the colours reset."""
    wrong = []
    if not left_graphics(output):
        wrong.append("alternate screen on")
    if not after_last(output, b"\x1b[?25h", b"\x1b[?25l"):
        wrong.append("cursor hidden")
    if not (after_last(output, b"\x1b[0m", b"\x1b[38;") and after_last(output, b"\x1b[0m", b"\x1b[48;")):
        wrong.append("colours set")
    return ", ".join(wrong)


def signal_ending_problem(t, what, number, status, restored, screen=True):
    """What is wrong with how a run ended after signal `number` (None when
    nothing): it must die of the signal, with the terminal's settings as found
    (`restored`) and, with `screen`, the screen state its output leaves clean."""
    problems = []
    if status != -number:
        problems.append("status %d, want death by the signal (%d)" % (status, -number))
    if not restored:
        problems.append("stty -g %r, was %r" % (t.after, t.before))
    wrong = left_clean(bytes(t.output)) if screen else ""
    if wrong:
        problems.append(wrong)
    return "%s: %s" % (what, "; ".join(problems)) if problems else None


def wait_for_picture(t, what):
    """Returns once the picture is shown and the program waits: the alternate
    screen entered and no CPU used for three tenths of a second (on a busy
    machine a program still drawing may go a tenth without running)."""
    deadline = time.monotonic() + DEADLINE
    last, quiet = -1.0, 0
    while time.monotonic() < deadline:
        ec.check(t.proc.poll() is None, "%s: ended early with status %s" % (what, t.proc.returncode))
        now = ec.cpu_seconds(t.proc.pid)
        quiet = quiet + 1 if b"\x1b[?1049h" in t.output and now == last else 0
        if quiet >= 3:
            return
        last = now
        time.sleep(0.1)
    raise ec.Failure("%s: the picture never finished" % what)


def process_state(pid):
    """The state letter of /proc/PID/stat: R, S, T (stopped), Z, ..."""
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]
