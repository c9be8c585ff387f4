"""Independent reference model of the explorer, for golden data.

Computes, per program ("x87": extended intermediates, only stores round;
"sw": every operation rounded at once, float with float in float, anything
with a double in double), the view geometry, the pixel mapping, the kernel's
band (real and fixed-point paths), the colours shown, the Hercules memory
and the re-centring of the cross-hair.
"""

from binary_arith import (
    DOUBLE, EXTENDED, SINGLE, FloatingPointOverflow, add, from_float, from_int,
    greater, mul, round_fraction, round_to, single, single_or_infinity, sub, to_float,
)
from fractions import Fraction

X87 = "x87"
SW = "sw"
FOUR = from_int(4)
TWO = from_int(2)
POINT_EIGHT = 0.8  # the double-precision constant

# Display modes: width, height.
MODE_SIZES = {
    20: (720, 348),
    21: (360, 174),
    4: (320, 200),
    13: (320, 200),
    14: (640, 200),
    16: (640, 350),
    18: (640, 480),
}


class ProgramStops(Exception):
    """The program ends with a floating-point error report."""


# ---------------------------------------------------------------- kernel

def _ext(v):
    return round_to(v, EXTENDED)


def real_count_x87(zr, zi, cr, ci, n):
    """Real path, every intermediate in extended precision."""
    x, y = from_float(zr), from_float(zi)
    c_r, c_i = from_float(cr), from_float(ci)
    xx, yy = _ext(mul(x, x)), _ext(mul(y, y))
    i = 0
    while i < n:
        try:
            t = round_to(_ext(add(_ext(sub(xx, yy)), c_r)), SINGLE)
            xy2 = _ext(mul(x, y))
            xy2 = (xy2[0], xy2[1] + 1)  # times 2.0, exact
            y = round_to(_ext(add(xy2, c_i)), DOUBLE)
        except FloatingPointOverflow:
            raise ProgramStops("overflow") from None
        x = t
        xx, yy = _ext(mul(x, x)), _ext(mul(y, y))
        if greater(_ext(add(xx, yy)), FOUR):
            return i
        i += 1
    return i


def real_count_sw(zr, zi, cr, ci, n):
    """Real path, each operation rounded to double; m rounded to single."""
    x, y = zr, zi
    i = 0
    while i < n:
        try:
            t = single(((x * x) - (y * y)) + cr)
        except FloatingPointOverflow:
            raise ProgramStops("overflow") from None
        y = ((x * y) * 2.0) + ci
        x = t
        if single_or_infinity((x * x) + (y * y)) > 4.0:
            return i
        i += 1
    return i


def _s32(v):
    return ((v + 0x80000000) & 0xFFFFFFFF) - 0x80000000


def fixed_convert(value, scale, program):
    """T(value * scale): truncation toward zero, low 32 bits."""
    t = int(value * scale)  # exact product (a power of two), truncated
    limit = 2**63 if program == X87 else 2**32
    if abs(t) >= limit:
        raise ProgramStops("overflow")
    return _s32(t)


def fixed_count(zr, zi, cr, ci, n, program=SW):
    x = fixed_convert(zr, 8192, program)
    y = fixed_convert(zi, 8192, program)
    c_r = fixed_convert(cr, 1048576, program)
    c_i = fixed_convert(ci, 1048576, program)
    i = 0
    while i < n:
        xx = _s32(x * x)
        yy = _s32(y * y)
        nx = _s32((_s32(xx - yy) >> 6) + c_r) >> 7
        p2 = _s32(_s32(x * y) << 1)
        ny = _s32((p2 >> 6) + c_i) >> 7
        x, y = nx, ny
        s = _s32(_s32(x * x) + _s32(y * y))
        if (s >> 26) > 3:
            return i
        i += 1
    return i


def band_of_count(count, n):
    if n < 0:
        return 0
    if n == 0:
        return 31  # no iteration runs: the count equals the budget
    b = (count * 32) // n
    return 31 if b > 31 else b


def escape_band(zr, zi, cr, ci, n, program, fixed):
    if fixed:
        count = fixed_count(zr, zi, cr, ci, n, program)
    elif program == X87:
        count = real_count_x87(zr, zi, cr, ci, n)
    else:
        count = real_count_sw(zr, zi, cr, ci, n)
    return band_of_count(count, n)


# ---------------------------------------------------------------- geometry

def view_step(range_, width, program):
    if program == X87:
        q = round_fraction(Fraction(range_) / width, EXTENDED)
        return to_float(round_to(q, SINGLE))
    return single(range_ / width)


def view_aspect(width, height, program):
    if program == X87:
        p = _ext(mul(from_int(width), from_float(POINT_EIGHT)))
        q = round_fraction(Fraction(*_as_ratio(p)) / height, EXTENDED)
        return to_float(round_to(q, SINGLE))
    return single((width * POINT_EIGHT) / height)


def _as_ratio(v):
    m, e = v
    return (m << e, 1) if e >= 0 else (m, 1 << -e)


class View:
    """One view as the view loop derives it."""

    def __init__(self, mode, plane, zr, zi, cr, ci, range_, iterations, program, fixed=False, size=None):
        """size: (width, height) of a picture of the view at another size than
        the mode's, with the same mapping (a poster)."""
        self.mode, self.plane = mode, plane
        self.zr, self.zi, self.cr, self.ci = zr, zi, cr, ci
        self.range, self.iterations = range_, iterations
        self.program, self.fixed = program, fixed
        self.width, self.height = size or MODE_SIZES[mode]
        self.step = view_step(range_, self.width, program)
        self.aspect = view_aspect(self.width, self.height, program)
        self.centre_col = self.width // 2
        self.centre_row = self.height // 2

    def row_value(self, row):
        """The vertical value of a row: vc - ((d * step) * aspect)."""
        vc = self.ci if self.plane == 0 else self.zi
        return offset_down(vc, row - self.centre_row, self.step, self.aspect, self.program)

    def col_value(self, col):
        """The horizontal value of a column: (e * step) + hc."""
        hc = self.cr if self.plane == 0 else self.zr
        return offset_right(hc, col - self.centre_col, self.step, self.program)

    def point(self, row, col):
        """(zr, zi, cr, ci) handed to the kernel for a pixel."""
        v, h = self.row_value(row), self.col_value(col)
        if self.plane == 0:
            return (self.zr, self.zi, h, v)
        return (h, v, self.cr, self.ci)

    def band(self, row, col):
        zr, zi, cr, ci = self.point(row, col)
        return escape_band(zr, zi, cr, ci, self.iterations, self.program, self.fixed)


def offset_down(centre, d, step, aspect, program):
    if program == X87:
        p = _ext(mul(_ext(mul(from_int(d), from_float(step))), from_float(aspect)))
        return _store_single(_ext(sub(from_float(centre), p)))
    return _single_or_stop(centre - single(single(d * step) * aspect))


def offset_right(centre, e, step, program):
    if program == X87:
        p = _ext(mul(from_int(e), from_float(step)))
        return _store_single(_ext(add(p, from_float(centre))))
    return _single_or_stop(single(e * step) + centre)


def _store_single(v):
    try:
        return to_float(round_to(v, SINGLE))
    except FloatingPointOverflow:
        raise ProgramStops("overflow") from None


def _single_or_stop(f):
    try:
        return single(f)
    except FloatingPointOverflow:
        raise ProgramStops("overflow") from None


# ---------------------------------------------------------------- re-centring

def cross_grid(mode):
    """(cross_height, cross_width) of the cross-hair grid."""
    w, h = MODE_SIZES[mode]
    return (2 * h, 2 * w) if mode == 21 else (h, w)


def recentre(view, cross_row, cross_col):
    """The new (zr, zi, cr, ci) after End with the cross-hair at a grid position."""
    if view.mode == 21:
        r0, c0 = 2 * view.centre_row, 2 * view.centre_col
    else:
        r0, c0 = view.centre_row, view.centre_col
    dr, dc = cross_row - r0, cross_col - c0
    vc = view.ci if view.plane == 0 else view.zi
    hc = view.cr if view.plane == 0 else view.zr
    if view.mode != 21:
        v = offset_down(vc, dr, view.step, view.aspect, view.program)
        h = offset_right(hc, dc, view.step, view.program)
    elif view.program == X87:
        s = (from_float(view.step)[0], from_float(view.step)[1] - 1)  # step / 2.0, exact
        p = _ext(mul(_ext(mul(from_int(dr), s)), from_float(view.aspect)))
        v = _store_single(_ext(sub(from_float(vc), p)))
        h = _store_single(_ext(add(_ext(mul(from_int(dc), s)), from_float(hc))))
    else:
        s = view.step / 2.0  # a double: the constant 2.0 is double
        v = _single_or_stop(vc - ((dr * s) * view.aspect))
        h = _single_or_stop((dc * s) + hc)
    if view.plane == 0:
        return (view.zr, view.zi, h, v)
    return (h, v, view.cr, view.ci)


# ---------------------------------------------------------------- colours

COLOUR_TABLES = [
    # 0: VGA
    [1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15, 0],
    # 1: VGA
    [1, 1, 2, 2, 3, 4, 5, 6, 7, 9, 9, 10, 10, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15, 0],
    # 2: VGA
    [1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 5, 6, 7, 9, 10, 10, 11, 11, 12, 12, 12, 13, 13, 14, 14, 14, 15, 15, 0],
    # 3: Hercules
    [1, 0] * 16,
    # 4: Hercules
    [1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0],
    # 5: CGA
    [1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3, 3, 0],
    # 6: CGA
    [1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 0],
    # 7: EGA
    [1, 1, 1, 1, 1, 12, 12, 9, 9, 9, 11, 11, 11, 14, 14, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 0],
    # 8: EGA
    [1, 1, 1, 1, 1, 2, 2, 2, 9, 9, 10, 10, 12, 12, 12, 11, 11, 14, 14, 11, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15, 0],
    # 9: EGA
    [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 10, 10, 9, 10, 14, 14, 11, 14, 14, 11, 14, 14, 11, 15, 15, 0],
]

VGA_PALETTE_SETS = [
    # set 0: black, blues, blue-greens, green, yellows (0x00BBGGRR)
    [0x00000000, 0x00140000, 0x001C0000, 0x00280000, 0x00300000, 0x00370000, 0x003F0000, 0x00321400,
     0x00281E00, 0x002D2800, 0x001E3700, 0x00003F00, 0x000A3F28, 0x000A3C32, 0x00003F3F, 0x001E3F3F],
    # set 1: black, dark reds, reds, oranges, yellows
    [0x00000000, 0x000A0014, 0x000A0019, 0x0005001E, 0x00050023, 0x00000028, 0x00000032, 0x00000037,
     0x0000003F, 0x000A143E, 0x000A1E3C, 0x00002D38, 0x00003238, 0x00003A3C, 0x00003F3F, 0x001E3F3F],
]

EGA_COLOURS = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]

CGA_COLOURS = [
    [0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF],  # after the mode change
    [0x000000, 0x55FF55, 0xFF5555, 0xFFFF55],  # after select_cga_palette(2)
]


def dac_to_rgb(value):
    """A 0x00BBGGRR VGA entry with 6-bit components as 8-bit (r, g, b)."""
    r, g, b = value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF
    return tuple((c * 255 + 31) // 63 for c in (r, g, b))


def rgb(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def shown_colours(mode, vga_set=0, cga_alt=0):
    """The colours shown for the indices of a mode, as (r, g, b) tuples."""
    if mode == 18:
        return [dac_to_rgb(v) for v in VGA_PALETTE_SETS[vga_set]]
    if mode == 4:
        return [rgb(v) for v in CGA_COLOURS[cga_alt]]
    if mode in (13, 14, 16):
        return [rgb(v) for v in EGA_COLOURS]
    return [(0, 0, 0), (255, 255, 255)]


def pixel_index(mode, entry):
    """The colour index set_colour leaves for a table entry (clamped)."""
    highest = 3 if mode == 4 else 15
    return highest if entry < 0 or entry > highest else entry


# ---------------------------------------------------------------- Hercules

def scan_line_offset(s):
    return (s // 4) * 90 + (s % 4) * 8192


def pack_row(entries):
    """90 bytes from 720 table entries, each multiplied by its dot's weight."""
    out = []
    for b in range(90):
        total = 0
        weight = 128
        for k in range(8):
            total = (total + (entries[8 * b + k] & 0xFFFF) * weight) & 0xFFFF
            weight >>= 1
        out.append(total & 0xFF)
    return out


def hercules_row_entries(bands, mode, table):
    """The RowBuffer entries of one row turned into table entries (720 dots)."""
    if mode == 21:
        bands = [b for b in bands for _ in (0, 1)]
    return [table[b] for b in bands]


def bytes_to_dots(row_bytes):
    return [(byte >> (7 - k)) & 1 for byte in row_bytes for k in range(8)]


# ---------------------------------------------------------------- dialogue texts

MODE_MENU = (
    "\f\n\n\n\t\tSELECT GRAPHICS MODE"
    "\n\n\n\tF1 for the Hercules compatible monographics mode"
    "\n\n\tF2 for a fast, coarse Hercules mode"
    "\n\n\tF3 for the 320 by 200 CGA mode"
    "\n\n\tF4 for the 320 by 200 EGA mode"
    "\n\n\tF5 for the 640 by 200 EGA mode"
    "\n\n\tF6 for the 640 by 350 extended EGA mode"
    "\n\n\tF7 for the 640 by 480 VGA mode"
)

PALETTE_BLOCKS = {
    "vga": "\n\n\n\tF1 thru F6 for different palettes for VGA"
           "\n\n\tThe odd numbers are the spectral reverse of the even numbers"
           "\n\n\tF9 allows the user to load a palette using the odd spectrum"
           "\n\n\tF10 allows the user to load a palette using the even spectrum",
    "ega": "\n\n\n\tF1 thru F3 for different palettes for EGA"
           "\n\n\tF10 allows the user to load a palette",
    "cga": "\n\n\n\tF1 thru F4 for different palettes for CGA"
           "\n\n\tF3 and F4 use different basic colors from F1 and F2"
           "\n\n\tF9 allows the user to load a palette using the F1/F2 colors"
           "\n\n\tF10 allows the user to load a palette using the F3/F4 colors",
    "hercules": "\n\n\tF1 and F2 are for Hercules"
                "\n\n\tF10 allows the user to load a palette",
}


def palette_menu(mode):
    block = "vga" if mode == 18 else "cga" if mode == 4 else "hercules" if mode > 19 else "ega"
    return "\f\n\n\n\t\tSELECT PALETTE" + PALETTE_BLOCKS[block]


PALETTE_FILE_PROMPT = "\f\n\n\n\tEnter palette file name  "

RESOLUTION_MENU = (
    "\f\n\n\n\t\tSELECT RESOLUTION"
    "\n\n\n\tF1 for 32 iterations (fast, low resolution)"
    "\n\n\tF2 for 64 iterations (slower, medium resolution)"
    "\n\n\tF3 for 128 iterations (slowest, high resolution)"
    "\n\n\tF4 to set your own iteration count"
)

ITERATION_PROMPT = "\f\n\n\n\n\tEnter iterations desired, a power of 2, 8 or greater recommended\n\n\t\t"

COORDINATES_MENU = (
    "\f\n\n\n\t\tSELECT COORDINATES"
    "\n\n\n\tF1 Cr Ci (Mandelbrot)"
    "\n\n\tF2 Zr Zi (Julia)"
)

PARAMETER_PROMPTS = [
    "\f\n\n\n\tEnter real Zr variable ",
    "\n\tEnter imaginary Zi variable ",
    "\n\tEnter real Cr constant ",
    "\n\tEnter imaginary Ci constant ",
    "\n\tEnter range ",
]


def parameter_report(zr, zi, cr, ci):
    return ("\f\n\n\n\tThe parameters of the central pixel are:"
            "\n\n\t\tZr = %f\n\n\t\tZi = %f\n\n\t\tCr = %f\n\n\t\tCi = %f"
            "\n\n\n\n\tEnter range " % (zr, zi, cr, ci))


def text_screen(stream):
    """The 80 x 25 text screen after the text written since the last form
    feed: tab stops every 8 columns, "\\n" starts a line, scrolling at the
    bottom. Returned as a print shows it: 25 lines, trailing blanks removed."""
    stream = stream[stream.rfind("\f") + 1:]
    lines = [[" "] * 80 for _ in range(25)]
    row = col = 0
    for ch in stream:
        if ch == "\n":
            row, col = row + 1, 0
        elif ch == "\t":
            col = min(79, (col // 8 + 1) * 8)
            continue
        else:
            lines[row][col] = ch
            col += 1
            if col == 80:
                row, col = row + 1, 0
        if row == 25:
            lines = lines[1:] + [[" "] * 80]
            row = 24
    return "".join("".join(line).rstrip() + "\n" for line in lines)
