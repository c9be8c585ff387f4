"""cplane in a real xterm (Debian's, default settings) under a virtual X
server: the dialogue typed into the window with xdotool, the window
photographed with ImageMagick's import once the title says the picture is done.

- Plain xterm has no sixel but direct colour: the half blocks must show the
  palette's exact colours (with 256 colours the two outer bands of the whole
  set turn grey (38,38,38) and purple (95,0,95)).
- `xterm -ti vt340` has sixel, but drops an image beyond its sixel geometry
  (1000 x 1000 pixels by default) and shows a blank area: in a window wider
  than that the picture must be there, at most 1000 pixels wide.

After End the program's status is 0 and the window's title the user's again.
Every wait is for an event, with a deadline far beyond what a busy machine
needs. Skipped when Xvfb, xterm, xdotool or import is missing.
"""

import collections
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import reference as ref  # noqa: E402
from e2e_common import Failure, PROGRAMS, check, parse_arguments  # noqa: E402
from session import Session  # noqa: E402
from test_window_xvfb import XServer, focus_window  # noqa: E402

TOOLS = ("Xvfb", "xterm", "xdotool", "import")
# Seconds to wait for an event before calling it missing.
LONG = 120
USER_TITLE = "mytitle"
WHITE = (255, 255, 255)  # xterm's default background
SESSION = Session("F7", "F2", 64, 0, ["0", "0", "-0.5", "0", "3"])
# The two outer bands of the whole set in the VGA palette F2.
OUTER_BANDS = ((81, 0, 40), (101, 0, 40))


def x_tool(server, *args):
    env = dict(os.environ, DISPLAY=server.display)
    return subprocess.run(list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=LONG, check=True).stdout


class XTermRun:
    """xterm on the server running cplane from a shell, which first sets the
    user's title and afterwards writes the program's status to a file and
    keeps the window open."""

    def __init__(self, server, options):
        self.server = server
        self.directory = tempfile.mkdtemp(prefix="cplane-xterm-")
        self.status_file = os.path.join(self.directory, "status")
        env = {k: v for k, v in os.environ.items()
               if k not in ("TERM", "COLORTERM", "TMUX", "TMUX_PANE", "STY", "CPLANE_KEYS",
                            "CPLANE_TERMINAL_GRAPHICS", "WAYLAND_DISPLAY", "XTERM_VERSION")}
        env.update({"DISPLAY": server.display, "CPLANE_DISPLAY": "terminal"})
        script = "printf '\\033]2;%s\\033\\\\'; \"$0\"; echo $? > %s; exec sleep %d" % (
            USER_TITLE, self.status_file, 3 * LONG)
        # A busy server now and then refuses a connection at once, and xterm ends
        # saying it cannot open the display: the server's doing, so try again.
        for attempt in range(3):
            self.log = open(os.path.join(self.directory, "xterm-%d.log" % attempt), "w+b")
            self.process = subprocess.Popen(
                ["xterm", *options, "-e", "sh", "-c", script, os.path.abspath(PROGRAMS[ref.X87])],
                cwd=self.directory, env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
            self.window = self._find_window(last_attempt=attempt == 2)
            if self.window:
                break
        self.window = focus_window(server, self.window, lambda: self._find_window(last_attempt=True))

    def _find_window(self, last_attempt):
        """xterm's window; None when xterm could not reach the server and may try again."""
        deadline = time.monotonic() + LONG
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                self.log.seek(0)
                said = self.log.read()[-2000:]
                if b"open display" in said and not last_attempt:
                    return None
                check(False, "xterm ended with status %s: %r" % (self.process.returncode, said))
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                   env=dict(os.environ, DISPLAY=self.server.display),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            if found:
                return found[0].decode()
            time.sleep(0.1)
        raise Failure("no xterm window appeared")

    def title(self):
        return x_tool(self.server, "xdotool", "getwindowname", self.window).decode("utf-8", "replace").rstrip("\n")

    def wait_for_title(self, condition, what):
        deadline = time.monotonic() + LONG
        while not condition(self.title()):
            check(self.process.poll() is None, "%s: xterm ended" % what)
            check(time.monotonic() < deadline, "%s; the title reads %r" % (what, self.title()))
            time.sleep(0.1)

    def keys(self, *names):
        x_tool(self.server, "xdotool", "key", "--delay", "40", *names)

    def type(self, text):
        x_tool(self.server, "xdotool", "type", "--delay", "40", "--", text)
        self.keys("Return")

    def answer_dialogue(self):
        """F7 F2 F2 F1 and the five values, each once the title shows the step."""
        self.wait_for_title(lambda t: t.startswith("cplane"), "the program's title never came")
        self.keys(SESSION.mode_key, SESSION.palette_key, "F2", "F1")
        for answer in SESSION.answers:
            self.type(answer)

    def screenshot(self):
        """{(r, g, b): pixels} of the window."""
        data = x_tool(self.server, "import", "-window", self.window, "-depth", "8", "rgb:-")
        return dict(collections.Counter(zip(data[0::3], data[1::3], data[2::3])))

    def finish(self):
        """Ends the program with End; its status, once the shell has it."""
        self.keys("End")
        deadline = time.monotonic() + LONG
        while not (os.path.exists(self.status_file) and open(self.status_file).read().endswith("\n")):
            check(time.monotonic() < deadline, "End did not end the program; the title reads %r" % self.title())
            time.sleep(0.1)
        with open(self.status_file) as f:
            return int(f.read())

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.directory, ignore_errors=True)


def near(colour, palette, tolerance):
    return any(all(abs(a - b) <= tolerance for a, b in zip(colour, p)) for p in palette)


def wait_for_picture(run, picture_shown, what):
    """The screenshot once the title says done and `picture_shown(counts)`
    gives "" (what is wrong otherwise); on the deadline, the last complaint."""
    run.wait_for_title(lambda t: t.endswith("done"), "%s: the picture was never done" % what)
    deadline = time.monotonic() + LONG
    while True:
        counts = run.screenshot()
        wrong = picture_shown(counts)
        if not wrong:
            return counts
        check(time.monotonic() < deadline, "%s: %s" % (what, wrong))
        time.sleep(0.2)


def exact_colours(counts):
    """Plain xterm, half blocks: the outer bands in their exact colours, and
    every colour of any extent one of the palette's or xterm's own."""
    palette = SESSION.colours()
    total = sum(counts.values())
    missing = [c for c in OUTER_BANDS if counts.get(c, 0) < 100]
    if missing:
        return "the outer bands' colours %s are not shown; the most frequent: %s" % (
            missing, sorted(counts.items(), key=lambda kv: -kv[1])[:8])
    foreign = {c: n for c, n in counts.items() if n > total // 200 and c not in palette and c != WHITE}
    if foreign:
        return "colours not in the palette cover the window: %s" % foreign
    return ""


def sixel_within_limit(counts, limit=(1000, 1000)):
    """xterm -ti vt340 wider than its sixel limit: the picture is shown, not a
    blank area, and holds the outer bands."""
    palette = SESSION.colours()
    shown = sum(n for c, n in counts.items() if c != WHITE and near(c, palette, 3))
    # 1000 x 750 pixels, of which the set's black interior and every band count.
    if shown < limit[0] * limit[0] * 3 // 4 // 2:
        return "only %d pixels of the palette's colours; the most frequent: %s" % (
            shown, sorted(counts.items(), key=lambda kv: -kv[1])[:8])
    for band in OUTER_BANDS:
        if sum(n for c, n in counts.items() if near(c, [band], 3)) < 1000:
            return "the outer band %s is not shown" % (band,)
    return ""


def picture_width(run):
    """The width of the widest row of the palette's colours other than black."""
    data = x_tool(run.server, "import", "-window", run.window, "-depth", "8", "rgb:-")
    geometry = dict(line.split("=") for line in
                    x_tool(run.server, "xdotool", "getwindowgeometry", "--shell", run.window).decode().split())
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    palette = SESSION.colours()[1:]
    widest = 0
    for y in range(0, height, 8):
        row = data[3 * y * width:3 * (y + 1) * width]
        xs = [x for x in range(width) if near(tuple(row[3 * x:3 * x + 3]), palette, 3)]
        if xs:
            widest = max(widest, xs[-1] - xs[0] + 1)
    return widest


def run_case(server, name, options, picture_shown, check_width):
    run = XTermRun(server, options)
    try:
        run.answer_dialogue()
        counts = wait_for_picture(run, picture_shown, name)
        print("%s: %d colours in the window, the most frequent %s" % (
            name, len(counts), sorted(counts.items(), key=lambda kv: -kv[1])[:3]))
        if check_width:
            width = picture_width(run)
            print("%s: the picture is %d pixels wide" % (name, width))
            check(900 <= width <= 1000, "%s: the picture is %d pixels wide, not within xterm's 1000" % (name, width))
        status = run.finish()
        check(status == 0, "%s: the program ended with status %d" % (name, status))
        run.wait_for_title(lambda t: t == USER_TITLE, "%s: the user's title did not come back" % name)
    finally:
        run.close()


def main():
    parse_arguments()
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return 0
    cases = (
        ("xterm, default settings", ["-geometry", "100x30+0+0"], exact_colours, False),
        # 180 x 70 cells of 6 x 13 pixels: room for a picture of 1080 x 810.
        ("xterm -ti vt340, 1084 x 914 pixels", ["-ti", "vt340", "-geometry", "180x70+0+0"], sixel_within_limit, True),
    )
    failures = 0
    with XServer() as server:
        for name, options, picture_shown, check_width in cases:
            try:
                run_case(server, name, options, picture_shown, check_width)
                print("ok    %s" % name)
            except Failure as failure:
                print("FAIL  %s" % failure)
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
