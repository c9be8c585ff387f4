"""Bad input, faults and signals, end to end: each row of the tables below is
one thing a user can type, pipe, name or send, and the outcome the programs
must give. Nothing may hang, spin at full CPU, or end without a clear message."""

import os
import signal
import subprocess
import sys
import tempfile
import time

import e2e_common as ec
import reference as ref
import terminal_run as tr

K = ec.keys
INPUT_ENDED = "cplane: input ended while waiting for a key\n"
NAMES = {ref.X87: "cplane", ref.SW: "cplane-sw"}  # each program's messages begin with its own name


def input_ended(program):
    return "%s: input ended while waiting for a key\n" % NAMES[program]
OVERFLOW = "Floating point error: Overflow.\n"
DOMAIN = "Floating point error: Domain.\n"
IS_ROOT = os.geteuid() == 0
# What a CPLANE_THREADS it cannot take gives: every hardware thread.
ALL_THREADS = "expected a whole number of threads from 1; using all %d" % (os.cpu_count() or 1)


# ------------------------------------------------------------------ running

def printed(o, name="screen-001.png"):
    """The line that tells where a print went (in the headless presentation)."""
    return "cplane: screen print written to %s\n" % os.path.join(o.directory, name)


def check_outcome(o, what, status, stderr=None, stderr_has=None, cpu=None):
    ec.check(o.status == status, "%s: status %d, want %d; stderr %r" % (what, o.status, status, o.stderr[-300:]))
    if stderr is not None:
        ec.check(o.stderr == stderr, "%s: stderr %r, want %r" % (what, o.stderr[-300:], stderr))
    for text in stderr_has or ():
        ec.check(text in o.stderr, "%s: stderr %r lacks %r" % (what, o.stderr[-300:], text))
    if cpu is not None:
        ec.check(o.cpu < cpu, "%s: used %.2f s of CPU, want under %.1f s" % (what, o.cpu, cpu))


def run_table(rows, run_row):
    """Runs every row, collecting the failures, so that one report lists them all."""
    failures = []
    for row in rows:
        try:
            run_row(*row)
        except ec.Failure as failure:
            failures.append(str(failure))
    ec.check(not failures, "%d of %d cases failed:\n  %s" % (len(failures), len(rows), "\n  ".join(failures)))


# The dialogue of a small EGA picture, in pieces that the tables combine.
EGA = ["F4", "F1"]                       # EGA 320 x 200, colour table 7
BUDGET = ["F4", "32\n", "F1"]            # typed budget, Mandelbrot plane
ANSWERS = ["0\n", "0\n", "-0.5\n", "0\n", "3\n"]
DIALOGUE = EGA + BUDGET + ANSWERS


def zr_reported(o, what):
    """The Zr the cross-hair's report shows (Left End at the first wait)."""
    marker = "Zr = "
    at = o.stdout.rfind(marker)
    ec.check(at >= 0, "%s: no parameter report in the output %r" % (what, o.stdout[-500:]))
    return o.stdout[at + len(marker):].split()[0]


# ------------------------------------------------------------------ end of input

# (where the input ends, keys typed before it ends)
END_OF_INPUT = [
    ("display mode menu", []),
    ("palette menu", ["F7"]),
    ("palette file name", ["F7", "F9"]),
    ("palette file name, half typed", ["F7", "F9", "p.t"]),
    ("resolution menu", ["F7", "F1"]),
    ("iteration prompt", ["F7", "F1", "F4"]),
    ("iteration prompt after blank lines", ["F7", "F1", "F4", "\n \n\t\n"]),
    ("coordinates menu", ["F7", "F1", "F4", "32\n"]),
    ("Zr prompt", ["F7", "F1", "F1", "F1"]),
    ("Zi prompt", ["F7", "F1", "F1", "F1", "0\n"]),
    ("Cr prompt", ["F7", "F1", "F1", "F1", "0\n0\n"]),
    ("Ci prompt", ["F7", "F1", "F1", "F1", "0\n0\n-0.5\n"]),
    ("range prompt", ["F7", "F1", "F1", "F1", "0\n0\n-0.5\n0\n"]),
    ("range prompt, half typed", ["F7", "F1", "F1", "F1", "0\n0\n-0.5\n0\n3"]),
    ("menu, after a lone NUL", ["F7", "\0"]),
    ("menu, after a lone ESC", ["F7", "\x1b"]),
    ("menu, inside an escape sequence", ["F7", "\x1b[1"]),
    ("wait after the picture", DIALOGUE),
    ("cross-hair", DIALOGUE + ["Left", "Up"]),
    ("new range prompt", DIALOGUE + ["Left", "End"]),
    ("wait after the next view", DIALOGUE + ["Left", "End", "1\n"]),
]


def wait_until_idle(proc, what):
    """Returns once the program has used no CPU for a fifth of a second: it
    waits for input without spinning."""
    deadline = time.monotonic() + tr.DEADLINE
    last, still = -1.0, 0
    while time.monotonic() < deadline:
        ec.check(proc.poll() is None, "%s: ended before its input did, status %s" % (what, proc.returncode))
        now = ec.cpu_seconds(proc.pid)
        still = still + 1 if now == last else 0
        if still == 4:
            return now
        last = now
        time.sleep(0.05)
    raise ec.Failure("%s: still busy after %d s: spinning while it waits?" % (what, tr.DEADLINE))


def test_end_of_input_at_every_screen_and_prompt():
    """The keys are piped; once the program waits idle for more, the pipe is
    closed: status 2, one clear line, no CPU spent spinning."""
    def row(where, typed):
        for program in (ref.X87, ref.SW):
            what = "input ends at the %s [%s]" % (where, program)
            directory = tempfile.mkdtemp(prefix="cplane-bad-")
            with tempfile.TemporaryFile() as err:
                proc = subprocess.Popen([ec.PROGRAMS[program]], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=err, cwd=directory, env=ec.environment(directory))
                try:
                    proc.stdin.write(K(*typed))
                    proc.stdin.flush()
                    cpu_waiting = wait_until_idle(proc, what)
                    proc.stdin.close()
                    status, cpu, wall = ec.wait_measured(proc, tr.DEADLINE, what)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                err.seek(0)
                o = ec.Run(status, "", err.read().decode("latin-1"), directory, cpu - cpu_waiting, wall)
            check_outcome(o, what, 2, stderr=input_ended(program), cpu=0.2)
    run_table(END_OF_INPUT, row)


def test_standard_input_closed_or_a_directory():
    """Keys that can never come: stdin closed, or a directory (read fails)."""
    directory = tempfile.mkdtemp(prefix="cplane-bad-")
    cases = [("closed", subprocess.DEVNULL), ("a directory", None)]
    def row(name, _):
        what = "standard input %s" % name
        if name == "closed":
            proc = subprocess.Popen([ec.PROGRAMS[ref.X87]], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, env=ec.environment(directory), close_fds=True,
                                    preexec_fn=lambda: os.close(0))
        else:
            fd = os.open(directory, os.O_RDONLY)
            proc = subprocess.Popen([ec.PROGRAMS[ref.X87]], stdin=fd, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, env=ec.environment(directory))
            os.close(fd)
        status, cpu, wall = ec.wait_measured(proc, tr.DEADLINE, what)
        stderr = proc.stderr.read().decode("latin-1")
        check_outcome(ec.Run(status, "", stderr, directory, cpu, wall), what, 2, stderr=INPUT_ENDED, cpu=0.5)
    run_table(cases, row)


# ------------------------------------------------------------------ settings

# (setting, value, status, stderr); the keys are a whole picture, then End
SETTING_CASES = [
    ("CPLANE_DISPLAY", "bogus", 2, "cplane: CPLANE_DISPLAY=bogus: expected window, terminal or none\n"),
    ("CPLANE_DISPLAY", "terminal", 2, "cplane: the terminal presentation needs a terminal on standard input and output\n"),
    ("CPLANE_KEYS", '"abc', 2, "cplane: CPLANE_KEYS, character 1: quoted text is not closed\n"),
    ("CPLANE_KEYS", "F7 F99", 2, 'cplane: CPLANE_KEYS, character 4: unknown key name "F99"\n'),
    ("CPLANE_KEYS", '"\\q"', 2, "cplane: CPLANE_KEYS, character 2: unknown escape \\q\n"),
    ("CPLANE_KEYS", "", 2, INPUT_ENDED),
    # The user's text in a message: control bytes and ESC escaped, a long one shortened.
    ("CPLANE_DISPLAY", "\x1b]0;title\x07\x1b[2J", 2,
     "cplane: CPLANE_DISPLAY=\\x1B]0;title\\x07\\x1B[2J: expected window, terminal or none\n"),
    ("CPLANE_DISPLAY", "w" * 120000, 2, "cplane: CPLANE_DISPLAY=%s...: expected window, terminal or none\n" % ("w" * 256)),
    ("CPLANE_KEYS", "F7 F1\x1b[2J\x01", 2, 'cplane: CPLANE_KEYS, character 4: unknown key name "F1\\x1B[2J\\x01"\n'),
    ("CPLANE_KEYS", "F7 " + "x" * 120000, 2,
     'cplane: CPLANE_KEYS, character 4: unknown key name "%s..."\n' % ("x" * 256)),
    ("CPLANE_KEYS", '"\\\x1b"', 2, "cplane: CPLANE_KEYS, character 2: unknown escape \\\\x1B\n"),
    ("CPLANE_HERCULES_COLOUR", "blue", 0,
     "cplane: CPLANE_HERCULES_COLOUR=blue: expected white, green or amber; using white\n"),
    ("CPLANE_HERCULES_COLOUR", "\x1b]0;x\x07", 0,
     "cplane: CPLANE_HERCULES_COLOUR=\\x1B]0;x\\x07: expected white, green or amber; using white\n"),
    ("CPLANE_HERCULES_COLOUR", "amber", 0, ""),
    ("CPLANE_THREADS", "99999999999999999999", 0, ""),
    ("CPLANE_THREADS", "2", 0, ""),
    ("CPLANE_THREADS", "-3", 0, "cplane: CPLANE_THREADS=-3: %s\n" % ALL_THREADS),
    ("CPLANE_THREADS", "many", 0, "cplane: CPLANE_THREADS=many: %s\n" % ALL_THREADS),
    ("CPLANE_THREADS", "0", 0, "cplane: CPLANE_THREADS=0: %s\n" % ALL_THREADS),
    ("CPLANE_THREADS", os.fsdecode(b"\x9b2J\xc2\x9c"), 0, "cplane: CPLANE_THREADS=\\x9B2J\\xC2\\x9C: %s\n" % ALL_THREADS),
    ("CPLANE_SIMD", "off", 0, ""),
    ("CPLANE_SIMD", "no", 0, "cplane: CPLANE_SIMD=no: expected off; using SIMD where the CPU has it\n"),
]


def test_bad_settings():
    def row(name, value, status, stderr):
        what = "%s=%r" % (name, value)
        o = ec.run_program(ref.X87, K(*DIALOGUE, "End"), env_extra={name: value}, what=what)
        check_outcome(o, what, status, stderr=stderr)
    run_table(SETTING_CASES, row)


# ------------------------------------------------------------------ typed answers

BIG = 10 * 1000 * 1000

# (name, the Zr answer as typed, the Zr the report shows, or the status it ends with)
ANSWER_CASES = [
    ("a line of 10 MB of letters", "x" * BIG + "\n", "0.000000"),
    ("a number then 10 MB of junk", "0.25" + "x" * BIG + "\n", "0.250000"),
    ("4000 blanks before the number", " " * 4000 + "0.25\n", "0.250000"),
    ("a line of 10 MB of blanks is blank", " " * BIG + "\n0.25\n", "0.250000"),
    ("10 MB of digits: beyond float", "1" * BIG + "\n", 3),
    ("NUL and a code inside the answer", "0.\0\x3b25\n", "0.250000"),
    ("control bytes inside the answer", "\x01\x02\x070.\x7f2\x1b5\n", "0.250000"),
    ("an escape sequence inside the answer", "0.2\x1b[A5\n", "0.250000"),
    ("backspace edits the answer", "9\b0.25\n", "0.250000"),
    ("CR LF ends the answer once", "0.25\r\n", "0.250000"),
    ("beyond the float range", "1e39\n", 3),
    ("below the float range: 0", "1e-50\n", "0.000000"),
    ("inf is not a number", "inf\n", "0.000000"),
    ("nan is not a number", "nan\n", "0.000000"),
    ("hex is read up to the x", "0x10\n", "0.000000"),
    ("a lone sign", "-\n", "0.000000"),
    ("an exponent without digits", "0.25e\n", "0.250000"),
]


def test_typed_answers_of_any_kind():
    """The Zr answer, then the rest of the dialogue, a picture and the cross-hair's report.
    The lines of 10 MB go to one program only: both read answers with the same code."""
    def row(name, typed, want):
        for program in (ref.X87,) if len(typed) > BIG else (ref.X87, ref.SW):
            what = "%s [%s]" % (name, program)
            script = K(*EGA, *BUDGET, typed, *ANSWERS[1:], "Left", "End", "1\n", "End")
            o = ec.run_program(program, script, what=what)
            if want == 3:
                check_outcome(o, what, 3, stderr=OVERFLOW, cpu=120)
                continue
            check_outcome(o, what, 0, stderr="", cpu=120)
            ec.check(len(o.stdout) < 100000, "%s: %d bytes of output: the echo is not bounded" % (what, len(o.stdout)))
            zr = zr_reported(o, what)
            ec.check(zr == want, "%s: Zr = %s, want %s" % (what, zr, want))
    run_table(ANSWER_CASES, row)


# (typed budget, colour of the centre pixel: table 7's band 31 entry is 0, band 0 entry 1)
BUDGET_CASES = [
    ("40000", 0),    # 32767: the centre never escapes
    ("-40000", 1),   # -32768: every point in band 0
    ("99999999999999999999", 0),
    ("0", 0),        # every point in band 31
    ("-1", 1),
    ("12junk", 0),
    ("junk", 0),     # not a number: the budget keeps its value 0
]


def test_budgets_beyond_16_bits():
    def row(typed, centre):
        what = "budget %r" % typed
        script = K("F4", "F1", "F4", typed + "\n", "F1", "0\n0\n0\n0\n0.01\n", "F12", "End")
        o = ec.run_program(ref.X87, script, what=what)
        check_outcome(o, what, 0, stderr=printed(o), cpu=120)
        ec.check("Enter range" in o.stdout, "%s: the dialogue did not go on" % what)
        png = ec.Run(0, "", "", o.directory).screen(1)
        ec.check(png.pixel(100, 160) == centre, "%s: centre colour %d, want %d" % (what, png.pixel(100, 160), centre))
    run_table(BUDGET_CASES, row)


# ------------------------------------------------------------------ palette files

def make_palette(directory, kind):
    """Makes the palette file p.txt of the given kind in `directory`; returns
    the name to type, or None when the case cannot be made here."""
    path = os.path.join(directory, "p.txt")
    numbers = lambda values: " ".join(str(v) for v in values) + "\n"
    if kind == "missing":
        return "p.txt"
    if kind == "directory":
        os.mkdir(path)
    elif kind == "unreadable":
        if IS_ROOT:
            return None
        with open(path, "w") as f:
            f.write(numbers([5] * 32))
        os.chmod(path, 0)
    elif kind == "empty":
        open(path, "w").close()
    elif kind == "40 numbers":
        with open(path, "w") as f:
            f.write(numbers([2] + [3] * 30 + [6] + [9] * 8))
    elif kind == "words":
        with open(path, "w") as f:
            f.write("3 2 red 4 4 4\n")
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "/dev/zero":
        return "/dev/zero"
    elif kind == "1 GB sparse":
        with open(path, "w") as f:
            f.truncate(1 << 30)
    elif kind == "1 GB, numbers first":
        with open(path, "w") as f:
            f.write(numbers([4] * 31 + [5]))
            f.truncate(1 << 30)
    elif kind == "a long name":
        return "n" * 300
    elif kind in NAMES_TYPED:
        return NAMES_TYPED[kind]
    elif kind == "numbers beyond 16 bits":
        with open(path, "w") as f:
            f.write(numbers([99999] + [0] * 30 + [-99999]))
    return "p.txt"


NO_FILE = 'cplane: cannot read palette file "%s": %s\n'

# Names typed byte for byte (the key script's bytes are Latin-1 here).
C1_NAME = "\x9b2J\x9c\xc2\x9bx\xc2\x9c"  # CSI and ST raw, then in UTF-8
NAMES_TYPED = {
    "C1 controls in the name": C1_NAME,
    "a name in UTF-8": "caf\xc3\xa9\xe2\x82\xac",
    "a name not in UTF-8": "caf\xe9",
}

# (kind, stderr, colour of band 0, colour of band 31); table 7 has 1 and 0 there
PALETTE_CASES = [
    ("missing", NO_FILE % ("p.txt", "No such file or directory"), 1, 0),
    ("a long name", NO_FILE % ("n" * 256 + "...", "File name too long"), 1, 0),  # shown shortened
    ("C1 controls in the name", NO_FILE % ("\\x9B2J\\x9C\\xC2\\x9Bx\\xC2\\x9C", "No such file or directory"), 1, 0),
    ("a name in UTF-8", NO_FILE % ("caf\xc3\xa9\xe2\x82\xac", "No such file or directory"), 1, 0),  # as it is
    ("a name not in UTF-8", NO_FILE % ("caf\\xE9", "No such file or directory"), 1, 0),
    ("directory", NO_FILE % ("p.txt", "Is a directory"), 1, 0),
    ("unreadable", NO_FILE % ("p.txt", "Permission denied"), 1, 0),
    ("fifo", NO_FILE % ("p.txt", "Not a regular file"), 1, 0),
    ("/dev/zero", NO_FILE % ("/dev/zero", "Not a regular file"), 1, 0),
    ("empty", "", 1, 0),
    ("40 numbers", "", 2, 6),
    ("words", "", 3, 0),
    ("1 GB sparse", "", 1, 0),
    ("1 GB, numbers first", "", 4, 5),
    ("numbers beyond 16 bits", "", 15, 15),  # 32767 and -32768 draw as the highest colour
]


def test_palette_files():
    """The dialogue goes on with the table as the file leaves it; budget -1
    draws every point in band 0, budget 0 every point in band 31."""
    def row(kind, stderr, band0, band31):
        for budget, colour in (("-1", band0), ("0", band31)):
            directory = tempfile.mkdtemp(prefix="cplane-bad-")
            name = make_palette(directory, kind)
            if name is None:
                print("skip  palette file %s (running as root)" % kind)
                return
            what = "palette file %s, budget %s" % (kind, budget)
            script = K("F4", "F10", name + "\n", "F4", budget + "\n", "F1", *ANSWERS, "F12", "End")
            o = ec.run_program(ref.X87, script, directory=directory, what=what)
            check_outcome(o, what, 0, stderr=stderr + printed(o), cpu=1.5)
            png = ec.Run(0, "", "", directory).screen(1)
            ec.check(png.pixel(0, 0) == colour and png.pixel(199, 319) == colour,
                     "%s: colour %d, want %d" % (what, png.pixel(0, 0), colour))
    run_table(PALETTE_CASES, row)


# ------------------------------------------------------------------ screen prints

def screenshot_dir(kind, base):
    if kind == "missing":
        return os.path.join(base, "none", "here")
    if kind == "under a file":
        path = os.path.join(base, "file")
        open(path, "w").close()
        return os.path.join(path, "prints")
    if kind == "read-only":
        if IS_ROOT:
            return None
        path = os.path.join(base, "ro")
        os.mkdir(path, 0o555)
        return path
    return None


# (kind of directory, reason in the message)
SCREENSHOT_CASES = [
    ("missing", "No such file or directory"),
    ("under a file", "Not a directory"),
    ("read-only", "Permission denied"),
]


def test_screen_print_directory_unusable():
    """A clear message for each print that cannot be written; the program goes on."""
    def row(kind, reason):
        base = tempfile.mkdtemp(prefix="cplane-bad-")
        directory = screenshot_dir(kind, base)
        if directory is None:
            print("skip  screen print directory %s (running as root)" % kind)
            return
        what = "screen print directory %s" % kind
        o = ec.run_program(ref.X87, K("F12", *DIALOGUE, "F12", "End"), directory=base,
                env_extra={"CPLANE_SCREENSHOT_DIR": directory}, what=what)
        lines = o.stderr.splitlines()
        check_outcome(o, what, 0)
        want = ["cplane: cannot write screen print %s: %s" % (os.path.join(directory, name), reason)
                for name in ("screen-001.txt", "screen-002.png")]
        ec.check(lines == want, "%s: stderr %r, want %r" % (what, lines, want))
    run_table(SCREENSHOT_CASES, row)


# ------------------------------------------------------------------ floating-point errors

# (name, program, arguments, answers Zr Zi Cr Ci range, status, report)
OVERFLOW_CASES = [
    ("real path, Zr = 2e19", ref.X87, [], "2e19 0 0 0 1", 3, OVERFLOW),
    ("real path, Zr = 2e19", ref.SW, [], "2e19 0 0 0 1", 3, OVERFLOW),
    ("real path, Zi = -1.9e19", ref.SW, [], "0 -1.9e19 0 0 1", 3, OVERFLOW),
    ("range 3.4e38", ref.X87, [], "0 0 3e38 0 3.4e38", 3, OVERFLOW),
    ("range 3.4e38", ref.SW, [], "0 0 3e38 0 3.4e38", 3, OVERFLOW),
    ("Zr beyond float: the largest float", ref.X87, [], "1e39 0 0 0 1", 3, OVERFLOW),
    ("fixed path, Zr = 524288", ref.SW, ["1"], "524288 0 0 0 1", 3, OVERFLOW),
    ("fixed path, Cr = 4096", ref.SW, ["1"], "0 0 4096 0 0.001", 3, OVERFLOW),
    ("fixed path, Zr = 524288 in range", ref.X87, ["1"], "524288 0 0 0 1", 0, ""),
    ("fixed path, Zr = 2^50 + 2^40", ref.X87, ["1"], "1.127e15 0 0 0 1", 3, DOMAIN),
    ("fixed path, Cr = 2^63 / 8192 beyond", ref.X87, ["1"], "0 0 1.2e15 0 0.001", 3, DOMAIN),
]


def test_overflow_on_store():
    def row(name, program, args, answers, status, report):
        what = "%s [%s]" % (name, program)
        lines = [a + "\n" for a in answers.split()]
        o = ec.run_program(program, K(*EGA, *BUDGET, *lines, "F12", "End"), args, what=what)
        check_outcome(o, what, status, stderr=report if status else printed(o))
    run_table(OVERFLOW_CASES, row)


# ------------------------------------------------------------------ signals

SLOW = tr.SLOW
SLOW_ENVIRONMENT = tr.SLOW_ENVIRONMENT

# (state, keys typed before the signal, how the state is recognised)
SIGNAL_STATES = [
    ("dialogue", ["F12", "F7"], "screen-001.txt"),          # the print made at the menu
    ("wait", DIALOGUE + ["F12"], "screen-001.png"),         # the print made at the wait
    ("drawing", SLOW + ["F12"], None),                      # busy, the print not yet made
]
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]


def wait_for_state(proc, directory, marker, what):
    """Returns once the program is in the state: its marker print is written, or
    (drawing) it has used a fifth of a second of CPU without reaching the wait."""
    deadline = time.monotonic() + tr.DEADLINE
    while time.monotonic() < deadline:
        ec.check(proc.poll() is None, "%s: ended early with status %s" % (what, proc.returncode))
        if marker is not None and os.path.exists(os.path.join(directory, marker)):
            time.sleep(0.05)
            return
        if marker is None and ec.cpu_seconds(proc.pid) > 0.2:
            ec.check(not os.path.exists(os.path.join(directory, "screen-001.png")),
                     "%s: the picture finished too soon to be interrupted" % what)
            return
        time.sleep(0.01)
    raise ec.Failure("%s: never reached the state" % what)


def ended_by(status, number):
    """A process ended by signal n either dies of it or exits with 128 + n."""
    return status in (128 + number, -number)


def test_signals_headless():
    def row(state, typed, marker):
        for number in SIGNALS:
            directory = tempfile.mkdtemp(prefix="cplane-bad-")
            what = "%s at the %s" % (signal.Signals(number).name, state)
            proc = subprocess.Popen([ec.PROGRAMS[ref.X87]], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, cwd=directory,
                                    env=ec.environment(directory, SLOW_ENVIRONMENT))
            proc.stdin.write(K(*typed))
            proc.stdin.flush()  # left open: the program waits for more keys
            try:
                wait_for_state(proc, directory, marker, what)
                before = ec.cpu_seconds(proc.pid)
                time.sleep(0.2)
                idle = ec.cpu_seconds(proc.pid) - before
                if marker is not None:
                    ec.check(idle < 0.05, "%s: %.2f s of CPU in 0.2 s of waiting" % (what, idle))
                proc.send_signal(number)
                status, _, _ = ec.wait_measured(proc, tr.DEADLINE, what)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
                proc.stdin.close()
            ec.check(ended_by(status, number), "%s: status %d, want %d" % (what, status, 128 + number))
    run_table(SIGNAL_STATES, row)


# ------------------------------------------------------------------ the terminal presentation

TERMINAL_DIALOGUE = tr.TERMINAL_DIALOGUE
TERMINAL_SLOW = SLOW


# (state, keys typed first, signal, or None and the keys typed at the wait and the status wanted)
TERMINAL_CASES = [
    ("dialogue", ["F12", "F7"], signal.SIGINT, None, None),
    ("dialogue", ["F12", "F7"], signal.SIGTERM, None, None),
    ("dialogue", ["F12", "F7"], signal.SIGHUP, None, None),
    ("wait", TERMINAL_DIALOGUE, signal.SIGINT, None, None),
    ("wait", TERMINAL_DIALOGUE, signal.SIGTERM, None, None),
    ("wait", TERMINAL_DIALOGUE, signal.SIGHUP, None, None),
    ("drawing", TERMINAL_SLOW, signal.SIGINT, None, None),
    ("drawing", TERMINAL_SLOW, signal.SIGTERM, None, None),
    ("drawing", TERMINAL_SLOW, signal.SIGHUP, None, None),
    ("wait", TERMINAL_DIALOGUE, None, ["End"], 0),
    ("overflow on store", ["F4", "F1", "F4", "32\n", "F1", "2e19\n0\n0\n0\n1\n"], None, [], 3),
]


def test_terminal_restored():
    """The terminal's settings are as they were found, and the alternate screen left."""
    def row(state, typed, number, at_wait, status_wanted):
        what = "terminal, %s at the %s" % (signal.Signals(number).name if number else "ending", state)
        t = tr.TerminalRun(ref.X87)
        try:
            t.type(tr.xterm_keys(*typed))
            if state == "dialogue":
                wait_for_state(t.proc, t.directory, "screen-001.txt", what)
            elif state == "drawing":
                wait_for_state(t.proc, t.directory, None, what)
            elif state == "wait":
                tr.wait_for_picture(t, what)
            if number is not None:
                t.proc.send_signal(number)
            else:
                t.type(tr.xterm_keys(*at_wait))
            status, stderr, restored = t.finish(what)
        finally:
            t.kill()
        if number is not None:
            ec.check(ended_by(status, number), "%s: status %d, want %d" % (what, status, 128 + number))
        else:
            ec.check(status == status_wanted, "%s: status %d, want %d; %r" % (what, status, status_wanted, stderr))
            ec.check(stderr == (OVERFLOW if status_wanted == 3 else ""), "%s: stderr %r" % (what, stderr))
        ec.check(restored, "%s: stty -g differs after the run" % what)
        ec.check(tr.left_graphics(bytes(t.output)), "%s: the alternate screen was not left" % what)
    run_table(TERMINAL_CASES, row)


def test_control_bytes_of_a_name_in_the_terminal():
    """A name with C1 controls, typed in the terminal: neither its echo nor the
    message (on the terminal's bottom rows, wrapped between words) nor standard
    error carries a control; what reaches the terminal is UTF-8."""
    what = "terminal, a palette file name with C1 controls"
    shown = 'cplane: cannot read palette file "\\x9B2J\\x9C\\xC2\\x9Bx\\xC2\\x9C": No such file or directory'
    t = tr.TerminalRun(ref.X87, threads_all=True)
    try:
        t.type(tr.xterm_keys("F4", "F10") + C1_NAME.encode("latin-1") + b"\r" +
               tr.xterm_keys("F4", "32\n", "F1", *ANSWERS))
        tr.wait_for_picture(t, what)
        t.type(tr.xterm_keys("End"))
        status, stderr, restored = t.finish(what)
    finally:
        t.kill()
    ec.check(status == 0 and restored, "%s: status %d, terminal restored %s" % (what, status, restored))
    ec.check(stderr == shown + "\n", "%s: stderr %r" % (what, stderr))
    try:
        sent = bytes(t.output).decode("utf-8")
    except UnicodeDecodeError as e:
        raise ec.Failure("%s: not UTF-8 at byte %d: %r" % (what, e.start, bytes(t.output)[e.start - 20:e.start + 20]))
    c1 = [c for c in sent if 0x80 <= ord(c) <= 0x9F]
    ec.check(not c1, "%s: C1 controls sent: %r" % (what, c1))
    ec.check('"\\x9B2J\\x9C\\xC2\\x9Bx\\xC2\\x9C"' in sent, "%s: the name is not shown escaped" % what)
    ec.check("\ufffd2J\ufffd\ufffd\ufffdx" in sent, "%s: the echo is not the name with U+FFFD" % what)


def main():
    return ec.run_tests([
        test_end_of_input_at_every_screen_and_prompt,
        test_standard_input_closed_or_a_directory,
        test_bad_settings,
        test_typed_answers_of_any_kind,
        test_budgets_beyond_16_bits,
        test_palette_files,
        test_screen_print_directory_unusable,
        test_overflow_on_store,
        test_signals_headless,
        test_terminal_restored,
        test_control_bytes_of_a_name_in_the_terminal,
    ])


if __name__ == "__main__":
    sys.exit(main())
