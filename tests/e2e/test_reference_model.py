"""Checks the reference model itself against hand-derived cases, so that the
golden data of the other scripts rests on a model known to be right."""

import sys

import e2e_common as ec
import reference as ref
from binary_arith import (
    DOUBLE, EXTENDED, SINGLE, parse_single, round_fraction, round_to, shortest_single_text, to_float,
)
from fractions import Fraction


def test_rounding():
    cases = [
        # (exact value, format, expected)
        (Fraction(1) + Fraction(1, 2**24), SINGLE, 1.0),  # tie, to even
        (Fraction(1) + Fraction(3, 2**24), SINGLE, 1.0 + 2**-22),  # tie, to even (up)
        (Fraction(1) + Fraction(1, 2**24) + Fraction(1, 2**60), SINGLE, 1.0 + 2**-23),
        (Fraction(1, 3), DOUBLE, 1 / 3),
        (Fraction(2, 3), DOUBLE, 2 / 3),
        (Fraction(1, 2**149), SINGLE, 2.0**-149),  # smallest subnormal
        (Fraction(1, 2**150), SINGLE, 0.0),  # tie at half the smallest: to even, 0
        (Fraction(3, 2**151), SINGLE, 2.0**-149),
    ]
    for value, fmt, want in cases:
        got = to_float(round_fraction(value, fmt))
        ec.check(got == want, "round %s to %s: %r, want %r" % (value, fmt.name, got, want))
    # Extended keeps 64 bits: 1 + 2^-63 survives, 1 + 2^-64 is a tie to even.
    ec.check(round_to((2**63 + 1, -63), EXTENDED) == (2**63 + 1, -63), "extended keeps 64 bits")
    ec.check(round_to((2**64 + 1, -64), EXTENDED) == (2**63, -63), "extended tie to even")
    ec.check(parse_single("0.1") == 0.100000001490116119384765625, "0.1 as single")
    ec.check(parse_single("-0.7") == -0.699999988079071044921875, "-0.7 as single")


def test_kernel_cases():
    cases = [
        # (zr, zi, cr, ci, budget, real band, fixed band)
        (0, 0, -2, 0, 32, 31, 0),  # the tip: m is exactly 4 every time; fixed S = 2^28
        (0, 0, 1, 0, 32, 2, 1),
        (0, 0, 5.6568603515625, 0, 32, 0, 2),  # fixed: two wrapped sums that do not escape
        (0, 0, 0, 0, 1, 31, 31),
        (0, 0, 0, 0, 32767, 31, 31),
        (0, 0, 0.3, 0.5, -5, 0, 0),
        (0, 0, 0, 0, 0, 31, 31),  # budget 0: the count equals the budget
        (0, 0, 3, 0, 1, 0, 0),
        (0, 0, 0.25, 0, 1, 31, 31),
    ]
    for zr, zi, cr, ci, n, real_band, fixed_band in cases:
        zr, zi, cr, ci = (parse_single(repr(float(v))) for v in (zr, zi, cr, ci))
        for program in (ref.X87, ref.SW):
            got = ref.escape_band(zr, zi, cr, ci, n, program, False)
            ec.check(got == real_band, "real %s c=(%r,%r) n=%d: band %d, want %d" %
                     (program, cr, ci, n, got, real_band))
            got = ref.escape_band(zr, zi, cr, ci, n, program, True)
            ec.check(got == fixed_band, "fixed %s c=(%r,%r) n=%d: band %d, want %d" %
                     (program, cr, ci, n, got, fixed_band))
    ec.check(ref.fixed_convert(-0.00006103515625, 8192, ref.SW) == 0, "truncation toward zero")
    ec.check(ref.fixed_convert(parse_single("-0.7"), 1048576, ref.SW) == -734003, "CR of -0.7")
    ec.check(ref.fixed_convert(5.6568603515625, 1048576, ref.SW) == 5931648, "CR of 5.65686...")


def test_single_rounding_of_m_differs():
    # c = 2 + 2^-20 i from 0: m = 4 + 2^-40 escapes in extended at once; in
    # single it rounds to 4 and the next iterate escapes.
    ci = 2.0**-20
    ec.check(ref.real_count_x87(0.0, 0.0, 2.0, ci, 32) == 0, "x87 escapes at once")
    ec.check(ref.real_count_sw(0.0, 0.0, 2.0, ci, 32) == 1, "sw escapes one later")


def test_bands_of_counts():
    cases = [
        (8, list(range(8)) + [8], [0, 4, 8, 12, 16, 20, 24, 28, 31]),
        (100, [50, 96, 97, 100], [16, 30, 31, 31]),
        (2048, [1500, 2048], [23, 31]),
        (1, [0, 1], [0, 31]),
        (32767, [32767, 32766, 0], [31, 31, 0]),
    ]
    for n, counts, bands in cases:
        got = [ref.band_of_count(c, n) for c in counts]
        ec.check(got == bands, "budget %d: bands %s, want %s" % (n, got, bands))


def test_geometry_table():
    table = [
        (20, 360, 174, "1.6551725"),
        (21, 180, 87, "1.6551725"),
        (4, 160, 100, "1.28"),
        (13, 160, 100, "1.28"),
        (14, 320, 100, "2.56"),
        (16, 320, 175, "1.4628571"),
        (18, 320, 240, "1.0666667"),
    ]
    for mode, col, row, aspect in table:
        for program in (ref.X87, ref.SW):
            v = ref.View(mode, 0, 0.0, 0.0, -0.5, 0.0, 3.0, 64, program)
            got = (v.centre_col, v.centre_row, shortest_single_text(v.aspect))
            ec.check(got == (col, row, aspect), "mode %d %s: %s" % (mode, program, got))
            ec.check(v.point(row, col) == (0.0, 0.0, -0.5, 0.0), "centre pixel maps to the centre")
    v = ref.View(18, 0, 0.0, 0.0, -0.5, 0.0, 3.0, 64, ref.X87)
    ec.check(abs(v.col_value(0) + 2.0) < 1e-6 and abs(v.row_value(0) - 1.2) < 1e-6, "mode 18 corner")


def test_hercules_layout_and_packing():
    ec.check(ref.scan_line_offset(5) == 8282, "row 5 offset")
    ec.check((ref.scan_line_offset(346), ref.scan_line_offset(347)) == (24124, 32316), "row 173 lines")
    ec.check(ref.scan_line_offset(347) + 89 == 32405, "last byte")
    table3 = ref.COLOUR_TABLES[3]
    ec.check(ref.pack_row([table3[b] for b in range(8)] + [0] * 712)[0] == 0xAA, "table 3 bands 0-7")
    spills = [
        # (entries of the first eight dots, byte)
        ([2, 0, 0, 0, 0, 0, 0, 0], 0x00),  # 256 is dropped
        ([0, 0, 0, 2, 0, 0, 0, 0], 0x20),  # dot 3 entry 2 sets the bit of dot 2
        ([0, 0, 0, 0, 0, 0, 0, 3], 0x03),
        ([0, 0, 0, 1, 2, 0, 0, 0], 0x20),  # 16 + 16 carries into bit 5
        ([-1, 0, 0, 0, 0, 0, 0, 0], 0x80),  # 0xFFFF * 128, low 8 bits
        ([0, 0, 0, 0, 0, 0, 0, -1], 0xFF),
    ]
    for entries, byte in spills:
        got = ref.pack_row(entries + [0] * 712)[0]
        ec.check(got == byte, "packing %s: %d, want %d" % (entries, got, byte))
    for t in range(10):
        ec.check(ref.COLOUR_TABLES[t][31] == 0 and len(ref.COLOUR_TABLES[t]) == 32, "table %d" % t)


def test_recentring():
    for program in (ref.X87, ref.SW):
        v = ref.View(18, 0, 0.0, 0.0, -0.5, 0.0, 3.0, 64, program)
        got = ref.recentre(v, 230, 340)
        ec.check(got == (0.0, 0.0, v.col_value(340), v.row_value(230)), "recentre is the pixel's point")
        ec.check(got[2] > -0.5 and got[3] > 0.0, "up raises ci, right raises cr")
        p = [parse_single(t) for t in ("0.1", "0.2", "0.3", "0.4")]
        v = ref.View(21, 1, p[0], p[1], p[2], p[3], 2.0, 64, program)
        zr, zi, cr, ci = ref.recentre(v, 176, 360)
        ec.check((zr, cr, ci) == (p[0], p[2], p[3]), "mode 21 Julia: only zi moves")
        ec.check(abs((p[1] - v.step * v.aspect) - zi) < 1e-7, "two Down: one computed row")
        if program == ref.X87:
            ec.check(zi == v.row_value(v.centre_row + 1), "x87: exactly the next row's value")
    ec.check(ref.dac_to_rgb(0x000A0014) == (81, 0, 40), "DAC 6-bit to 8-bit")


def main():
    ec.run_tests([test_rounding, test_kernel_cases, test_single_rounding_of_m_differs,
                  test_bands_of_counts, test_geometry_table, test_hercules_layout_and_packing,
                  test_recentring])


if __name__ == "__main__":
    sys.exit(main())
