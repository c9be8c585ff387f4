"""Keys typed ahead while a picture is drawn (CPLANE_KEYS' + mark): the stop
key ends the drawing after the row in progress; other keys are used up by the
row polls."""

import sys

import e2e_common as ec
import reference as ref
from session import Session


def notation(script):
    """A byte key script as one quoted CPLANE_KEYS item."""
    return '"' + "".join("\\x%02x" % b for b in script) + '"'


# (name, session, key typed ahead, computed rows drawn: None for all)
CASES = [
    ("S in mode 18", Session("F7", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"]), "S", 1),
    ("s in mode 20", Session("F1", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"]), "s", 1),
    ("S in mode 21", Session("F2", "F2", 32, 1, ["0", "0", "-0.4", "0.6", "3"]), "S", 1),
    ("Delete stops a row later", Session("F4", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"]), "Del", 2),
    ("an arrow is used up by the polls", Session("F3", "F1", 32, 0, ["0", "0", "-0.5", "0", "3"]), "Up", None),
]


def test_keys_typed_ahead():
    failures = []
    for (name, s, key, rows), program in [(c, p) for c in CASES for p in (ref.X87, ref.SW)]:
        view = s.view(program)
        drawn = view.height if rows is None else rows
        pixels = [(r, c) for r in range(drawn) for c in range(view.width)] if rows else \
            ec.sample_pixels(view.width, view.height, 500)
        expected = s.expected_pixels(ec.reference_bands(view, pixels))
        if rows is not None:  # everything below the drawn rows stays cleared
            scale = 2 if s.mode == 21 else 1
            width = 720 if s.mode >= 20 else view.width
            height = 348 if s.mode >= 20 else view.height
            expected.update({(y, x): 0 for y in range(drawn * scale, height) for x in range(width)})
        keys_text = "%s +%s F12 End" % (notation(s.script()), key)
        run = ec.run_program(program, b"", env_extra={"CPLANE_KEYS": keys_text})
        try:
            ec.check(run.status == 0, "%s: status %d, stderr %r" % (name, run.status, run.stderr))
            ec.compare_pixels(run.screen(1), expected, "%s [%s]" % (name, program))
        except ec.Failure as failure:
            failures.append(str(failure))
    ec.check(not failures, "\n".join(failures))


def main():
    return ec.run_tests([test_keys_typed_ahead])


if __name__ == "__main__":
    sys.exit(main())
