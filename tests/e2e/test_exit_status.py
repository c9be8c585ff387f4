"""How the programs end: End at the wait (0), input ending while the program
waits at any screen (2, one line on standard error), and a floating-point
overflow of a stored real (3, the run time's report on standard error)."""

import sys

import e2e_common as ec
import reference as ref
from session import Session

OVERFLOW_REPORT = "Floating point error: Overflow."
ERROR_REPORT = "Floating point error: "  # the start of every floating-point error report


def expect(run, status, what):
    ec.check(run.status == status, "%s: status %d, want %d; stderr %r" % (what, run.status, status, run.stderr))


def test_end_at_the_wait_is_status_0():
    s = Session("F5", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"])
    for program in (ref.X87, ref.SW):
        run = ec.run_program(program, s.script() + ec.keys("End"))
        expect(run, 0, "End [%s]" % program)
        ec.check(run.stderr == "", "End [%s]: stderr %r" % (program, run.stderr))


def test_input_ending_at_each_wait_is_status_2():
    s = Session("F7", "F9", 32, 0, ["0", "0", "-0.5", "0", "3"], palette=[1] * 32, typed_budget=True)
    steps = [  # (where the input ends, keys typed before)
        ("display mode menu", []),
        ("palette menu", ["F7"]),
        ("palette file name", ["F7", "F9"]),
        ("resolution menu", ["F7", "F9", "p.txt\n"]),
        ("iteration prompt", ["F7", "F9", "p.txt\n", "F4"]),
        ("coordinates menu", ["F7", "F9", "p.txt\n", "F4", "32\n"]),
    ]
    answered = ["F7", "F9", "p.txt\n", "F4", "32\n", "F1"]
    for i, prompt in enumerate(["Zr", "Zi", "Cr", "Ci", "range"]):
        steps.append((prompt + " prompt", answered + [a + "\n" for a in s.answers[:i]]))
    picture = answered + [a + "\n" for a in s.answers]
    steps += [
        ("a half-typed answer", answered + ["0.2"]),
        ("wait after the picture", picture),
        ("cross-hair", picture + ["Left", "Up"]),
        ("new range prompt", picture + ["Left", "End"]),
        ("wait after the next view", picture + ["Left", "End", "1\n"]),
    ]
    for program in (ref.X87, ref.SW):
        for where, typed in steps:
            directory = ec.new_directory()
            s.write_palette(directory)
            run = ec.run_program(program, ec.keys(*typed), directory=directory)
            what = "input ends at the %s [%s]" % (where, program)
            expect(run, 2, what)
            ec.check(run.stderr.count("\n") == 1 and run.stderr.endswith("\n"),
                     "%s: want one line on stderr, got %r" % (what, run.stderr))


# (name, arguments, answers Zr Zi Cr Ci range, status of cplane, status of cplane-sw)
OVERFLOW_CASES = [
    ("real path, Zr = 2e19", [], ["2e19", "0", "0", "0", "1"], 3, 3),
    ("real path, Zi = -1.9e19", [], ["0", "-1.9e19", "0", "0", "1"], 3, 3),
    ("real path, Zr = 1.7e19 stays in range", [], ["1.7e19", "0", "0", "0", "1"], 0, 0),
    ("mapping beyond the single range", [], ["0", "0", "3e38", "0", "3.4e38"], 3, 3),
    ("fixed path, Zr = 524288", ["1"], ["524288", "0", "0", "0", "1"], 0, 3),
    ("fixed path, Cr = 4096 at the centre", ["1"], ["0", "0", "4096", "0", "3"], 0, 3),
    ("fixed path, Cr = 4095.99", ["1"], ["0", "0", "4095.99", "0", "0.001"], 0, 0),
    ("fixed path, Cr = 3000 wraps in 32 bits", ["1"], ["0", "0", "3000", "0.5", "0.01"], 0, 0),
    ("fixed path, Zr = 600000.25 keeps its low 32 bits", ["1"], ["600000.25", "0", "0.1", "0", "1"], 0, 3),
    # beyond 2^63 scaled the coprocessor's conversion itself fails: an error report
    ("fixed path, Zr = 2e15", ["1"], ["2e15", "0", "0", "0", "1"], 3, 3),
]


def test_floating_point_overflow_is_status_3():
    failures = []
    for name, args, answers, x87_status, sw_status in OVERFLOW_CASES:
        s = Session("F4", "F1", 8, 0, answers, typed_budget=True)
        for program, status in ((ref.X87, x87_status), (ref.SW, sw_status)):
            view = s.view(program, fixed=bool(args))
            ref_status = 0
            try:  # the reference must agree on which case stops
                for r, c in ec.sample_pixels(view.width, view.height, 50):
                    view.band(r, c)
                view.band(view.height // 2, view.width - 1)
            except ref.ProgramStops:
                ref_status = 3
            run = ec.run_program(program, s.script() + ec.keys("F12", "End"), args)
            what = "%s [%s]" % (name, program)
            try:
                ec.check(ref_status == status, "%s: reference status %d" % (what, ref_status))
                expect(run, status, what)
                if status == 3:
                    report = ERROR_REPORT if program == ref.X87 and args else OVERFLOW_REPORT
                    ec.check(run.stderr.startswith(report) and run.stderr.count("\n") == 1,
                             "%s: stderr %r" % (what, run.stderr))
                else:
                    bands = ec.reference_bands(view, ec.sample_pixels(view.width, view.height, 300))
                    ec.compare_pixels(run.screen(1), s.expected_pixels(bands), what)
            except ec.Failure as failure:
                failures.append(str(failure))
    ec.check(not failures, "\n".join(failures))


def main():
    return ec.run_tests([test_end_at_the_wait_is_status_0, test_input_ending_at_each_wait_is_status_2,
                         test_floating_point_overflow_is_status_3])


if __name__ == "__main__":
    sys.exit(main())
