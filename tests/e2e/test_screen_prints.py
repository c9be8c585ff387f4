"""Screen prints of whole pictures in every display mode, both programs, real
and fixed-point paths, Mandelbrot and Julia: the colour index of every checked
pixel and the palette of the print equal the reference's."""

import os
import resource
import signal
import subprocess
import sys

import e2e_common as ec
import reference as ref
from session import Session

MANDELBROT, JULIA = 0, 1

# (name, session, fixed-point, pixels checked: None for the whole frame)
CASES = [
    ("vga set 0, table 0, z0 = 0",
     Session("F7", "F1", 64, MANDELBROT, ["0", "0", "-0.5", "0", "3"]), False, 1500),
    ("vga set 1, table 1, Julia",
     Session("F7", "F4", 128, JULIA, ["0", "0", "-0.8", "0.156", "3.2"]), False, 1200),
    ("vga set 1, table 2, fixed, z0 != 0",
     Session("F7", "F6", 32, MANDELBROT, ["0.25", "-0.125", "-0.6", "0.2", "2.5"]), True, 20000),
    # m = 4 + 2^-40 at the centre pixel: band 0 in extended, 1 when m is rounded to single
    ("vga, m just above 4 at the centre",
     Session("F7", "F1", 32, MANDELBROT, ["0", "0", "2", "0.00000095367431640625", "0.000001"]), False, 600),
    ("cga colours 1, table 5, z0 != 0",
     Session("F3", "F1", 32, MANDELBROT, ["0.3", "-0.1", "-0.6", "0.1", "3"]), False, 1500),
    ("cga colours 2, table 6, fixed Julia",
     Session("F3", "F4", 64, JULIA, ["0", "0", "-0.4", "0.6", "3"]), True, None),
    ("ega 320x200, table 7, fixed",
     Session("F4", "F1", 32, MANDELBROT, ["0", "0", "-0.75", "0.1", "2.75"]), True, None),
    ("ega 640x200, table 8, Julia, typed budget 100",
     Session("F5", "F2", 100, JULIA, ["0.1", "0", "0.285", "0.01", "2.4"]), False, 1200),
    ("ega 640x350, table 9, near the boundary",
     Session("F6", "F3", 128, MANDELBROT, ["0", "0", "-0.7436", "0.1318", "0.02"]), False, 800),
    # Palette files with entries beyond a mode's colours: set_colour clamps them.
    ("cga palette file into table 6, colours 2",
     Session("F3", "F10", 32, 0, ["0", "0", "-0.5", "0", "3"], palette=[7, -2, 16, 1, 2, 3, 0, 5] * 4), False, 800),
    ("vga palette file into table 0, set 0",
     Session("F7", "F9", 32, 1, ["0", "0", "-0.8", "0.156", "3"], palette=list(range(-3, 29))), False, 800),
    ("hercules 720x348, table 3",
     Session("F1", "F1", 32, MANDELBROT, ["0", "0", "-0.5", "0", "3"]), False, 1500),
    ("hercules coarse, table 4, fixed Julia",
     Session("F2", "F2", 64, JULIA, ["0", "0", "-0.12", "0.75", "3"]), True, None),
    ("hercules coarse, table 4, real, z0 != 0",
     Session("F2", "F2", 32, MANDELBROT, ["-0.2", "0.1", "-0.5", "0", "3"]), False, 1000),
]


def check_print(run, s, bands, what):
    check_status(run, what)
    png = run.screen(1)
    width, height = (720, 348) if s.mode >= 20 else ref.MODE_SIZES[s.mode]
    ec.check((png.width, png.height) == (width, height),
             "%s: print is %dx%d, want %dx%d" % (what, png.width, png.height, width, height))
    colours = s.colours()
    ec.check(png.palette[:len(colours)] == colours,
             "%s: palette %s, want %s" % (what, png.palette[:len(colours)], colours))
    ec.compare_pixels(png, s.expected_pixels(bands), what)


def check_status(run, what):
    ec.check(run.status == 0, "%s: status %d, stderr %r" % (what, run.status, run.stderr))


def test_screen_prints():
    failures = []
    for name, s, fixed, count in CASES:
        for program in (ref.X87, ref.SW):
            view = s.view(program, fixed)
            if count is None:
                bands = ec.full_frame_bands(view)
            else:
                bands = ec.reference_bands(view, ec.sample_pixels(view.width, view.height, count))
            args = ["1"] if fixed else []
            directory = ec.new_directory()
            s.write_palette(directory)
            run = ec.run_program(program, s.script() + ec.keys("F12", "End"), args, directory)
            try:
                check_print(run, s, bands, "%s [%s]" % (name, program))
            except ec.Failure as failure:
                failures.append(str(failure))
    ec.check(not failures, "\n".join(failures))


def test_programs_differ_where_the_rounding_does():
    # The centre pixel of the "m just above 4" view: each program's own band.
    s = next(case[1] for case in CASES if case[0] == "vga, m just above 4 at the centre")
    got = {p: s.view(p).band(240, 320) for p in (ref.X87, ref.SW)}
    ec.check(got == {ref.X87: 0, ref.SW: 1}, "reference bands at the centre: %s" % got)


def test_hercules_palette_file_spills():
    # Entries other than 0 and 1 enter the packing as numbers: 2 lights the
    # dot to the left, 3 two dots, -1 all the bits of lower weight.
    palette = [2, 3, 0, 1, -1, 1, 0, 2, 3, 1, 0, 0, 1, 2, 1, 0] * 2 + [7, 7]
    s = Session("F1", "F10", 32, MANDELBROT, ["0", "0", "-0.5", "0", "3"], palette=palette)
    for program in (ref.X87, ref.SW):
        view = s.view(program)
        rows = [0, 100, 173, 174, 175, 250, 347]
        bands = ec.reference_bands(view, [(r, c) for r in rows for c in range(720)])
        directory = ec.new_directory()
        s.write_palette(directory)
        run = ec.run_program(program, s.script() + ec.keys("F12", "End"), directory=directory)
        check_status(run, "palette file [%s]" % program)
        png = run.screen(1)
        expected = {}
        for r in rows:
            dots = ref.bytes_to_dots(ref.pack_row([s.table[bands[(r, c)]] for c in range(720)]))
            expected.update({(r, c): d for c, d in enumerate(dots)})
        ec.compare_pixels(png, expected, "hercules spills [%s]" % program)


def test_budget_extremes_draw_one_band():
    # A budget of 0 runs no iteration and counts as never escaping (band 31);
    # a negative budget gives band 0 everywhere.
    for budget, band in ((0, 31), (-5, 0)):
        s = Session("F4", "F1", budget, 0, ["0", "0", "-0.5", "0", "3"], typed_budget=True)
        for program in (ref.X87, ref.SW):
            for args in ([], ["1"]):
                view = s.view(program, bool(args))
                ec.check(view.band(0, 0) == band and view.band(100, 160) == band, "reference bands")
                run = ec.run_program(program, s.script() + ec.keys("F12", "End"), args)
                what = "budget %d [%s%s]" % (budget, program, " fixed" if args else "")
                check_status(run, what)
                want = {(r, c): s.table[band] for r in range(200) for c in range(320)}
                ec.compare_pixels(run.screen(1), want, what)


SMALL = Session("F4", "F1", 32, MANDELBROT, ["0", "0", "-0.5", "0", "3"])


def written(directory, name, program="cplane"):
    return "%s: screen print written to %s\n" % (program, os.path.join(directory, name))


def test_a_second_run_keeps_the_first_runs_print():
    directory = ec.new_directory()
    script = SMALL.script() + ec.keys("F12", "End")
    first = ec.run_program(ref.X87, script, directory=directory)
    check_status(first, "first run")
    ec.check(first.stderr == written(directory, "screen-001.png"), "first run: stderr %r" % first.stderr)
    with open(os.path.join(directory, "screen-001.png"), "rb") as f:
        kept = f.read()
    second = ec.run_program(ref.SW, SMALL.script() + ec.keys("F12", "F12", "End"), directory=directory)
    check_status(second, "second run")
    ec.check(second.stderr == written(directory, "screen-002.png", "cplane-sw") +
             written(directory, "screen-003.png", "cplane-sw"),
             "second run: stderr %r" % second.stderr)
    with open(os.path.join(directory, "screen-001.png"), "rb") as f:
        ec.check(f.read() == kept, "the first run's print was replaced")
    for number in (1, 2, 3):
        png = second.screen(number)
        ec.check((png.width, png.height) == (320, 200), "print %d is %dx%d" % (number, png.width, png.height))
        ec.check(all(isinstance(k, str) and isinstance(v, str) for k, v in png.text.items()),
                 "print %d: unreadable text chunks %r" % (number, png.text))


def limit_file_size():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # writes then fail with EFBIG
    resource.setrlimit(resource.RLIMIT_FSIZE, (100, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))


def test_a_full_file_system_leaves_no_file():
    # Writes past a small file size limit fail as on a full file system.
    directory = ec.new_directory()
    with open(os.path.join(directory, "keys"), "wb") as f:
        f.write(SMALL.script() + ec.keys("F12", "End"))
    with open(os.path.join(directory, "keys"), "rb") as keys:
        done = subprocess.run([ec.PROGRAMS[ref.X87]], stdin=keys, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, cwd=directory, preexec_fn=limit_file_size,
                                 env=dict(os.environ, CPLANE_DISPLAY="none", CPLANE_SCREENSHOT_DIR=directory),
                                 timeout=120)
    stderr = done.stderr.decode("latin-1")
    ec.check(done.returncode == 0, "status %d, stderr %r" % (done.returncode, stderr))
    want = "cplane: cannot write screen print %s: File too large\n" % os.path.join(directory, "screen-001.png")
    ec.check(stderr == want, "stderr %r, want %r" % (stderr, want))
    ec.check(sorted(os.listdir(directory)) == ["keys"], "files left: %s" % sorted(os.listdir(directory)))


def main():
    return ec.run_tests([test_programs_differ_where_the_rounding_does, test_screen_prints,
                         test_hercules_palette_file_spills, test_budget_extremes_draw_one_band,
                         test_a_second_run_keeps_the_first_runs_print, test_a_full_file_system_leaves_no_file])


if __name__ == "__main__":
    sys.exit(main())
