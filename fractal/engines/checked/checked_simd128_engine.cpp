// cplane's real-path row engine on vectors of two doubles (double2.h):
// the portable engine's iteration (checked_double_step.h) on four such
// vectors, eight lanes, with the AVX2 engine's bookkeeping kept in registers,
// and its exact emulation of y' on the vectors too. A live lane that is still
// unproven does the iteration in the extended type; lanes that are done or
// empty are stepped along but never fall back, so they cannot touch the
// extended type. Cycles are looked for every 16 iterations, as in the other
// engines.
#if defined(CPLANE_ARITH_EXTENDED)
#include <cstdint>

#include "fractal/engines/checked/checked_double_fallback.h"
#include "fractal/engines/checked/checked_double_step.h"
#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/lanes/double2.h"
#include "fractal/engines/lanes/real_lanes.h"
#include "fractal/engines/lanes/rhythm.h"
#include "fractal/engines/lanes/vector_lanes.h"
#include "fractal/engines/portable_engines.h"

namespace {

constexpr int width = 2;
constexpr int vectors = 4;
constexpr int total = vectors * width;
static_assert(total % real_lanes_per_vector == 0);
using Lanes = RealLanes<total / real_lanes_per_vector>;

// checked_double::step on two lanes, operation for operation.
struct Step2 {
  f64x2 t, y, p, pe;
  i64x2 t_sure, y_sure, operands;
};

inline Step2 step(f64x2 x, f64x2 y, f64x2 xx, f64x2 yy, f64x2 cr, f64x2 ci) {
  Step2 r;
  const f64x2 td = (xx - yy) + cr;
  const f64x2 e = ((xx + yy) + abs_of(cr)) * splat(0x1p-50);
  // (the floats compared as the doubles they widen to, which is exact)
  const f64x2 t_low = rounded_to_float(td - e);
  const f64x2 t_high = rounded_to_float(td + e);
  r.t_sure = (t_low == t_high) & ((t_low != splat(0)) | (e == splat(0)));
  r.t = t_low;
  const f64x2 x2 = x + x;
  r.p = x2 * y;
  const f64x2 split = y * splat(0x1.0000002p27);
  const f64x2 high = split - (split - y);
  const f64x2 low = y - high;
  r.pe = (x2 * high - r.p) + x2 * low;
  const f64x2 s = r.p + ci;
  const f64x2 bv = s - r.p;
  const f64x2 e1 = (r.p - (s - bv)) + (ci - bv);
  const f64x2 g = e1 + r.pe;
  r.y = select(g == splat(0), s, s + g);
  const f64x2 residue = (s - r.y) + g;
  const f64x2 margin = abs_of(r.p) * splat(0x1.00001p-64);
  const f64x2 half_gap = exponent_of(r.y * splat(0x1.fffffffffffffp-54));
  r.y_sure = half_gap * splat(0x1.ffbffffcp-1) - abs_of(residue) >= margin;
  const f64x2 y_abs = abs_of(y);
  r.operands = (y_abs == splat(0)) | ((y_abs >= splat(0x1p-500)) & (y_abs < splat(0x1p900)));
  return r;
}

inline i64x2 fraction_zero(f64x2 v) { return (bits_of(v) & splat_bits(0x000FFFFFFFFFFFFF)) == splat_bits(0); }

// checked_double::exact_y on two lanes; `known` marks the lanes it proved.
inline f64x2 exact_y(f64x2 ci, f64x2 p, f64x2 pe, i64x2& known) {
  const i64x2 p_zero = p == splat(0);
  const f64x2 p_grid = exponent_of(p) * splat(0x1.8p-11);
  const f64x2 pe64 = (pe + p_grid) - p_grid;
  const f64x2 s = p + ci;
  const f64x2 bv = s - p;
  const f64x2 e1 = (p - (s - bv)) + (ci - bv);
  const f64x2 g = e1 + pe64;
  const i64x2 g_exact = (g - e1 == pe64) & (g - pe64 == e1);
  const f64x2 h = s + g;
  const f64x2 r = g - (h - s);
  const f64x2 h_grid = exponent_of(h) * splat(0x1.8p-11);
  const f64x2 r64 = (r + h_grid) - h_grid;
  const i64x2 below_p = fraction_zero(p) & (pe < splat(0));
  const i64x2 proven =
      g_exact & (abs_of(g) <= abs_of(s)) & ~below_p & ~fraction_zero(h) & (abs_of(h) >= splat(0x1p-900));
  known = p_zero | proven;
  return select(p_zero, s, h + r64);  // where 2xy is a signed zero, the kernel's own addition
}

struct Next2 {
  f64x2 x, y, xx, yy;
  i64x2 escaped;
};

// The lanes in `unsure` done in the extended type.
[[gnu::noinline]] void fall_back(const f64x2& x, const f64x2& y, const f64x2& cr, const f64x2& ci, i64x2 unsure,
                                 Next2& next, int& fallbacks) {
  for (int l = 0; l < width; ++l) {
    if (!unsure[l]) continue;
    ++fallbacks;
    float t;
    double ny;
    const bool escaped = extended_step(x[l], y[l], cr[l], ci[l], t, ny);
    const double nx = t;
    next.x[l] = nx, next.y[l] = ny, next.xx[l] = nx * nx, next.yy[l] = ny * ny;
    next.escaped[l] = escaped ? -1 : 0;
  }
}

// One checked iteration of two lanes: y' by exact_y where the quick check
// left it unproven, the extended type where that fails too or anything else
// is unproven. Only the lanes in `live` may fall back.
inline Next2 checked_step(f64x2 x, f64x2 y, f64x2 xx, f64x2 yy, f64x2 cr, f64x2 ci, i64x2 live,
                             int& exact_lanes, int& fallbacks) {
  const Step2 r = step(x, y, xx, yy, cr, ci);
  f64x2 ny = r.y;
  i64x2 y_sure = r.y_sure;
  const i64x2 y_unsure = ~y_sure & live;
  if (any(y_unsure)) [[unlikely]] {
    exact_lanes += (y_unsure[0] != 0) + (y_unsure[1] != 0);
    i64x2 known;
    ny = select(y_sure, ny, exact_y(ci, r.p, r.pe, known));
    y_sure |= known;
  }
  Next2 next{r.t, ny, r.t * r.t, ny * ny, {}};
  const f64x2 m = next.xx + next.yy;
  next.escaped = m > splat(4.0 + 0x1p-48);
  const i64x2 decided = next.escaped | (m < splat(4.0 - 0x1p-48));
  const i64x2 unsure = ~(r.t_sure & y_sure & r.operands & decided) & live;
  if (any(unsure)) [[unlikely]]
    fall_back(x, y, cr, ci, unsure, next, fallbacks);
  return next;
}

// Iterates every vector until at least `target` lanes are done (ended or
// empty); a done lane keeps its count.
void iterate_until_done(Lanes& s, int16_t n, int target) {
  f64x2 x[vectors], y[vectors], xx[vectors], yy[vectors], cr[vectors], ci[vectors], sx[vectors], sy[vectors];
  i64x2 ns[vectors], i[vectors], active[vectors];
  for (int v = 0; v < vectors; ++v) {
    const int j = v * width;
    x[v] = load2(&s.x[j]), y[v] = load2(&s.y[j]), xx[v] = load2(&s.xx[j]), yy[v] = load2(&s.yy[j]);
    cr[v] = load2(&s.cr[j]), ci[v] = load2(&s.ci[j]), sx[v] = load2(&s.saved_x[j]), sy[v] = load2(&s.saved_y[j]);
    ns[v] = load2(&s.next_save[j]), i[v] = load2(&s.i[j]), active[v] = load2(&s.done[j]) == splat_bits(0);
  }
  const i64x2 budget = splat_bits(n);
  int exact_lanes = 0, fallbacks = 0;
  int checks = 0;
  for (;;) {
    for (int u = 0; u < window_steps; ++u) {
#pragma GCC unroll 8
      for (int v = 0; v < vectors; ++v) {
        const Next2 r = checked_step(x[v], y[v], xx[v], yy[v], cr[v], ci[v], active[v], exact_lanes, fallbacks);
        x[v] = r.x, y[v] = r.y, xx[v] = r.xx, yy[v] = r.yy;
        const i64x2 stays = active[v] & ~r.escaped;
        i[v] -= stays;
        active[v] = stays & ~(i[v] == budget);
      }
    }
    const bool cycle_check = ++checks % windows_per_cycle_check == 0;
    int done = 0;
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) {
      if (cycle_check) {
        const i64x2 cycle = active[v] & (bits_of(x[v]) == bits_of(sx[v])) & (bits_of(y[v]) == bits_of(sy[v]));
        i[v] = select_bits(cycle, budget, i[v]);  // the state repeats: the orbit never escapes
        active[v] &= ~cycle;
        const i64x2 save = active[v] & (i[v] >= ns[v]);
        sx[v] = select(save, x[v], sx[v]);
        sy[v] = select(save, y[v], sy[v]);
        ns[v] += ns[v] & save;
      }
      done += (active[v][0] == 0) + (active[v][1] == 0);
    }
    if (done >= target) break;
  }
  for (int v = 0; v < vectors; ++v) {
    const int j = v * width;
    store2(&s.x[j], x[v]), store2(&s.y[j], y[v]), store2(&s.xx[j], xx[v]), store2(&s.yy[j], yy[v]);
    store2(&s.saved_x[j], sx[v]), store2(&s.saved_y[j], sy[v]), store2(&s.next_save[j], ns[v]);
    store2(&s.i[j], i[v]), store2(&s.done[j], active[v] == splat_bits(0));
  }
}

}  // namespace

void checked_simd128_row(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.iterations, row.count, bands)) return;
  const BandScale scale = band_scale_of(row.iterations);
  Lanes s;
  run_vector_lanes<total>(
      s, row.count, scale, bands, [&](int j, int k) { start_lane(s, j, row, k); },
      [&](int target) { iterate_until_done(s, row.iterations, target); });
}

void checked_simd128_steps(const double* x, const double* y, const double* cr, const double* ci, float* t,
                               double* ny, bool* escaped, int& fallbacks, int& exact_lanes) {
  for (int k = 0; k < 4; k += width) {
    const f64x2 vx = load2(&x[k]), vy = load2(&y[k]);
    const Next2 r =
        checked_step(vx, vy, vx * vx, vy * vy, load2(&cr[k]), load2(&ci[k]), splat_bits(-1), exact_lanes, fallbacks);
    for (int l = 0; l < width; ++l) {
      t[k + l] = static_cast<float>(r.x[l]);
      ny[k + l] = r.y[l];
      escaped[k + l] = r.escaped[l] != 0;
    }
  }
}
#endif
