"""The terminal presentation at its edges, end to end: a job that the shell
puts in the background (Ctrl-Z, bg, fg, and a start with &), a terminal that
stops reading output during a picture, the shell's prompt after each way the
program ends, and messages on an 80 x 24 terminal.

Job control runs under a small job-control shell of this script's own: it leads
the session of a pseudo-terminal, starts the program as a job (a process group
of its own), hands the terminal to it and back as a shell does, and reports the
job's stops and end."""

import ast
import concurrent.futures
import fcntl
import itertools
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

import e2e_common as ec
import reference as ref
import terminal_run as tr

DEADLINE = 120  # seconds for any awaited event; a passing case returns as soon as it comes


def wait_until(condition, what, deadline=DEADLINE, interval=0.02):
    end = time.monotonic() + deadline
    while True:
        result = condition()
        if result:
            return result
        ec.check(time.monotonic() < end, what)
        time.sleep(interval)


# ------------------------------------------------------------------ job control


def job_shell(commands, events, argv, env, foreground):
    """The shell's side, in the session leader of the pseudo-terminal (file
    descriptors 0 to 2): runs `argv` as a job and answers commands, one a line:
    wait (until the job stops or ends), bg, fg."""
    try:
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # as a shell: it hands the terminal around
        found = termios.tcgetattr(0)  # the terminal as the job finds it
        pid = os.fork()
        if pid == 0:
            os.setpgid(0, 0)
            if foreground:
                os.tcsetpgrp(0, os.getpgrp())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            tr.no_core_dumps()
            os.execve(argv[0], argv, env)
        try:
            os.setpgid(pid, pid)
        except OSError:
            pass
        if foreground:
            os.tcsetpgrp(0, pid)
        reply = os.fdopen(events, "w", buffering=1)
        reply.write("pid %d %r\n" % (pid, found))
        for line in os.fdopen(commands):
            command = line.strip()
            if command == "wait":
                _, status = os.waitpid(pid, os.WUNTRACED)
                os.tcsetpgrp(0, os.getpgrp())  # the shell takes the terminal back
                if os.WIFSTOPPED(status):
                    reply.write("stopped %d\n" % os.WSTOPSIG(status))
                elif os.WIFSIGNALED(status):
                    reply.write("killed %d\n" % os.WTERMSIG(status))
                else:
                    reply.write("exited %d\n" % os.WEXITSTATUS(status))
            elif command == "bg":
                os.killpg(pid, signal.SIGCONT)
                reply.write("ok\n")
            elif command == "fg":
                os.tcsetpgrp(0, pid)
                os.killpg(pid, signal.SIGCONT)
                reply.write("ok\n")
    finally:
        os._exit(0)


class Job:
    """The program as a job of job_shell on a pseudo-terminal; its output drained."""

    def __init__(self, foreground=True):
        self.directory = ec.new_directory()
        env = ec.environment(self.directory, {"CPLANE_DISPLAY": "terminal", "CPLANE_TERMINAL_GRAPHICS": "256",
                                              "TERM": "xterm-256color", **tr.SLOW_ENVIRONMENT})
        env.pop("DISPLAY", None)
        argv = [ec.PROGRAMS[ref.X87]]
        command_read, self.commands = os.pipe()
        self.events_read, events_write = os.pipe()
        self.shell, self.master = pty.fork()
        if self.shell == 0:
            os.close(self.commands)
            os.close(self.events_read)
            os.chdir(self.directory)
            job_shell(command_read, events_write, argv, env, foreground)
        os.close(command_read)
        os.close(events_write)
        self.replies = os.fdopen(self.events_read)
        self.output = bytearray()
        self.reading = threading.Lock()  # held from the moment output is seen until it is in self.output
        self.closing = False
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()
        started = self.reply("start").split(" ", 2)
        self.pid = int(started[1])
        self.found_settings = ast.literal_eval(started[2])  # read before the job started: no race with it
        self.shell_settings = None

    def _drain(self):
        while not self.closing:
            with self.reading:
                try:
                    readable, _, _ = select.select([self.master], [], [], 0)
                    chunk = os.read(self.master, 65536) if readable else b""
                except OSError:
                    return
                if readable and not chunk:
                    return
                self.output += chunk
            if not readable:
                select.select([self.master], [], [], 0.01)

    def reply(self, what):
        readable, _, _ = select.select([self.events_read], [], [], DEADLINE)
        ec.check(readable, "%s: the shell never answered" % what)
        line = self.replies.readline()
        ec.check(line, "%s: the shell ended" % what)
        return line.strip()

    def command(self, command):
        os.write(self.commands, (command + "\n").encode())

    def settings(self):
        """The terminal's settings (the master's side reads the terminal's own)."""
        return termios.tcgetattr(self.master)

    def raw(self):
        return not (self.settings()[3] & termios.ICANON)

    def type(self, data):
        os.write(self.master, data)

    def drained(self):
        """The output once everything written so far is in it (the job stopped or waiting)."""
        while True:
            with self.reading:
                readable, _, _ = select.select([self.master], [], [], 0)
                if not readable:
                    return bytes(self.output)
            time.sleep(0.002)

    def close(self):
        for pid in (self.pid, self.shell):
            try:
                os.kill(pid, signal.SIGKILL)
            except (OSError, TypeError):
                pass
        try:
            os.waitpid(self.shell, 0)
        except OSError:
            pass
        # The reader ends before the descriptor does: the next job may be given
        # the same number for its own pty or pipes, and must not lose bytes to it.
        self.closing = True
        self.reader.join(DEADLINE)
        os.close(self.master)


def wait_for_stop_in_background(job, what, shown):
    """After the job was left in the background: it must stop itself (SIGTTOU,
    as a job writing to the terminal from the background) without sending a
    byte or changing the terminal's settings."""
    job.command("wait")
    end = time.monotonic() + DEADLINE
    while True:
        readable, _, _ = select.select([job.events_read], [], [], 0.02)
        if readable:
            break
        ec.check(len(job.output) == shown, "%s: wrote to the terminal from the background: %r"
                 % (what, bytes(job.output[shown:shown + 120])))
        ec.check(job.settings() == job.shell_settings, "%s: changed the terminal's settings from the background"
                 % what)
        ec.check(time.monotonic() < end, "%s: never stopped for the terminal" % what)
    reply = job.reply(what)
    ec.check(reply == "stopped %d" % signal.SIGTTOU, "%s: %s, want stopped by SIGTTOU" % (what, reply))
    ec.check(len(job.drained()) == shown, "%s: wrote to the terminal from the background: %r"
             % (what, bytes(job.output[shown:shown + 120])))
    ec.check(job.settings() == job.shell_settings, "%s: changed the terminal's settings from the background" % what)


def take_back_with_fg(job, what, sign):
    """fg: the job takes the terminal (raw mode) and shows `sign` anew."""
    shown = len(job.drained())
    job.command("fg")
    ec.check(job.reply(what) == "ok", what)
    wait_until(lambda: sign in job.output[shown:], "%s: nothing drawn again after fg" % what)
    wait_until(job.raw, "%s: raw mode not taken again after fg" % what)


def test_a_job_in_the_background_never_touches_the_terminal():
    """Ctrl-Z at the picture, then bg: the job stops again for the terminal
    instead of drawing over the shell; fg draws the picture again and End
    works at once."""
    what = "Ctrl-Z, bg, fg"
    job = Job()
    try:
        before = job.found_settings
        wait_until(lambda: b"SELECT GRAPHICS MODE" in job.output, "%s: the first menu never came" % what)
        job.type(tr.xterm_keys(*tr.TERMINAL_DIALOGUE))
        # The picture done (the title says so): keys typed while it is drawn
        # are not kept, as on the PC.
        wait_until(lambda: re.search(rb"\x1b\]2;[^\x1b]*done", job.output), "%s: the picture never came" % what)
        job.type(b"\x1a")  # Ctrl-Z
        job.command("wait")
        reply = job.reply(what)
        ec.check(reply == "stopped %d" % signal.SIGTSTP, "%s: %s after Ctrl-Z" % (what, reply))
        shown = len(job.drained())
        ec.check(tr.left_graphics(bytes(job.output)), "%s: the alternate screen still on after Ctrl-Z" % what)
        ec.check(job.settings() == before, "%s: the terminal not handed back after Ctrl-Z" % what)
        job.shell_settings = job.settings()
        job.command("bg")
        ec.check(job.reply(what) == "ok", what)
        wait_for_stop_in_background(job, what, shown)
        take_back_with_fg(job, what, b"\x1b[?1049h")
        job.type(tr.xterm_keys("End"))
        job.command("wait")
        reply = job.reply(what)
        ec.check(reply == "exited 0", "%s: %s after End, want exited 0" % (what, reply))
        ec.check(job.settings() == before, "%s: the terminal not as found at the end" % what)
        ec.check(not tr.left_clean(job.drained()), "%s: %s at the end" % (what, tr.left_clean(bytes(job.output))))
    finally:
        job.close()


def test_a_job_started_in_the_background_waits_for_fg():
    """Started with & : the job stops before it takes the terminal; fg starts
    the dialogue, and Ctrl-C then ends it with the terminal as found."""
    what = "started in the background"
    job = Job(foreground=False)
    try:
        job.shell_settings = before = job.found_settings
        wait_for_stop_in_background(job, what, 0)
        take_back_with_fg(job, what, b"SELECT GRAPHICS MODE")
        job.type(b"\x03")  # Ctrl-C
        job.command("wait")
        reply = job.reply(what)
        ec.check(reply == "killed %d" % signal.SIGINT, "%s: %s after Ctrl-C" % (what, reply))
        ec.check(job.settings() == before, "%s: the terminal not as found at the end" % what)
    finally:
        job.close()


# ------------------------------------------------------------------ a terminal that stops reading

# A large terminal, so that one picture is more output than the pseudo-terminal holds.
STALL_SIZE = (400, 150)


def unread_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


class StallableRun(tr.TerminalRun):
    """A terminal run whose reader can stop reading."""

    stop_reading = False

    def program_ended(self):
        try:
            return tr.process_state(self.proc.pid) == "Z"
        except OSError:  # reaped: gone
            return True

    def _drain(self):
        while True:
            # Stopped until the program has ended (seen without reaping it, which
            # is the main thread's to do): then the rest is read, and the reader
            # ends as the terminal's last holder goes.
            if self.stop_reading and not self.program_ended():
                time.sleep(0.01)
                continue
            readable, _, _ = select.select([self.master], [], [], 0.01)
            if not readable:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk


def stalled_case(number):
    what = "%s while the terminal takes no output" % signal.Signals(number).name
    t = StallableRun(ref.X87, env_extra={"CPLANE_TERMINAL_GRAPHICS": "truecolour"})
    try:
        fcntl.ioctl(t.master, termios.TIOCSWINSZ, struct.pack("HHHH", STALL_SIZE[1], STALL_SIZE[0], 0, 0))
        t.type(tr.xterm_keys("F4", "F1", "F4", "32\n", "F1", "0\n0\n-0.5\n0\n"))
        wait_until(lambda: b"Enter range" in t.output, "%s: the range prompt never came" % what)
        # The reader stops before the picture; the program then blocks on its
        # output: asleep, with the terminal's buffer full (the line discipline
        # holds 4095 bytes for the reader; more wait behind them).
        t.stop_reading = True
        t.type(b"3\r")
        wait_until(lambda: tr.process_state(t.proc.pid) == "S" and unread_bytes(t.master) >= 4000,
                   "%s: the output never stalled" % what)
        t.proc.send_signal(number)
        status, _, restored = t.finish(what, deadline=DEADLINE)
    finally:
        t.kill()
    # The screen's sequences are given up on a terminal that takes no output.
    return tr.signal_ending_problem(t, what, number, status, restored, screen=False)


def test_termination_signals_end_the_program_while_output_is_stalled():
    cases = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP]
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(cases)) as pool:
        failures = [f for f in pool.map(stalled_case, cases) if f]
    ec.check(not failures, "\n  ".join(failures))


# ------------------------------------------------------------------ tmux: the prompt after the end, messages

COLUMNS, ROWS = 80, 24
PANES = itertools.count()


class Pane:
    """A tmux pane of 80 x 24 running `script` under sh; `ready N` is the
    shell's next output after the program, N its status."""

    def __init__(self, script, env_extra=None):
        self.directory = ec.new_directory()
        self.socket = "cplane-endings-%d-%d" % (os.getpid(), next(PANES))  # a server of its own each
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "CPLANE_KEYS",
                                 "CPLANE_TERMINAL_GRAPHICS", "COLORTERM")}
        self.env.update({"CPLANE_DISPLAY": "terminal", "TERM": "xterm-256color",
                         "CPLANE_TERMINAL_GRAPHICS": "truecolour", "PROGRAM": ec.PROGRAMS[ref.X87],
                         **(env_extra or {})})
        self.pidfile = os.path.join(self.directory, "pid")
        command = "trap : INT TERM HUP; sh -c 'echo $$ > %s; exec \"$PROGRAM\"'; printf 'ready %%s\\n' $?; " \
                  "exec sleep 600" % self.pidfile
        self.tmux("new-session", "-d", "-s", "main", "-x", str(COLUMNS), "-y", str(ROWS), "-c", self.directory,
                  "sh", "-c", script or command)

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=DEADLINE)
        ec.check(done.returncode == 0, "tmux %s: %s" % (" ".join(args[:2]), done.stderr.decode()))
        return done.stdout.decode("utf-8", "replace")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "main", *keys)

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "main")

    def wait_for(self, condition, what):
        """The pane's text once it meets `condition`."""
        end = time.monotonic() + DEADLINE
        while True:
            text = self.text()
            if condition(text):
                return text
            ec.check(time.monotonic() < end, "%s; the pane shows:\n%s" % (what, text))
            time.sleep(0.05)

    def program_pid(self):
        return int(wait_until(lambda: os.path.exists(self.pidfile) and open(self.pidfile).read().strip(),
                              "the program never started"))

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def lines(text):
    return [line.rstrip() for line in text.split("\n")]


def at_prompt(answers):
    """The keys that bring the dialogue to the range prompt."""
    return lambda pane: (pane.keys("F4", "F1", "F4"), pane.tmux("send-keys", "-t", "main", "-l", "--", "32"),
                         pane.keys("Enter", "F1"), [pane.tmux("send-keys", "-t", "main", "-l", "--", a) or pane.keys("Enter")
                                                    for a in answers])


def kill_program(number):
    return lambda pane: os.kill(pane.program_pid(), number)


# (what, the answers before the moment, what is shown then (None: the picture done; "": anything),
#  the ending, the status, a line the end must show whole)
FRESH_LINE_CASES = [
    ("Ctrl-C at the range prompt", ["0", "0", "-0.5", "0"], "Enter range", lambda pane: pane.keys("C-c"), 130,
     None),
    ("SIGTERM at the range prompt", ["0", "0", "-0.5", "0"], "Enter range", kill_program(signal.SIGTERM), 143, None),
    ("SIGHUP at the range prompt", ["0", "0", "-0.5", "0"], "Enter range", kill_program(signal.SIGHUP), 129, None),
    ("a floating-point error while drawing", ["2e19", "0", "0", "0", "1"], "", lambda pane: None, 3,
     "Floating point error: Overflow."),
    ("End after the picture", ["0", "0", "-0.5", "0", "3"], None, lambda pane: pane.keys("End"), 0, None),
]


def fresh_line_case(case):
    what, answers, prompt, end, status, message = case
    pane = Pane(None)
    try:
        pane.wait_for(lambda text: "SELECT GRAPHICS MODE" in text, "%s: the first menu never came" % what)
        at_prompt(answers)(pane)
        if prompt is None:  # the picture done, as the title says: keys typed while it is drawn are not kept
            wait_until(lambda: "done" in pane.tmux("display-message", "-p", "-t", "main", "#{pane_title}"),
                       "%s: the picture never came" % what)
        elif prompt:
            pane.wait_for(lambda text: prompt in text, "%s: no prompt %r" % (what, prompt))
        end(pane)
        shown = pane.wait_for(lambda text: "ready %d" % status in text, "%s: the program never ended" % what)
        problems = []
        if "ready %d" % status not in lines(shown):
            problems.append("the shell's next output not on a line of its own (want 'ready %d')" % status)
        if message and message not in lines(shown):
            problems.append("%r not on a line of its own" % message)
        return "%s: %s; the pane shows:\n%s" % (what, "; ".join(problems), shown) if problems else None
    finally:
        pane.close()


def test_the_shell_prompt_comes_on_a_fresh_line():
    if not shutil.which("tmux"):
        print("skip  the prompt after the end (no tmux)")
        return
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        failures = [f for f in pool.map(fresh_line_case, FRESH_LINE_CASES) if f]
    ec.check(not failures, "\n  ".join(failures))


def test_headless_on_a_terminal_ends_its_last_line():
    """Headless, its text on a terminal: the message of an input that ended
    mid-prompt, and the shell after it, start on lines of their own."""
    if not shutil.which("tmux"):
        print("skip  headless on a terminal (no tmux)")
        return
    script = ("CPLANE_DISPLAY=none CPLANE_KEYS='F4 F1 F4 \"32\\n\" F1 \"0\\n\"' \"$PROGRAM\"; "
              "printf 'ready %s\\n' $?; exec sleep 600")
    pane = Pane(script)
    try:
        shown = pane.wait_for(lambda text: "ready 2" in text, "headless: the program never ended")
        want = ["cplane: input ended while waiting for a key", "ready 2"]
        ec.check(all(w in lines(shown) for w in want), "headless: %s not on lines of their own; the pane shows:\n%s"
                 % (want, shown))
    finally:
        pane.close()


def message_rows_shown(text, message):
    """Whether the pane's bottom rows, joined, read `message` whole."""
    rows = lines(text)
    while rows and not rows[-1]:
        rows.pop()
    for first in range(len(rows)):
        if " ".join(r.strip() for r in rows[first:]) == message:
            return True
    return False


def test_a_long_message_is_shown_whole_on_an_80_by_24_terminal():
    """A message longer than the terminal is wide, in the dialogue (where the
    terminal has no row below the PC's 25) and over the picture: whole on the
    bottom rows; after its time the rows it covered are drawn again."""
    if not shutil.which("tmux"):
        print("skip  long messages (no tmux)")
        return
    name = "/nonexistent/a-palette-file-with-a-long-name.pal"
    dialogue_message = 'cplane: cannot read palette file "%s": No such file or directory' % name
    pane = Pane(None)
    try:
        pane.wait_for(lambda text: "SELECT GRAPHICS MODE" in text, "the first menu never came")
        pane.keys("F4", "F10")
        pane.tmux("send-keys", "-t", "main", "-l", "--", name)
        pane.keys("Enter")
        shown = pane.wait_for(lambda text: message_rows_shown(text, dialogue_message),
                              "the dialogue's message never shown whole")
        ec.check(any("F4 to set your own iteration count" in l for l in lines(shown)),
                 "the dialogue's last line not above the message:\n%s" % shown)
        pane.wait_for(lambda text: not any("cannot read palette" in l for l in lines(text)) and
                      "F4 to set your own iteration count" in text,
                      "the message never gave its rows back to the text")
    finally:
        pane.close()
    prints = "/nonexistent/screen-prints-of-a-long-directory-name"
    picture_message = "cplane: cannot write screen print %s/screen-001.png: No such file or directory" % prints
    pane = Pane(None, {"CPLANE_SCREENSHOT_DIR": prints})
    try:
        pane.wait_for(lambda text: "SELECT GRAPHICS MODE" in text, "the first menu never came")
        at_prompt(["0", "0", "-0.5", "0", "3"])(pane)
        wait_until(lambda: pane.tmux("display-message", "-p", "-t", "main", "#{alternate_on}").strip() == "1",
                   "the picture never came")
        picture = pane.wait_for(lambda text: sum(1 for l in lines(text) if "\u2580" in l) >= ROWS - 1,
                                "the picture never filled the pane")
        pane.keys("F12")
        pane.wait_for(lambda text: message_rows_shown(text, picture_message),
                      "the message over the picture never shown whole")
        pane.wait_for(lambda text: text == picture, "the picture's rows under the message never drawn again")
    finally:
        pane.close()


def main():
    return ec.run_tests([
        test_a_job_in_the_background_never_touches_the_terminal,
        test_a_job_started_in_the_background_waits_for_fg,
        test_termination_signals_end_the_program_while_output_is_stalled,
        test_the_shell_prompt_comes_on_a_fresh_line,
        test_headless_on_a_terminal_ends_its_last_line,
        test_a_long_message_is_shown_whole_on_an_80_by_24_terminal,
    ])


if __name__ == "__main__":
    sys.exit(main())
