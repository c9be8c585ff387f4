"""Prints that carry their view: a print's text chunks hold the view and a key
script; the script, run headless with the argument the print names, writes the
same print pixel for pixel. The views include one reached with the cross-hair,
whose parameters are checked against the independent reference, and
fixed-point views that need the argument 1. Skipped when prints carry no text
chunks."""

import os
import struct
import sys
import zlib

import e2e_common as ec
import png_read
import reference as ref
from binary_arith import parse_single
from session import Session

MANDELBROT, JULIA = 0, 1


def text_chunks(path):
    """{keyword: text} of a PNG's tEXt, zTXt and iTXt chunks."""
    with open(path, "rb") as f:
        data = f.read()
    chunks, at = {}, 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind not in (b"tEXt", b"zTXt", b"iTXt"):
            continue
        keyword, rest = body.split(b"\0", 1)
        if kind == b"tEXt":
            text = rest.decode("latin-1")
        elif kind == b"zTXt":
            text = zlib.decompress(rest[1:]).decode("latin-1")
        else:
            compressed, rest = rest[0], rest[2:]
            _, _, rest = rest.split(b"\0", 2)
            text = (zlib.decompress(rest) if compressed else rest).decode("utf-8")
        chunks[keyword.decode("latin-1")] = text
    return chunks


def print_path(run, number=1):
    return os.path.join(run.directory, "screen-%03d.png" % number)


def view_fields(chunks):
    """The "cplane view" chunk as {name: value}."""
    return dict(item.split("=", 1) for item in chunks.get("cplane view", "").split())


def replay(program, chunks):
    """Runs the print's keys headless, with its argument; returns the run."""
    args = [chunks["cplane argument"]] if "cplane argument" in chunks else []
    return ec.run_program(program, b"", args, env_extra={"CPLANE_KEYS": chunks["CPLANE_KEYS"]})


def same_print(first, again, what):
    a, b = png_read.read_png(print_path(first)), png_read.read_png(print_path(again))
    ec.check((a.width, a.height) == (b.width, b.height), "%s: sizes differ" % what)
    ec.check(a.palette == b.palette, "%s: palettes differ" % what)
    bad = [(r, c) for r in range(a.height) for c in range(a.width) if a.rows[r][c] != b.rows[r][c]]
    ec.check(not bad, "%s: %d pixels differ, first %s" % (what, len(bad), bad[:8]))


# (name, session, fixed point, keys after the dialogue up to F12, cross-hair (row, col) or None)
CASES = [
    ("vga Mandelbrot, re-centred with the cross-hair",
     Session("F7", "F2", 64, MANDELBROT, ["0", "0", "-0.5", "0", "3"]), False,
     ["Up"] + ["Up"] * 37 + ["Right"] * 71 + ["End", "0.37\n"], (203, 391)),
    ("coarse hercules Julia, fixed point, re-centred half a pixel off",
     Session("F2", "F1", 64, JULIA, ["0", "0", "-0.4", "0.6", "3"]), True,
     ["Up", "Down", "Right", "Right", "Right", "End", "1.7\n"], (175, 363)),
    ("ega 320x200, fixed point, typed budget",
     Session("F4", "F2", 100, MANDELBROT, ["0.25", "-0.125", "-0.6", "0.2", "2.5"]), True, [], None),
]


def has_chunks():
    s = CASES[0][1]
    run = ec.run_program(ref.SW, s.script() + ec.keys("F12", "End"))
    ec.check(run.status == 0, "status %d, stderr %r" % (run.status, run.stderr))
    return bool(text_chunks(print_path(run)))


def test_prints_redraw_their_view():
    failures = []
    for name, s, fixed, keys, cross in CASES:
        for program in (ref.X87, ref.SW):
            what = "%s [%s]" % (name, program)
            try:
                args = ["1"] if fixed else []
                first = ec.run_program(program, s.script() + ec.keys(*keys, "F12", "End"), args)
                ec.check(first.status == 0, "%s: status %d, stderr %r" % (what, first.status, first.stderr))
                chunks = text_chunks(print_path(first))
                ec.check("CPLANE_KEYS" in chunks, "%s: no CPLANE_KEYS in %s" % (what, sorted(chunks)))
                ec.check(chunks.get("Software") == ("cplane" if program == ref.X87 else "cplane-sw"),
                         "%s: Software %r" % (what, chunks.get("Software")))
                ec.check(chunks.get("cplane argument") == ("1" if fixed else None),
                         "%s: cplane argument %r" % (what, chunks.get("cplane argument")))
                fields = view_fields(chunks)
                ec.check(fields.get("mode") == str(s.mode) and fields.get("iterations") == str(s.budget),
                         "%s: cplane view %r" % (what, chunks.get("cplane view")))
                if cross is not None:
                    centre = ref.recentre(s.view(program, fixed), *cross)
                    got = tuple(parse_single(fields[k]) for k in ("zr", "zi", "cr", "ci"))
                    ec.check(got == tuple(centre), "%s: view %s, reference centre %s" % (what, got, centre))
                again = replay(program, chunks)
                ec.check(again.status == 0, "%s: replay status %d, stderr %r" % (what, again.status, again.stderr))
                same_print(first, again, what)
                ec.check(text_chunks(print_path(again)) == chunks, "%s: the replay's print text differs" % what)
            except ec.Failure as failure:
                failures.append(str(failure))
    ec.check(not failures, "\n".join(failures))


def main():
    ec.parse_arguments()
    if not has_chunks():
        print("skipped: screen prints carry no text chunks in this build")
        return 0
    return ec.run_tests([test_prints_redraw_their_view])


if __name__ == "__main__":
    sys.exit(main())
