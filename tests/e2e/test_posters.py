"""Posters and films: cplane-poster draws a print's view at another size.

At the mode's own size a poster is the print pixel for pixel, palette
included, for every mode, both programs, real and fixed point. At other sizes
it is the independent reference's mapping with the poster's width and height.
A film's first and last frames are the posters of the whole plane and of the
print's view; a film drawn in two slices is the film drawn whole. Bad input,
an unwritable or full folder and a stop leave no file and say why in a line."""

import concurrent.futures
import os
import resource
import shutil
import signal
import subprocess
import time

import e2e_common as ec
import png_read
import reference as ref
from session import Session

MANDELBROT, JULIA = 0, 1
DEADLINE = 120  # seconds: a passing case returns as soon as its event comes


def poster_tool(program=ref.X87):
    """cplane-poster beside the program; it runs cplane-poster-sw for cplane-sw's prints."""
    return os.path.join(os.path.dirname(os.path.abspath(ec.PROGRAMS[program])), "cplane-poster")


def make_print(session, program, fixed=False):
    """Runs the dialogue headless, prints the picture and ends; returns the print's path."""
    run = ec.run_program(program, session.script() + ec.keys("F12", "End"), ["1"] if fixed else [],
                         what="print")
    ec.check(run.status == 0, "the print's run ended with %d: %s" % (run.status, run.stderr))
    return os.path.join(run.directory, "screen-001.png")


def run_poster(args, directory, preexec=None, timeout=DEADLINE):
    """Runs cplane-poster in `directory`; returns (status, stderr)."""
    proc = subprocess.run([poster_tool(), *args], cwd=directory, capture_output=True, timeout=timeout,
                          preexec_fn=preexec)
    status = proc.returncode
    return status, proc.stderr.decode("utf-8", "replace")


def poster_of(print_path, size=None, out="poster.png"):
    directory = ec.new_directory()
    args = (["--size", "%dx%d" % size] if size else []) + ["--out", out, print_path]
    status, err = run_poster(args, directory)
    ec.check(status == 0, "cplane-poster %s: status %d: %s" % (" ".join(args), status, err))
    return png_read.read_png(os.path.join(directory, out))


def same_picture(got, want, what):
    ec.check((got.width, got.height) == (want.width, want.height),
             "%s: %dx%d, want %dx%d" % (what, got.width, got.height, want.width, want.height))
    bad = [(r, c) for r in range(want.height) for c in range(want.width) if got.rows[r][c] != want.rows[r][c]]
    ec.check(not bad, "%s: %d pixels differ, first (row, col): %s" % (what, len(bad), bad[:8]))
    ec.check(got.palette == want.palette, "%s: palette %s, want %s" % (what, got.palette, want.palette))


def in_parallel(function, cases):
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for _ in pool.map(function, cases):
            pass


# One view per mode, with structure at a low budget: the set's edge, or a Julia set.
MODE_VIEWS = [
    # mode key, palette key, budget, plane, answers
    ("F1", "F2", 32, MANDELBROT, ["0", "0", "-0.75", "0.1", "0.8"]),
    ("F2", "F1", 40, JULIA, ["0", "0", "-0.8", "0.156", "3"]),
    ("F3", "F4", 32, MANDELBROT, ["0", "0", "-0.5", "0", "3"]),
    ("F4", "F2", 48, JULIA, ["0.1", "-0.2", "0.285", "0.01", "2.5"]),
    ("F5", "F3", 32, MANDELBROT, ["0.25", "0", "-1.25", "0", "0.5"]),
    ("F6", "F1", 64, MANDELBROT, ["0", "0", "0.3", "0.5", "0.3"]),
    ("F7", "F6", 32, JULIA, ["0", "0", "-0.12", "0.75", "3"]),
]


def test_poster_at_the_modes_size_is_the_print():
    def case(args):
        (mode_key, palette_key, budget, plane, answers), program, fixed = args
        session = Session(mode_key, palette_key, budget, plane, answers)
        path = make_print(session, program, fixed)
        printed = png_read.read_png(path)
        width, height = ref.MODE_SIZES[session.mode]
        poster = poster_of(path, (width, height))
        what = "mode %d, %s%s" % (session.mode, program, ", fixed point" if fixed else "")
        if session.mode == 21:
            # Each point of the coarse mode is 2 x 2 dots of the print.
            dots = png_read.Png(width, height, [[printed.rows[2 * r][2 * c] for c in range(width)]
                                                for r in range(height)], printed.palette)
            ec.check(all(printed.rows[r][c] == printed.rows[r ^ 1][c] == printed.rows[r][c ^ 1]
                         for r in range(2 * height) for c in range(2 * width)), "%s: the print's dots" % what)
            printed = dots
        same_picture(poster, printed, what)
        ec.check(poster.text["cplane view"] == png_read.read_png(path).text["cplane view"], "%s: view text" % what)
        ec.check(poster.text["cplane size"] == "%dx%d" % (width, height), "%s: size text" % what)

    in_parallel(case, [(view, program, fixed) for view in MODE_VIEWS for program in (ref.X87, ref.SW)
                       for fixed in (False, True)])


def test_colours_from_a_palette_file_become_the_tables_built_in_ones():
    answers = ["0", "0", "-0.5", "0", "3"]
    for mode_key, file_key, built_in_key in (("F7", "F10", "F2"), ("F3", "F10", "F4"), ("F1", "F10", "F2")):
        loaded = Session(mode_key, file_key, 32, MANDELBROT, answers, palette=[(b * 7) % 4 for b in range(32)])
        directory = ec.new_directory()
        loaded.write_palette(directory)
        run = ec.run_program(ref.X87, loaded.script() + ec.keys("F12", "End"), directory=directory, what="print")
        ec.check(run.status == 0, "the print's run: %d %s" % (run.status, run.stderr))
        path = os.path.join(directory, "screen-001.png")
        built_in = make_print(Session(mode_key, built_in_key, 32, MANDELBROT, answers), ref.X87)
        want = png_read.read_png(built_in)
        poster = poster_of(path, (want.width, want.height))
        same_picture(poster, want, "mode key %s, palette file by %s" % (mode_key, file_key))
        ec.check("palette file" in poster.text.get("Comment", ""), "no comment: %s" % poster.text)


def expected_indices(session, bands):
    if session.mode < 20:
        return {p: ref.pixel_index(session.mode, session.table[b]) for p, b in bands.items()}
    return {p: session.table[b] for p, b in bands.items()}


def test_poster_at_other_sizes_is_the_reference_mapping():
    # (view, sizes): multiples of the mode's size, and an odd size; past 800
    # columns a row is computed in pieces.
    cases = [(MODE_VIEWS[2], [(2, 2), (4, 4), (333, 127)]), (MODE_VIEWS[1], [(4, 4), (1, 3), (1001, 67)]),
             (MODE_VIEWS[4], [(2, 2), (2, 1)]), (MODE_VIEWS[6], [(2, 2), (641, 481)])]

    def case(args):
        (view, sizes), program, fixed = args
        session = Session(*view)
        path = make_print(session, program, fixed)
        mode_width, mode_height = ref.MODE_SIZES[session.mode]
        for a, b in sizes:
            size = (mode_width * a, mode_height * b) if a < 10 else (a, b)
            poster = poster_of(path, size)
            reference = session.view(program, fixed, size=size)
            pixels = ec.sample_pixels(size[0], size[1], 150, seed=size[0])
            expected = expected_indices(session, ec.reference_bands(reference, pixels))
            what = "mode %d %s fixed=%s at %dx%d" % (session.mode, program, fixed, size[0], size[1])
            ec.compare_pixels(poster, expected, what)
            ec.check(poster.palette[:len(session.colours())] == session.colours(), "%s: palette" % what)

    ec.pool()  # the reference's worker processes start before the threads do
    in_parallel(case, [(c, program, fixed) for c in cases for program in (ref.X87, ref.SW) for fixed in (False, True)])


def test_default_size_is_four_times_the_modes():
    session = Session(*MODE_VIEWS[2])
    path = make_print(session, ref.SW)
    directory = ec.new_directory()
    for number in (1, 2):
        status, err = run_poster([path], directory)
        ec.check(status == 0, "status %d: %s" % (status, err))
        ec.check("poster-%03d.png" % number in err, "the line names the poster: %r" % err)
    poster = png_read.read_png(os.path.join(directory, "poster-002.png"))
    ec.check((poster.width, poster.height) == (1280, 800), "size %dx%d" % (poster.width, poster.height))
    ec.check(sorted(os.listdir(directory)) == ["poster-001.png", "poster-002.png"], os.listdir(directory))


def frame_view(png):
    return dict(item.split("=", 1) for item in png.text["cplane view"].split())


FILM_VIEWS = [
    # (session, program, fixed)
    (("F7", "F2", 32, MANDELBROT, ["0", "0", "-0.7436439", "0.1318259", "0.01"]), ref.X87, False),
    (("F3", "F1", 32, JULIA, ["0.3", "-0.2", "-0.8", "0.156", "0.25"]), ref.SW, True),
]


def test_film_first_and_last_frames_are_the_posters_of_their_views():
    size = (96, 72)
    for answers, program, fixed in FILM_VIEWS:
        session = Session(*answers)
        path = make_print(session, program, fixed)
        whole = list(answers[4])
        if session.plane == MANDELBROT:
            whole[2:5] = ["-0.5", "0", "3"]
        else:
            whole[0:2], whole[4] = ["0", "0"], "3"
        whole_path = make_print(Session(*answers[:4], whole), program, fixed)
        directory = ec.new_directory()
        status, err = run_poster(["--film", "5", "--size", "%dx%d" % size, "--out", "film", path], directory)
        ec.check(status == 0, "film: status %d: %s" % (status, err))
        film = os.path.join(directory, "film")
        names = sorted(os.listdir(film))
        frames = ["frame-%04d.png" % n for n in range(1, 6)]
        ec.check([n for n in names if n.startswith("frame-")] == frames, "frames: %s" % names)
        first, last = (png_read.read_png(os.path.join(film, frames[i])) for i in (0, -1))
        same_picture(first, poster_of(whole_path, size), "first frame")
        same_picture(last, poster_of(path, size), "last frame")
        ranges = [float(frame_view(png_read.read_png(os.path.join(film, f)))["range"]) for f in frames]
        ratios = [ranges[i + 1] / ranges[i] for i in range(4)]
        ec.check(all(abs(r / ratios[0] - 1) < 1e-5 for r in ratios) and ratios[0] < 1,
                 "the range shrinks geometrically: %s" % ranges)
        if shutil.which("ffmpeg"):
            ec.check("film.mp4" in names and os.path.getsize(os.path.join(film, "film.mp4")) > 0,
                     "no video: %s; %s" % (names, err))


def test_film_in_two_slices_is_the_film_whole():
    answers, program, fixed = FILM_VIEWS[0]
    path = make_print(Session(*answers), program, fixed)
    directory = ec.new_directory()
    args = ["--film", "6", "--size", "64x48"]
    status, err = run_poster(args + ["--out", "whole", path], directory)
    ec.check(status == 0, "whole: %s" % err)
    for frames in ("1-4", "5-6"):
        status, err = run_poster(args + ["--frames", frames, "--out", "sliced", path], directory)
        ec.check(status == 0, "slice %s: %s" % (frames, err))
    for n in range(1, 7):
        name = "frame-%04d.png" % n
        a, b = (png_read.read_png(os.path.join(directory, d, name)) for d in ("whole", "sliced"))
        same_picture(b, a, name)
        ec.check(a.text == b.text, "%s: text" % name)
    if shutil.which("ffmpeg"):
        ec.check(os.path.exists(os.path.join(directory, "sliced", "film.mp4")), "the last slice makes the video")
    status, err = run_poster(args + ["--out", "whole", path], directory)
    ec.check(status == 2 and "new folder" in err, "a whole film into a folder that exists: %d %r" % (status, err))


def write_png_with_text(path, chunks, width=2):
    """An indexed PNG of one row with the given tEXt chunks."""
    import struct
    import zlib

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, 1, 8, 3, 0, 0, 0))
    data += chunk(b"PLTE", bytes(6))
    for key, value in chunks.items():
        data += chunk(b"tEXt", key.encode("latin-1") + b"\0" + value.encode("latin-1"))
    data += chunk(b"IDAT", zlib.compress(bytes(width + 1))) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def as_nobody():
    os.setgid(65534)
    os.setuid(65534)


def small_file_limit():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))


def tmpfs_available():
    probe = ec.new_directory()
    return subprocess.run(["unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\"", probe],
                          capture_output=True).returncode == 0


def test_bad_input_says_why_in_one_line_and_leaves_no_file():
    good = make_print(Session(*MODE_VIEWS[2]), ref.X87)
    view = png_read.read_png(good).text["cplane view"]
    cases = [
        # (what, files to make, args, words of the line)
        ("not a PNG", {"p.png": "text"}, ["p.png"], "not a print"),
        ("a damaged PNG", {"p.png": b"\x89PNG\r\n\x1a\n\0\0"}, ["p.png"], "not a print"),
        ("no such file", {}, ["missing.png"], "cannot read"),
        ("a print of no view", {"p.png": {"Software": "cplane"}}, ["p.png"], "carries no view"),
        ("a picture wider than any print", {"p.png": ({"cplane view": view}, 32768)}, ["p.png"], "32767"),
        ("a view without a range", {"p.png": {"cplane view": view.rsplit(" ", 1)[0]}}, ["p.png"], "no range"),
        ("a view of no mode", {"p.png": {"cplane view": view.replace("mode=4", "mode=5")}}, ["p.png"], "mode"),
        ("a palette key the mode has not", {"p.png": {"cplane view": view.replace("palette=F4", "palette=F6")}},
         ["p.png"], "palette"),
        ("a real that is not one", {"p.png": {"cplane view": view.replace("cr=-0.5", "cr=-0.5x")}}, ["p.png"], "cr"),
        ("width 0", {}, ["--size", "0x480", good], "size"),
        ("height 0", {}, ["--size", "640x0", good], "size"),
        ("a negative width", {}, ["--size", "-640x480", good], "size"),
        ("a width beyond the limit", {}, ["--size", "32768x10", good], "32767"),
        ("a height beyond the limit", {}, ["--size", "10x32768", good], "32767"),
        ("no size", {}, ["--size", "big", good], "size"),
        ("no print", {}, [], "no print"),
        ("film of no frames", {}, ["--film", "0", "--out", "f", good], "frames"),
        ("a slice beyond the film", {}, ["--film", "4", "--frames", "3-5", "--out", "f", good], "frames"),
        ("a film without a folder", {}, ["--film", "4", good], "--out"),
        ("a missing folder", {}, ["--out", "nowhere/p.png", good], "cannot write"),
        ("a name that exists", {"taken.png": "mine"}, ["--out", "taken.png", good], "exists"),
        ("a link in the way", {"link.png": ("symlink", "target.png")}, ["--out", "link.png", good], "exists"),
    ]
    for what, files, args, words in cases:
        directory = ec.new_directory()
        for name, content in files.items():
            if isinstance(content, dict):
                write_png_with_text(os.path.join(directory, name), content)
            elif isinstance(content, tuple) and isinstance(content[0], dict):
                write_png_with_text(os.path.join(directory, name), *content)
            elif isinstance(content, tuple):
                os.symlink(content[1], os.path.join(directory, name))
            else:
                with open(os.path.join(directory, name), "wb") as f:
                    f.write(content if isinstance(content, bytes) else content.encode())
        before = {n: os.readlink(os.path.join(directory, n)) if os.path.islink(os.path.join(directory, n))
                  else open(os.path.join(directory, n), "rb").read() for n in os.listdir(directory)}
        status, err = run_poster(args, directory)
        lines = err.splitlines()
        ec.check(status == 2, "%s: status %d, want 2: %r" % (what, status, err))
        ec.check(len(lines) == 1 and lines[0].startswith("cplane-poster: ") and words in lines[0],
                 "%s: want one line with %r, got %r" % (what, words, err))
        after = {n: os.readlink(os.path.join(directory, n)) if os.path.islink(os.path.join(directory, n))
                 else open(os.path.join(directory, n), "rb").read() for n in os.listdir(directory)}
        ec.check(after == before, "%s: the folder changed: %s" % (what, sorted(after)))


def test_an_unwritable_or_full_folder_leaves_no_file():
    good = make_print(Session(*MODE_VIEWS[6]), ref.X87)
    cases = [("a full folder (file size limit)", None, small_file_limit, "File too large")]
    if os.geteuid() == 0:
        cases.append(("a folder not writable to its user", 0o555, as_nobody, "Permission denied"))
    else:
        cases.append(("a folder not writable", 0o555, None, "Permission denied"))
    for what, mode, preexec, words in cases:
        directory = ec.new_directory()
        shutil.copy(good, os.path.join(directory, "print.png"))
        os.chmod(os.path.join(directory, "print.png"), 0o644)
        if mode is not None:
            os.chmod(directory, mode)
        status, err = run_poster(["--size", "640x480", "print.png"], directory, preexec)
        os.chmod(directory, 0o755)
        ec.check(status == 2 and len(err.splitlines()) == 1 and words in err,
                 "%s: status %d, %r" % (what, status, err))
        ec.check(os.listdir(directory) == ["print.png"], "%s: left %s" % (what, os.listdir(directory)))
    if tmpfs_available():
        directory = ec.new_directory()
        full = os.path.join(directory, "full")
        os.mkdir(full)
        script = 'mount -t tmpfs -o size=16k tmpfs "$1" && cd "$1" && "$2" --size 2560x1920 "$3"; ' \
                 'echo "status $?" >&2; ls -A "$1"'
        proc = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", full, poster_tool(), good],
                              capture_output=True, timeout=DEADLINE)
        err = proc.stderr.decode()
        ec.check("No space left on device" in err and "status 2" in err, "a full tmpfs: %r" % err)
        ec.check(proc.stdout.decode().split() == [], "a full tmpfs: left %r" % proc.stdout.decode())


def test_a_point_that_ends_the_program_leaves_no_file():
    # The last column lies range / 2 - step right of the centre: at 640 columns
    # it stays within the float range, at 2560 it passes it, and storing its
    # value ends the program as on the screen.
    session = Session("F7", "F2", 32, MANDELBROT, ["0", "0", "2.9038e38", "0", "1e38"])
    for program in (ref.X87, ref.SW):
        path = make_print(session, program)
        directory = ec.new_directory()
        status, err = run_poster(["--size", "640x480", "--out", "fits.png", path], directory)
        ec.check(status == 0, "%s at the mode's size: %d %r" % (program, status, err))
        os.remove(os.path.join(directory, "fits.png"))
        status, err = run_poster(["--size", "2560x1920", path], directory)
        ec.check(status == 3 and len(err.splitlines()) == 1 and "Floating point error: Overflow." in err,
                 "%s: status %d, %r" % (program, status, err))
        ec.check(os.listdir(directory) == [], "%s: left %s" % (program, os.listdir(directory)))


def wait_for(condition, what):
    deadline = time.monotonic() + DEADLINE
    while not condition():
        ec.check(time.monotonic() < deadline, "waited %d s for %s" % (DEADLINE, what))
        time.sleep(0.01)


def test_a_stop_leaves_no_file():
    # A slow poster: the cusp at a high budget, a picture that takes many seconds.
    good = make_print(Session("F7", "F1", 32000, MANDELBROT, ["0", "0", "0.25", "0", "0.01"]), ref.X87)
    for stop in (signal.SIGINT, signal.SIGTERM):
        directory = ec.new_directory()
        proc = subprocess.Popen([poster_tool(), "--size", "4000x3000", good], cwd=directory,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            wait_for(lambda: os.listdir(directory), "the poster's temporary file")
            proc.send_signal(stop)
            _, err = proc.communicate(timeout=DEADLINE)
        finally:
            proc.kill()
        ec.check(proc.returncode == -stop, "ended with %d, want %d: %r" % (proc.returncode, -stop, err))
        ec.check(os.listdir(directory) == [], "left %s" % os.listdir(directory))


def test_a_terminal_shows_the_rows_done_and_the_time_left():
    import pty
    import re
    import select
    good = make_print(Session("F7", "F1", 32000, MANDELBROT, ["0", "0", "0.25", "0", "0.01"]), ref.X87)
    directory = ec.new_directory()
    controller, terminal = pty.openpty()
    proc = subprocess.Popen([poster_tool(), "--size", "4000x3000", good], cwd=directory,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=terminal)
    os.close(terminal)
    seen, shown = b"", []
    try:
        def two_bars():
            nonlocal seen
            if select.select([controller], [], [], 0.5)[0]:
                seen += os.read(controller, 4096)
            shown[:] = re.findall(rb"\r\x1b\[Kposter-001.png \[[#.]{30}\] (\d+)/3000 rows, \d+:\d\d left", seen)
            return len(set(shown)) >= 2
        wait_for(two_bars, "two progress bars with different rows done")
        proc.send_signal(signal.SIGINT)
        proc.wait(timeout=DEADLINE)
    finally:
        proc.kill()
        os.close(controller)
    rows = [int(r) for r in shown]
    ec.check(rows == sorted(rows), "the rows done only grow: %s" % rows)


if __name__ == "__main__":
    raise SystemExit(ec.run_tests([
        test_poster_at_the_modes_size_is_the_print,
        test_poster_at_other_sizes_is_the_reference_mapping,
        test_default_size_is_four_times_the_modes,
        test_colours_from_a_palette_file_become_the_tables_built_in_ones,
        test_film_first_and_last_frames_are_the_posters_of_their_views,
        test_film_in_two_slices_is_the_film_whole,
        test_bad_input_says_why_in_one_line_and_leaves_no_file,
        test_an_unwritable_or_full_folder_leaves_no_file,
        test_a_point_that_ends_the_program_leaves_no_file,
        test_a_stop_leaves_no_file,
        test_a_terminal_shows_the_rows_done_and_the_time_left,
    ]))
