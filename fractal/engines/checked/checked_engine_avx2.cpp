// cplane's real-path row engine on AVX2: 4 lanes of doubles, each iteration
// computed in double precision and checked, lane by lane, to be exactly the
// extended-precision result; a lane whose check fails does that iteration on
// the coprocessor, in long double, as the kernel does. Nothing here uses an
// inline function shared with baseline code.
//
// The state of a lane is x, y and fl(y*y); the escape test's m of one
// iteration is formed again as the next one needs it, by one fused operation.
//
// With x a float value and y a double (u = 2^-53 for double, 2^-64 extended),
// and y either 0 or at least 2^-500 in magnitude (else the lane falls back), so
// that no product below underflows and every error is relative:
//
// Where ci is a float other than 0, every y of the orbit is 0 or at least
// 2^-228 in magnitude, so the engine tests y only on rows with a ci of 0 (on
// most rows of a view none, as ci is the row's or the view's constant). The
// start y is a float. From such a y, where |2xy| < |ci| / 2 the new y is near
// 2xy + ci, above |ci| / 2 >= 2^-150; otherwise |2xy| >= 2^-150, 2xy is a
// multiple of 2 ulp24(x) ulp53(y) > 2^-77 |2xy|, so round64(2xy) is a multiple
// of 2^-214 and so is ci (a float): round64(2xy) + ci, its round64 and its
// round53 are 0 or at least 2^-214.
//
// t = float(((x*x) - (y*y)) + cr). x*x is exact in double; yy = fl(y*y);
//   td = fl(fma(x, x, -yy) + cr) = fl(fl(x*x - yy) + cr). Both computations
//   make three roundings, each within u of a result below M = x^2 + y^2 + |cr|
//   (to (1+u)^3), so td lies within 3.01 * 2^-53 M of the extended value. A
//   bound e of at least 2^-50 M (1 - 2^-52) is twice that at least and at
//   least ulp(td) (or 0 when all is exactly 0): fl(td - e) and fl(td + e)
//   enclose the extended value, and when both round to the same float (bit for
//   bit: -0 is not +0), so does it, rounding to float being monotone.
//   - A first iteration takes e = fma(fl(x*x + yy), 2^-50, |cr| * 2^-50),
//     which is fl(fl(x*x + yy) + |cr|) * 2^-50, scaling by a power of two
//     commuting with rounding.
//   - Every later iteration starts from an iterate that did not escape, whose
//     m = fl(x*x + yy) was at most 4 + 2^-48, so x^2 + y^2 <= (4 + 2^-48)
//     (1 + 2^-51) < 4 + 2^-47, and it takes the lane's constant
//     e = fl(|cr| + (4 + 2^-46)) * 2^-50, at least 2^-50 M (1 - 2^-53).
//   e larger than needed only makes the check stricter; it fails where td lies
//   within e of a midpoint between floats, for |t| near 1/2 about once in 2^24
//   iterations.
//
// y' = double(((x*y)*2) + ci) = round53(round64(round64(2xy) + ci)).
//   The quick check: v = 2xy + ci exactly and y_q = fma(x2, y, ci) = round53(v);
//   the residue v - y_q is formed as below. q is half the smaller of y_q's two
//   gaps: the exponent bits of fl(y_q * (1 - 2^-53) * 2^-53), which scaling by
//   2^-53 leaves exact and the factor 1 - 2^-53 lowers by one only at a power
//   of two, where the gap below is half the gap above (q is 0 where that
//   product is subnormal, which only makes the check stricter). With L = 1 - 2^-11 (1 + 2^-20) and
//   c = 2^-64 (1 + 2^-20), then y' = y_q where the lane passes:
//   - The kernel's first round64 moves 2xy by at most 2^-64 |2xy|; this is all
//     of the error where 2xy and ci nearly cancel, and then it may move y' by
//     many of its ulps.
//   - Its second round64 moves w = round64(2xy) + ci by at most half the
//     spacing of 64-bit values where w lies. With y_q in [2^E, 2^(E+1)) and
//     v within q of it, w lies in the same binade, or just below 2^E when
//     y_q = 2^E: there that half spacing is 2^(E-64) = 2^-11 q, or 2^(E-65) =
//     2^-11 q with q = 2^(E-54). (For y_q = 2^E and v above it the spacing is
//     2^(E-64) = 2^-10 q, but the boundary above lies 2q - |residue| away, so
//     passing leaves more than 2^-10 q there.) This is all of the error where
//     ci dominates, and then w may land on the midpoint itself, which goes to
//     even.
//   The lane passes where fl(fl(q L - |residue|) - |d| c) >= 0 (two fused
//   operations; a result's sign is the exact value's sign, and a difference of
//   equal values is +0), that is where fl(q L - |residue|) >= |d| c exactly,
//   d = fl(ci - y_q) (below). Passing means q - |residue| exceeds
//   2^-11 (1 + 2^-20) q + 2^-64 (1 + 2^-20) |d| (q L is exact, q being a power
//   of two; the fused subtraction rounds once), more than both movements and
//   the residue's own error together: no boundary of double lies between v and
//   the value the kernel rounds to double.
//   The residue is formed as fl(2xy + d) + d_error, with d = fl(ci - y_q) and
//   ci - y_q = d + d_error by TwoSum (exact for any doubles): 2xy + ci - y_q =
//   (2xy + d) + d_error exactly, the fused operation and the addition round
//   once each, below 2^-52 of the residue and 2^-53 of d_error (which is at
//   most 2^-53 |d|), inside the factors 1 + 2^-20 of q and c; and the margin
//   takes |d| for |2xy| = |y_q - ci + residue|, at most |d| (1 + 2^-53) + q.
//   Where every ci of the row is at least 2^-25 in magnitude, TwoSum shrinks to
//   d_error = -(y_q + (d - ci)): for |y_q| <= 4, of exponent E <= 2 and
//   U = 2^(E - 52) its ulp, the float ci (exponent at least -25) is a multiple
//   of 2U. Where |ci| >= |y_q| this is Fast2Sum. Otherwise ci - y_q, a
//   multiple of U, is a double (d_error = 0 and both operations exact) unless
//   its magnitude reaches 2^(E + 1), which with |ci| < |y_q| needs opposite
//   signs; then d, below 2^(E + 2), is a multiple of 2U, d - ci = y_q - d_error
//   is a multiple of 2U not above 2^(E + 1) in magnitude, a double, and
//   y_q + (d - ci) = -d_error, a multiple of U of at most U, is exact. A lane
//   with |y_q| > 4 escapes (m > 16) whatever its y' is.
//   Where every ci of the row is 0, 2xy + ci = 2xy (a signed zero where x or y
//   is 0, which y_q gets by the same addition as the kernel), the kernel's
//   second rounding moves nothing, and the residue is fma(x2, y, -y_q), exact
//   as an error of a product that does not underflow. The first round64 then
//   moves 2xy by at most half the spacing of 64-bit values where 2xy lies,
//   which is 2^-11 q as for w above (2xy within q of y_q), so the lane passes
//   where fl(q L - |residue|) >= 0, without the |d| term.
//   Where 2xy = 0 (x or y is 0, as y is 0 or at least 2^-500) y_q = 2xy + ci,
//   as in extended, d = 0 where ci is not 0 and the residue is 0; it passes
//   (also when q is 0). A y_q of 0 with 2xy not 0, a subnormal one (q is 0) or
//   a NaN fail. The lanes that fail (often the slow orbits next to a parabolic
//   point, whose y is held by the rounding just short of a midpoint) take the
//   exact path:
//
// y' with each rounding done exactly. With x2 = 2x (exact), p = fl(x2*y) and
//   pe = fma(x2, y, -p), 2xy = p + pe exactly (y is 0 or at least 2^-500, so
//   nothing underflows). Where p is not a power of two with pe < 0, 2xy has
//   p's exponent E, and round64(2xy) = p + pe64 with pe64 = pe rounded to a
//   multiple of 2^(E-63): adding and subtracting 1.5 * 2^(E-11) does that, with
//   ties to even (p's bit there is 0). TwoSum gives p + ci = s + e1; where
//   g = fl(e1 + pe64) is exact (both Fast2Sum differences check out) and
//   |g| <= |s|, Fast2Sum gives round64(2xy) + ci = s + g = h + r exactly, and
//   where h is not a power of two (and at least 2^-900), round64 of it is
//   h + r64 with r rounded the same way to a multiple of 2^(E_h - 63); then
//   y' = fl(h + r64). Where p is 0 (x or y is), 2xy is a signed zero and
//   y' = s = p + ci, the same operation on the same operands as in extended.
//   The other cases fall back.
//
// m = t^2 + y'^2 > 4, in extended. m_d = fl(t^2 + fl(y'^2)) (one fused
//   operation, t^2 being exact) is within 2.02 * 2^-53 m of the extended m,
//   below 2^-49 near 4: beyond 4 +- 2^-48 the double comparison decides as the
//   extended one (a NaN is undecided, and falls back).
#if defined(CPLANE_ARITH_EXTENDED)

#include <immintrin.h>

#include <cmath>
#include <cstring>

#include "common/types.h"
#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/checked/checked_step_avx2.h"
#include "fractal/engines/checked/checked_windows.h"
#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/lanes/rhythm.h"
#include "fractal/escape_band.h"

namespace {

constexpr int lanes = 4;

struct Constants {
  __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  __m256i unsigned_bias = _mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF);
  __m256i tiny_y_twice = _mm256_set1_epi64x(static_cast<int64_t>((0x20B0000000000000ull << 1) + 0x7FFFFFFFFFFFFFFFull));  // 2^-500
  __m256d t_scale = _mm256_set1_pd(0x1p-50);
  __m256d window_m = _mm256_set1_pd(4.0 + 0x1p-46);  // above every m of a live lane, with room for its rounding
  __m256d exponent_only = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000));
  __m256d grid_64 = _mm256_set1_pd(0x1.8p-11);  // 2^e to 1.5 * 2^(e - 11): adding it rounds to 2^(e - 63)
  __m256i fraction_bits = _mm256_set1_epi64x(0x000FFFFFFFFFFFFF);
  __m256d smallest_size = _mm256_set1_pd(0x1p-900);
  __m256d escape_above = _mm256_set1_pd(4.0 + 0x1p-48);
  __m256d stay_below = _mm256_set1_pd(4.0 - 0x1p-48);
  __m256i zero = _mm256_setzero_si256();
  __m256d residue_margin = _mm256_set1_pd(0x1.00001p-64);    // c = 2^-64 (1 + 2^-20)
  __m256d half_gap_left = _mm256_set1_pd(0x1.ffbffffcp-1);    // L = 1 - 2^-11 (1 + 2^-20)
  __m256d half_ulp_below = _mm256_set1_pd(0x1.fffffffffffffp-54);  // (1 - 2^-53) 2^-53
};

// The kernel's iteration for one lane, in long double; returns whether it escapes.
__attribute__((noinline)) bool extended_step(double x, double y, double cr, double ci, float& t, double& ny) {
  t = static_cast<float>((static_cast<long double>(x) * x - static_cast<long double>(y) * y) + cr);
  ny = static_cast<double>((static_cast<long double>(x) * y) * 2.0 + ci);
  const double nx = t;
  return static_cast<long double>(nx) * nx + static_cast<long double>(ny) * ny > 4.0;
}

// A lane's iterate: x (a float value), y and fl(y*y).
struct State {
  __m256d x, y, yy;
};

inline __attribute__((always_inline)) State state_of(__m256d x, __m256d y) { return {x, y, _mm256_mul_pd(y, y)}; }

struct StepResult {
  State z;
  __m256d escaped;  // all ones where a live lane escapes
  int escaped_lanes;  // the same as bits
};

// t's error bound for any iterate, and for those of live lanes in windows.
inline __attribute__((always_inline)) __m256d first_bound(const Constants& k, const State& z, __m256d cr) {
  return _mm256_fmadd_pd(_mm256_fmadd_pd(z.x, z.x, z.yy), k.t_scale,
                         _mm256_mul_pd(_mm256_and_pd(cr, k.abs_mask), k.t_scale));
}
inline __attribute__((always_inline)) __m256d window_bound(const Constants& k, __m256d cr) {
  return _mm256_mul_pd(_mm256_add_pd(_mm256_and_pd(cr, k.abs_mask), k.window_m), k.t_scale);
}

// y' = round53(round64(round64(2xy) + ci)), the kernel's roundings done
// exactly on doubles (see the top of the file); `known` is all ones in the
// lanes where that is proven, given p = fl(2x * y) and pe = fma(2x, y, -p).
// With CiKind::large, only for lanes whose quick check failed and whose
// iterate did not escape: there p is not 0 (else y_q = ci, and the residue
// is 0), TwoSum of p + ci shrinks to e1 = p - (s - ci) as d_error does for
// ci - y_q (|p| <= 4, ci a multiple of twice p's ulp), and h is 0 or at least
// 2^-228 in magnitude, so its grid is a normal number.
template <CiKind ci_kind>
inline __attribute__((always_inline)) __m256d exact_y(const Constants& k, __m256d ci, __m256d p, __m256d pe,
                                                      __m256d& known) {
  const __m256d p_grid = _mm256_mul_pd(_mm256_and_pd(p, k.exponent_only), k.grid_64);
  const __m256d pe64 = _mm256_sub_pd(_mm256_add_pd(pe, p_grid), p_grid);  // round64(2xy) = p + pe64
  const __m256d s = _mm256_add_pd(p, ci);
  __m256d e1;  // p + ci = s + e1
  if constexpr (ci_kind == CiKind::large) {
    e1 = _mm256_sub_pd(p, _mm256_sub_pd(s, ci));
  } else {
    const __m256d bv = _mm256_sub_pd(s, p);
    e1 = _mm256_add_pd(_mm256_sub_pd(p, _mm256_sub_pd(s, bv)), _mm256_sub_pd(ci, bv));
  }
  const __m256d g = _mm256_add_pd(e1, pe64);
  const __m256d g_exact = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(g, e1), pe64, _CMP_EQ_OQ),
                                        _mm256_cmp_pd(_mm256_sub_pd(g, pe64), e1, _CMP_EQ_OQ));
  const __m256d h = _mm256_add_pd(s, g);  // round64(2xy) + ci = h + r exactly (Fast2Sum, |g| <= |s|)
  const __m256d r_low = _mm256_sub_pd(g, _mm256_sub_pd(h, s));
  const __m256d h_grid = _mm256_mul_pd(_mm256_and_pd(h, k.exponent_only), k.grid_64);
  const __m256d r64 = _mm256_sub_pd(_mm256_add_pd(r_low, h_grid), h_grid);  // R = h + r64
  const __m256d fraction_zero_p = _mm256_castsi256_pd(
      _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(p), k.fraction_bits), k.zero));
  const __m256d fraction_zero_h = _mm256_castsi256_pd(
      _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(h), k.fraction_bits), k.zero));
  const __m256d below_p = _mm256_and_pd(fraction_zero_p, _mm256_cmp_pd(pe, _mm256_setzero_pd(), _CMP_LT_OQ));
  const __m256d g_fits =
      _mm256_and_pd(g_exact, _mm256_cmp_pd(_mm256_and_pd(g, k.abs_mask), _mm256_and_pd(s, k.abs_mask), _CMP_LE_OQ));
  const __m256d y = _mm256_add_pd(h, r64);
  if constexpr (ci_kind == CiKind::large) {
    known = _mm256_andnot_pd(_mm256_or_pd(below_p, fraction_zero_h), g_fits);
    return y;
  } else {
    const __m256d p_zero = _mm256_cmp_pd(p, _mm256_setzero_pd(), _CMP_EQ_OQ);
    const __m256d y_exact = _mm256_and_pd(
        g_fits, _mm256_andnot_pd(_mm256_or_pd(below_p, fraction_zero_h),
                                 _mm256_cmp_pd(_mm256_and_pd(h, k.abs_mask), k.smallest_size, _CMP_GE_OQ)));
    known = _mm256_or_pd(p_zero, y_exact);
    return _mm256_blendv_pd(y, s, p_zero);
  }
}

// The lanes of one vector as fall_back takes them: the old x, y and c, and
// the checked results, to be replaced in the unsure lanes.
struct FallBackLanes {
  alignas(32) double ox[lanes], oy[lanes], ocr[lanes], oci[lanes], nx[lanes], ny[lanes], yy[lanes];
  alignas(32) uint64_t escaped[lanes];
};

// Redoes on the coprocessor the lanes of `unsure`.
__attribute__((noinline, cold)) void fall_back(FallBackLanes& l, int unsure, int& fallbacks) {
  for (int k = 0; k < lanes; ++k) {
    if (!(unsure & (1 << k))) continue;
    ++fallbacks;
    float t;
    const bool escaped = extended_step(l.ox[k], l.oy[k], l.ocr[k], l.oci[k], t, l.ny[k]);
    l.nx[k] = t;
    l.yy[k] = l.ny[k] * l.ny[k];
    l.escaped[k] = escaped ? ~uint64_t{0} : 0;
  }
}

// fall_back on vectors; the stores and loads stay on the cold path.
inline __attribute__((always_inline)) void fall_back(StepResult& r, int unsure, const State& z, __m256d cr,
                                                     __m256d ci, int& fallbacks) {
  FallBackLanes l;
  _mm256_store_pd(l.ox, z.x), _mm256_store_pd(l.oy, z.y), _mm256_store_pd(l.ocr, cr), _mm256_store_pd(l.oci, ci);
  _mm256_store_pd(l.nx, r.z.x), _mm256_store_pd(l.ny, r.z.y), _mm256_store_pd(l.yy, r.z.yy);
  _mm256_store_pd(reinterpret_cast<double*>(l.escaped), r.escaped);
  fall_back(l, unsure, fallbacks);
  r.z.x = _mm256_load_pd(l.nx), r.z.y = _mm256_load_pd(l.ny), r.z.yy = _mm256_load_pd(l.yy);
  r.escaped = _mm256_load_pd(reinterpret_cast<const double*>(l.escaped));
}

// The lanes of a step that the quick checks left unproven, or that may have
// escaped: y' by exact_y where its check failed (a set sign in y_check), then
// the escape test on m (formed again where y' changed), and the fallback for
// the lanes still unsure.
template <CiKind ci_kind>
inline __attribute__((always_inline)) void settle_unsure(const Constants& k, StepResult& r, const State& z, __m256d cr,
                                                         __m256d ci, __m256d m, __m256d y_check, int y_unsure,
                                                         int unsure, int live, int& exact_lanes, int& fallbacks) {
  if (y_unsure != 0) {
    exact_lanes += __builtin_popcount(y_unsure);
    const __m256d x2 = _mm256_add_pd(z.x, z.x);
    const __m256d p = _mm256_mul_pd(x2, z.y);
    const __m256d pe = _mm256_fmsub_pd(x2, z.y, p);  // 2xy = p + pe
    __m256d exact_known;
    const __m256d y_exact = exact_y<ci_kind>(k, ci, p, pe, exact_known);
    r.z.y = _mm256_blendv_pd(r.z.y, y_exact, y_check);  // by the sign bits
    unsure |= y_unsure & ~_mm256_movemask_pd(exact_known);
    r.z.yy = _mm256_mul_pd(r.z.y, r.z.y);
    m = _mm256_fmadd_pd(r.z.x, r.z.x, r.z.yy);
  }
  r.escaped = _mm256_cmp_pd(m, k.escape_above, _CMP_GT_OQ);
  // undecided: not below 4 - 2^-48 (or a NaN) and not above 4 + 2^-48
  unsure |= _mm256_movemask_pd(_mm256_andnot_pd(r.escaped, _mm256_cmp_pd(m, k.stay_below, _CMP_NLT_UQ)));
  unsure &= live;
  if (unsure != 0) fall_back(r, unsure, z, cr, ci, fallbacks);
  r.escaped_lanes = _mm256_movemask_pd(r.escaped) & live;
}

// One checked iteration of 4 lanes from z, for the constant (cr, ci), with e
// the bound of t's error (first_bound or window_bound). y' is first taken as
// fma(2x, y, ci), accepted where the exact 2xy + ci lies far enough from every
// rounding boundary of double (see the top of the file), else computed by
// exact_y. Lanes outside `live` (a 4-bit mask) never fall back; `exact_lanes`
// counts the live lanes that needed exact_y. With CiKind::nonzero, y must be 0
// or at least 2^-500 in magnitude in every lane; with CiKind::all_zero every
// ci must be 0.
template <CiKind ci_kind>
inline __attribute__((always_inline)) StepResult checked_step(const Constants& k, const State& z, __m256d cr,
                                                              __m256d ci, __m256d e, int live, int& exact_lanes,
                                                              int& fallbacks) {
  // t
  const __m256d td = _mm256_add_pd(_mm256_fmsub_pd(z.x, z.x, z.yy), cr);
  const __m128 t_low = _mm256_cvtpd_ps(_mm256_sub_pd(td, e));
  const __m128 t_high = _mm256_cvtpd_ps(_mm256_add_pd(td, e));
  // (set in the lanes where they differ, and in bits above the lanes)
  const int t_apart =
      ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(t_low), _mm_castps_si128(t_high))));
  StepResult r;
  r.z.x = _mm256_cvtps_pd(t_low);
  // y'
  const __m256d x2 = _mm256_add_pd(z.x, z.x);
  r.z.y = _mm256_fmadd_pd(x2, z.y, ci);  // round53(2xy + ci)
  __m256d y_check;  // a set sign where y_q is not proven
  const __m256d half_gap = _mm256_and_pd(_mm256_mul_pd(r.z.y, k.half_ulp_below), k.exponent_only);
  if constexpr (ci_kind == CiKind::all_zero) {
    const __m256d residue = _mm256_fmsub_pd(x2, z.y, r.z.y);  // 2xy - y_q
    y_check = _mm256_fmsub_pd(half_gap, k.half_gap_left, _mm256_and_pd(residue, k.abs_mask));
  } else {
    // ci - y_q = d + d_error (TwoSum; where every |ci| >= 2^-25, Fast2Sum's
    // d_error = -(y_q + (d - ci)) is exact), and 2xy + ci - y_q = fl(2xy + d) + d_error
    const __m256d d = _mm256_sub_pd(ci, r.z.y);
    const __m256d from_ci = _mm256_sub_pd(d, ci);
    __m256d residue;
    if constexpr (ci_kind == CiKind::large) {
      residue = _mm256_sub_pd(_mm256_fmadd_pd(x2, z.y, d), _mm256_add_pd(r.z.y, from_ci));
    } else {
      const __m256d d_error =
          _mm256_sub_pd(_mm256_sub_pd(ci, _mm256_sub_pd(d, from_ci)), _mm256_add_pd(r.z.y, from_ci));
      residue = _mm256_add_pd(_mm256_fmadd_pd(x2, z.y, d), d_error);
    }
    const __m256d room = _mm256_fmsub_pd(half_gap, k.half_gap_left, _mm256_and_pd(residue, k.abs_mask));
    y_check = _mm256_fnmadd_pd(_mm256_and_pd(d, k.abs_mask), k.residue_margin, room);
  }
  // The escape test on y_q: a live lane with m below 4 - 2^-48 neither
  // escapes nor is undecided. The others, and any lane a check left unproven
  // (y' still, the two roundings of t apart, y too small), take the cold path.
  r.z.yy = _mm256_mul_pd(r.z.y, r.z.y);
  const __m256d m = _mm256_fmadd_pd(r.z.x, r.z.x, r.z.yy);
  int unsure = t_apart;
  if constexpr (ci_kind == CiKind::some_zero || ci_kind == CiKind::all_zero) {
    // 0 < |y| < 2^-500: with b the bits of |y| shifted left by one (the sign
    // dropped), b - 1 below 2^-500's b - 1 as unsigned numbers (b = 0 wraps to
    // the largest); adding 2^63 - 1 turns that into a signed comparison.
    const __m256i y_twice = _mm256_add_epi64(_mm256_slli_epi64(_mm256_castpd_si256(z.y), 1), k.unsigned_bias);
    unsure |= _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(k.tiny_y_twice, y_twice)));
  }
  const int y_unproven = _mm256_movemask_pd(y_check);
  const int may_escape = _mm256_movemask_pd(_mm256_cmp_pd(m, k.stay_below, _CMP_NLT_UQ));
  r.escaped = _mm256_setzero_pd();
  r.escaped_lanes = 0;
  if (__builtin_expect(((y_unproven | unsure | may_escape) & live) != 0, 0))
    settle_unsure<ci_kind>(k, r, z, cr, ci, m, y_check, y_unproven & live, unsure, live, exact_lanes, fallbacks);
  return r;
}

// The checked driver's vector type (checked_windows.h) on AVX2.
struct Avx2 {
  static constexpr int lanes = 4;
  using F = __m256d;
  using I = __m256i;
  using Constants = ::Constants;
  using State = ::State;
  [[gnu::always_inline]] static F load(const double* p) { return _mm256_load_pd(p); }
  [[gnu::always_inline]] static I load(const int64_t* p) { return _mm256_load_si256(reinterpret_cast<const I*>(p)); }
  [[gnu::always_inline]] static void store(double* p, F v) { _mm256_store_pd(p, v); }
  [[gnu::always_inline]] static void store(int64_t* p, I v) { _mm256_store_si256(reinterpret_cast<I*>(p), v); }
  [[gnu::always_inline]] static F widen(const float* p) { return _mm256_cvtps_pd(_mm_load_ps(p)); }
  [[gnu::always_inline]] static I add(I a, I b) { return _mm256_add_epi64(a, b); }
  [[gnu::always_inline]] static I splat_bits(int64_t v) { return _mm256_set1_epi64x(v); }
  [[gnu::always_inline]] static I is_zero(I v) { return _mm256_cmpeq_epi64(v, _mm256_setzero_si256()); }
  [[gnu::always_inline]] static I greater(I a, I b) { return _mm256_cmpgt_epi64(a, b); }
  [[gnu::always_inline]] static I both(I a, I b) { return _mm256_and_si256(a, b); }
  [[gnu::always_inline]] static I either(I a, I b) { return _mm256_or_si256(a, b); }
  [[gnu::always_inline]] static I and_not(I a, I b) { return _mm256_andnot_si256(a, b); }
  [[gnu::always_inline]] static I both_equal(F x, F sx, F y, F sy) {
    return _mm256_and_si256(_mm256_cmpeq_epi64(_mm256_castpd_si256(x), _mm256_castpd_si256(sx)),
                            _mm256_cmpeq_epi64(_mm256_castpd_si256(y), _mm256_castpd_si256(sy)));
  }
  [[gnu::always_inline]] static F where(I mask, F yes, F no) {
    return _mm256_blendv_pd(no, yes, _mm256_castsi256_pd(mask));
  }
  [[gnu::always_inline]] static int lane_bits(F mask) { return _mm256_movemask_pd(mask); }
  [[gnu::always_inline]] static void store_mask(int64_t* p, F mask) {
    _mm256_store_pd(reinterpret_cast<double*>(p), mask);
  }
  [[gnu::always_inline]] static int lane_bits(I mask) { return _mm256_movemask_pd(_mm256_castsi256_pd(mask)); }
  [[gnu::always_inline]] static int escaped_lanes(const StepResult& r) { return r.escaped_lanes; }
  [[gnu::always_inline]] static State state_of(const Constants&, F x, F y) { return ::state_of(x, y); }
  [[gnu::always_inline]] static F first_bound(const Constants& k, const State& z, F cr) {
    return ::first_bound(k, z, cr);
  }
  [[gnu::always_inline]] static F window_bound(const Constants& k, F cr) { return ::window_bound(k, cr); }
  template <CiKind ci_kind>
  [[gnu::always_inline]] static StepResult step(const Constants& k, const State& z, F cr, F ci, F bound, int live,
                                                int& exact_lanes, int& fallbacks) {
    return checked_step<ci_kind>(k, z, cr, ci, bound, live, exact_lanes, fallbacks);
  }
};

}  // namespace

void checked_avx2_row_2x4(const RowInputs& row, uint8_t* bands) { run_checked_row<Avx2, 2>(row, bands); }
void checked_avx2_row_3x4(const RowInputs& row, uint8_t* bands) { run_checked_row<Avx2, 3>(row, bands); }
void checked_avx2_row_4x4(const RowInputs& row, uint8_t* bands) { run_checked_row<Avx2, 4>(row, bands); }

namespace {

// The step as a first iteration takes it, or, where every lane's iterate has
// m = fl(x*x + fl(y*y)) at most 4 + 2^-48, with the bound of t's error of the
// windows (window_bound).
template <CiKind ci_kind>
void real_steps(const double* x, const double* y, const double* cr, const double* ci, float* t, double* ny,
                bool* escaped, int& fallbacks, int& exact_lanes, bool window) {
  const Constants k;
  const State z = state_of(_mm256_loadu_pd(x), _mm256_loadu_pd(y));
  const __m256d vcr = _mm256_loadu_pd(cr), vci = _mm256_loadu_pd(ci);
  const __m256d m = _mm256_fmadd_pd(z.x, z.x, z.yy);
  const bool inside = _mm256_movemask_pd(_mm256_cmp_pd(m, k.escape_above, _CMP_LE_OQ)) == 0xF;
  const __m256d bound = window && inside ? window_bound(k, vcr) : first_bound(k, z, vcr);
  const StepResult r = checked_step<ci_kind>(k, z, vcr, vci, bound, 0xF, exact_lanes, fallbacks);
  alignas(32) double nx[lanes], esc[lanes];
  _mm256_store_pd(nx, r.z.x);
  _mm256_storeu_pd(ny, r.z.y);
  _mm256_store_pd(esc, r.escaped);
  for (int j = 0; j < lanes; ++j) {
    t[j] = static_cast<float>(nx[j]);
    uint64_t bits;
    std::memcpy(&bits, &esc[j], 8);
    escaped[j] = bits != 0;
  }
}

}  // namespace

void checked_real_step_avx2(const double* x, const double* y, const double* cr, const double* ci, float* t,
                            double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  real_steps<CiKind::some_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, false);
}

void checked_real_step_avx2_windows(const double* x, const double* y, const double* cr, const double* ci, float* t,
                                    double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  switch (ci_kind_of_test_lanes(ci)) {
    case CiKind::all_zero: return real_steps<CiKind::all_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
    case CiKind::large: return real_steps<CiKind::large>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
    default: return real_steps<CiKind::some_zero>(x, y, cr, ci, t, ny, escaped, fallbacks, exact_lanes, true);
  }
}
#endif
