"""The page in the browser plays as the native programs do: each row of the tables
below is typed on the page in headless Chromium with real key events and on the
native program headless with the same keys. Every print the page downloads must
equal the native program's print at the same key: a picture pixel for pixel
(size, colour indices, palette) with the same text chunks, a text screen byte
for byte; an ending must
leave the same status, text screen and message.

usage: test_page.py --cplane PATH --cplane-sw PATH --site DIR [--cases WORD]"""

import argparse
import concurrent.futures
import os
import sys
import tempfile
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import e2e_common as ec  # noqa: E402
import png_read  # noqa: E402
import reference as ref  # noqa: E402
import web_harness as web  # noqa: E402

# Items of a row's keys beside key names and typed text.
PRINT = "F12"          # a print on both sides, compared
STOP = "<stop>"        # S typed while the picture is drawn (the page only)
FILE = "<file>"        # the page's file picker gives the palette file p.txt
DECLINE = "<decline>"  # the page's request for p.txt is answered "No file"
AGAIN = "<again>"      # after the ending, the page starts the program again
ENDED = "<ended>"      # the page waits for the program to end by itself
TAP = "tap:"           # "tap:KEY": the on-screen key whose data-key is KEY (the page only; natively the key)
TAP_STOP = "<tap stop>"  # the on-screen S while the picture is drawn
ADD_FILE = "<add p.txt>"  # p.txt given to the page as a drop gives it (the page only; natively p.txt is there)
REMOVE_FILE = "<remove p.txt>"  # removed from the page's kept files (natively p.txt is not there)
RELOAD = "<reload>"    # the page reloaded (the page only)
LINK = "<link>"        # the page's "Link to this view", followed (the page only)
OPEN_PRINT = "<open print>"  # the page's last print opened with "Open a print" (the page only)
# The keys that on-screen keys stand for, where the names differ.
TAPPED = {"ArrowUp": "Up", "ArrowDown": "Down", "ArrowLeft": "Left", "ArrowRight": "Right", "Enter": "\n"}



class Wheel:
    """A wheel step on the page's picture at frame pixel (x, y), `delta` the
    event's deltaY in pixels (negative: up, a zoom in); natively the keys it
    stands for: the arrows to the pixel from the centre (row0, col0), End and
    the range typed."""

    def __init__(self, delta, x, y, centre, range_text):
        self.delta, self.x, self.y = delta, x, y
        row0, col0 = centre
        self.native = (["Up"] + (["Up"] * (row0 - y) if y < row0 else ["Down"] * (y - row0))
                       + (["Left"] * (col0 - x) if x < col0 else ["Right"] * (x - col0)) + ["End", range_text + "\n"])


PROGRAM_NAMES = {ref.X87: "cplane", ref.SW: "cplane-sw"}
BOTH = (ref.X87, ref.SW)
PALETTE = [15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0] * 2  # p.txt: a colour table reversed


def dialogue(mode, palette, budget, plane, answers):
    """The set-up keys: budget an int (F1-F3 for 32/64/128, else typed after F4);
    plane "M" or "J"; answers Zr Zi Cr Ci range in one string."""
    budget_keys = {32: ["F1"], 64: ["F2"], 128: ["F3"]}.get(budget, ["F4", "%d\n" % budget])
    return [mode, palette, *budget_keys, "F1" if plane == "M" else "F2", *(a + "\n" for a in answers.split())]


WHOLE_SET = "0 0 -0.5 0 3"
STOP_VIEW = "0 0 -0.7498 0.01 0.004"  # at 32767, see STOPS
JULIA = "0 0 -0.8 0.156 3"

# (name, programs, first argument, keys). Unless its keys end it, a run ends with End
# at the wait after the last picture, and the page must then show status 0.
VIEWS = [
    ("CGA 4, cyan set", BOTH, None, dialogue("F3", "F1", 32, "M", WHOLE_SET) + [PRINT]),
    ("CGA 4, green set, Julia", BOTH, None, dialogue("F3", "F4", 64, "J", JULIA) + [PRINT]),
    ("EGA 13, Julia", BOTH, None, dialogue("F4", "F2", 64, "J", JULIA) + [PRINT]),
    ("EGA 14, typed budget, off-centre", BOTH, None,
     dialogue("F5", "F3", 100, "M", "0.25 -0.125 -0.6 0.2 2.5") + [PRINT]),
    ("EGA 16, Julia", BOTH, None, dialogue("F6", "F1", 64, "J", "0.1 -0.2 -0.4 0.6 2.7") + [PRINT]),
    ("VGA 18, red set", BOTH, None, dialogue("F7", "F2", 64, "M", WHOLE_SET) + [PRINT]),
    ("VGA 18, blue set, Julia", BOTH, None, dialogue("F7", "F5", 64, "J", JULIA) + [PRINT]),
    ("Hercules 720 x 348", BOTH, None, dialogue("F1", "F1", 64, "M", WHOLE_SET) + [PRINT]),
    ("coarse Hercules, Julia", BOTH, None, dialogue("F2", "F2", 64, "J", "0.2 0.35 -0.4 0.6 2.7") + [PRINT]),
    ("fixed point, EGA 13", BOTH, "1", dialogue("F4", "F2", 100, "M", "0.25 -0.125 -0.6 0.2 2.5") + [PRINT]),
    ("fixed point, coarse Hercules Julia", BOTH, "1", dialogue("F2", "F1", 64, "J", "0 0 -0.4 0.6 3") + [PRINT]),
    # Two prints in one page load, before and after the re-centring.
    ("cross-hair re-centring, VGA", BOTH, None,
     dialogue("F7", "F1", 32, "M", WHOLE_SET) + [PRINT, "Up"] + ["Up"] * 10 + ["Right"] * 20 + ["End", "0.5\n", PRINT]),
    ("cross-hair in Hercules, half pixels", BOTH, None,
     dialogue("F2", "F2", 32, "J", "0.2 0.35 -0.4 0.6 2.7")
     + ["Down", "Down", "Left", "Left", "Left", "End", "1.5\n", PRINT]),
    # A wheel step up zooms in on the pixel under the pointer, one down zooms out;
    # each a whole zoom as its keys make it.
    ("wheel steps, VGA", BOTH, None,
     dialogue("F7", "F1", 32, "M", WHOLE_SET)
     + [Wheel(-100, 267, 219, (240, 320), "1.5"), Wheel(100, 100, 300, (240, 320), "3"), PRINT]),
    ("wheel step in fixed point, coarse Hercules", (ref.X87,), "1",
     dialogue("F2", "F2", 32, "J", "0.2 0.35 -0.4 0.6 2.7") + [Wheel(-100, 501, 99, (174, 360), "1.35"), PRINT]),
    # A Julia set at 256 whose bands differ between the two programs' arithmetic
    # (checked below): each page must follow its own program.
    ("where cplane and cplane-sw differ", BOTH, None, dialogue("F4", "F1", 256, "J", JULIA) + [PRINT]),
    # Text screens: the first menu, the resolution menu, the plane menu after a typed
    # budget, and the range prompt after Ci; prints of both kinds number on together.
    ("text screens of the dialogue", BOTH, None,
     [PRINT, "F4", "F2", PRINT, "F4", "100\n", PRINT, "F1", "0\n", "0\n", "-0.5\n", "0\n", PRINT, "3\n", PRINT]),
    ("palette file from the page's picker, VGA", BOTH, None,
     ["F7", "F9", "p.txt\n", FILE] + dialogue("F7", "F9", 64, "M", WHOLE_SET)[2:] + [PRINT]),
    # "No file": the program says it cannot read the file and goes on with its own colours.
    ("palette file declined", BOTH, None,
     ["F7", "F9", "p.txt\n", DECLINE] + dialogue("F7", "F9", 32, "M", WHOLE_SET)[2:] + [PRINT]),
    # The phosphor shown is not in the print: index 1 is a lit dot, white in the palette.
    ("Hercules in green", (ref.SW,), None, dialogue("F1", "F2", 32, "J", JULIA) + [PRINT]),
    # Touch: the menus, Enter, the cross-hair and the print from the on-screen keys.
    ("on-screen keys", BOTH, None,
     ["tap:F3", "tap:F2", "tap:F1", "tap:F2", "0", "tap:Enter", "0\n", "-0.8\n", "0.156\n", "3", "tap:Enter",
      "tap:F12", "tap:ArrowUp", "tap:ArrowRight", "tap:ArrowRight", "tap:End", "1", "tap:Enter", "tap:F12"]),
    # The rows the workers computed ahead for the stopped view are not the next view's.
    ("a stop, then the cross-hair's view", BOTH, None,
     dialogue("F7", "F2", 32767, "M", STOP_VIEW) + [STOP, "Up", "Left", "End", "3\n", PRINT]),
    # The link made after a re-centring draws the re-centred view.
    ("link to a re-centred view", BOTH, None,
     dialogue("F7", "F1", 32, "M", WHOLE_SET) + ["Up"] + ["Up"] * 8 + ["Right"] * 12 + ["End", "0.5\n", LINK, PRINT]),
    ("link to a fixed-point Julia set", (ref.X87,), "1", dialogue("F4", "F1", 64, "J", "0 0 -0.4 0.6 3") + [LINK, PRINT]),
    # A print opened on the page draws its view again, and the numbering goes on after the reload.
    ("a print opened on the page", (ref.SW,), None,
     dialogue("F6", "F2", 64, "J", JULIA) + ["Down", "Left", "End", "2\n", PRINT, OPEN_PRINT, PRINT]),
    # A file given to the page stays across a reload until it is removed.
    ("palette file kept across a reload", BOTH, None,
     [ADD_FILE, RELOAD, "F7", "F9", "p.txt\n"] + dialogue("F7", "F9", 64, "M", WHOLE_SET)[2:] + [PRINT]),
    ("palette file removed", (ref.SW,), None,
     [ADD_FILE, REMOVE_FILE, RELOAD, "F7", "F9", "p.txt\n", DECLINE] + dialogue("F7", "F9", 32, "M", WHOLE_SET)[2:]
     + [PRINT]),
    # Started again after End: the page's prints go on numbering.
    ("started again after End", (ref.SW,), None,
     dialogue("F4", "F1", 32, "M", WHOLE_SET) + [PRINT, "End", AGAIN]
     + dialogue("F6", "F2", 32, "J", JULIA) + [PRINT]),
]

# (name, programs, first argument, keys; the last one ends the program). The text
# screen left is blank where the program ends after a picture (leaving graphics
# restores the text mode, which clears it), else the dialogue's text.
ENDINGS = [
    ("End after the picture", BOTH, None, dialogue("F4", "F1", 32, "M", WHOLE_SET) + ["End"]),
    ("floating-point overflow", BOTH, None, dialogue("F4", "F1", 32, "M", "2e19 0 0 0 1")),
    ("fixed-point domain error", (ref.X87,), "1", dialogue("F4", "F1", 32, "M", "1.127e15 0 0 0 1")),
    # The new range overflows in text mode, the parameter report on the screen.
    ("overflow after the cross-hair", BOTH, None,
     dialogue("F4", "F1", 32, "M", "0 0 3e38 0 1") + ["Up", "End", "3.4e38\n"]),
    # A link's key script the notation refuses: refused as CPLANE_KEYS is.
    ("a bad key script in the link", BOTH, None, [ENDED]),
]
AFTER_A_PICTURE = {"End after the picture", "floating-point overflow", "fixed-point domain error"}

# A stop with S while the picture is drawn: a budget and a view of the boundary
# that keep the page busy long enough for the key to arrive, even with workers
# (seconds on the page, where a key takes a tenth), with points that take long
# and lit points in every row.
STOPS = [
    ("stop with S, VGA", BOTH, None, dialogue("F7", "F2", 32767, "M", STOP_VIEW) + [STOP, PRINT]),
    ("stop with the on-screen S, EGA 16", (ref.SW,), None,
     dialogue("F6", "F1", 32767, "M", STOP_VIEW) + [TAP_STOP, PRINT]),
]

# Every row runs on the page twice: on the page's own thread alone (no row
# workers), and with rows computed ahead by three workers.
THREADS = ("1", "3")
WORKERS = {"1": "0", "3": "3"}
# These views also run on the module built without WebAssembly SIMD.
WITHOUT_SIMD = {"CGA 4, cyan set", "EGA 14, typed budget, off-centre", "VGA 18, blue set, Julia",
                "fixed point, EGA 13", "cross-hair re-centring, VGA", "where cplane and cplane-sw differ",
                "stop with S, VGA", "link to a re-centred view"}
# cplane's views of the real path on the page's own thread and with workers
# load its module with relaxed SIMD (where the browser has it, as Chromium
# does); these also run on its module with SIMD alone.
WITHOUT_RELAXED = {"VGA 18, blue set, Julia", "where cplane and cplane-sw differ", "stop with S, VGA",
                   "link to a re-centred view"}

# A browser whose WebAssembly has no SIMD: the feature probe fails.
NO_SIMD_BROWSER = "WebAssembly.validate = () => false;"
# (name, program, page settings, script before the page's, requests that fail, keys).
# Keys None: the program cannot start, and the page must say so in one line, again after "Start again".
LOADING = [
    ("a browser without WebAssembly SIMD", ref.X87, {"threads": "3"}, NO_SIMD_BROWSER, None,
     dialogue("F5", "F3", 100, "M", "0.25 -0.125 -0.6 0.2 2.5") + [PRINT]),
    # The rows are computed on the page's thread instead.
    ("row engines that cannot be loaded", ref.SW, {"threads": "3"}, None, "**/rows-cplane-sw.wasm",
     dialogue("F7", "F5", 64, "J", JULIA) + [PRINT]),
    ("a program module that cannot be loaded", ref.X87, {}, None, "**/cplane-relaxed.wasm", None),
    ("a program module that cannot be loaded, no SIMD", ref.SW, {}, NO_SIMD_BROWSER, "**/cplane-sw-nosimd.wasm",
     None),
]

def expect(expression, what):
    """A check on the page (the page only): the expression becomes true."""
    return ("expect", expression, what)


END = "<end>"  # End, with the page's checks after the ending following it
HINT = "Arrows: cross-hair \u00b7 End: end \u00b7 other keys: draw again"
SCREEN = "document.getElementById('screen')"
KEY_BUTTONS = "Array.from(document.querySelectorAll('#keys button'))"
# The page around the program, with three workers: each row's steps on the page
# against the same keys natively; (name, program, keys, viewport or None).
PAGE = [
    ("the page's hint, the print's message, Ctrl+] and the ending", ref.X87,
     dialogue("F4", "F1", 32, "M", WHOLE_SET)
     + [expect("document.getElementById('hint').textContent === %r" % HINT, "the hint after a picture"),
        ("ahead", "Control+BracketRight"),
        expect("document.activeElement === document.querySelector('#keys button')", "Ctrl+] gives the focus to F1"),
        ("focus", "#screen"), PRINT,
        expect("document.getElementById('message').textContent === "
               "'cplane: screen print downloaded as screen-001.png'", "the print's message names the download"),
        expect("document.getElementById('hint').textContent === %r" % HINT, "the hint after the print"),
        END,
        expect("document.getElementById('status').textContent.endsWith(' \u00b7 ended') "
               "&& document.title.endsWith(' \u00b7 ended')", "the status after End"),
        expect("document.getElementById('hint').textContent === ''", "no hint after End")], None),
    # End at once after the click: had the click shown the cross-hair, End would ask for a range.
    ("the first click on an unfocused screen only focuses", ref.SW,
     dialogue("F4", "F1", 32, "M", WHOLE_SET)
     + [("focus", "#link"), ("click-screen",), expect("document.activeElement === %s" % SCREEN, "the screen focused")],
     None),
    ("full screen with the on-screen keys", ref.SW,
     dialogue("F4", "F1", 32, "M", WHOLE_SET)
     + [("click", "#full-screen"),
        expect("document.fullscreenElement && document.fullscreenElement.contains(document.getElementById('keys'))"
               " && document.fullscreenElement.contains(%s)" % SCREEN, "the keys in full screen"),
        "tap:ArrowUp", "tap:End", "2\n", PRINT], None),
    ("a phone held sideways", ref.SW,
     dialogue("F7", "F1", 32, "M", WHOLE_SET)
     + [expect("%s.getBoundingClientRect().height >= 0.9 * innerHeight" % SCREEN, "the picture as tall as the screen"),
        expect("%s.every(b => b.getBoundingClientRect().height >= 44 && b.getBoundingClientRect().bottom <= innerHeight"
               " && b.getBoundingClientRect().right <= innerWidth)" % KEY_BUTTONS, "the keys beside it, 44 px high"),
        PRINT], {"width": 844, "height": 390}),
    ("a phone held upright", ref.X87,
     dialogue("F4", "F1", 32, "M", WHOLE_SET)
     + [expect("%s.every(b => b.getBoundingClientRect().height >= 44)" % KEY_BUTTONS, "touch keys 44 px high"),
        expect("%s.getBoundingClientRect().width >= 0.9 * innerWidth" % SCREEN, "the picture as wide as the screen")],
     {"width": 390, "height": 844}),
]

# Settings of a row: the page's by its address, the native program's by its environment.
BAD_SCRIPT = 'F7 F2 "0\\n Nonsense'
PAGE_QUERIES = {"Hercules in green": {"hercules": "green"}, "a bad key script in the link": {"keys": BAD_SCRIPT}}
NATIVE_SETTINGS = {"Hercules in green": {"CPLANE_HERCULES_COLOUR": "green"},
                   "a bad key script in the link": {"CPLANE_KEYS": BAD_SCRIPT}}

BLANK_SCREEN = [""] * 25


def run_id(name, program):
    return "".join(c if c.isalnum() else "-" for c in name.lower()) + "-" + PROGRAM_NAMES[program]


def page_steps(keys, ends):
    """The page driver's steps for the keys; `ends`: the last key ends the program,
    else End does at the wait after the last picture."""
    steps = []
    for key in keys:
        if isinstance(key, Wheel):
            steps.append(["wheel", [key.x, key.y, key.delta]])
        elif isinstance(key, tuple):
            steps.append(list(key))
        elif key == END:
            steps.append(["end-key", "End"])
        elif key == PRINT:
            steps.append(["print"])
        elif key == TAP + "F12":
            steps.append(["tap-print"])
        elif key.startswith(TAP):
            steps.append(["tap", key[len(TAP):]])
        elif key == STOP:
            steps.append(["ahead", "S"])
        elif key == TAP_STOP:
            steps.append(["tap-ahead", "s"])
        elif key == FILE:
            steps.append(["file", None])  # the path is filled in by main
        elif key == DECLINE:
            steps.append(["decline"])
        elif key == AGAIN:
            steps[-1][0] = "end-" + steps[-1][0]
            steps.append(["again"])
        elif key == LINK:
            steps.append(["link"])
        elif key == ENDED:
            steps.append(["ended"])
        elif key == ADD_FILE:
            steps.append(["add-file", "p.txt", None])  # the path is filled in by main
        elif key == REMOVE_FILE:
            steps.append(["remove-file", "p.txt"])
        elif key == RELOAD:
            steps.append(["reload"])
        elif key == OPEN_PRINT:
            steps.append(["open-print", keys[:keys.index(OPEN_PRINT)].count(PRINT)])
        else:
            steps.append(["key", key] if key in ec.EXTENDED_KEYS else ["text", key])
    if ends:
        steps[-1][0] = "end-" + steps[-1][0]
    elif END not in keys:
        steps.append(["end-key", "End"])
    return steps


def native_runs(program, arg, keys, ends, settings=None):
    """Runs the keys on the native program, one run for each start on the page, all
    in one directory (so that prints number on as on the page); returns the runs."""
    directory = ec.new_directory()
    if FILE in keys or (ADD_FILE in keys and REMOVE_FILE not in keys):
        with open(os.path.join(directory, "p.txt"), "w") as f:
            f.write(" ".join(str(v) for v in PALETTE) + "\n")
    pieces, piece = [], []
    for key in keys:
        if isinstance(key, Wheel):
            piece.extend(key.native)
        elif isinstance(key, tuple):
            continue
        elif key == END:
            piece.append("End")
        elif key == AGAIN:
            pieces.append(piece)
            piece = []
        elif key.startswith(TAP):
            piece.append(TAPPED.get(key[len(TAP):], key[len(TAP):]))
        elif key not in (STOP, TAP_STOP, FILE, DECLINE, LINK, OPEN_PRINT, ADD_FILE, REMOVE_FILE, RELOAD, ENDED):
            piece.append(key)
    pieces.append(piece if ends or END in keys else piece + ["End"])
    return [ec.run_program(program, ec.keys(*p), [arg] if arg else [], directory=directory, env_extra=settings)
            for p in pieces]


def same_png(got, want, what):
    ec.check((got.width, got.height) == (want.width, want.height),
             "%s: page print %d x %d, native %d x %d" % (what, got.width, got.height, want.width, want.height))
    ec.check(got.palette == want.palette, "%s: palettes differ: page %s, native %s" %
             (what, got.palette[:16], want.palette[:16]))
    bad = [(r, c, got.rows[r][c], want.rows[r][c]) for r in range(got.height) for c in range(got.width)
           if got.rows[r][c] != want.rows[r][c]]
    ec.check(not bad, "%s: %d pixels differ, first (row, col, page, native): %s" % (what, len(bad), bad[:6]))
    # The view the print carries, and the keys that draw it again.
    ec.check(got.text == want.text, "%s: text chunks differ: page %r, native %r" % (what, got.text, want.text))


def trimmed(lines):
    """A text screen as a text print holds it: trailing blanks and blank lines at the end removed."""
    lines = [line.rstrip() for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def compare_prints(result, directory, what):
    """The page's downloads against the native prints, in order and by name."""
    native = sorted(n for n in os.listdir(directory) if n.startswith("screen-"))
    names = [p["name"] for p in result["prints"]]
    ec.check(names == native, "%s: page downloads %s, native prints %s" % (what, names, native))
    for got in result["prints"]:
        path = os.path.join(directory, got["name"])
        if got["name"].endswith(".txt"):
            ec.check(read_bytes(got["file"]) == read_bytes(path), "%s: %s differs: page %r, native %r" %
                     (what, got["name"], read_bytes(got["file"]), read_bytes(path)))
            shown = read_bytes(path).decode("latin-1").split("\n")
            ec.check(trimmed(got["text"]) == trimmed(shown), "%s: the page shows %r at %s" %
                     (what, trimmed(got["text"]), got["name"]))
        else:
            same_png(png_read.read_png(got["file"]), png_read.read_png(path), "%s, %s" % (what, got["name"]))


def console_screen(stream):
    """The 80 x 25 text screen after the text stream of a headless run (a form
    feed is a cleared screen), as the console shows it."""
    rows, row, col = [[" "] * 80 for _ in range(25)], 0, 0
    for ch in stream:
        if ch == "\f":
            rows, row, col = [[" "] * 80 for _ in range(25)], 0, 0
            continue
        if ch == "\n" or col == 80:
            row, col = row + 1, 0
            if row == 25:
                rows, row = rows[1:] + [[" "] * 80], 24
            if ch == "\n":
                continue
        if ch == "\r":
            col = 0
        elif ch == "\b":
            col = max(col - 1, 0)
        elif ch == "\t":
            col = min((col // 8 + 1) * 8, 80)
        else:
            rows[row][col] = ch
            col += 1
    return ["".join(r) for r in rows]


def compare_ending(result, native, drew, what):
    """The page ended with the native status and message; its text screen is the
    native one: blank after a picture, else the dialogue's text as the console shows it."""
    ec.check(result["state"] == "ended", "%s: page state %s" % (what, result["state"]))
    ec.check(result["status"] == str(native.status),
             "%s: page status %s, native %d" % (what, result["status"], native.status))
    want = trimmed(BLANK_SCREEN if drew else console_screen(native.stdout))
    got = trimmed(result["screens"][-1])
    ec.check(got == want, "%s: page text screen %r, native %r" % (what, got, want))
    lines = [line for line in native.stderr.split("\n") if line and "screen print written" not in line]
    ec.check(result["message"] == "\n".join(lines), "%s: page message %r, native %r" %
             (what, result["message"], lines))


def compare_stop(result, directory, what):
    """The page stops after some rows: those equal the native program's whole
    picture, the rest of the screen is cleared, and the stop came before the end."""
    got = png_read.read_png(result["prints"][0]["file"])
    want = png_read.read_png(os.path.join(directory, "screen-001.png"))
    ec.check(all(any(row) for row in want.rows), "%s: a native row without a lit pixel hides the stop" % what)
    ec.check((got.width, got.height, got.palette) == (want.width, want.height, want.palette),
             "%s: size or palette differs from the native print" % what)
    drawn = 0
    while drawn < got.height and got.rows[drawn] == want.rows[drawn]:
        drawn += 1
    ec.check(drawn < got.height, "%s: the whole picture was drawn; S did not stop it" % what)
    ec.check(not any(any(row) for row in got.rows[drawn:]),
             "%s: %d rows equal the native picture, then the rest is not cleared" % (what, drawn))


def page_settings(name, program):
    """The page settings each run of the row `name` is played with, by their label."""
    settings = [("threads=" + t, {"threads": t}) for t in THREADS]
    if name in WITHOUT_SIMD:
        settings.append(("simd=off", {"threads": "3", "simd": "off"}))
    if name in WITHOUT_RELAXED and program == ref.X87:
        settings.append(("relaxed=off", {"threads": "3", "relaxed": "off"}))
    return settings


def check_started(result, program, query, init, what):
    """The page loaded the module its settings call for, with that many row workers."""
    without_simd = query.get("simd") == "off" or init == NO_SIMD_BROWSER
    relaxed = program == ref.X87 and not without_simd and query.get("relaxed") != "off"
    module = PROGRAM_NAMES[program] + ("-nosimd" if without_simd else "-relaxed" if relaxed else "")
    ec.check(result["module"] == module, "%s: the page loaded %s, not %s" % (what, result["module"], module))
    # A link keeps the page's thread count and its module without SIMD or relaxed SIMD.
    workers = WORKERS.get(query.get("threads"))
    if workers is not None:
        ec.check(result["workers"] == workers, "%s: %s row workers, not %s" % (what, result["workers"], workers))


def check_not_started(result, program, what):
    """One line says that the program could not be started, naming its module."""
    ec.check(not result["error"], "%s: %s (page state %s)" % (what, result["error"], result["state"]))
    ec.check(result["state"] == "ended" and result["status"] == "",
             "%s: page state %s, status %r" % (what, result["state"], result["status"]))
    message = result["message"]
    want = "%s could not be started: this browser could not load %s.wasm (" % (PROGRAM_NAMES[program], result["module"])
    ec.check(message.startswith(want) and "\n" not in message and "Aborted" not in message,
             "%s: the page says %r" % (what, message))


def check_links(name, result, natives, page_query, what):
    """The links the page went to name the program and type the keys of the view's print,
    and keep the page's settings of threads, SIMD and relaxed SIMD."""
    for link in result["links"]:
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(link).query)
        for setting in ("threads", "simd", "relaxed"):
            ec.check(query.get(setting, [None])[0] == page_query.get(setting),
                     "%s: the link %s, the page's %s=%s" % (what, link, setting, page_query.get(setting)))
        prints = [p for p in result["prints"] if p["name"].endswith(".png")]
        want = png_read.read_png(prints[-1]["file"]).text
        ec.check(query.get("program") == [want["Software"]], "%s: the link %s names another program" % (what, link))
        ec.check(query.get("arg", [None])[0] == want.get("cplane argument"),
                 "%s: the link %s, the print's argument %r" % (what, link, want.get("cplane argument")))
        ec.check(query.get("keys") == [want["CPLANE_KEYS"][:-len(" F12 End")]],
                 "%s: the link's keys %s, the print's %r" % (what, query.get("keys"), want["CPLANE_KEYS"]))


def check_run(kind, name, result, natives, query, what):
    ec.check(result is not None, "%s: the page driver reported nothing" % what)
    ec.check(not result["error"], "%s: %s (page state %s)" % (what, result["error"], result["state"]))
    check_links(name, result, natives, query, what)
    last = natives[-1]
    if kind == "ending":
        compare_ending(result, last, name in AFTER_A_PICTURE, what)
        return
    for run in natives:
        ec.check(run.status == 0, "%s: native status %d, stderr %r" % (what, run.status, run.stderr))
    if kind == "stop":
        compare_stop(result, last.directory, what)
    else:
        compare_prints(result, last.directory, what)
    ec.check(result["state"] == "ended" and result["status"] == "0",
             "%s: after End the page is %s with status %s" % (what, result["state"], result["status"]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--cases", default="", help="only the rows whose name holds this text")
    args, _ = parser.parse_known_args()
    ec.parse_arguments()
    ec.PROGRAMS.update({p: os.path.abspath(path) for p, path in ec.PROGRAMS.items()})
    web.require_tools()

    jobs = [(kind, name, p, arg, keys, None)
            for kind, table in (("view", VIEWS), ("ending", ENDINGS), ("stop", STOPS))
            for name, programs, arg, keys in table for p in programs if args.cases in name]
    jobs += [("view", name, p, None, keys, (query, init, block, None))
             for name, p, query, init, block, keys in LOADING if keys is not None and args.cases in name]
    jobs += [("view", name, p, None, keys, ({"threads": "3"}, None, None, viewport))
             for name, p, keys, viewport in PAGE if args.cases in name]
    unstarted = [(name, p, query, init, block) for name, p, query, init, block, keys in LOADING
                 if keys is None and args.cases in name]
    out = tempfile.mkdtemp(prefix="cplane-web-")
    ec._DIRECTORIES.append(out)
    palette = os.path.join(out, "p.txt")
    with open(palette, "w") as f:
        f.write(" ".join(str(v) for v in PALETTE) + "\n")
    runs, checks = [], []  # checks: (job index, run id, what, page settings, script before the page's)
    for index, (kind, name, program, arg, keys, loading) in enumerate(jobs):
        steps = page_steps(keys, kind == "ending")
        for step in steps:
            if step[0] == "file":
                step[1] = palette
            if step[0] == "add-file":
                step[2] = palette
        settings = page_settings(name, program) if loading is None else [("", loading[0])]
        for label, query in settings:
            rid = run_id(name, program) + ("-" + label.replace("=", "-") if label else "")
            what = "%s [%s%s]" % (name, PROGRAM_NAMES[program], ", " + label if label else "")
            query = dict(PAGE_QUERIES.get(name, {}), **query)
            run = {"id": rid, "program": PROGRAM_NAMES[program], "arg": arg, "query": query, "timeout": 120000,
                   "steps": [list(step) for step in steps]}
            if loading is not None:
                run.update(init=loading[1], block=loading[2], viewport=loading[3])
            runs.append(run)
            checks.append((index, rid, what, query, loading[1] if loading else None))
    for name, program, query, init, block in unstarted:
        runs.append({"id": run_id(name, program), "program": PROGRAM_NAMES[program], "arg": None, "query": query,
                     "init": init, "block": block, "timeout": 120000, "steps": [["ended"], ["again"], ["ended"]]})

    # cplane's runs take longest on the page (its arithmetic in software): they go first.
    runs.sort(key=lambda run: run["program"] != "cplane")
    # Two at a time, pages and native runs: two cores serve them beside the rest of the suite.
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        natives = [pool.submit(native_runs, p, arg, keys, kind == "ending", NATIVE_SETTINGS.get(name))
                   for kind, name, p, arg, keys, _ in jobs]
        with web.serve(args.site) as url:
            # A core is left for the browser's own work; at most four pages, each with
            # its workers, beside the rest of the suite.
            results = web.drive(url, out, runs, parallel=min(4, max(2, (os.cpu_count() or 2) // 3)), timeout=1400)
        natives = [n.result() for n in natives]

    failures = []
    for index, rid, what, query, init in checks:
        kind, name, program = jobs[index][:3]
        try:
            check_run(kind, name, results.get(rid), natives[index], query, what)
            check_started(results[rid], program, query, init, what)
            print("ok    %s (%.1f s on the page)" % (what, results[rid]["seconds"]))
        except ec.Failure as failure:
            failures.append(str(failure))
            print("FAIL  %s" % failure)
    for name, program, query, init, _ in unstarted:
        what = "%s [%s]" % (name, PROGRAM_NAMES[program])
        try:
            result = results.get(run_id(name, program))
            ec.check(result is not None, "%s: the page driver reported nothing" % what)
            check_not_started(result, program, what)
            check_started(result, program, query, init, what)
            print("ok    %s" % what)
        except ec.Failure as failure:
            failures.append(str(failure))
            print("FAIL  %s" % failure)
    checks = len(checks) + len(unstarted)

    # The view meant to tell the programs apart must draw different pictures natively.
    differ = [n[-1] for job, n in zip(jobs, natives) if job[1] == "where cplane and cplane-sw differ"]
    if len(differ) == 2:
        checks += 1
        if differ[0].screen(1).rows == differ[1].screen(1).rows:
            failures.append("differ")
            print("FAIL  the native programs draw the same picture where they should differ")
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
