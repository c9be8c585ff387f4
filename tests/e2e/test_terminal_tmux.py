"""cplane in a terminal, as a user runs it: started from a shell in a tmux
pane, the dialogue answered with send-keys, the picture captured with its
colours while it is shown, the cross-hair moved, and the terminal checked
after End: main screen, the shell usable, `stty -a` as before.

The colours of the captured half blocks are compared with the independent
reference model: each half block shows the pixel under the centre of the
area it covers, or a pixel of the cross-hair's line where that area holds it.

Also: wheel steps on the picture as zooms, the user's title as it was after the end, a failed screen print's
message on the picture's free bottom row, the dialogue shown again after Ctrl-Z
and fg, and (on a pseudo-terminal of this script's own) a terminal that claims
65535 x 65535 cells.

Every wait is for an event, with a deadline far beyond what a busy machine
needs: a passing run returns as soon as the event comes.
"""

import fcntl
import itertools
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference as ref  # noqa: E402
import png_read  # noqa: E402
from e2e_common import Failure, PROGRAMS, check, parse_arguments, reference_bands, run_program  # noqa: E402
from session import Session  # noqa: E402

COLUMNS, ROWS = 100, 30
# Seconds to wait for an event before calling it missing.
LONG = 120
USER_TITLE = "mytitle"
UPPER_HALF_BLOCK = "\u2580"
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;?]*[A-Za-ln-z]|[()][0-9A-Z]|[=>])")


class Pane:
    # Each pane has a server of its own: one killed for the case before may still
    # be going away, and a session started on its socket then fails.
    started = itertools.count()

    def __init__(self, directory):
        self.socket = "cplane-test-%d-%d" % (os.getpid(), next(Pane.started))
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "CPLANE_KEYS",
                                 "CPLANE_TERMINAL_GRAPHICS", "COLORTERM")}
        self.env.update({"CPLANE_DISPLAY": "terminal", "PS1": "ready$ ", "TERM": "xterm-256color"})
        shell = shutil.which("bash")
        command = [shell, "--norc", "--noprofile"] if shell else ["sh"]
        self.tmux("new-session", "-d", "-s", "main", "-x", str(COLUMNS), "-y", str(ROWS), "-c", directory,
                  *command)

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=LONG)
        check(done.returncode == 0, "tmux %s: %s" % (" ".join(args[:2]), done.stderr.decode()))
        return done.stdout.decode("utf-8", "replace")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "main", *keys)

    def type(self, text):
        self.tmux("send-keys", "-t", "main", "-l", "--", text)
        self.keys("Enter")

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "main")

    def coloured(self):
        return self.tmux("capture-pane", "-e", "-p", "-t", "main")

    def alternate_screen(self):
        return self.tmux("display-message", "-p", "-t", "main", "#{alternate_on}").strip() == "1"

    def title(self):
        return self.tmux("display-message", "-p", "-t", "main", "#{pane_title}").rstrip("\n")

    def wait_for(self, text, timeout=LONG):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.text():
                return
            time.sleep(0.05)
        raise Failure("%r never appeared; the pane shows:\n%s" % (text, self.text()))

    def wait_until(self, condition, what, timeout=LONG):
        """Returns once `condition()` holds."""
        deadline = time.time() + timeout
        while not condition():
            check(time.time() < deadline, "%s; the pane shows:\n%s" % (what, self.text()))
            time.sleep(0.05)

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "main", "-x", str(columns), "-y", str(rows))

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def sgr_colours(params, fg, bg):
    """The (fg, bg) after one SGR sequence; None is the terminal's default."""
    values = [int(v) if v else 0 for v in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            fg = bg = None
        elif v in (38, 48) and i + 4 < len(values) and values[i + 1] == 2:
            colour = tuple(values[i + 2:i + 5])
            fg, bg = (colour, bg) if v == 38 else (fg, colour)
            i += 4
        elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
            colour = ("256", values[i + 2])
            fg, bg = (colour, bg) if v == 38 else (fg, colour)
            i += 2
        elif v == 39:
            fg = None
        elif v == 49:
            bg = None
        i += 1
    return fg, bg


def half_block_cells(capture):
    """{(row, column): (upper colour, lower colour)} of every half block."""
    cells = {}
    fg = bg = None
    for row, line in enumerate(capture.split("\n")):
        column = 0
        at = 0
        while at < len(line):
            m = SGR.match(line, at)
            if m:
                fg, bg = sgr_colours(m.group(1), fg, bg)
                at = m.end()
                continue
            m = OTHER_ESCAPE.match(line, at)
            if m:
                at = m.end()
                continue
            if line[at] == UPPER_HALF_BLOCK:
                cells[(row, column)] = (fg, bg)
            column += 1
            at += 1
    return cells


def picture_box(cells):
    rows = sorted({r for r, _ in cells})
    cols = sorted({c for _, c in cells})
    check(rows and cols, "no half blocks on the screen")
    top, left = rows[0], cols[0]
    height, width = rows[-1] - top + 1, cols[-1] - left + 1
    check(len(cells) == width * height, "the picture is not a full rectangle of half blocks")
    return top, left, width, height


def sample_map(target, source, line=None):
    """The source index each target index shows: the centre of its area, or
    the line's index when the area holds it."""
    out = []
    for i in range(target):
        lo, hi = -(-i * source // target), -(-(i + 1) * source // target)
        out.append(line if line is not None and lo <= line < hi else (2 * i + 1) * source // (2 * target))
    return out


# The reference's bands of the pixels a picture samples, by session and size.
BANDS = {}


def check_picture(cells, session, cross=None):
    """Compares every captured half pixel with the reference; `cross`: the
    cross-hair's (row, column), inverted with the xor mask 15."""
    top, left, width, height = picture_box(cells)
    view = session.view(ref.X87)
    pixel_rows = 2 * height
    # A 4:3 picture of square half pixels (tmux tells no pixel size).
    check(abs(3 * width - 4 * pixel_rows) <= 4, "the picture is %d x %d half pixels, not 4:3" % (width, pixel_rows))
    rows = sample_map(pixel_rows, view.height, cross[0] if cross else None)
    cols = sample_map(width, view.width, cross[1] if cross else None)
    key = (id(session), pixel_rows, width, cross)
    if key not in BANDS:
        BANDS[key] = reference_bands(view, sorted({(r, c) for r in rows for c in cols}))
    bands = BANDS[key]
    colours = session.colours()
    bad = []
    for cell_row in range(height):
        for x in range(width):
            for half in (0, 1):
                r, c = rows[2 * cell_row + half], cols[x]
                index = ref.pixel_index(session.mode, session.table[bands[(r, c)]])
                if cross and ((r == cross[0]) != (c == cross[1])):
                    index ^= 15
                want = colours[index]
                got = cells[(top + cell_row, left + x)][half]
                if got != want:
                    bad.append(((cell_row, x, half), got, want))
    check(not bad, "%d of %d half pixels differ; first (cell row, column, lower): got, want: %s"
          % (len(bad), 2 * width * height, bad[:6]))
    return top, left, width, height


def wait_for_picture(pane, session, cross=None, accept=lambda box: True):
    """The coloured capture and the picture's box once the pane shows the whole
    picture as the reference has it (a picture still being drawn differs) and
    `accept(box)` holds. On the deadline, the last difference is reported."""
    deadline = time.time() + LONG
    while True:
        capture = pane.coloured()
        try:
            box = check_picture(half_block_cells(capture), session, cross)
            check(accept(box), "the picture is %d x %d cells at row %d, column %d" % (box[2], box[3], box[0], box[1]))
            return capture, box
        except Failure as failure:
            if time.time() >= deadline:
                raise Failure("%s; the pane shows:\n%s" % (failure, pane.text()))
        time.sleep(0.1)


PROMPTS = ("Enter real Zr", "Enter imaginary Zi", "Enter real Cr", "Enter imaginary Ci", "Enter range")


def answer_dialogue(pane, session):
    """Answers the menus and prompts of the VGA session F7 F2 F2 F1, each answer
    corrected with Backspace on the way."""
    for menu, key in (("SELECT GRAPHICS MODE", "F7"), ("SELECT PALETTE", "F2"),
                      ("SELECT RESOLUTION", "F2"), ("SELECT COORDINATES", "F1")):
        pane.wait_for(menu)
        pane.keys(key)
    # Each answer is corrected with Backspace as tmux sends it (DEL, the terminal's
    # erase character): a stray 9 before the last character, erased.
    for prompt, answer in zip(PROMPTS, session.answers):
        pane.wait_for(prompt)
        pane.tmux("send-keys", "-t", "main", "-l", "--", answer[:-1] + "9")
        pane.keys("BSpace")
        pane.type(answer[-1])


def start_program(pane, settings=""):
    """Starts cplane from a cleared screen, so that no menu of an earlier run is mistaken for its own."""
    pane.type("clear")
    pane.wait_until(lambda: "SELECT" not in pane.text() and "Enter" not in pane.text(), "the screen was not cleared")
    pane.type(settings + os.path.abspath(PROGRAMS[ref.X87]))


def program_pid(pane):
    shell = pane.tmux("display-message", "-p", "-t", "main", "#{pane_pid}").strip()
    children = subprocess.run(["ps", "-o", "pid=", "--ppid", shell], stdout=subprocess.PIPE).stdout.split()
    check(len(children) == 1, "expected the program as the shell's one child, found %s" % children)
    return int(children[0])


def run_session(directory):
    pane = Pane(directory)
    try:
        pane.wait_for("ready$")
        # The user's own title, which the program must give back as it was.
        pane.type("printf '\\033]2;%s\\033\\\\'; stty -a > before.txt" % USER_TITLE)
        pane.wait_until(lambda: pane.title() == USER_TITLE, "the user's title was not set")
        pane.type(os.path.abspath(PROGRAMS[ref.X87]))
        session = Session("F7", "F2", 64, 0, ["0", "0", "-0.5", "0", "3"])
        answer_dialogue(pane, session)
        capture, (top, left, width, height) = wait_for_picture(pane, session)
        check(pane.alternate_screen(), "the picture is not in the alternate screen")
        print("captured picture: %d x %d cells at row %d, column %d" % (width, height, top, left))
        print("\n".join(capture.split("\n")[14:17]))

        # A resize draws the picture again at the new size, down to a tiny terminal.
        for columns, rows in ((60, 20), (16, 8), (COLUMNS, ROWS)):
            pane.resize(columns, rows)
            capture, _ = wait_for_picture(pane, session,
                                          accept=lambda box: box[2] <= columns and box[3] <= rows and
                                          (box[2] == columns or box[3] == rows - 1))

        # Ctrl-Z hands the terminal back to the shell as it was; fg brings the picture back.
        pane.keys("C-z")
        pane.wait_for("Stopped")
        check(not pane.alternate_screen(), "the alternate screen is still shown while suspended")
        pane.type("stty -a > suspended.txt; fg")
        wait_for_picture(pane, session)
        check(pane.alternate_screen(), "the picture is not back in the alternate screen after fg")

        pane.keys("Right")  # shows the cross-hair at the centre
        wait_for_picture(pane, session, cross=(240, 320))

        pane.keys("End")  # accepts the centre: the parameters in the main screen
        pane.wait_for("Enter range")
        check(not pane.alternate_screen(), "still in the alternate screen after the cross-hair")
        check("Cr = -0.500000" in pane.text(), "no parameter report:\n" + pane.text())
        pane.type("3")
        wait_for_picture(pane, session)
        check(pane.title() != USER_TITLE, "the program's state is not the title")
        pane.keys("End")  # leaves the program; the report cleared the screen, so this is the new prompt
        pane.wait_for("ready$")
        pane.type("echo \"status=$?\"; stty -a > after.txt; echo done-$((6 * 7))")
        pane.wait_for("done-42")
        text = pane.text()
        check("status=0" in text, "the program did not end with status 0:\n" + text)
        check(pane.title() == USER_TITLE, "the title after the end is %r, not the user's %r" % (pane.title(), USER_TITLE))
        check(not pane.alternate_screen(), "the alternate screen is still shown")
        check(UPPER_HALF_BLOCK not in text, "picture left on the main screen")
        coloured = pane.coloured()
        check(not re.search(r"\x1b\[[0-9;]*[34]8;", coloured), "stray colours left on the screen")

        # Ctrl-C in the dialogue ends the program; the terminal is as before.
        # The shell stops a command list whose program a signal ended, so the
        # status is asked for by the next command.
        start_program(pane)
        pane.wait_for("SELECT GRAPHICS MODE")
        pane.keys("C-c")
        pane.wait_for("ready$")  # the menu cleared the screen: this is the new prompt
        pane.type("echo \"interrupted=$?\"; stty -a > after-interrupt.txt")
        pane.wait_for("interrupted=130")

        # A kill while the picture is shown: the main screen and settings are back.
        start_program(pane)
        answer_dialogue(pane, session)
        wait_for_picture(pane, session)
        check(pane.alternate_screen(), "the picture is not in the alternate screen")
        os.kill(program_pid(pane), signal.SIGTERM)
        pane.wait_for("ready$")
        pane.type("echo \"terminated=$?\"; stty -a > after-kill.txt")
        pane.wait_for("terminated=143")
        check(not pane.alternate_screen(), "the alternate screen is still shown after a kill")
        print_error_and_suspension(pane, session)
    finally:
        pane.close()
    for after, way in (("suspended.txt", "Ctrl-Z"), ("after-interrupt.txt", "Ctrl-C"), ("after-kill.txt", "a kill")):
        with open(os.path.join(directory, "before.txt")) as b, open(os.path.join(directory, after)) as a:
            check(b.read() == a.read(), "stty -a differs from before after %s" % way)
    with open(os.path.join(directory, "before.txt")) as b, open(os.path.join(directory, "after.txt")) as a:
        check(b.read() == a.read(), "stty -a differs from before")


def frame_pixel_of_cell(box, frame_width, frame_height, row, column):
    """(row, column) of the frame pixel the terminal takes for a mouse report on
    cell (row, column) of a half-block picture: the pixel under the centre of the
    cell's column and of its lower half."""
    top, left, width, height = box
    x, y = column - left, 2 * (row - top) + 1
    return ((2 * y + 1) * frame_height // (4 * height), (2 * x + 1) * frame_width // (2 * width))


def arrows_from(row0, col0, row, col):
    return ((["Up"] * (row0 - row) if row < row0 else ["Down"] * (row - row0)) +
            (["Left"] * (col0 - col) if col < col0 else ["Right"] * (col - col0)))


def run_wheel_session(directory):
    """`cplane 1` (fixed point) in EGA 320 x 200: a wheel step up on a cell of
    the picture (SGR report 64) re-centres there and halves the range, one down
    (65) at another cell doubles it; the print equals the one the arrows, End
    and the typed ranges give headless."""
    pane = Pane(directory)
    try:
        pane.wait_for("ready$")
        pane.type(os.path.abspath(PROGRAMS[ref.X87]) + " 1")
        for menu, key in (("SELECT GRAPHICS MODE", "F4"), ("SELECT PALETTE", "F1"),
                          ("SELECT RESOLUTION", "F1"), ("SELECT COORDINATES", "F1")):
            pane.wait_for(menu)
            pane.keys(key)
        pane.wait_for(PROMPTS[0])
        pane.type("0 0 -0.5 0 3")
        pane.wait_until(lambda: " · range 3 · " in pane.title() and pane.title().endswith(" · done"),
                        "the first picture was not done")
        zooms = []
        for at, button, range_text in (((1, 3), 64, "1.5"), ((2, 5), 65, "3")):
            box = picture_box(half_block_cells(pane.coloured()))
            row, column = box[0] + box[3] * at[0] // 4, box[1] + box[2] * at[1] // 8
            pane.tmux("send-keys", "-t", "main", "-l", "--", "\033[<%d;%d;%dM" % (button, column + 1, row + 1))
            zooms.append((frame_pixel_of_cell(box, 320, 200, row, column), range_text))
            pane.wait_until(lambda: " · range %s · " % range_text in pane.title()
                            and pane.title().endswith(" · done"), "the wheel step gave no picture at range " + range_text)
        pane.keys("F12")
        printed = os.path.join(directory, "screen-001.png")
        pane.wait_until(lambda: os.path.exists(printed), "F12 wrote no print")
        pane.keys("End")
        pane.wait_for("ready$")
        pane.type("echo \"status=$?\"")
        pane.wait_for("status=0")
    finally:
        pane.close()
    script = ["F4 F1 F1 F1", '"0\\n0\\n-0.5\\n0\\n3\\n"']
    for (row, col), range_text in zooms:
        script += ["Up"] + arrows_from(100, 160, row, col) + ["End", '"%s\\n"' % range_text]
    by_keys = run_program(ref.X87, b"", args=("1",), env_extra={"CPLANE_KEYS": " ".join(script + ["F12", "End"])},
                          timeout=LONG, what="the same views by keys, headless")
    check(by_keys.status == 0, "the headless run ended with status %d: %s" % (by_keys.status, by_keys.stderr))
    want, got = by_keys.screen(1), png_read.read_png(printed)
    check((got.width, got.height, got.rows, got.palette) == (want.width, want.height, want.rows, want.palette),
          "the print of the wheel's views differs from the print by keys %s" % script)
    check(got.text == want.text, "the prints' views differ: %r and %r" % (got.text, want.text))
    check(len({i for r in got.rows for i in r}) >= 3, "the print shows too few colours")


def print_error_and_suspension(pane, session):
    """A screen print that fails: the message on the free bottom row, the
    picture's cells as they were, the line on standard error after the end.
    A palette file that cannot be read: its message outlasts the next menu.
    Ctrl-Z and fg in the dialogue: the menu, and a half-typed answer, again."""
    start_program(pane, "CPLANE_SCREENSHOT_DIR=/nonexistent ")
    answer_dialogue(pane, session)
    before, _ = wait_for_picture(pane, session)
    pane.keys("F12")
    pane.wait_until(lambda: "cplane" in pane.text().split("\n")[ROWS - 1], "no message on the bottom row")
    after = pane.coloured()
    check(half_block_cells(after) == half_block_cells(before), "the message changed the picture's cells")
    check(max(r for r, _ in half_block_cells(after)) < ROWS - 1, "the picture reaches the bottom row")
    pane.keys("End")
    pane.wait_for("ready$")
    text = pane.text()
    check(re.search(r"^cplane: .*/nonexistent", text, re.M), "no message on standard error after the end:\n" + text)

    # A palette file that cannot be read: the message stays on the last row,
    # below the PC's 25, through the next menu.
    start_program(pane)
    pane.wait_for("SELECT GRAPHICS MODE")
    pane.keys("F7")
    pane.wait_for("SELECT PALETTE")
    pane.keys("F9")
    pane.wait_for("Enter palette file name")
    pane.type("/nonexistent/palette")
    pane.wait_for("SELECT RESOLUTION")
    # The message comes before the menu's screen, which keeps it.
    last_row = pane.text().split("\n")[ROWS - 1]
    check(last_row.startswith("cplane: ") and "/nonexistent/palette" in last_row,
          "the palette file's message is not on the last row:\n" + pane.text())
    check("SELECT RESOLUTION" in pane.text().split("\n")[3], "the menu is not where it was:\n" + pane.text())
    pane.keys("C-c")
    pane.wait_for("ready$")

    start_program(pane)
    pane.wait_for("SELECT GRAPHICS MODE")
    pane.keys("C-z")
    pane.wait_for("Stopped")
    pane.type("fg")
    pane.wait_until(lambda: "SELECT GRAPHICS MODE" in pane.text() and "Stopped" not in pane.text(),
                    "the menu is not shown again after fg")
    for menu, key in (("SELECT GRAPHICS MODE", "F7"), ("SELECT PALETTE", "F2"),
                      ("SELECT RESOLUTION", "F2"), ("SELECT COORDINATES", "F1")):
        pane.wait_for(menu)
        pane.keys(key)
    pane.wait_for(PROMPTS[0])
    pane.tmux("send-keys", "-t", "main", "-l", "--", "-0.2")
    pane.wait_for("-0.2")
    pane.keys("C-z")
    pane.wait_for("Stopped")
    pane.type("fg")
    pane.wait_until(lambda: re.search(r"Enter real Zr.*-0\.2", pane.text()) and "Stopped" not in pane.text(),
                    "the half-typed answer is not shown again after fg")
    pane.keys("C-c")
    pane.wait_for("ready$")


def run_on_huge_terminal(graphics):
    """cplane on a pseudo-terminal whose size is set to 65535 x 65535 cells:
    the picture is drawn, End is answered, and the peak memory stays small."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 65535, 65535, 0, 0))
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "CPLANE_KEYS", "COLORTERM")}
    env.update({"CPLANE_DISPLAY": "terminal", "CPLANE_TERMINAL_GRAPHICS": graphics, "TERM": "xterm-256color"})
    process = subprocess.Popen([os.path.abspath(PROGRAMS[ref.X87])], stdin=slave, stdout=slave, stderr=slave,
                               env=env, start_new_session=True)
    os.close(slave)
    # The output's last 64 KiB, and whether the start of the alternate screen came.
    output = {"text": b"", "last": time.time(), "alternate": False}

    def read_all():
        while True:
            try:
                data = os.read(master, 1 << 16)
            except OSError:
                return
            if not data:
                return
            joined = output["text"] + data
            output["alternate"] = output["alternate"] or b"\x1b[?1049h" in joined
            output["text"] = joined[-(1 << 16):]
            output["last"] = time.time()

    reader = threading.Thread(target=read_all, daemon=True)
    reader.start()

    def wait_for(text, timeout=LONG):
        deadline = time.time() + timeout
        while text.encode() not in output["text"]:
            check(time.time() < deadline, "%s: %r never appeared; the last output: %r" % (graphics, text, output["text"][-300:]))
            time.sleep(0.02)

    pid = 0
    try:
        for menu, key in (("SELECT GRAPHICS MODE", "\x1b[18~"), ("SELECT PALETTE", "\x1bOQ"),
                          ("SELECT RESOLUTION", "\x1bOQ"), ("SELECT COORDINATES", "\x1bOP")):
            wait_for(menu)
            os.write(master, key.encode())
        for prompt, answer in zip(PROMPTS, ("0", "0", "-0.5", "0", "3")):
            wait_for(prompt)
            os.write(master, (answer + "\r").encode())
        deadline = time.time() + LONG
        while not output["alternate"]:
            check(time.time() < deadline, "%s: no picture" % graphics)
            time.sleep(0.02)
        deadline = time.time() + LONG
        while time.time() - output["last"] < 1.5:  # drawn once the output has been still a while
            check(time.time() < deadline, "%s: the picture never settled" % graphics)
            time.sleep(0.1)
        ended_at = time.time()
        os.write(master, b"\x1b[4~")  # End
        while time.time() - ended_at < LONG:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            time.sleep(0.05)
        else:
            raise Failure("%s: End was not answered within %d s" % (graphics, LONG))
    finally:
        if not pid:
            process.kill()
            os.wait4(process.pid, 0)
        process.returncode = 0  # reaped here, with its resource usage
        os.close(master)
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "%s: ended with %d" % (graphics, status))
    return usage.ru_maxrss


def huge_terminals():
    for graphics in ("256", "truecolour", "sixel", "kitty"):
        peak = run_on_huge_terminal(graphics)
        print("65535 x 65535 cells, %s: peak resident %d KiB" % (graphics, peak))
        check(peak < 64 * 1024, "%s: the peak resident memory is %d KiB" % (graphics, peak))


def main():
    parse_arguments()
    try:
        huge_terminals()
    except Failure as failure:
        print("FAIL  terminal of 65535 x 65535 cells: %s" % failure)
        return 1
    if not shutil.which("tmux"):
        print("skipped: tmux is not installed")
        return 0
    directory = tempfile.mkdtemp(prefix="cplane-tmux-")
    try:
        run_session(directory)
    except Failure as failure:
        print("FAIL  terminal under tmux: %s" % failure)
        return 1
    print("ok    terminal under tmux")
    shutil.rmtree(directory, ignore_errors=True)
    directory = tempfile.mkdtemp(prefix="cplane-tmux-")
    try:
        run_wheel_session(directory)
    except Failure as failure:
        print("FAIL  the wheel under tmux: %s" % failure)
        return 1
    print("ok    the wheel under tmux")
    shutil.rmtree(directory, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
