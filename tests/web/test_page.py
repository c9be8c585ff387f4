"""The page in the browser plays as the native programs do: each row of the table
below is typed on the page in headless Chromium with real key events and on the
native program headless with the same keys; every print the page downloads must
equal the native program's print of the same view pixel for pixel (size, colour
indices, palette), and an ending must leave the same status and text screen.

usage: test_page.py --cplane PATH --cplane-sw PATH --site DIR"""

import argparse
import concurrent.futures
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import e2e_common as ec  # noqa: E402
import png_read  # noqa: E402
import reference as ref  # noqa: E402
import web_harness as web  # noqa: E402

PRINT, STOP, SCREEN = "F12", "+S", "screen"  # items beside keys and typed text
PROGRAM_NAMES = {ref.X87: "cplane", ref.SW: "cplane-sw"}
BOTH = (ref.X87, ref.SW)


def dialogue(mode, palette, budget, plane, answers):
    """The set-up keys: budget an int (F1-F3 for 32/64/128, else typed after F4);
    plane "M" or "J"; answers Zr Zi Cr Ci range in one string."""
    budget_keys = {32: ["F1"], 64: ["F2"], 128: ["F3"]}.get(budget, ["F4", "%d\n" % budget])
    return [mode, palette, *budget_keys, "F1" if plane == "M" else "F2", *(a + "\n" for a in answers.split())]


WHOLE_SET = "0 0 -0.5 0 3"
JULIA = "0 0 -0.8 0.156 3"

# (name, programs, first argument, keys; every F12 is a print to compare; a run ends with
# End at the wait after the last picture unless its keys end it)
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
    ("fixed point, EGA 13", BOTH, "1",
     dialogue("F4", "F2", 100, "M", "0.25 -0.125 -0.6 0.2 2.5") + [PRINT]),
    ("fixed point, coarse Hercules Julia", BOTH, "1",
     dialogue("F2", "F1", 64, "J", "0 0 -0.4 0.6 3") + [PRINT]),
    # The new centre lies in a spiral; two prints in one page load.
    ("cross-hair re-centring, VGA", BOTH, None,
     dialogue("F7", "F1", 128, "M", "0 0 -0.744268887 0.131492571 0.02") + [PRINT, "Up"] + ["Up"] * 10
     + ["Right"] * 20 + ["End", "0.0001\n", PRINT]),
    ("cross-hair in Hercules, half pixels", BOTH, None,
     dialogue("F2", "F2", 32, "J", "0.2 0.35 -0.4 0.6 2.7") + ["Down", "Down", "Left", "Left", "Left", "End",
                                                                "1.5\n", PRINT]),
    # Whole-set pictures at 256 in which the two programs' arithmetic gives different
    # bands (checked below): each page must follow its own program.
    ("where cplane and cplane-sw differ", BOTH, None, dialogue("F4", "F1", 256, "J", JULIA) + [PRINT]),
    # The dialogue's text screens: the first menu, the resolution menu, the plane menu
    # after a typed budget, and the range prompt with Ci typed.
    ("text screens of the dialogue", BOTH, None,
     [SCREEN, "F4", "F2", SCREEN, "F4", "100\n", SCREEN, "F1", "0\n", "0\n", "-0.5\n", "0\n", SCREEN, "3\n",
      PRINT]),
]

# (name, programs, first argument, keys; the run's own ending)
ENDINGS = [
    ("End after the picture", BOTH, None, dialogue("F4", "F1", 32, "M", WHOLE_SET) + ["End"]),
    ("floating-point overflow", BOTH, None, dialogue("F4", "F1", 32, "M", "2e19 0 0 0 1")),
    ("fixed-point domain error", (ref.X87,), "1", dialogue("F4", "F1", 32, "M", "1.127e15 0 0 0 1")),
]

# A stop with S while the picture is drawn: a budget that keeps the page busy long
# enough for the key to arrive, the interior of the set in every row.
STOP_CASE = ("stop with S, VGA", BOTH, None, dialogue("F7", "F2", 3000, "M", "0 0 -0.3 0 1.2"))


def run_id(name, program):
    return "".join(c if c.isalnum() else "-" for c in name.lower()) + "-" + PROGRAM_NAMES[program]


def page_steps(keys, ends):
    """The page driver's steps for the keys; `ends`: the last key ends the program,
    else End does at the wait after the last picture."""
    steps = []
    for key in keys:
        if key == PRINT:
            steps.append(["print"])
        elif key == SCREEN:
            steps.append(["screen"])
        elif key == STOP:
            steps.append(["ahead", "S"])
        else:
            steps.append(["key", key] if key in ec.EXTENDED_KEYS else ["text", key])
    if ends:
        steps[-1] = ["end-" + steps[-1][0], steps[-1][1]]
    else:
        steps.append(["end-key", "End"])
    return steps


def native_keys(keys):
    """The key script for the native program: a text screen is printed with F12 too."""
    return ec.keys(*(PRINT if k == SCREEN else k for k in keys if k != STOP))


def same_png(got, want, what):
    ec.check((got.width, got.height) == (want.width, want.height),
             "%s: page print %d x %d, native %d x %d" % (what, got.width, got.height, want.width, want.height))
    ec.check(got.palette == want.palette, "%s: palettes differ: page %s, native %s" %
             (what, got.palette[:16], want.palette[:16]))
    bad = [(r, c, got.rows[r][c], want.rows[r][c]) for r in range(got.height) for c in range(got.width)
           if got.rows[r][c] != want.rows[r][c]]
    ec.check(not bad, "%s: %d pixels differ, first (row, col, page, native): %s" % (what, len(bad), bad[:6]))


def text_print(run, number):
    with open(os.path.join(run.directory, "screen-%03d.txt" % number), encoding="latin-1") as f:
        return f.read().split("\n")


def trimmed(lines):
    """A text screen as a text print holds it: trailing blanks and blank lines at the end removed."""
    lines = [line.rstrip() for line in lines]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def check_page_run(result, what):
    ec.check(result is not None, "%s: the page driver reported nothing" % what)
    ec.check(not result["error"], "%s: %s (page state %s)" % (what, result["error"], result["state"]))


def compare_views(result, native, keys, what):
    """Every page print against the native print made at the same key, and every
    page text screen against the native text print."""
    check_page_run(result, what)
    number = 0
    prints, screens = iter(result["prints"]), iter(result["screens"])
    for key in keys:
        if key not in (PRINT, SCREEN):
            continue
        number += 1
        if key == SCREEN:
            got = next(screens, None)
            ec.check(got is not None and len(got) == 25, "%s: text screen %d: %r" % (what, number, got))
            ec.check(trimmed(got) == trimmed(text_print(native, number)),
                     "%s: text screen %d: page %r, native %r" % (what, number, trimmed(got),
                                                                  trimmed(text_print(native, number))))
            continue
        got = next(prints, None)
        ec.check(got is not None, "%s: print %d not downloaded" % (what, number))
        ec.check(got["name"].startswith("screen-") and got["name"].endswith(".png"),
                 "%s: download named %r" % (what, got["name"]))
        same_png(png_read.read_png(got["file"]), native.screen(number), "%s, print %d" % (what, number))
    ec.check(result["state"] == "ended" and result["status"] == "0",
             "%s: after End the page is %s with status %s" % (what, result["state"], result["status"]))


def download_names(result, what):
    names = [p["name"] for p in result["prints"]]
    want = ["screen-%03d.png" % (i + 1) for i in range(len(names))]
    ec.check(names == want, "%s: downloads %s, want %s" % (what, names, want))


def ending_screen(native):
    """The text screen the page shows when the program has ended: the text mode
    restored (a blank screen), then the lines the native program writes to
    standard error."""
    return trimmed(native.stderr.split("\n"))


def compare_ending(result, native, what):
    check_page_run(result, what)
    ec.check(result["state"] == "ended", "%s: page state %s" % (what, result["state"]))
    ec.check(result["status"] == str(native.status),
             "%s: page status %s, native %d" % (what, result["status"], native.status))
    got = trimmed(result["screens"][-1]) if result["screens"] else None
    ec.check(got == ending_screen(native), "%s: page text screen %r, native %r" % (what, got, ending_screen(native)))


def compare_stop(result, native, what):
    """The page stops after some rows: those equal the native program's whole
    picture, the rest of the screen is cleared, and the stop came before the end."""
    check_page_run(result, what)
    got, want = png_read.read_png(result["prints"][0]["file"]), native.screen(1)
    ec.check((got.width, got.height, got.palette) == (want.width, want.height, want.palette),
             "%s: size or palette differs from the native print" % what)
    drawn = 0
    while drawn < got.height and got.rows[drawn] == want.rows[drawn]:
        drawn += 1
    ec.check(drawn < got.height, "%s: the whole picture was drawn; S did not stop it" % what)
    rest = [r for r in range(drawn, got.height) if any(got.rows[r])]
    ec.check(not rest, "%s: %d rows equal the native picture, then row %d differs and is not cleared" %
             (what, drawn, rest[0] if rest else -1))
    ec.check(any(any(row) for row in want.rows[:got.height]) and all(any(row) for row in want.rows),
             "%s: every native row must hold a lit pixel for the stop to be seen" % what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    args, _ = parser.parse_known_args()
    ec.parse_arguments()
    ec.PROGRAMS.update({p: os.path.abspath(path) for p, path in ec.PROGRAMS.items()})
    web.require_tools()

    jobs = []  # (kind, name, program, arg, keys)
    for name, programs, arg, keys in VIEWS:
        jobs += [("view", name, p, arg, keys) for p in programs]
    for name, programs, arg, keys in ENDINGS:
        jobs += [("ending", name, p, arg, keys) for p in programs]
    name, programs, arg, keys = STOP_CASE
    jobs += [("stop", name, p, arg, keys) for p in programs]

    out = tempfile.mkdtemp(prefix="cplane-web-")
    ec._DIRECTORIES.append(out)
    runs = []
    for kind, name, program, arg, keys in jobs:
        page_keys = keys + [STOP, PRINT] if kind == "stop" else keys
        runs.append({"id": run_id(name, program), "program": PROGRAM_NAMES[program], "arg": arg,
                     "timeout": 60000, "steps": page_steps(page_keys, kind == "ending")})

    def native(job):
        kind, name, program, arg, keys = job
        script = native_keys(keys + [PRINT] if kind == "stop" else keys)
        if kind != "ending":
            script += ec.keys("End")
        return ec.run_program(program, script, [arg] if arg else [], what=name)

    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        natives = pool.map(native, jobs)
        with web.serve(args.site) as url:
            results = web.drive(url, out, runs, parallel=min(6, max(1, (os.cpu_count() or 2) - 1)))
        natives = list(natives)

    failures = []
    for job, native_run in zip(jobs, natives):
        kind, name, program, _, keys = job
        what = "%s [%s]" % (name, PROGRAM_NAMES[program])
        result = results.get(run_id(name, program))
        try:
            if kind == "ending":
                compare_ending(result, native_run, what)
                continue
            ec.check(native_run.status == 0, "%s: native status %d, stderr %r" %
                     (what, native_run.status, native_run.stderr))
            if kind == "stop":
                compare_stop(result, native_run, what)
            else:
                compare_views(result, native_run, keys, what)
            download_names(result, what)
            print("ok    %s" % what)
        except ec.Failure as failure:
            failures.append(str(failure))
            print("FAIL  %s" % failure)

    # The view where the programs differ must really differ natively.
    differ = [run for job, run in zip(jobs, natives) if job[1] == "where cplane and cplane-sw differ"]
    a, b = differ[0].screen(1), differ[1].screen(1)
    if a.rows == b.rows:
        failures.append("the view meant to tell cplane from cplane-sw draws the same picture in both")
        print("FAIL  the native programs draw the same picture where they should differ")
    print("%d passed, %d failed" % (len(jobs) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
