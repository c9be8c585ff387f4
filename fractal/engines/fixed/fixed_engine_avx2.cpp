// Fixed-point row engine on AVX2 that multiplies 16-bit pairs. Each 32-bit lane
// holds a point's state as two words, X in the low half and Y in the high half,
// and one vpmaddwd gives a whole sum of two products: (X,Y).(X,-Y) = X^2 - Y^2,
// (X,Y).(Y,X) = 2XY and (X,Y).(X,Y) = X^2 + Y^2. The kernel's own 32-bit
// operations give the same values while the state stays small:
//
// - A lane's state, as it enters an iteration, has |X|, |Y| <= 2^14, so the
//   products are exact, |X^2 - Y^2| <= 2^28 and |2XY| <= 2^29, and nothing the
//   kernel computes from them wraps.
// - Then (((XX - YY) asr 6) + CR) asr 7 is (XX - YY + 64 CR) asr 13, because
//   shifting right by 6 and then by 7 floors once by 2^13, and with |CR| <= 2^24
//   the sum stays below 2^31 in magnitude. Likewise for Y with 2XY and CI.
// - The new X and Y are packed into words with signed saturation, and the
//   square sum of the words is taken as 32 unsigned bits. Below 2^28 neither
//   word saturated, both are below 2^14 in magnitude, the kernel's sum S is the
//   same value and does not escape: the lane goes on, and the bound above holds
//   again. At 2^28 or more the lane has left the fast path at this iteration.
//
// The lanes run windows of `window_steps` iterations with no per-iteration bookkeeping:
// each iteration only ORs its square sum into a flag word and writes the state
// to the window's record. After a window, a lane whose flag has any of the top
// four bits set, or whose budget ends within the window, or whose
// state repeats a saved one, is resolved from the record by the scalar kernel:
// the first flagged iteration is an escape where both words are unsaturated;
// otherwise the point goes on from the state before it on 32-bit scalars, with
// the kernel's wrapping arithmetic. Points that start outside the bounds are
// computed on scalars from the start.
//
// Nothing here uses an inline function shared with baseline code, so no AVX2
// copy of one can be linked into a baseline caller.
#include <immintrin.h>

#include <cstdint>

#include "fractal/engines/avx2_engines.h"
#include "fractal/engines/fixed/fixed_inputs_avx2.h"
#include "fractal/engines/lanes/band_scale.h"
#include "fractal/engines/lanes/rhythm.h"

namespace {

constexpr int lanes = 8;
// Interleaved: one vector's iteration is a chain of about 9 cycles and keeps
// the pipes busy for about 4, so four hide the chain (measured on a Zen 1: three
// were about 10 % slower where orbits are long, two about 40 %; 128-bit
// vectors, three or four, slower still).
constexpr int vectors = 4;
constexpr int32_t start_bound = (1 << 14) - 1;  // |X0|, |Y0| at most this
constexpr int32_t constant_bound = 1 << 24;     // |CR|, |CI| at most this

// Windows are numbered from 0 in a row. A lane's point starts with window
// `first`; after window t its count, if it has not flagged, is
// (t - first + 1) * window_steps.
struct alignas(32) PairLanes {
  int32_t w[vectors * lanes];  // the state: X in the low word, Y in the high word
  int32_t cr64[vectors * lanes], ci64[vectors * lanes];
  int32_t first[vectors * lanes];  // the window the lane's point started with
  int32_t saved[vectors * lanes];  // a state the orbit had at an earlier window's end
  int32_t recent[vectors * lanes];  // the state at the cycle check before
  int32_t save_at[vectors * lanes];  // the window after which to save the state next
  int32_t record[window_steps + 1][vectors * lanes];  // the state at the window's start and after each iteration
  // Of the window just run, one bit per lane for each iteration k (index k - 1):
  uint64_t flagged_at[window_steps];  // the square sum of the words has one of the top four bits set
  int32_t last[vectors * lanes];  // the window within which the budget ends
  int point[vectors * lanes];     // -1 for an empty lane
};

inline uint32_t arith_shift_right(uint32_t v, int s) { return static_cast<uint32_t>(static_cast<int32_t>(v) >> s); }

inline int32_t low_word(int32_t w) { return static_cast<int16_t>(static_cast<uint32_t>(w) & 0xFFFF); }
inline int32_t high_word(int32_t w) { return static_cast<int16_t>(static_cast<uint32_t>(w) >> 16); }

// The kernel on 32-bit scalars from state (x, y) with count i, to the end of the
// point; an exactly repeating state ends it with the budget.
int32_t finish_on_scalars(uint32_t x, uint32_t y, uint32_t cr, uint32_t ci, int32_t i, int32_t n) {
  uint32_t xx = x * x, yy = y * y;
  uint32_t saved_x = x, saved_y = y;
  int32_t next_save = i + 1;
  while (i < n) {
    const uint32_t nx = arith_shift_right(arith_shift_right(xx - yy, 6) + cr, 7);
    const uint32_t p = x * y;
    y = arith_shift_right(arith_shift_right(p << 1, 6) + ci, 7);
    x = nx;
    xx = x * x;
    yy = y * y;
    if (static_cast<int32_t>(arith_shift_right(xx + yy, 26)) > 3) break;
    ++i;
    if (x == saved_x && y == saved_y) return n;
    if (i == next_save) saved_x = x, saved_y = y, next_save *= 2;
  }
  return i;
}

// The row's points as the lanes take them: the packed start state, 64 times
// c, and one bit per point that fits the fast path, all computed before the
// lanes start so that taking a point into a lane is three copies.
struct PairPoints {
  int32_t w[row_buffer_size], cr64[row_buffer_size], ci64[row_buffer_size];
  uint64_t fits[(row_buffer_size + 63) / 64];
};

// Packs 8 points from k on (the arrays' entries from k to k + 7 all set).
inline void pack_8_points(const int32_t* x, const int32_t* y, const int32_t* cr, const int32_t* ci, PairPoints& out,
                          int k) {
  const auto load = [](const int32_t* a) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)); };
  const auto store = [](int32_t* a, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(a), v); };
  // Outside [-bound, bound]: above bound, or -bound above the value.
  const auto outside = [](__m256i v, int32_t bound) {
    return _mm256_or_si256(_mm256_cmpgt_epi32(v, _mm256_set1_epi32(bound)),
                           _mm256_cmpgt_epi32(_mm256_set1_epi32(-bound), v));
  };
  const __m256i vx = load(x), vy = load(y), vcr = load(cr), vci = load(ci);
  const __m256i out_of_bounds =
      _mm256_or_si256(_mm256_or_si256(outside(vx, start_bound), outside(vy, start_bound)),
                      _mm256_or_si256(outside(vcr, constant_bound), outside(vci, constant_bound)));
  store(out.w + k, _mm256_or_si256(_mm256_and_si256(vx, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(vy, 16)));
  store(out.cr64 + k, _mm256_slli_epi32(vcr, 6));  // wraps only outside the bounds, where it is not used
  store(out.ci64 + k, _mm256_slli_epi32(vci, 6));
  const auto within = static_cast<uint8_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(out_of_bounds)));
  out.fits[k / 64] |= uint64_t{within} << (k % 64);
}

void pack_points(const FixedPoints& p, int count, PairPoints& out) {
  for (uint64_t& bits : out.fits) bits = 0;
  int k = 0;
  for (; k + 8 <= count; k += 8) pack_8_points(p.x + k, p.y + k, p.cr + k, p.ci + k, out, k);
  if (k == count) return;
  int32_t x[8] = {}, y[8] = {}, cr[8] = {}, ci[8] = {};  // the last points, then zeros
  for (int j = 0; k + j < count; ++j) x[j] = p.x[k + j], y[j] = p.y[k + j], cr[j] = p.cr[k + j], ci[j] = p.ci[k + j];
  pack_8_points(x, y, cr, ci, out, k);
  out.fits[k / 64] &= ~uint64_t{0} >> (63 - (count - 1) % 64);  // no bit at or past count
}

// Sets the lanes' bits of flagged_at from the window's record for the
// vectors with a lane to resolve (one bit per lane), on vectors: the record
// was just written by vector stores, which scalar loads of single lanes wait for.
void record_flags(PairLanes& s, uint64_t resolve) {
  const __m256i top_bits = _mm256_set1_epi32(static_cast<int32_t>(0xF0000000u));
  const __m256i zero = _mm256_setzero_si256();
  for (int v = 0; v < vectors; ++v) {
    if (((resolve >> (v * lanes)) & 0xFF) == 0) continue;
#pragma GCC unroll 16
    for (int k = 1; k <= window_steps; ++k) {
      const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(&s.record[k][v * lanes]));
      const __m256i calm = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_madd_epi16(w, w), top_bits), zero);
      const uint64_t flagged = static_cast<uint8_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(calm)));
      s.flagged_at[k - 1] = (s.flagged_at[k - 1] & ~(uint64_t{0xFF} << (v * lanes))) | flagged << (v * lanes);
    }
  }
}

// Where the row's points have got to: the next point to take, the lanes that
// hold a point, and the first window within which a lane's budget ends. Kept
// in locals while lanes are resolved and refilled, so that the stores of bands
// (which may alias anything) do not send them through memory.
struct RowCursor {
  int next = 0;
  int live = 0;
  int32_t budget_window = INT32_MAX;
};

// The row's lanes and their points; `window` is the number of the window
// about to run.
struct PairRow {
  const FixedPoints& points;
  const PairPoints& packed;
  int count;
  int16_t iterations;
  BandScale scale;
  uint8_t* bands;
  PairLanes s;
  RowCursor cursor;
  int32_t window = 0;

  static constexpr int32_t windows_per_budget(int16_t n) { return (n + window_steps - 1) / window_steps; }

  bool fits(int k) const { return (packed.fits[k / 64] >> (k % 64)) & 1; }

  // Gives lane j the row's next point that fits the fast path, starting with
  // window `start`, and computes the others on scalars on the way; leaves the
  // lane empty (at 0 for ever, which never flags) when none is left.
  inline __attribute__((always_inline)) void fill_lane(RowCursor& c, int j, int32_t start) {
    for (; c.next < count; ++c.next) {
      const int k = c.next;
      if (fits(k)) {
        ++c.next;
        s.w[j] = s.saved[j] = s.recent[j] = packed.w[k];
        s.cr64[j] = packed.cr64[k];
        s.ci64[j] = packed.ci64[k];
        s.first[j] = start;
        s.save_at[j] = start;
        s.last[j] = start + windows_per_budget(iterations) - 1;
        s.point[j] = k;
        ++c.live;
        if (s.last[j] < c.budget_window) c.budget_window = s.last[j];
        return;
      }
      bands[k] = scaled_band(scale, finish_on_scalars(static_cast<uint32_t>(points.x[k]),
                                                      static_cast<uint32_t>(points.y[k]),
                                                      static_cast<uint32_t>(points.cr[k]),
                                                      static_cast<uint32_t>(points.ci[k]), 0, iterations));
    }
    s.w[j] = s.cr64[j] = s.ci64[j] = 0;
    s.saved[j] = s.recent[j] = -1;  // never matched by the state 0
    s.first[j] = s.save_at[j] = s.last[j] = INT32_MAX;
    s.point[j] = -1;
  }

  void fill_all_lanes() {
    RowCursor c = cursor;
    for (int j = 0; j < vectors * lanes; ++j) fill_lane(c, j, 0);
    cursor = c;
  }

  // The count of lane j after window `now`, given that it flagged, ended
  // its budget or repeated a saved state there.
  inline __attribute__((always_inline)) int32_t resolved_count(int j, int32_t now) const {
    const int32_t count_at_start = (now - s.first[j]) * window_steps;
    const int32_t left_at_start = iterations - count_at_start;
    uint32_t flagged = 0;  // bit k-1 for iteration k of the window
#pragma GCC unroll 16
    for (int k = 1; k <= window_steps; ++k) flagged |= static_cast<uint32_t>((s.flagged_at[k - 1] >> j) & 1) << (k - 1);
    if (left_at_start < window_steps) flagged &= (1u << left_at_start) - 1;  // iterations within the budget
    if (flagged == 0) return iterations;  // the budget ended within the window, or the state repeated
    const int k = __builtin_ctz(flagged) + 1;
    const int32_t i = count_at_start + k - 1;
    const int32_t x = low_word(s.record[k][j]), y = high_word(s.record[k][j]);
    if (x > -32768 && x < 32767 && y > -32768 && y < 32767) return i;  // escaped, S as the kernel has it
    const int32_t from = s.record[k - 1][j];
    return finish_on_scalars(static_cast<uint32_t>(low_word(from)), static_cast<uint32_t>(high_word(from)),
                             static_cast<uint32_t>(s.cr64[j] / 64), static_cast<uint32_t>(s.ci64[j] / 64), i, iterations);
  }

  // Resolves and refills the lanes of `resolve` (one bit per lane) after the
  // current window, and those whose budget ends within it.
  void resolve_lanes(uint64_t resolve) {
    RowCursor c = cursor;
    const int32_t now = window;
    if (now == c.budget_window) {
      c.budget_window = INT32_MAX;
      for (int j = 0; j < vectors * lanes; ++j) {
        if (s.last[j] == now) resolve |= uint64_t{1} << j;
        else if (s.last[j] < c.budget_window) c.budget_window = s.last[j];
      }
    }
    record_flags(s, resolve);
    for (; resolve; resolve &= resolve - 1) {
      const int j = __builtin_ctzll(resolve);
      bands[s.point[j]] = scaled_band(scale, resolved_count(j, now));
      --c.live;
      fill_lane(c, j, now + 1);
    }
    cursor = c;
  }
};

#define LANES(f) reinterpret_cast<__m256i*>(&r.s.f[v * lanes])

// Runs windows until every lane is empty. After a window in which a lane
// flagged, ended its budget or repeated a saved state, the
// lanes go to memory to be resolved and refilled, and are loaded again.
void run_pair_windows(PairRow& r) {
  const __m256i negate_high = _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0001u));
  // packs_epi32(A, B) leaves per 128-bit half the words A0 A1 A2 A3 B0 B1 B2 B3;
  // these put A_j, B_j (or B_j, A_j) into 32-bit lane j.
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2,
                                              3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i interleave_swapped = _mm256_setr_epi8(8, 9, 0, 1, 10, 11, 2, 3, 12, 13, 4, 5, 14, 15, 6, 7, 8, 9,
                                                      0, 1, 10, 11, 2, 3, 12, 13, 4, 5, 14, 15, 6, 7);
  const __m256i swap_words = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6,
                                              7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m256i top_bits = _mm256_set1_epi32(static_cast<int32_t>(0xF0000000u));
  __m256i w[vectors], ws[vectors], flag[vectors];
#pragma GCC unroll 8
  for (int v = 0; v < vectors; ++v) {
    w[v] = _mm256_load_si256(LANES(w));
    ws[v] = _mm256_shuffle_epi8(w[v], swap_words);
  }
  for (;; ++r.window) {
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) {
      _mm256_store_si256(LANES(record[0]), w[v]);
      flag[v] = _mm256_setzero_si256();
    }
#pragma GCC unroll 16
    for (int k = 1; k <= window_steps; ++k) {
#pragma GCC unroll 8
      for (int v = 0; v < vectors; ++v) {
        const __m256i d = _mm256_madd_epi16(w[v], _mm256_sign_epi16(w[v], negate_high));
        const __m256i e = _mm256_madd_epi16(w[v], ws[v]);
        const __m256i a = _mm256_srai_epi32(_mm256_add_epi32(d, _mm256_load_si256(LANES(cr64))), 13);
        const __m256i b = _mm256_srai_epi32(_mm256_add_epi32(e, _mm256_load_si256(LANES(ci64))), 13);
        const __m256i packed = _mm256_packs_epi32(a, b);
        w[v] = _mm256_shuffle_epi8(packed, interleave);
        ws[v] = _mm256_shuffle_epi8(packed, interleave_swapped);
        flag[v] = _mm256_or_si256(flag[v], _mm256_madd_epi16(w[v], w[v]));
        _mm256_store_si256(LANES(record[k]), w[v]);
      }
    }
    __m256i any_flag = flag[0];
#pragma GCC unroll 8
    for (int v = 1; v < vectors; ++v) any_flag = _mm256_or_si256(any_flag, flag[v]);
    const bool flagged = !_mm256_testz_si256(any_flag, top_bits);
    uint64_t repeated = 0;
    if ((r.window + 1) % windows_per_cycle_check == 0) {
      const __m256i now = _mm256_set1_epi32(r.window);
#pragma GCC unroll 8
      for (int v = 0; v < vectors; ++v) {
        const __m256i saved = _mm256_load_si256(LANES(saved));
        const __m256i save_at = _mm256_load_si256(LANES(save_at));
        const __m256i recent = _mm256_load_si256(LANES(recent));
        // the state of an earlier save, or of the check before
        const __m256i same = _mm256_or_si256(_mm256_cmpeq_epi32(w[v], saved), _mm256_cmpeq_epi32(w[v], recent));
        repeated |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(same))))
                    << (v * lanes);
        // Saves after windows first, first + 1, first + 3, first + 7, ...
        const __m256i save = _mm256_xor_si256(_mm256_cmpgt_epi32(save_at, now), _mm256_set1_epi32(-1));
        const __m256i first = _mm256_load_si256(LANES(first));
        // (an empty lane, whose first window never comes, keeps -1, which its state 0 never matches)
        _mm256_store_si256(LANES(recent), _mm256_blendv_epi8(w[v], recent, _mm256_cmpgt_epi32(first, now)));
        _mm256_store_si256(LANES(saved), _mm256_blendv_epi8(saved, w[v], save));
        const __m256i doubled = _mm256_sub_epi32(_mm256_add_epi32(now, now), _mm256_sub_epi32(first, _mm256_set1_epi32(1)));
        _mm256_store_si256(LANES(save_at), _mm256_blendv_epi8(save_at, doubled, save));
      }
    }
    if (!flagged && !repeated && r.window != r.cursor.budget_window) continue;
    uint64_t resolve = repeated;
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) {
      _mm256_store_si256(LANES(w), w[v]);
      const __m256i calm = _mm256_cmpeq_epi32(_mm256_and_si256(flag[v], top_bits), _mm256_setzero_si256());
      resolve |= static_cast<uint64_t>(static_cast<uint32_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(calm)) & 0xFF))
                 << (v * lanes);
    }
    r.resolve_lanes(resolve);
    if (r.cursor.live == 0) return;
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v) {
      w[v] = _mm256_load_si256(LANES(w));
      ws[v] = _mm256_shuffle_epi8(w[v], swap_words);
    }
  }
}

#undef LANES

}  // namespace

void fixed_avx2_row(const RowInputs& row, uint8_t* bands) {
  if (fill_row_without_iterating(row.iterations, row.count, bands)) return;
  if (row.count > row_buffer_size) {  // longer than any screen row: in pieces
    RowInputs piece = row;
    for (int k = 0; k < row.count; k += row_buffer_size) {
      piece.count = row.count - k < row_buffer_size ? row.count - k : row_buffer_size;
      piece.zr = row.zr + k, piece.zi = row.zi + k, piece.cr = row.cr + k, piece.ci = row.ci + k;
      fixed_avx2_row(piece, bands + k);
    }
    return;
  }
  FixedPoints points;
  convert_row(row, points);
  PairPoints packed;
  pack_points(points, row.count, packed);
  PairRow r{points, packed, row.count, row.iterations, band_scale_of(row.iterations), bands, {}, {}};
  r.fill_all_lanes();
  if (r.cursor.live > 0) run_pair_windows(r);
}

