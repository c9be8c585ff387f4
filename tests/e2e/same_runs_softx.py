"""cplane on the software extended type (cplane-softx, built for the tests
only) runs as cplane does: for each key script both run headless, and their
exit status, text output, messages and every file they write (the screen
prints, byte for byte) must be the same. One view is one where cplane-sw draws
a different picture, so the extended rule is really exercised."""

import argparse
import os
import sys

import e2e_common as ec
import reference as ref

SOFTX = "softx"

# (what, key script, arguments, whether cplane-sw's print must differ)
CASES = [
    ("whole set, VGA, budget 64",
     ec.keys("F7", "F1", "F2", "F1", "0\n0\n-0.5\n0\n3\n", "F12", "End"), (), False),
    # m = cr^2 + ci^2 lies just above 4 around c = 1.9355 + 0.5i: cplane's
    # extended sum escapes where cplane-sw's, rounded to float, does not.
    ("where the rules differ, EGA, budget 32",
     ec.keys("F4", "F1", "F1", "F1", "0\n0\n1.9354839\n0.5\n0.00002\n", "F12", "End"), (), True),
    ("Julia, Hercules, a re-centring with the cross-hair",
     ec.keys("F1", "F1", "F4", "200\n", "F2", "-0.2\n0.1\n-0.8\n0.156\n2.5\n", "Up", "Right", "Right", "Up",
             "End", "0.8\n", "F12", "End"), (), False),
    ("near the cusp, CGA, budget 2000",
     ec.keys("F3", "F1", "F4", "2000\n", "F1", "0\n0\n0.2501\n0\n0.0002\n", "F12", "End"), (), False),
    ("coarse Hercules, cross-hair at the edge",
     ec.keys("F2", "F2", "F2", "F1", "0.1\n0\n-1\n0.3\n0.5\n", "Left", "Left", "Down", "End", "0.1\n", "F12", "End"),
     (), False),
    ("a start value whose store overflows",
     ec.keys("F7", "F1", "F1", "F1", "2e19\n0\n0\n0\n1\n"), (), False),
    ("fixed point", ec.keys("F5", "F2", "F2", "F1", "0\n0\n-0.7\n0.2\n1.5\n", "F12", "End"), ("1",), False),
]


def files_of(directory):
    out = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            out[name] = f.read()
    return out


def same_run(what, script, args, sw_differs):
    def test():
        # The software type is slow without optimisation (the sanitizer build): room for it.
        runs = {p: ec.run_program(p, script, args, env_extra={"CPLANE_THREADS": "4"}, what=what, timeout=900)
                for p in (ref.X87, SOFTX)}
        x87, soft = runs[ref.X87], runs[SOFTX]
        for run in (x87, soft):  # the messages name the run's own directory
            run.stderr = run.stderr.replace(run.directory, "DIR")
        ec.check((soft.status, soft.stdout, soft.stderr) == (x87.status, x87.stdout, x87.stderr),
                 "%s: cplane-softx ended %d with %r, cplane %d with %r" %
                 (what, soft.status, soft.stderr, x87.status, x87.stderr))
        x87_files, soft_files = files_of(x87.directory), files_of(soft.directory)
        ec.check(sorted(soft_files) == sorted(x87_files),
                 "%s: files %s, cplane's %s" % (what, sorted(soft_files), sorted(x87_files)))
        for name in x87_files:
            ec.check(soft_files[name] == x87_files[name], "%s: %s differs from cplane's" % (what, name))
        if sw_differs:
            sw = ec.run_program(ref.SW, script, args, what=what)
            ec.check(files_of(sw.directory) != x87_files, "%s: cplane-sw draws the same print" % what)
    test.__name__ = "same_as_cplane: " + what
    return test


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cplane-softx", required=True)
    known, _ = parser.parse_known_args()
    ec.PROGRAMS[SOFTX] = known.cplane_softx
    tests = [same_run(*case) for case in CASES]
    # run_tests fills the other programs from --cplane and --cplane-sw
    sys.exit(ec.run_tests(tests))
