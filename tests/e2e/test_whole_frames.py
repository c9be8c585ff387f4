"""Every pixel of whole pictures of cplane-sw (whose reference runs at native
double speed) against the reference: no stray point anywhere in the frame,
whichever row engine drew it."""

import sys

import e2e_common as ec
import reference as ref
from session import Session

CASES = [
    # (name, session)
    ("ega 320x200 near the boundary, budget 128",
     Session("F4", "F3", 128, 0, ["0", "0", "-0.7436", "0.1318", "0.05"])),
    ("vga Julia with long orbits, budget 64",
     Session("F7", "F5", 64, 1, ["0", "0", "-0.75", "0.11", "3"])),
]


def test_whole_frames():
    failures = []
    for name, s in CASES:
        bands = ec.full_frame_bands(s.view(ref.SW))
        run = ec.run_program(ref.SW, s.script() + ec.keys("F12", "End"))
        try:
            ec.check(run.status == 0, "%s: status %d, stderr %r" % (name, run.status, run.stderr))
            ec.compare_pixels(run.screen(1), s.expected_pixels(bands), name)
        except ec.Failure as failure:
            failures.append(str(failure))
    ec.check(not failures, "\n".join(failures))


def main():
    return ec.run_tests([test_whole_frames])


if __name__ == "__main__":
    sys.exit(main())
