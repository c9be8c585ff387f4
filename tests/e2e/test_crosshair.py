"""The cross-hair: the lines it inverts, the re-centred parameters it reports
and the next view drawn around them."""

import sys

import e2e_common as ec
import reference as ref
from binary_arith import parse_single
from session import Session

MOVES = {"Up": (-1, 0), "Down": (1, 0), "Left": (0, -1), "Right": (0, 1)}


def cross_position(mode, moves):
    """Where the cross-hair ends after the moves, held within the grid."""
    height, width = ref.cross_grid(mode)
    row, col = height // 2, width // 2
    for key in moves:
        dr, dc = MOVES[key]
        row = min(max(row + dr, 0), height - 1)
        col = min(max(col + dc, 0), width - 1)
    return row, col


# (name, session, moves after the arrow that starts the cross-hair, new range)
RECENTRE_CASES = [
    ("mode 18 Mandelbrot, 10 up 20 right",
     Session("F7", "F1", 128, 0, ["0", "0", "-0.744268887", "0.131492571", "0.02"]),
     ["Up"] * 10 + ["Right"] * 20, "0.0001"),  # the new centre lies in a spiral
    ("mode 18 Julia, 10 up 20 right",
     Session("F7", "F3", 64, 1, ["0.1", "-0.2", "-0.8", "0.156", "2.5"]), ["Up"] * 10 + ["Right"] * 20, "0.5"),
    ("mode 21 Mandelbrot, two down",
     Session("F2", "F1", 64, 0, ["0", "0", "-0.5", "0.3", "2"]), ["Down", "Down"], "2"),
    ("mode 21 Julia, two down",
     Session("F2", "F2", 64, 1, ["0.2", "0.35", "-0.4", "0.6", "2.7"]), ["Down", "Down"], "2.7"),
    # In cplane-sw step / 2.0 is a double, so the products are double: here that
    # centre is one unit in the last place away from the all-single one, which
    # the zoomed next view shows.
    ("mode 21 Mandelbrot, two down, double products",
     Session("F2", "F1", 64, 0, ["0", "0", "-0.7214262", "0.224543", "0.9539"]), ["Down", "Down"], "0.00001"),
    ("mode 21 Julia, one down and three left: half pixels",
     Session("F2", "F2", 32, 1, ["0.2", "0.35", "-0.4", "0.6", "2.7"]), ["Down", "Left", "Left", "Left"], "1.5"),
    ("mode 4, held at row 0 and the last column",
     Session("F3", "F2", 32, 0, ["0", "0", "-0.5", "0", "3"]), ["Up"] * 103 + ["Right"] * 165, "3"),
    ("mode 16, End at once", Session("F6", "F1", 32, 0, ["0.5", "0", "-0.5", "0.25", "3"]), [], "abc"),
]


def test_recentring_reports_and_next_view():
    failures = []
    for name, s, moves, new_range in RECENTRE_CASES:
        for program in (ref.X87, ref.SW):
            view = s.view(program)
            centre = ref.recentre(view, *cross_position(s.mode, moves))
            script = s.script() + ec.keys("Up", *moves, "End", new_range + "\n", "F12", "End")
            run = ec.run_program(program, script)
            what = "%s [%s]" % (name, program)
            try:
                ec.check(run.status == 0, "%s: status %d, stderr %r" % (what, run.status, run.stderr))
                want = s.transcript() + ref.parameter_report(*centre) + new_range + "\n\f"
                got = run.stdout[len(s.transcript()):]
                ec.check(run.stdout == want, "%s: report %r, want %r" % (what, got, want[len(s.transcript()):]))
                try:
                    range_ = parse_single(new_range)
                except ValueError:
                    range_ = s.range  # not a number: the range is kept
                after = s.view(program, params=centre, range_=range_)
                bands = ec.reference_bands(after, ec.sample_pixels(after.width, after.height, 800))
                ec.compare_pixels(run.screen(1), s.expected_pixels(bands), what + " next view")
            except ec.Failure as failure:
                failures.append(str(failure))
    ec.check(not failures, "\n".join(failures))


def test_two_rows_down_in_mode_21_is_one_computed_row():
    # In extended arithmetic the new centre is exactly row centre_row + 1's value.
    for name, s, moves, _ in RECENTRE_CASES[2:4]:
        view = s.view(ref.X87)
        centre = ref.recentre(view, *cross_position(s.mode, moves))
        moved = centre[3] if s.plane == 0 else centre[1]
        ec.check(moved == view.row_value(view.centre_row + 1), "%s: %r" % (name, moved))


# (name, session, moves, grid lines each key inverts)
LINE_CASES = [
    ("mode 18, xor 15", Session("F7", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"]), ["Left"] * 3 + ["Down"]),
    ("mode 4, xor 3", Session("F3", "F1", 32, 1, ["0", "0", "-0.5", "0.5", "3"]), ["Up", "Right"]),
    ("mode 20, inverted dots", Session("F1", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"]), ["Right"] * 5),
    ("mode 21, one scan line", Session("F2", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"]), ["Up", "Left"]),
]


def test_crosshair_lines_invert_the_picture():
    for name, s, moves in LINE_CASES:
        program = ref.SW
        view = s.view(program)
        row, col = cross_position(s.mode, moves)
        script = s.script() + ec.keys("F12", "Down", *moves, "F12", "End", "1\n", "End")
        run = ec.run_program(program, script)
        ec.check(run.status == 0, "%s: status %d, stderr %r" % (name, run.status, run.stderr))
        before, during = run.screen(1), run.screen(2)
        mask = 1 if s.mode >= 20 else s.mode == 4 and 3 or 15
        bad = []
        for y in range(during.height):
            for x in range(during.width):
                want = before.pixel(y, x) ^ (mask if (y == row) != (x == col) else 0)
                if during.pixel(y, x) != want:
                    bad.append((y, x, during.pixel(y, x), want))
        ec.check(not bad, "%s: %d pixels wrong, first (row, col, got, want): %s" % (name, len(bad), bad[:6]))
        # The picture under the lines is the reference's.
        pixels = [(r, c) for r, c in ec.sample_pixels(view.width, view.height, 400)]
        ec.compare_pixels(before, s.expected_pixels(ec.reference_bands(view, pixels)), name + " picture")


def main():
    return ec.run_tests([test_two_rows_down_in_mode_21_is_one_computed_row,
                         test_recentring_reports_and_next_view, test_crosshair_lines_invert_the_picture])


if __name__ == "__main__":
    sys.exit(main())
