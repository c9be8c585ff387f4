"""Exact binary floating-point arithmetic on dyadic rationals.

A value is a pair (m, e) of Python ints meaning m * 2**e.  Every operation is
exact; `round_to` then rounds to a binary format (round to nearest, ties to
even, gradual underflow), so any order of evaluation and any sequence of
roundings can be reproduced bit for bit: the x87 extended format (64-bit
significand), IEEE double and IEEE single.
"""

import math
import struct
from fractions import Fraction


class FloatingPointOverflow(Exception):
    """A value stored into a format whose range it exceeds."""


class Format:
    def __init__(self, name, precision, emin, emax):
        self.name = name
        self.precision = precision
        self.emin = emin
        self.emax = emax


SINGLE = Format("single", 24, -126, 127)
DOUBLE = Format("double", 53, -1022, 1023)
EXTENDED = Format("extended", 64, -16382, 16383)

ZERO = (0, 0)


def round_to(v, fmt):
    """Rounds v to fmt; raises FloatingPointOverflow beyond its range."""
    m, e = v
    if m == 0:
        return ZERO
    a = -m if m < 0 else m
    length = a.bit_length()
    lsb = max(e + length - fmt.precision, fmt.emin - fmt.precision + 1)
    if lsb > e:
        shift = lsb - e
        q = a >> shift
        rem = a - (q << shift)
        half = 1 << (shift - 1)
        if rem > half or (rem == half and (q & 1)):
            q += 1
        a, e = q, lsb
        if a == 0:
            return ZERO
    if e + a.bit_length() - 1 > fmt.emax:
        raise FloatingPointOverflow(fmt.name)
    return (-a if m < 0 else a, e)


def mul(x, y):
    return (x[0] * y[0], x[1] + y[1])


def add(x, y):
    if x[0] == 0:
        return y
    if y[0] == 0:
        return x
    if x[1] < y[1]:
        return (x[0] + (y[0] << (y[1] - x[1])), x[1])
    return ((x[0] << (x[1] - y[1])) + y[0], y[1])


def neg(x):
    return (-x[0], x[1])


def sub(x, y):
    return add(x, neg(y))


def greater(x, y):
    """x > y, exactly."""
    d = sub(x, y)
    return d[0] > 0


def from_int(i):
    return (i, 0)


def from_float(f):
    """The exact value of a Python float (an IEEE double)."""
    n, d = f.as_integer_ratio()
    return (n, -(d.bit_length() - 1))


def to_float(v):
    """A value representable as a double, as a Python float."""
    return math.ldexp(v[0], v[1])


def to_fraction(v):
    m, e = v
    return Fraction(m * 2**e) if e >= 0 else Fraction(m, 2**-e)


def round_fraction(q, fmt):
    """Correctly rounds an exact rational to fmt."""
    q = Fraction(q)
    if q == 0:
        return ZERO
    num, den = abs(q.numerator), q.denominator
    # Enough quotient bits that the rounding position lies above a sticky bit.
    k = max(0, fmt.precision + 4 - (num.bit_length() - den.bit_length()))
    a, r = divmod(num << k, den)
    m = (a << 1) | (1 if r else 0)
    if q < 0:
        m = -m
    return round_to((m, -k - 1), fmt)


def parse_single(text):
    """A decimal text read into a single-precision real, correctly rounded."""
    return to_float(round_fraction(Fraction(text), SINGLE))


def single(f):
    """Rounds a double to single precision (as a store does); overflow raises."""
    try:
        return struct.unpack("<f", struct.pack("<f", f))[0]
    except OverflowError:
        raise FloatingPointOverflow("single") from None


def single_or_infinity(f):
    """Rounds a double to single precision; beyond the range gives infinity."""
    try:
        return struct.unpack("<f", struct.pack("<f", f))[0]
    except OverflowError:
        return math.copysign(math.inf, f)


def shortest_single_text(f):
    """The shortest decimal text that reads back as the single f."""
    for digits in range(1, 10):
        text = "%.*g" % (digits, f)
        if parse_single(text) == f:
            return text
    return repr(f)
