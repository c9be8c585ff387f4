"""The window presentation under a virtual X server with no window manager: the
dialogue's keys are typed into the window with xdotool (XTEST, as a keyboard
does), the window is photographed with ImageMagick's import, and the picture's
colours are checked against the reference model at pixels whose neighbourhood
has one colour (so that smooth scaling cannot blur them). Closing the window must
end the program with status 0. Alt+Enter twice must bring the window back to its
place and size, an idle window must sleep, and the title must carry messages.
A click on the picture must bring the cross-hair to the pixel under the
pointer, and a double click there must re-centre as the arrows and End do; a
wheel step there must zoom as the arrows, End and the typed range do. A
window destroyed from outside, or a server that goes away, must end the program
at once with status 2 and one line.
Skipped when Xvfb, xdotool or import is missing, or when the build has no
window."""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import e2e_common as e2e
import png_read
import reference as ref
from binary_arith import parse_single
from e2e_common import check

SKIP = "skip"
TOOLS = ("Xvfb", "xdotool", "import")
# Seconds to wait for an event before calling it missing: a passing case returns
# as soon as the event comes, and a machine busy with the rest of the suite may
# take many times the usual time.
LONG = 120


class NoWindow(Exception):
    """The build has no window presentation."""


class XServer:
    """A private Xvfb display, 1280 x 1024 at 24 bits."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=LONG)


def x_tool(server, *args, timeout=None):
    timeout = timeout or LONG
    env = dict(os.environ, DISPLAY=server.display)
    return subprocess.run(list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, check=True).stdout


def focus_window(server, window, find_again):
    """Gives the window the keyboard focus and returns its id. A window just mapped
    on a busy server may not be viewable yet, or may be one the toolkit makes and
    destroys while it starts (BadWindow): then the window is found again with
    `find_again` and asked again, until one takes the focus."""
    deadline = time.monotonic() + LONG
    while True:
        try:
            x_tool(server, "xdotool", "windowfocus", "--sync", window)
            return window
        except subprocess.CalledProcessError as e:
            check(time.monotonic() < deadline, "the window %s never took the focus: %r" % (window, e.stderr))
            time.sleep(0.1)
            window = find_again()


class WindowRun:
    """cplane in the window presentation on the server, and its window."""

    def __init__(self, server, program=ref.X87, env_extra=None):
        self.server = server
        self.directory = tempfile.mkdtemp(prefix="cplane-window-")
        env = dict(os.environ, DISPLAY=server.display, CPLANE_DISPLAY="window",
                   CPLANE_SCREENSHOT_DIR=self.directory)
        env.pop("CPLANE_KEYS", None)
        env.update(env_extra or {})
        # A busy server now and then refuses a connection at once; the program then
        # says no display server is reachable. That is the server's doing: try again.
        for attempt in range(3):
            self.process = subprocess.Popen([os.path.abspath(e2e.PROGRAMS[program])], cwd=self.directory, env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE)
            try:
                self.window = self._find_window()
                break
            except ServerRefused:
                if attempt == 2:
                    raise
                time.sleep(0.5)
        self.window = focus_window(server, self.window, self._find_window)
        _, _, self.width, self.height = self.geometry()

    def geometry(self):
        """(x, y, width, height) of the window as the X server has it now."""
        shell = dict(line.split("=") for line in
                     x_tool(self.server, "xdotool", "getwindowgeometry", "--shell", self.window).decode().split())
        return tuple(int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def title(self):
        return x_tool(self.server, "xdotool", "getwindowname", self.window).decode("utf-8").rstrip("\n")

    def cpu_seconds(self):
        """User and system time the program has used, from /proc/PID/stat."""
        with open("/proc/%d/stat" % self.process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def _find_window(self):
        deadline = time.monotonic() + LONG
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                out, err = self.process.communicate()
                if b"has no window presentation" in err:
                    raise NoWindow(err.decode("latin-1").strip())
                if b"no display server reachable" in err:
                    raise ServerRefused(err.decode("latin-1").strip())
                raise e2e.Failure("cplane ended before its window appeared (status %d): %s"
                                  % (self.process.returncode, err.decode("latin-1")))
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                   env=dict(os.environ, DISPLAY=self.server.display),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            if found:
                return found[0].decode()
            time.sleep(0.1)
        raise e2e.Failure("no cplane window appeared")

    def keys(self, *names):
        x_tool(self.server, "xdotool", "key", "--delay", "40", *names)

    def type(self, text):
        x_tool(self.server, "xdotool", "type", "--delay", "40", "--", text)

    def answer(self, *lines):
        for line in lines:
            self.type(line)
            self.keys("Return")

    def screenshot(self):
        """The window's pixels, rows of (r, g, b), at the window's size now (a window
        manager may have changed it)."""
        for attempt in range(5):  # the window manager may resize between the two calls
            _, _, self.width, self.height = self.geometry()
            data = x_tool(self.server, "import", "-window", self.window, "-depth", "8", "rgb:-")
            if len(data) == self.width * self.height * 3:
                return data
            time.sleep(0.2)
        raise e2e.Failure("screenshot of %d bytes for a %dx%d window" % (len(data), self.width, self.height))

    def wait_for_menu(self):
        """Waits until the first menu's text shows; returns the screenshot."""
        deadline = time.monotonic() + LONG
        while True:
            shot = self.screenshot()
            if grey_pixels(shot) >= 500:
                return shot
            check(time.monotonic() < deadline, "the menu's text does not appear in light grey")
            time.sleep(0.1)

    def pixel(self, data, x, y):
        at = (y * self.width + x) * 3
        return tuple(data[at:at + 3])

    def close_window(self):
        """Asks the window to close as a window manager does (WM_DELETE_WINDOW)."""
        send_delete_window(self.server.display, int(self.window))

    def wait(self, timeout=None):
        timeout = timeout or LONG
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise e2e.Failure("cplane did not end within %d s" % timeout)
        return self.process.returncode, err.decode("latin-1")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, window):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    check(display, "cannot open X display %s" % display_name)
    event = XEvent()
    client_message = 33
    event.xclient.type = client_message
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


# ---------------------------------------------------------------- expected pictures

GREY = b"\xaa\xaa\xaa"  # the text screen's light grey


def grey_pixels(shot):
    return sum(1 for i in range(0, len(shot), 3) if shot[i:i + 3] == GREY)


def grey_box(shot, width):
    """(left, top, right, bottom) of the light grey pixels in a screenshot `width` wide."""
    at = [i // 3 for i in range(0, len(shot), 3) if shot[i:i + 3] == GREY]
    check(at, "no light grey pixels in the screenshot")
    xs, ys = [i % width for i in at], [i // width for i in at]
    return min(xs), min(ys), max(xs), max(ys)


def wait_until(what, condition, timeout=None):
    timeout = timeout or LONG
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        check(time.monotonic() < deadline, what)
        time.sleep(0.1)


def window_place(run, screen_w, screen_h):
    """Where the screen's pixel centres fall in the window: the largest 4:3 area, centred."""
    h = min(run.height, run.width * 3 // 4)
    w = h * 4 // 3
    x0, y0 = (run.width - w) // 2, (run.height - h) // 2
    return lambda row, col: (x0 + int((col + 0.5) * w / screen_w), y0 + int((row + 0.5) * h / screen_h))


def steady_samples(view, colour_of, grid=(12, 9)):
    """{(row, col): rgb} at a grid of pixels whose 5 x 5 neighbourhood has one colour."""
    gx, gy = grid
    centres = [(int((j + 0.5) * view.height / gy), int((i + 0.5) * view.width / gx))
               for j in range(gy) for i in range(gx)]
    around = [(r + dr, c + dc) for r, c in centres for dr in (-2, 0, 2) for dc in (-2, 0, 2)]
    bands = e2e.reference_bands(view, sorted(set(around)))
    samples = {}
    for r, c in centres:
        colours = {colour_of(bands[(r + dr, c + dc)]) for dr in (-2, 0, 2) for dc in (-2, 0, 2)}
        if len(colours) == 1:
            samples[(r, c)] = colours.pop()
    return samples


def wait_for_picture(run, samples, place, timeout=None, tolerance=3):
    timeout = timeout or LONG
    """Photographs the window until every sample shows its colour; fails with the
    differences seen last when the time runs out."""
    deadline = time.monotonic() + timeout
    while True:
        shot = run.screenshot()
        bad = []
        for (r, c), want in sorted(samples.items()):
            got = run.pixel(shot, *place(r, c))
            if any(abs(g - w) > tolerance for g, w in zip(got, want)):
                bad.append(((r, c), got, want))
        if not bad:
            return shot
        if time.monotonic() > deadline:
            raise e2e.Failure("%d of %d sampled pixels differ, first (row, col), got, want: %s"
                              % (len(bad), len(samples), bad[:6]))
        time.sleep(0.3)


def view_of(mode, budget, answers):
    zr, zi, cr, ci, range_ = (parse_single(a) for a in answers)
    return ref.View(mode, 0, zr, zi, cr, ci, range_, budget, ref.X87)


ANSWERS = ("0", "0", "-0.5", "0", "3")


# ---------------------------------------------------------------- tests

def test_vga_picture_in_the_window_then_keypad_end(server):
    run = WindowRun(server)
    try:
        check(run.width * 3 == run.height * 4, "window %dx%d is not 4:3" % (run.width, run.height))
        run.keys("F7", "F2", "F2", "F1")  # VGA, table 0 with set 1, 64 iterations, Mandelbrot
        run.answer(*ANSWERS)
        view = view_of(18, 64, ANSWERS)
        colours = ref.shown_colours(18, vga_set=1)
        table = ref.COLOUR_TABLES[0]
        samples = steady_samples(view, lambda band: colours[ref.pixel_index(18, table[band])])
        check(len(set(samples.values())) >= 3, "the samples show too few colours: %s" % samples)
        wait_for_picture(run, samples, window_place(run, 640, 480))
        run.keys("F12")
        deadline = time.monotonic() + LONG
        while not os.path.exists(os.path.join(run.directory, "screen-001.png")):
            check(time.monotonic() < deadline, "F12 wrote no screen print: %s" % os.listdir(run.directory))
            time.sleep(0.1)
        run.keys("KP_End")
        status, err = run.wait()
        check(status == 0, "keypad End ended with status %d: %s" % (status, err))
    finally:
        run.kill()


def test_hercules_picture_in_amber_then_close(server):
    run = WindowRun(server, env_extra={"CPLANE_HERCULES_COLOUR": "amber"})
    try:
        run.keys("F1", "F1", "F1", "F1")  # Hercules, table 3, 32 iterations, Mandelbrot
        run.answer(*ANSWERS)
        view = view_of(20, 32, ANSWERS)
        table = ref.COLOUR_TABLES[3]
        samples = steady_samples(view, lambda band: (255, 176, 0) if table[band] & 1 else (0, 0, 0))
        check((255, 176, 0) in samples.values() and (0, 0, 0) in samples.values(),
              "the samples need lit and dark dots: %s" % samples)
        wait_for_picture(run, samples, window_place(run, 720, 348))
        run.close_window()
        status, err = run.wait()
        check(status == 0, "closing the window ended with status %d: %s" % (status, err))
    finally:
        run.kill()


def test_dialogue_text_with_a_blinking_cursor_then_close(server):
    run = WindowRun(server)
    try:
        run.wait_for_menu()
        # Two seconds span several of the cursor's phases; a busy machine may take
        # longer to photograph both, so sampling goes on until it has, within LONG.
        shots = set()
        start = time.monotonic()
        while time.monotonic() - start < 2.0 or (len(shots) < 2 and time.monotonic() - start < LONG):
            shots.add(run.screenshot())
            time.sleep(0.05)
        frames = sorted(shots)
        check(len(frames) == 2, "expected the cursor's two phases, saw %d different frames" % len(frames))
        differing = sum(a != b for a, b in zip(frames[0], frames[1]))
        check(0 < differing < 3 * 200, "the phases differ in %d bytes, more than a cursor" % differing)
        run.close_window()
        status, err = run.wait()
        check(status == 0, "closing the window ended with status %d: %s" % (status, err))
    finally:
        run.kill()


def test_alt_enter_twice_returns_the_window_to_its_size(server):
    run = WindowRun(server)
    try:
        run.wait_for_menu()  # by then the window is where the program put it
        windowed = run.geometry()
        box = grey_box(run.screenshot(), run.width)
        run.keys("alt+Return")
        wait_until("Alt+Enter did not make the window cover the screen (at %s)" % (run.geometry(),),
                   lambda: run.geometry() == (0, 0, 1280, 1024))
        # The text drawn for the full screen: at the same scale, moved to where the picture now is.
        (x0, y0), (x1, y1) = window_place_origin(windowed[2], windowed[3]), window_place_origin(1280, 1024)
        want = (box[0] - x0 + x1, box[1] - y0 + y1, box[2] - x0 + x1, box[3] - y0 + y1)
        wait_until("the full screen's text is not where its picture is: want %s" % (want,),
                   lambda: grey_box(run.screenshot(), run.width) == want)
        run.keys("alt+Return")
        wait_until("the second Alt+Enter left the window at %s, not %s" % (run.geometry(), windowed),
                   lambda: run.geometry() == windowed)
        wait_until("the window's text did not come back", lambda: grey_box(run.screenshot(), run.width) == box)
        run.close_window()
        status, err = run.wait()
        check(status == 0, "closing the window ended with status %d: %s" % (status, err))
    finally:
        run.kill()


def window_place_origin(width, height):
    """The top left corner of the largest 4:3 area centred in a window."""
    h = min(height, width * 3 // 4)
    return (width - h * 4 // 3) // 2, (height - h) // 2


def test_idle_window_at_a_menu_sleeps(server):
    run = WindowRun(server)
    try:
        run.wait_for_menu()
        before = run.cpu_seconds()
        time.sleep(10)
        used = run.cpu_seconds() - before
        check(used < 0.1, "waiting 10 s at the menu used %.2f s of processor time" % used)
        run.close_window()
        status, err = run.wait()
        check(status == 0, "closing the window ended with status %d: %s" % (status, err))
    finally:
        run.kill()


def test_a_message_shows_in_the_title_for_a_while(server):
    missing = os.path.join(tempfile.gettempdir(), "cplane-no-such-directory", "prints")
    run = WindowRun(server, env_extra={"CPLANE_SCREENSHOT_DIR": missing})
    try:
        run.wait_for_menu()
        before = run.title()
        run.keys("F12")  # the print cannot be written: the reason is a message
        title = wait_until("the failed print's message did not reach the title (%r)" % run.title(),
                           lambda: run.title() if run.title() != before else None)
        check(title.startswith("cplane: cannot write screen print " + missing),
              "the title shows %r, not the message" % title)
        wait_until("the message stayed in the title", lambda: run.title() == before)
        run.close_window()
        status, err = run.wait()
        check(status == 0, "closing the window ended with status %d: %s" % (status, err))
        check("cplane: cannot write screen print" in err, "the message did not go to standard error: %s" % err)
    finally:
        run.kill()


def test_the_title_follows_the_program(server):
    run = WindowRun(server)
    try:
        run.wait_for_menu()
        time.sleep(1)
        at_menu = run.title()
        if at_menu == "cplane":
            raise NoStatus("the program gives no status for the title")
        run.keys("F7", "F2", "F2", "F1")
        run.answer(*ANSWERS)
        drawn = wait_until("the title %r did not change while the picture was drawn" % at_menu,
                           lambda: run.title() if run.title() != at_menu else None)
        check(drawn.startswith("cplane"), "the title %r does not name the program" % drawn)
        # A key pressed while the picture is drawn is the renderer's, not the wait's.
        wait_until("the title never said the picture was done",
                   lambda: run.title().endswith(" · done") or None, timeout=120)
        run.keys("KP_End")
        status, err = run.wait()
        check(status == 0, "keypad End ended with status %d: %s" % (status, err))
    finally:
        run.kill()


LOST = ": the window is gone: the connection to the display server was lost\n"
DESTROYED = ": the window is gone: another program destroyed it\n"
NAMES = {ref.X87: "cplane", ref.SW: "cplane-sw"}


def at_the_menu(run):
    run.wait_for_menu()


def while_drawing(run):
    """Starts a picture that takes seconds on one thread (next to the cusp, 32767
    iterations) and waits until the title says it is being drawn."""
    run.wait_for_menu()
    if run.title() == "cplane":
        raise NoStatus("the program gives no status for the title")
    run.keys("F7", "F2", "F4")  # VGA, table 0 with set 1, a budget of one's own
    run.answer("32767")
    run.keys("F1")
    run.answer("0", "0", "0.2501", "0", "0.0002")
    wait_until("the title never said the picture was being drawn (%r)" % run.title(),
               lambda: " · drawing row " in run.title())


LOSSES = [  # (when, program): the connection is lost then
    (at_the_menu, ref.X87),
    (while_drawing, ref.SW),
]


def check_ended_as_lost(run, program, how, line=LOST):
    status, err = run.wait()
    check(status == 2 and err == NAMES[program] + line,
          "%s: status %d and standard error %r; want 2 and the one line %r" % (how, status, err, NAMES[program] + line))


DESTROYERS = [  # (xdotool's command, what the program then says)
    ("windowkill", LOST),  # the server closes the program's connection
    ("windowclose", DESTROYED),  # the server destroys the window; the connection stays
]


def test_window_destroyed_from_outside_ends_the_program(server):
    for command, line in DESTROYERS:
        for when, program in LOSSES:
            run = WindowRun(server, program, env_extra={"CPLANE_THREADS": "1"})
            try:
                when(run)
                x_tool(server, "xdotool", command, run.window)
                check_ended_as_lost(run, program, "xdotool %s %s" % (command, when.__name__.replace("_", " ")), line)
            finally:
                run.kill()


def test_display_server_killed_under_the_program(server):
    del server  # each case needs a server of its own, to kill
    for when, program in LOSSES:
        with XServer() as own:
            run = WindowRun(own, program, env_extra={"CPLANE_THREADS": "1"})
            try:
                when(run)
                own.process.kill()
                check_ended_as_lost(run, program, "server killed %s" % when.__name__.replace("_", " "))
            finally:
                run.kill()


class ServerRefused(e2e.Failure):
    """The program found no display server it could use."""


def picture_rect(screen_w, screen_h, width, height):
    """(x, y, w, h) of the picture in a window, as the window presentation fits
    it: a whole number of window pixels per screen pixel (at 4:3 within half a
    per cent) when that fills at least 0.9 of the largest 4:3 width, else that
    largest 4:3 area; centred."""
    smooth_h = min(height, width * 3 // 4)
    smooth_w = smooth_h * 4 // 3
    for sy in range(height // screen_h, 0, -1):
        target = 4 * sy * screen_h
        sx = (target + 3 * screen_w // 2) // (3 * screen_w)
        if sx < 1 or sx * screen_w > width:
            continue
        if abs(3 * sx * screen_w - target) * 200 <= target:
            if sx * screen_w >= 0.9 * smooth_w:
                w, h = sx * screen_w, sy * screen_h
                return (width - w) // 2, (height - h) // 2, w, h
            break
    return (width - smooth_w) // 2, (height - smooth_h) // 2, smooth_w, smooth_h


def window_point_of(screen_w, screen_h, width, height, row, col):
    """A window pixel whose centre lies on the screen pixel (row, col): the
    window maps a click at window pixel p to screen pixel
    (2 (p - edge) + 1) screen / (2 length), rounded down."""
    x0, y0, w, h = picture_rect(screen_w, screen_h, width, height)

    def along(edge, length, pixels, target):
        p = (target * 2 * length + length) // (2 * pixels)  # near the centre of the target pixel
        check((2 * p + 1) * pixels // (2 * length) == target, "no window pixel maps to %d" % target)
        return edge + p
    return along(x0, w, screen_w, col), along(y0, h, screen_h, row)


CROSS_HAIR = re.compile(r"cross-hair row (\d+) col (\d+) at ")


def arrows_from(row0, col0, row, col):
    """The arrow keys that move the cross-hair from (row0, col0) to (row, col)."""
    return ((["Up"] * (row0 - row) if row < row0 else ["Down"] * (row - row0)) +
            (["Left"] * (col0 - col) if col < col0 else ["Right"] * (col - col0)))


def test_click_and_double_click_recentre_as_the_arrows_do(server):
    run = WindowRun(server)
    try:
        run.wait_for_menu()
        if run.title() == "cplane":
            raise NoStatus("the program gives no status for the title")
        run.keys("F7", "F2", "F1", "F1")  # VGA, table 0 with set 1, 32 iterations, Mandelbrot
        run.answer(*ANSWERS)
        # Keys and clicks while the picture is drawn are the renderer's: wait for the wait.
        wait_until("the title never said the picture was done (%r)" % run.title(),
                   lambda: run.title().endswith(" · done") or None, timeout=240)
        row, col = 219, 267  # near -0.75 + 0.1i, where the set's edge is
        x, y = window_point_of(640, 480, run.width, run.height, row, col)
        x_tool(server, "xdotool", "mousemove", "--window", run.window, str(x), str(y), "click", "1")
        title = wait_until("the click brought no cross-hair to the title (%r)" % run.title(),
                           lambda: run.title() if CROSS_HAIR.search(run.title()) else None)
        shown = tuple(int(v) for v in CROSS_HAIR.search(title).groups())
        check(shown == (row, col), "clicked pixel (row, col) %s at window %d,%d; the title shows %r"
              % ((row, col), x, y, title))
        time.sleep(0.8)  # the double click must not count the first click as its own
        x_tool(server, "xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        wait_until("the double click did not take the point (%r)" % run.title(),
                   lambda: run.title().endswith(" · new range?") or None)
        run.answer("0.5")
        wait_until("the re-centred picture was not done (%r)" % run.title(),
                   lambda: (" · range 0.5 · " in run.title() and run.title().endswith(" · done")) or None,
                   timeout=240)
        run.keys("F12")
        printed = os.path.join(run.directory, "screen-001.png")
        wait_until("F12 wrote no screen print: %s" % os.listdir(run.directory), lambda: os.path.exists(printed))
        time.sleep(0.2)  # written whole: the file is made, then filled
        run.keys("End")
        status, err = run.wait()
        check(status == 0, "End ended with status %d: %s" % (status, err))
        script = " ".join(["F7 F2 F1 F1", '"0\\n0\\n-0.5\\n0\\n3\\n"', "Up"] + arrows_from(240, 320, row, col) +
                          ["End", '"0.5\\n"', "F12", "End"])
        by_keys = e2e.run_program(ref.X87, b"", env_extra={"CPLANE_KEYS": script}, timeout=600,
                                  what="the same view by arrows, headless")
        check(by_keys.status == 0, "the headless run ended with status %d: %s" % (by_keys.status, by_keys.stderr))
        want, got = by_keys.screen(1), png_read.read_png(printed)
        check((got.width, got.height) == (want.width, want.height) == (640, 480),
              "prints of %dx%d and %dx%d" % (got.width, got.height, want.width, want.height))
        differ = [(r, c) for r in range(480) for c in range(640) if got.rows[r][c] != want.rows[r][c]]
        check(not differ, "%d pixels differ from the print reached by the arrows, first (row, col) %s"
              % (len(differ), differ[:5]))
        check(got.palette[:16] == want.palette[:16], "the prints' palettes differ")
        check(len({i for r in got.rows for i in r}) >= 3, "the print shows too few colours")
    finally:
        run.kill()


def wait_for_range_done(run, range_text):
    wait_until("the picture at range %s was not done (%r)" % (range_text, run.title()),
               lambda: (" · range %s · " % range_text in run.title() and run.title().endswith(" · done")) or None,
               timeout=240)


def test_wheel_steps_zoom_as_the_keys_do(server):
    """A wheel step up on the picture re-centres there and halves the range, a
    step down doubles it: the print equals the one the arrows, End and the
    typed ranges give."""
    run = WindowRun(server)
    try:
        run.wait_for_menu()
        if run.title() == "cplane":
            raise NoStatus("the program gives no status for the title")
        run.keys("F7", "F2", "F1", "F1")
        run.answer(*ANSWERS)
        wait_for_range_done(run, "3")
        zooms = [((219, 267), "4", "1.5"), ((300, 100), "5", "3")]  # (row, col), the X button, the range after
        for (row, col), button, range_text in zooms:
            x, y = window_point_of(640, 480, run.width, run.height, row, col)
            x_tool(server, "xdotool", "mousemove", "--window", run.window, str(x), str(y), "click", button)
            wait_for_range_done(run, range_text)
        run.keys("F12")
        printed = os.path.join(run.directory, "screen-001.png")
        wait_until("F12 wrote no screen print: %s" % os.listdir(run.directory), lambda: os.path.exists(printed))
        time.sleep(0.2)  # written whole: the file is made, then filled
        run.keys("End")
        status, err = run.wait(timeout=60)
        check(status == 0, "End ended with status %d: %s" % (status, err))
        script = ["F7 F2 F1 F1", '"0\\n0\\n-0.5\\n0\\n3\\n"']
        for (row, col), _, range_text in zooms:
            script += ["Up"] + arrows_from(240, 320, row, col) + ["End", '"%s\\n"' % range_text]
        by_keys = e2e.run_program(ref.X87, b"", env_extra={"CPLANE_KEYS": " ".join(script + ["F12", "End"])},
                                  timeout=600, what="the same views by keys, headless")
        check(by_keys.status == 0, "the headless run ended with status %d: %s" % (by_keys.status, by_keys.stderr))
        want, got = by_keys.screen(1), png_read.read_png(printed)
        check((got.width, got.height) == (want.width, want.height) == (640, 480),
              "prints of %dx%d and %dx%d" % (got.width, got.height, want.width, want.height))
        differ = [(r, c) for r in range(480) for c in range(640) if got.rows[r][c] != want.rows[r][c]]
        check(not differ, "%d pixels differ from the print reached by the keys, first (row, col) %s"
              % (len(differ), differ[:5]))
        check(got.text == want.text, "the prints' views differ: %r and %r" % (got.text, want.text))
        check(len({i for r in got.rows for i in r}) >= 3, "the print shows too few colours")
    finally:
        run.kill()


class NoStatus(Exception):
    """The program lends the PC no status line: there is no title to follow."""


class WindowManager:
    """openbox managing the server's windows, until the end of the block."""

    def __init__(self, server):
        self.server = server

    def __enter__(self):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=self.server.display),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until("openbox did not start managing windows",
                   lambda: b"window id" in x_tool(self.server, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(timeout=LONG)


def run_tests(server, tests):
    """Runs each test; the number that failed, or None when the build has no window."""
    failures = 0
    for test in tests:
        try:
            test(server)
            print("ok    %s" % test.__name__)
        except NoWindow as e:
            print("skipped: %s" % e)
            return None
        except NoStatus as e:
            print("skip  %s: %s" % (test.__name__, e))
        except Exception:
            failures += 1
            print("FAIL  %s" % test.__name__)
            traceback.print_exc()
    return failures


def main():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return 0
    e2e.parse_arguments()
    with XServer() as server:
        failures = run_tests(server, (test_vga_picture_in_the_window_then_keypad_end,
                                      test_hercules_picture_in_amber_then_close,
                                      test_dialogue_text_with_a_blinking_cursor_then_close,
                                      test_alt_enter_twice_returns_the_window_to_its_size,
                                      test_idle_window_at_a_menu_sleeps,
                                      test_a_message_shows_in_the_title_for_a_while,
                                      test_the_title_follows_the_program,
                                      test_click_and_double_click_recentre_as_the_arrows_do,
                                      test_wheel_steps_zoom_as_the_keys_do,
                                      test_window_destroyed_from_outside_ends_the_program,
                                      test_display_server_killed_under_the_program))
    if failures is None:
        return 0
    # Full screen again, this time asked of a window manager.
    if shutil.which("openbox") and shutil.which("xprop"):
        with XServer() as server, WindowManager(server):
            failures += run_tests(server, (test_alt_enter_twice_returns_the_window_to_its_size,)) or 0
    else:
        print("skip  full screen under a window manager: openbox or xprop not installed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
