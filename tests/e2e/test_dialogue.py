"""Whole sessions through the text dialogue: the text written is byte-exact,
ignored keys change nothing, answers that are not numbers leave their field,
and the pictures drawn from the answers are the reference's."""

import sys

import e2e_common as ec
import reference as ref
from binary_arith import parse_single
from session import Session


def first_difference(got, want):
    i = next((k for k in range(min(len(got), len(want))) if got[k] != want[k]), min(len(got), len(want)))
    return "at byte %d: got %r, want %r" % (i, got[max(0, i - 40):i + 40], want[max(0, i - 40):i + 40])


def test_whole_session_transcript():
    # VGA, set 1 with table 0, a typed budget, Mandelbrot; a picture, a print,
    # the cross-hair moved two right and one up, a new range, a print, End.
    s = Session("F7", "F2", 16, 0, ["0", "0", "-0.5", "0", "3"])
    noise = ec.keys("x", "\r", "F8")  # ignored on the menus
    script = bytearray()
    script += noise + ec.keys(s.mode_key) + noise + ec.keys("F7", s.palette_key)
    script += noise + ec.keys("F4", "16\n") + ec.keys("q", "F3", "F1")  # F3 is not a plane key
    script += ec.keys(*[a + "\n" for a in s.answers])
    script += ec.keys("F12", "a", "Right", "Right", "Right", "F1", "Up", "End", "1\n", "F12", "End")
    for program in (ref.X87, ref.SW):
        run = ec.run_program(program, bytes(script))
        ec.check(run.status == 0, "[%s] status %d, stderr %r" % (program, run.status, run.stderr))
        view = s.view(program)
        centre = ref.recentre(view, view.centre_row - 1, view.centre_col + 2)
        want = s.transcript() + ref.parameter_report(*centre) + "1\n" + "\f"
        ec.check(run.stdout == want, "[%s] transcript differs %s" % (program, first_difference(run.stdout, want)))
        for number, v in ((1, view), (2, s.view(program, params=centre, range_=1.0))):
            bands = ec.reference_bands(v, ec.sample_pixels(v.width, v.height, 1200, seed=number))
            png = run.screen(number)
            ec.check(png.palette[:16] == s.colours(), "[%s] print %d palette %s" % (program, number, png.palette[:16]))
            ec.compare_pixels(png, s.expected_pixels(bands), "[%s] print %d" % (program, number))


def test_answers_that_are_not_numbers():
    # Zi "abc" keeps 0 and its line is dropped; leading blanks are skipped; after
    # a number the rest of its line is read by the next prompt (Ci takes 0.9 from
    # Cr's line), and what is left after the range stays unread; a palette file
    # whose third token is a word fills entries 0 and 1.
    answers = ["0.3", "abc", "   -0.5 0.9", "2.5junk 1"]
    s = Session("F3", "F9", 32, 0, answers, palette=[3, 2])
    s.ci, s.range = parse_single("0.9"), 2.5
    ec.check((s.zr, s.zi, s.cr) == (parse_single("0.3"), 0.0, -0.5), "session model")
    for program in (ref.X87, ref.SW):
        directory = ec.new_directory()
        with open(directory + "/p.txt", "w") as f:
            f.write("3\n 2\tzz 7 7 7\n")
        run = ec.run_program(program, s.script() + ec.keys("F12", "End"), directory=directory)
        ec.check(run.status == 0, "[%s] status %d, stderr %r" % (program, run.status, run.stderr))
        ec.check(run.stdout.startswith(s.transcript()[:len(ref.MODE_MENU)]), "[%s] mode menu" % program)
        for text in [ref.PALETTE_FILE_PROMPT] + ref.PARAMETER_PROMPTS:
            ec.check(text in run.stdout, "[%s] %r not shown" % (program, text))
        view = s.view(program)
        bands = ec.reference_bands(view, ec.sample_pixels(view.width, view.height, 1500))
        ec.compare_pixels(run.screen(1), s.expected_pixels(bands), "[%s] picture" % program)


def test_other_keys_redraw_and_ordinary_keys_wait():
    # At the wait after a picture: letters, Enter and Esc do nothing; F1, Home
    # and PgUp draw the same view again from a cleared screen.
    s = Session("F4", "F2", 32, 1, ["0", "0", "-0.7", "0.27", "3"])
    for program in (ref.X87, ref.SW):
        script = s.script() + ec.keys("z", "\r", "\x1b", "F12", "F1", "Home", "PgUp", "F12", "End")
        run = ec.run_program(program, script)
        ec.check(run.status == 0, "[%s] status %d" % (program, run.status))
        ec.check(run.stdout == s.transcript(), "[%s] nothing more is written: %s" %
                 (program, first_difference(run.stdout, s.transcript())))
        first, second = run.screen(1), run.screen(2)
        ec.check(first.rows == second.rows, "[%s] the redrawn view differs" % program)


def test_text_screen_prints():
    # F12 on the resolution menu and at the new range prompt prints the text
    # screen as it stands.
    s = Session("F6", "F1", 32, 1, ["0.25", "0", "-0.8", "0.156", "2.5"])
    for program in (ref.X87, ref.SW):
        script = bytearray(s.script())
        at_menu = script.index(ec.keys(s.palette_key)) + 2
        script[at_menu:at_menu] = ec.keys("F12")
        script += ec.keys("Left", "Down", "End", "F12", "3\n", "End")
        run = ec.run_program(program, bytes(script))
        ec.check(run.status == 0, "[%s] status %d, stderr %r" % (program, run.status, run.stderr))
        view = s.view(program)
        report = ref.parameter_report(*ref.recentre(view, view.centre_row + 1, view.centre_col))
        for number, text in ((1, ref.RESOLUTION_MENU), (2, report)):
            path = "%s/screen-%03d.txt" % (run.directory, number)
            ec.check(ec.os.path.exists(path), "[%s] no text print %d" % (program, number))
            with open(path, encoding="latin-1") as f:
                got = f.read()
            want = ref.text_screen(text)
            ec.check(got == want, "[%s] text print %d:\n%s\nwant:\n%s" % (program, number, got, want))


def main():
    return ec.run_tests([test_whole_session_transcript, test_answers_that_are_not_numbers,
                         test_other_keys_redraw_and_ordinary_keys_wait, test_text_screen_prints])


if __name__ == "__main__":
    sys.exit(main())
