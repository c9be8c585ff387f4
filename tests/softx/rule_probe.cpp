// Prints what cplane's rule computes on a table of cases, one labelled line
// each: escape counts and bands of the slow-orbit rows and of rows around
// points where cplane and cplane-sw count differently, the view geometry, the
// pixel mapping, the readout with the cross-hair, the centre End takes, and
// the endings of points and pixels whose stores overflow. Built once on long
// double and once on the software extended type; compare_rule_builds.py
// requires the two outputs to be equal line by line. `probe N K` prints only
// the rows of the slow-orbit table with index N modulo K (to spread them over
// processes), `probe rest` everything else.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "common/arith.h"
#include "common/view_state.h"
#include "control/program_progress.h"
#include "control/program_state.h"
#include "control/view_loop.h"
#include "control/view_readout.h"
#include "fractal/engines/slow_orbit_rows.h"
#include "fractal/escape_band.h"
#include "fractal/render_view.h"
#include "pc/headless/headless_session.h"
#include "select/crosshair_state.h"

namespace {

std::string hex_of(float v) {
  char s[16];
  std::snprintf(s, sizeof s, "%08x", std::bit_cast<uint32_t>(v));
  return s;
}

// Runs a part of the program on a headless PC: "=" and its result, or the
// status and message it ended with.
std::string outcome(const std::function<std::string()>& part) {
  HeadlessSession session("");
  std::string result;
  const int status = session.run([&] { result = part(); });
  if (status != 0 || !session.last_error().empty())
    return "ends " + std::to_string(status) + " \"" + session.last_error() + "\"";
  return "= " + result;
}

// Counts and bands of a row's points on the real path, through the kernel.
void print_row(const char* what, const PointRow& row) {
  view_state.arith_switch = 0;
  std::string counts, bands;
  for (size_t k = 0; k < row.zr.size(); ++k) {
    const int16_t count = real_escape_count(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.n);
    counts += ' ';
    counts += std::to_string(count);
    bands += ' ';
    bands += std::to_string(escape_band(row.zr[k], row.zi[k], row.cr[k], row.ci[k], row.n));
  }
  std::printf("counts %s:%s\nbands %s:%s\n", what, counts.c_str(), what, bands.c_str());
}

void print_slow_rows(int part, int parts) {
  int index = 0;
  for (const slow_orbits::SlowRow& r : slow_orbits::slow_rows)
    if (index++ % parts == part) print_row(r.what, slow_orbits::points_of(r, ArithPath::real));
}

// Where the two rules count differently (see the kernel's tests), and the
// seventeen floats around each in its varied coordinate.
struct DifferingPoint {
  const char* how;
  float zr, zi, cr, ci;
  int16_t n;
  bool vary_zr;
};
const DifferingPoint differing_points[] = {
    {"an ordinary point", 0, 0, -0x1.6de12cp-1f, 0x1.5701bep-2f, 64, false},
    {"m rounded to float", 0, 0, 0x1.efbdecp+0f, 0x1p-1f, 32, false},
    {"m at the float midpoint above 4", 0, 0, 2, 0x1p-11f, 32, false},
    {"m just past the float midpoint", 0, 0, 2, 0x1.00002p-11f, 32, false},
    {"t rounded once or twice", 0x1.003p+0f, 0, 0x1p-60f, 0x1.bb302ep+0f, 32, true},
};

void print_differing_rows() {
  for (const DifferingPoint& p : differing_points) {
    PointRow row;
    row.n = p.n;
    float v = p.vary_zr ? p.zr : p.ci;
    for (int k = 0; k < 8; ++k) v = std::nextafter(v, -INFINITY);
    for (int k = 0; k < 17; ++k, v = std::nextafter(v, INFINITY))
      row.add(p.vary_zr ? v : p.zr, p.zi, p.cr, p.vary_zr ? p.ci : v);
    print_row(p.how, row);
  }
}

// Random points of the plane's usual range, and start values and constants of
// every magnitude the no-overflow bounds allow.
void print_random_rows() {
  std::mt19937_64 random(16);
  std::uniform_real_distribution<float> plane(-2.2f, 2.2f);
  std::uniform_real_distribution<double> exponent(-60, 60);
  for (int r = 0; r < 8; ++r) {
    PointRow row;
    row.n = 300;
    for (int k = 0; k < 64; ++k) {
      if (r < 6)
        row.add(plane(random) / 4, plane(random) / 4, plane(random), plane(random));
      else
        row.add(static_cast<float>(std::exp2(exponent(random)) * (k % 2 ? 1 : -1)),
                static_cast<float>(std::exp2(exponent(random))), static_cast<float>(std::exp2(exponent(random))),
                static_cast<float>(-std::exp2(exponent(random))));
    }
    print_row(("random " + std::to_string(r)).c_str(), row);
  }
}

struct Screen {
  DisplayMode mode;
  int16_t width, height;
};
const Screen screens[] = {{4, 320, 200}, {16, 640, 350}, {18, 640, 480}, {20, 720, 348}, {21, 360, 174}};
// Ranges and centres: ordinary, tiny, the largest floats (whose mapping
// overflows at the edges), a centre whose mapping overflows at once.
const float ranges[] = {3.0f, 0.0002f, 1e-30f, 7e-45f, 2.5e38f, 3.4e38f, -1.7f};
struct Centre {
  float h, v;
};
const Centre centres[] = {{-0.5f, 0.0f}, {0.2501f, -1e-7f}, {3.3e38f, -3.3e38f}, {1e-40f, 0.7f}};

void set_view(const Screen& s, float range, const Centre& c, PlaneKind plane) {
  reset_program_state();
  ViewState& v = view_state;
  v.display_mode = s.mode;
  v.width = s.width;
  v.height = s.height;
  v.plane = plane;
  v.iterations = 64;
  v.range = range;
  v.zr = plane == plane_julia ? c.h : 0.0f;
  v.zi = plane == plane_julia ? c.v : 0.0f;
  v.cr = plane == plane_julia ? -0.75f : c.h;
  v.ci = plane == plane_julia ? 0.1f : c.v;
}

// The geometry of each view, the mapping of its corner and centre pixels, the
// readout and the stored point under the cross-hair at its centre and
// corners, each as the program computes them (or how it ends there).
void print_views() {
  for (const Screen& s : screens)
    for (float range : ranges)
      for (const Centre& c : centres)
        for (PlaneKind plane : {plane_mandelbrot, plane_julia}) {
          set_view(s, range, c, plane);
          const std::string what = "mode " + std::to_string(s.mode) + " range " + hex_of(range) + " centre " +
                                   hex_of(c.h) + " " + hex_of(c.v) + (plane == plane_julia ? " julia" : "");
          std::printf("geometry %s %s\n", what.c_str(), outcome([] {
                        derive_view_geometry();
                        const ViewState& v = view_state;
                        return hex_of(v.step) + " " + hex_of(v.aspect);
                      }).c_str());
          const ViewState geometry = view_state;
          const bool julia = plane == plane_julia;
          for (int16_t row : {int16_t{0}, geometry.centre_row, int16_t(geometry.height - 1)})
            for (int16_t col : {int16_t{0}, geometry.centre_col, int16_t(geometry.width - 1)}) {
              std::printf("pixel %s row %d col %d %s\n", what.c_str(), row, col, outcome([&] {
                            const ViewState& v = geometry;
                            return hex_of(horizontal_value(col, v.centre_col, v.step, julia ? v.zr : v.cr)) + " " +
                                   hex_of(vertical_value(row, v.centre_row, v.step, v.aspect, julia ? v.zi : v.ci));
                          }).c_str());
            }
          CrossHair cross = centred_cross_hair();
          const int16_t last_row = static_cast<int16_t>(cross.height - 1), last_col = static_cast<int16_t>(cross.width - 1);
          const CrossHair crosses[] = {cross, {cross.height, cross.width, 0, 0}, {cross.height, cross.width, last_row, last_col},
                                       {cross.height, cross.width, 1, static_cast<int16_t>(cross.col + 3)}};
          for (const CrossHair& x : crosses) {
            view_state = geometry;
            view_stage = ViewStage::waiting;
            selection_progress.stage = SelectionStage::tracking;
            selection_progress.cross = x;
            std::printf("readout %s: %s\n", what.c_str(), view_readout().c_str());
            std::printf("centre %s row %d col %d %s\n", what.c_str(), x.row, x.col, outcome([&] {
                          const PlanePoint p = point_under_crossing(x);
                          return hex_of(store_float(p.horizontal)) + " " + hex_of(store_float(p.vertical));
                        }).c_str());
          }
          selection_progress = SelectionProgress{};
        }
}

// Points whose first stores overflow (a start value beyond about 1.8e19, a
// constant near the float limit) and points just inside, on the real path and
// in fixed point (whose conversions end the program beyond their own limits).
void print_overflowing_points() {
  struct Point {
    float zr, zi, cr, ci;
  };
  const Point points[] = {
      {1.9e19f, 0, 0, 0},       {0, 1.9e19f, 0, 0},      {1.8446743e19f, 0, 0, 0}, {1.8446744e19f, 0, 0, 0},
      {1.3e19f, 1.3e19f, 0, 0}, {0, 0, 3.4e38f, 0},      {1e19f, 0, 3.3e38f, 0},   {0, 0, 0, 3.4e38f},
      {-1.9e19f, 0, 0, 0},      {0, 0, -3.4028235e38f, -3.4028235e38f},          {3e38f, 3e38f, 3e38f, 3e38f},
      // The fixed-point conversions' limits: 2^63 after scaling by 8192 or 2^20.
      {0x1p50f, 0, 0, 0},       {0x1.fffffep49f, 0, 0, 0}, {0, 0, 0x1p43f, 0},   {0, 0, 0x1.fffffep42f, 0},
  };
  for (const char arith_switch : {'0', '1'})
    for (const Point& p : points)
      std::printf("point %c %s %s %s %s: %s\n", arith_switch, hex_of(p.zr).c_str(), hex_of(p.zi).c_str(),
                  hex_of(p.cr).c_str(), hex_of(p.ci).c_str(), outcome([&] {
                    view_state.arith_switch = arith_switch;
                    return std::to_string(escape_band(p.zr, p.zi, p.cr, p.ci, 100));
                  }).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    print_slow_rows(std::atoi(argv[1]), std::atoi(argv[2]));
  } else if (argc == 2 && std::strcmp(argv[1], "rest") == 0) {
    print_differing_rows();
    print_random_rows();
    print_views();
    print_overflowing_points();
  } else {
    std::fprintf(stderr, "usage: %s PART PARTS | rest\n", argv[0]);
    return 2;
  }
  return 0;
}
