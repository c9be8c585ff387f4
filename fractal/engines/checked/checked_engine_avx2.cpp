// cplane's real-path row engine on AVX2: 4 lanes of doubles, each iteration
// computed in double precision and checked, lane by lane, to be exactly the
// extended-precision result; a lane whose check fails does that iteration on
// the coprocessor, in long double, as the kernel does. Nothing here uses an
// inline function shared with baseline code.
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
// t = float(((x*x) - (y*y)) + cr). xx = x*x is exact in double; yy = fl(y*y);
//   td = fl(fl(xx - yy) + cr). Both computations make three roundings, each
//   within u of a result below M = x^2 + y^2 + |cr| (to (1+u)^3), so td lies
//   within 3.01 * 2^-53 M of the extended value. e = fl(xx + yy + |cr|) * 2^-50
//   is twice that at least and at least ulp(td) (or 0 when all is exactly 0):
//   fl(td - e) and fl(td + e) enclose the extended value, and when both round
//   to the same float (bit for bit: -0 is not +0), so does it, rounding to float
//   being monotone. (e is taken as fma(fl(xx + yy), 2^-50, |cr| * 2^-50), the
//   same value: scaling by a power of two commutes with rounding.)
//
// y' = double(((x*y)*2) + ci) = round53(round64(round64(2xy) + ci)).
//   The quick check: v = 2xy + ci exactly and y_q = fma(x2, y, ci) = round53(v).
//   The residue v - y_q is (s - y_q) + fl(e1 + pe), with s + e1 = p + ci by
//   TwoSum. q is half the smaller of y_q's two gaps: the exponent bits of
//   fl(y_q * (1 - 2^-53) * 2^-53), which scaling by 2^-53 leaves exact and the
//   factor 1 - 2^-53 lowers by one only at a power of two, where the gap below
//   is half the gap above (q is 0 where that product is subnormal, which only
//   makes the check stricter). The lane passes where
//   fl(q L - |residue|) >= M = fl(|p| * c), L = 1 - 2^-11 (1 + 2^-20),
//   c = 2^-64 (1 + 2^-20): one fused operation and one product. Then y' = y_q:
//   - The kernel's first round64 moves 2xy by at most 2^-64 |2xy|, at most
//     2^-64 |p| (1 + 2^-53); this is all of the error where 2xy and ci nearly
//     cancel, and then it may move y' by many of its ulps.
//   - Its second round64 moves w = round64(2xy) + ci by at most half the
//     spacing of 64-bit values where w lies. With y_q in [2^E, 2^(E+1)) and
//     v within q of it, w lies in the same binade, or just below 2^E when
//     y_q = 2^E: there that half spacing is 2^(E-64) = 2^-11 q, or 2^(E-65) =
//     2^-11 q with q = 2^(E-54). (For y_q = 2^E and v above it the spacing is
//     2^(E-64) = 2^-10 q, but the boundary above lies 2q - |residue| away, so
//     passing leaves more than 2^-10 q there.) This is all of the error where
//     ci dominates, and then w may land on the midpoint itself, which goes to
//     even.
//   - Passing means q - |residue| exceeds 2^-11 (1 + 2^-20) q +
//     2^-64 (1 + 2^-20) |p| (1 - 2^-51) (q L is exact, q being a power of two;
//     the fused subtraction and the product round once each), more than both
//     movements and the residue's own error (below) together: no boundary of
//     double lies between v and the value the kernel rounds to double.
//   - The residue's error: q >= M >= 2^-64 |p| (1 - 2^-52) with q <= 2^-53 |y_q|
//     puts |y_q| above 2^-11 |p|, and |ci| <= (|p| + |y_q|)(1 + 2^-52) then
//     |y_q| above 2^-12.1 (|p| + |ci|): s lies within 2^-40 of y_q, so s - y_q
//     is exact (Sterbenz), and the two roundings of the residue (e1 + pe, each
//     term below 2^-53 of |s| or |p|, and the final sum, below 2q) are below
//     2^-94 |y_q|, far inside the factors 1 + 2^-20.
//   Where p = 0 (x or y is 0, as y is 0 or at least 2^-500) the residue is 0,
//   M is 0 and y_q = p + ci, as in extended; it passes (also when q is 0). A y_q of 0 with p not 0, a subnormal one (q is
//   0) or a NaN fail. The lanes that fail (often the slow orbits next to a
//   parabolic point, whose y is held by the rounding just short of a midpoint)
//   take the exact path:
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
// m = t^2 + y'^2 > 4, in extended. m_d = fl(t^2 + fl(y'^2)) is within
//   2.02 * 2^-53 m of the extended m, below 2^-49 near 4: beyond 4 +- 2^-48 the
//   double comparison decides as the extended one.
#if defined(CPLANE_ARITH_EXTENDED)
#include <immintrin.h>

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

struct StepResult {
  __m256d x, y, xx, yy;  // the new x (a float value), y, x*x and fl(y*y)
  __m256d escaped;       // all ones where the lane escapes
};

// The part of t's error bound that depends only on c: |cr| * 2^-50.
struct LaneMargins {
  __m256d t;
};

inline __attribute__((always_inline)) LaneMargins margins_of(const Constants& k, __m256d cr) {
  return {_mm256_mul_pd(_mm256_and_pd(cr, k.abs_mask), k.t_scale)};
}

// y' = round53(round64(round64(2xy) + ci)), the kernel's roundings done
// exactly on doubles (see the top of the file); `known` is all ones in the
// lanes where that is proven, given p = fl(2x * y) and pe = fma(2x, y, -p).
inline __attribute__((always_inline)) __m256d exact_y(const Constants& k, __m256d ci, __m256d p, __m256d pe,
                                                      __m256d& known) {
  const __m256d p_grid = _mm256_mul_pd(_mm256_and_pd(p, k.exponent_only), k.grid_64);
  const __m256d pe64 = _mm256_sub_pd(_mm256_add_pd(pe, p_grid), p_grid);  // round64(2xy) = p + pe64
  const __m256d s = _mm256_add_pd(p, ci);
  const __m256d bv = _mm256_sub_pd(s, p);
  const __m256d e1 = _mm256_add_pd(_mm256_sub_pd(p, _mm256_sub_pd(s, bv)), _mm256_sub_pd(ci, bv));  // p + ci = s + e1
  const __m256d g = _mm256_add_pd(e1, pe64);
  const __m256d g_exact = _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(g, e1), pe64, _CMP_EQ_OQ),
                                        _mm256_cmp_pd(_mm256_sub_pd(g, pe64), e1, _CMP_EQ_OQ));
  const __m256d h = _mm256_add_pd(s, g);  // round64(2xy) + ci = h + r exactly (Fast2Sum, |g| <= |s|)
  const __m256d r_low = _mm256_sub_pd(g, _mm256_sub_pd(h, s));
  const __m256d h_grid = _mm256_mul_pd(_mm256_and_pd(h, k.exponent_only), k.grid_64);
  const __m256d r64 = _mm256_sub_pd(_mm256_add_pd(r_low, h_grid), h_grid);  // R = h + r64
  const __m256d p_zero = _mm256_cmp_pd(p, _mm256_setzero_pd(), _CMP_EQ_OQ);
  const __m256d fraction_zero_p = _mm256_castsi256_pd(
      _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(p), k.fraction_bits), k.zero));
  const __m256d fraction_zero_h = _mm256_castsi256_pd(
      _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_castpd_si256(h), k.fraction_bits), k.zero));
  const __m256d below_p = _mm256_and_pd(fraction_zero_p, _mm256_cmp_pd(pe, _mm256_setzero_pd(), _CMP_LT_OQ));
  const __m256d y_exact = _mm256_and_pd(
      _mm256_and_pd(g_exact, _mm256_cmp_pd(_mm256_and_pd(g, k.abs_mask), _mm256_and_pd(s, k.abs_mask), _CMP_LE_OQ)),
      _mm256_andnot_pd(_mm256_or_pd(below_p, fraction_zero_h),
                       _mm256_cmp_pd(_mm256_and_pd(h, k.abs_mask), k.smallest_size, _CMP_GE_OQ)));
  known = _mm256_or_pd(p_zero, y_exact);
  return _mm256_blendv_pd(_mm256_add_pd(h, r64), s, p_zero);
}

// The lanes of one vector as fall_back takes them: the old x, y and c, and
// the checked results, to be replaced in the unsure lanes.
struct FallBackLanes {
  alignas(32) double ox[lanes], oy[lanes], ocr[lanes], oci[lanes], nx[lanes], ny[lanes], xx[lanes], yy[lanes];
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
    l.xx[k] = l.nx[k] * l.nx[k];
    l.yy[k] = l.ny[k] * l.ny[k];
    l.escaped[k] = escaped ? ~uint64_t{0} : 0;
  }
}

// fall_back on vectors; the stores and loads stay on the cold path.
inline __attribute__((always_inline)) void fall_back(StepResult& r, int unsure, __m256d x, __m256d y, __m256d cr,
                                                     __m256d ci, int& fallbacks) {
  FallBackLanes l;
  _mm256_store_pd(l.ox, x), _mm256_store_pd(l.oy, y), _mm256_store_pd(l.ocr, cr), _mm256_store_pd(l.oci, ci);
  _mm256_store_pd(l.nx, r.x), _mm256_store_pd(l.ny, r.y), _mm256_store_pd(l.xx, r.xx), _mm256_store_pd(l.yy, r.yy);
  _mm256_store_pd(reinterpret_cast<double*>(l.escaped), r.escaped);
  fall_back(l, unsure, fallbacks);
  r.x = _mm256_load_pd(l.nx), r.y = _mm256_load_pd(l.ny), r.xx = _mm256_load_pd(l.xx), r.yy = _mm256_load_pd(l.yy);
  r.escaped = _mm256_load_pd(reinterpret_cast<const double*>(l.escaped));
}

// The escape test on m = fl(t^2 + fl(y'^2)): `escaped` where m lies above
// 4 + 2^-48, and the returned mask where the double comparison decides.
inline __attribute__((always_inline)) __m256d escape_decided(const Constants& k, StepResult& r) {
  r.xx = _mm256_mul_pd(r.x, r.x);
  r.yy = _mm256_mul_pd(r.y, r.y);
  const __m256d m = _mm256_add_pd(r.xx, r.yy);
  r.escaped = _mm256_cmp_pd(m, k.escape_above, _CMP_GT_OQ);
  return _mm256_or_pd(r.escaped, _mm256_cmp_pd(m, k.stay_below, _CMP_LT_OQ));
}

// One checked iteration of 4 lanes; xx = x*x and yy = fl(y*y) come in with x,
// y. y' is first taken as fma(2x, y, ci), accepted where the exact 2xy + ci
// lies far enough from every rounding boundary of double (see the top of the
// file), else computed by exact_y. Lanes outside `live` (a 4-bit mask) never
// fall back; `exact_lanes` counts the live lanes that needed exact_y. Without
// y_may_be_tiny, y must be 0 or at least 2^-500 in magnitude in every lane.
template <bool y_may_be_tiny = true>
inline __attribute__((always_inline)) StepResult checked_step(const Constants& k, __m256d x, __m256d y, __m256d xx,
                                                              __m256d yy, __m256d cr, __m256d ci,
                                                              const LaneMargins& lane, int live, int& exact_lanes,
                                                              int& fallbacks) {
  // t
  const __m256d td = _mm256_add_pd(_mm256_sub_pd(xx, yy), cr);
  const __m256d e = _mm256_fmadd_pd(_mm256_add_pd(xx, yy), k.t_scale, lane.t);
  const __m128 t_low = _mm256_cvtpd_ps(_mm256_sub_pd(td, e));
  const __m128 t_high = _mm256_cvtpd_ps(_mm256_add_pd(td, e));
  const __m128i t_same = _mm_cmpeq_epi32(_mm_castps_si128(t_low), _mm_castps_si128(t_high));
  StepResult r;
  r.x = _mm256_cvtps_pd(t_low);
  // y'
  const __m256d x2 = _mm256_add_pd(x, x);
  const __m256d p = _mm256_mul_pd(x2, y);
  const __m256d pe = _mm256_fmsub_pd(x2, y, p);  // 2xy = p + pe
  r.y = _mm256_fmadd_pd(x2, y, ci);              // round53(2xy + ci)
  const __m256d s = _mm256_add_pd(p, ci);
  const __m256d bv = _mm256_sub_pd(s, p);
  const __m256d e1 = _mm256_add_pd(_mm256_sub_pd(p, _mm256_sub_pd(s, bv)), _mm256_sub_pd(ci, bv));  // p + ci = s + e1
  const __m256d residue = _mm256_add_pd(_mm256_sub_pd(s, r.y), _mm256_add_pd(e1, pe));  // 2xy + ci - y'
  const __m256d margin = _mm256_mul_pd(_mm256_and_pd(p, k.abs_mask), k.residue_margin);
  const __m256d half_gap = _mm256_and_pd(_mm256_mul_pd(r.y, k.half_ulp_below), k.exponent_only);
  __m256d y_known = _mm256_cmp_pd(_mm256_fmsub_pd(half_gap, k.half_gap_left, _mm256_and_pd(residue, k.abs_mask)),
                                  margin, _CMP_GE_OQ);
  const int y_unsure = ~_mm256_movemask_pd(y_known) & live;
  if (__builtin_expect(y_unsure != 0, 0)) {
    exact_lanes += __builtin_popcount(y_unsure);
    __m256d exact_known;
    r.y = _mm256_blendv_pd(exact_y(k, ci, p, pe, exact_known), r.y, y_known);
    y_known = _mm256_or_pd(y_known, exact_known);
  }
  // 0 < |y| < 2^-500: with b the bits of |y| shifted left by one (the sign
  // dropped), b - 1 below 2^-500's b - 1 as unsigned numbers (b = 0 wraps to the
  // largest); adding 2^63 - 1 turns that into a signed comparison.
  __m256d sure = _mm256_and_pd(y_known, escape_decided(k, r));
  if constexpr (y_may_be_tiny) {
    const __m256i y_twice = _mm256_add_epi64(_mm256_slli_epi64(_mm256_castpd_si256(y), 1), k.unsigned_bias);
    sure = _mm256_andnot_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(k.tiny_y_twice, y_twice)), sure);
  }
  const int unsure = ~(_mm256_movemask_pd(sure) & _mm_movemask_ps(_mm_castsi128_ps(t_same))) & live;
  if (__builtin_expect(unsure != 0, 0)) fall_back(r, unsure, x, y, cr, ci, fallbacks);
  return r;
}

// The checked driver's vector type (checked_windows.h) on AVX2.
struct Avx2 {
  static constexpr int lanes = 4;
  using F = __m256d;
  using I = __m256i;
  using Constants = ::Constants;
  [[gnu::always_inline]] static F load(const double* p) { return _mm256_load_pd(p); }
  [[gnu::always_inline]] static I load(const int64_t* p) { return _mm256_load_si256(reinterpret_cast<const I*>(p)); }
  [[gnu::always_inline]] static void store(double* p, F v) { _mm256_store_pd(p, v); }
  [[gnu::always_inline]] static void store(int64_t* p, I v) { _mm256_store_si256(reinterpret_cast<I*>(p), v); }
  [[gnu::always_inline]] static F widen(const float* p) { return _mm256_cvtps_pd(_mm_load_ps(p)); }
  [[gnu::always_inline]] static F mul(F a, F b) { return _mm256_mul_pd(a, b); }
  [[gnu::always_inline]] static I add(I a, I b) { return _mm256_add_epi64(a, b); }
  [[gnu::always_inline]] static I splat_bits(int64_t v) { return _mm256_set1_epi64x(v); }
  [[gnu::always_inline]] static I is_zero(I v) { return _mm256_cmpeq_epi64(v, _mm256_setzero_si256()); }
  [[gnu::always_inline]] static I greater(I a, I b) { return _mm256_cmpgt_epi64(a, b); }
  [[gnu::always_inline]] static I both(I a, I b) { return _mm256_and_si256(a, b); }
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
  [[gnu::always_inline]] static F margins_of(const Constants& k, F cr) { return ::margins_of(k, cr).t; }
  template <bool y_may_be_tiny>
  [[gnu::always_inline]] static StepResult step(const Constants& k, F x, F y, F xx, F yy, F cr, F ci, F margins,
                                                int live, int& exact_lanes, int& fallbacks) {
    return checked_step<y_may_be_tiny>(k, x, y, xx, yy, cr, ci, LaneMargins{margins}, live, exact_lanes, fallbacks);
  }
};

template <int vectors>
using CheckedAvx2Lanes = CheckedLanes<Avx2, vectors>;

#define LOADD(f) _mm256_load_pd(&s.f[v * lanes])
#define STORED(f, r) _mm256_store_pd(&s.f[v * lanes], r)
#define LOADI(f) _mm256_load_si256(reinterpret_cast<const __m256i*>(&s.f[v * lanes]))
#define STOREI(f, r) _mm256_store_si256(reinterpret_cast<__m256i*>(&s.f[v * lanes]), r)

// The loop with the counts in registers, updated at every iteration, for
// comparison with the windows: iterates every vector until at least `target`
// lanes are done (ended or empty); a done lane keeps its count.
template <int vectors>
void iterate_checked_lanes_until_done(CheckedAvx2Lanes<vectors>& s, int16_t n, int target) {
  const Constants k;
  __m256d x[vectors], y[vectors], xx[vectors], yy[vectors];
  __m256i i[vectors], active[vectors];
  const __m256i zero = _mm256_setzero_si256();
#pragma GCC unroll 8
  for (int v = 0; v < vectors; ++v) {
    x[v] = LOADD(x), y[v] = LOADD(y), xx[v] = LOADD(xx), yy[v] = LOADD(yy);
    i[v] = LOADI(i), active[v] = _mm256_cmpeq_epi64(LOADI(done), zero);
  }
  const __m256i budget = _mm256_set1_epi64x(n);
  int fallbacks = 0, exact_lanes = 0;
  uint32_t done_bits = 0, counted_bits = 0;
  int done_lanes = 0;
  int checks = 0;
  do {
    for (int u = 0; u < window_steps; ++u) {
      const CheckedAvx2Lanes<vectors>* c = reread(&s);
#pragma GCC unroll 8
      for (int v = 0; v < vectors; ++v) {
        const int live = _mm256_movemask_pd(_mm256_castsi256_pd(active[v]));
        const __m256d cr = _mm256_load_pd(&c->cr[v * lanes]), ci = _mm256_load_pd(&c->ci[v * lanes]);
        const LaneMargins margins{_mm256_load_pd(&c->t_margin[v * lanes])};
        const StepResult r = checked_step(k, x[v], y[v], xx[v], yy[v], cr, ci, margins, live, exact_lanes, fallbacks);
        x[v] = r.x, y[v] = r.y, xx[v] = r.xx, yy[v] = r.yy;
        const __m256i stays = _mm256_andnot_si256(_mm256_castpd_si256(r.escaped), active[v]);
        i[v] = _mm256_sub_epi64(i[v], stays);
        active[v] = _mm256_andnot_si256(_mm256_cmpeq_epi64(i[v], budget), stays);
      }
    }
    done_bits = 0;
    const bool cycle_check = ++checks % windows_per_cycle_check == 0;
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) {
      if (cycle_check) {
        const __m256d sx = LOADD(saved_x), sy = LOADD(saved_y);
        const __m256i ns = LOADI(next_save);
        const __m256i bx = _mm256_castpd_si256(x[v]), by = _mm256_castpd_si256(y[v]);
        const __m256i repeated = _mm256_and_si256(_mm256_cmpeq_epi64(bx, _mm256_castpd_si256(sx)),
                                                  _mm256_cmpeq_epi64(by, _mm256_castpd_si256(sy)));
        const __m256i cycle = _mm256_and_si256(active[v], repeated);
        i[v] = _mm256_blendv_epi8(i[v], budget, cycle);
        const __m256d save = _mm256_castsi256_pd(_mm256_andnot_si256(_mm256_cmpgt_epi64(ns, i[v]), active[v]));
        active[v] = _mm256_andnot_si256(cycle, active[v]);
        STORED(saved_x, _mm256_blendv_pd(sx, x[v], save));
        STORED(saved_y, _mm256_blendv_pd(sy, y[v], save));
        STOREI(next_save, _mm256_add_epi64(ns, _mm256_and_si256(ns, _mm256_castpd_si256(save))));
      }
      done_bits |= static_cast<uint32_t>(~_mm256_movemask_pd(_mm256_castsi256_pd(active[v])) & 0xF) << (v * lanes);
    }
    if (done_bits != counted_bits) {
      counted_bits = done_bits;
      done_lanes = __builtin_popcount(done_bits);
    }
  } while (done_lanes < target);
#pragma GCC unroll 8
  for (int v = 0; v < vectors; ++v) {
    STORED(x, x[v]), STORED(y, y[v]), STORED(xx, xx[v]), STORED(yy, yy[v]);
    STOREI(i, i[v]), STOREI(done, _mm256_cmpeq_epi64(active[v], zero));
  }
}

#undef LOADD
#undef STORED
#undef LOADI
#undef STOREI

template <int vectors>
struct CheckedRegisters {
  static void iterate(CheckedAvx2Lanes<vectors>& s, int16_t n, int target, bool) {
    iterate_checked_lanes_until_done<vectors>(s, n, target);
  }
};

}  // namespace

void checked_avx2_row_2x4_regs(const RowInputs& row, uint8_t* bands) {
  run_checked_row<Avx2, 2, CheckedRegisters<2>>(row, bands);
}
void checked_avx2_row_3x4_regs(const RowInputs& row, uint8_t* bands) {
  run_checked_row<Avx2, 3, CheckedRegisters<3>>(row, bands);
}
void checked_avx2_row_2x4(const RowInputs& row, uint8_t* bands) { run_checked_row<Avx2, 2>(row, bands); }
void checked_avx2_row_3x4(const RowInputs& row, uint8_t* bands) { run_checked_row<Avx2, 3>(row, bands); }

void checked_real_step_avx2(const double* x, const double* y, const double* cr, const double* ci, float* t,
                            double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  const Constants k;
  const __m256d vx = _mm256_loadu_pd(x), vy = _mm256_loadu_pd(y);
  const __m256d vcr = _mm256_loadu_pd(cr), vci = _mm256_loadu_pd(ci);
  const StepResult r = checked_step(k, vx, vy, _mm256_mul_pd(vx, vx), _mm256_mul_pd(vy, vy), vcr, vci,
                                    margins_of(k, vcr), 0xF, exact_lanes, fallbacks);
  alignas(32) double nx[lanes], esc[lanes];
  _mm256_store_pd(nx, r.x);
  _mm256_storeu_pd(ny, r.y);
  _mm256_store_pd(esc, r.escaped);
  for (int j = 0; j < lanes; ++j) {
    t[j] = static_cast<float>(nx[j]);
    uint64_t bits;
    std::memcpy(&bits, &esc[j], 8);
    escaped[j] = bits != 0;
  }
}
#endif
