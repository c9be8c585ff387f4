// The row source: rows through the engines, ahead on workers, handed to the
// renderer in order, exactly as the per-point renderer draws them; and the
// bounds within which engines may run without a check for overflow.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/view_state.h"
#include "display/hercules_driver.h"
#include "fractal/engines/no_fault_bounds.h"
#include "fractal/escape_band.h"
#include "fractal/render_view.h"
#include "fractal/row_source.h"
#include "pc/platform.h"
#include "program/program_session.h"

namespace {

ViewTask random_task(std::mt19937_64& rng) {
  auto uniform = [&](double lo, double hi) {
    return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
  };
  ViewTask t{};
  t.plane = static_cast<PlaneKind>(rng() % 2);
  t.hc = uniform(-1.5, 1.0), t.vc = uniform(-1, 1);
  t.fixed_r = t.plane == plane_julia ? uniform(-1, 0.5) : 0.0f;
  t.fixed_i = t.plane == plane_julia ? uniform(-1, 1) : uniform(-0.1, 0.1);
  t.width = 160, t.height = 50;
  t.step = static_cast<float>(3.0 * std::exp2(-std::uniform_real_distribution<double>(0, 20)(rng)) / t.width);
  t.aspect = static_cast<float>(t.width * 0.8 / t.height);
  t.centre_col = t.width / 2, t.centre_row = t.height / 2;
  t.iterations = static_cast<int16_t>(1 + rng() % 3000);
  t.arith_switch = rng() % 2 ? '1' : '0';
  return t;
}

// The band of one pixel as the per-point renderer computes it.
uint8_t pixel_band(const ViewTask& t, int16_t row, int16_t col) {
  view_state.arith_switch = t.arith_switch;
  const float h = horizontal_value(col, t.centre_col, t.step, t.hc);
  const float v = vertical_value(row, t.centre_row, t.step, t.aspect, t.vc);
  const bool julia = t.plane == plane_julia;
  return static_cast<uint8_t>(escape_band(julia ? h : t.fixed_r, julia ? v : t.fixed_i, julia ? t.fixed_r : h,
                                          julia ? t.fixed_i : v, t.iterations));
}

TEST(EngineRowSource, EveryRowInOrderMatchesTheKernelWithAndWithoutWorkers) {
  for (int threads : {1, 3, 8}) {
    EngineRowSource source(threads);
    std::mt19937_64 rng(7);
    for (int view = 0; view < 6; ++view) {
      const ViewTask t = random_task(rng);
      source.begin_view(t);
      uint8_t bands[row_buffer_size];
      for (int16_t row = 0; row < t.height; ++row) {
        ASSERT_EQ(source.row_bands(row, bands), t.width) << "threads " << threads;
        for (int16_t col = 0; col < t.width; ++col)
          ASSERT_EQ(bands[col], pixel_band(t, row, col)) << "threads " << threads << " view " << view << " row "
                                                         << row << " col " << col;
      }
      source.end_view();
    }
  }
}

// A view left after a few rows (the stop key) and views taller than the
// look-ahead: the rows computed ahead are discarded, never shown in a later view.
TEST(EngineRowSource, StoppedViewsLeaveNothingBehind) {
  EngineRowSource source(4);
  std::mt19937_64 rng(11);
  for (int view = 0; view < 8; ++view) {
    ViewTask t = random_task(rng);
    t.width = 40;
    t.height = view % 2 ? 3 * EngineRowSource::lookahead_rows : 30;
    source.begin_view(t);
    const int16_t shown = static_cast<int16_t>(view % 2 ? t.height : 1 + view);
    uint8_t bands[row_buffer_size];
    for (int16_t row = 0; row < shown; ++row) {
      ASSERT_EQ(source.row_bands(row, bands), t.width);
      for (int16_t col = 0; col < t.width; col += 13) ASSERT_EQ(bands[col], pixel_band(t, row, col)) << row;
    }
    source.end_view();
  }
}

// The signals a thread has blocked, from /proc (SigBlk, a hexadecimal mask of
// signals 1 to 64).
unsigned long long blocked_signals_of(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

std::vector<std::string> threads_of_this_process() {
  std::vector<std::string> tasks;
  DIR* dir = opendir("/proc/self/task");
  while (const dirent* entry = dir ? readdir(dir) : nullptr)
    if (entry->d_name[0] != '.') tasks.push_back(entry->d_name);
  if (dir) closedir(dir);
  return tasks;
}

// The workers never take a stop, a continue or an end: those come only to the
// thread that handles them, also while its handler has put a default action
// back for a moment. A worker's own faults stay its own.
TEST(EngineRowSource, WorkersHoldTheAsynchronousSignalsAway) {
  const std::vector<std::string> before = threads_of_this_process();
  EngineRowSource source(4);
  std::mt19937_64 rng(3);
  const ViewTask t = random_task(rng);
  source.begin_view(t);
  uint8_t bands[row_buffer_size];
  ASSERT_EQ(source.row_bands(0, bands), t.width);
  int workers = 0;
  for (const std::string& task : threads_of_this_process()) {
    if (std::find(before.begin(), before.end(), task) != before.end()) continue;
    ++workers;
    // A thread being started holds every signal until it runs its own code,
    // with the mask it inherited; its faults are then its own again.
    unsigned long long blocked = blocked_signals_of(task);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((blocked >> (SIGSEGV - 1) & 1) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      blocked = blocked_signals_of(task);
    }
    for (int signal_number : {SIGTSTP, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTTOU, SIGQUIT})
      EXPECT_TRUE(blocked >> (signal_number - 1) & 1) << "thread " << task << " takes signal " << signal_number;
    for (int signal_number : {SIGSEGV, SIGFPE, SIGBUS})
      EXPECT_FALSE(blocked >> (signal_number - 1) & 1) << "thread " << task << " holds its fault " << signal_number;
  }
  EXPECT_EQ(workers, 3);
  source.end_view();
}

// The bounds: at their edge every kernel store stays finite, so escape_band
// runs without ending the program; beyond the fixed-point limit it would not.
TEST(NoFaultBounds, PointsJustInsideTheBoundsNeverEndTheProgram) {
  auto pc = program_session("");
  const float z_edge = std::nextafter(1.75e19f, 0.0f);
  const float c_edge = static_cast<float>(3.299e38 - double{z_edge} * z_edge);  // z_max^2 + c_max just under the limit
  const float real_cases[][4] = {
      {z_edge, 0, 0, 0}, {0, z_edge, 0, 0}, {z_edge, z_edge, 0, 0}, {0, -z_edge, 0, -c_edge},
      {-z_edge, z_edge, c_edge, c_edge}, {0, 0, 3.2e38f, -3.2e38f}, {1, 1, 3.2e38f, 0},
  };
  for (const auto& p : real_cases) {
    const ValueBounds b{std::max(std::fabs(double{p[0]}), std::fabs(double{p[1]})),
                        std::max(std::fabs(double{p[2]}), std::fabs(double{p[3]}))};
    ASSERT_TRUE(bounds_cannot_fault(b, ArithPath::real)) << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
    view_state.arith_switch = 0;
    EXPECT_EQ(pc.run([&] { escape_band(p[0], p[1], p[2], p[3], 50); }), 0);
  }
  // Fixed point: the largest float below each limit converts; the limit itself
  // would end the program in cplane-sw (2^32 scaled) and is refused in both.
  const double z_limit = arith_is_extended ? 0x1p50 : 0x1p19, c_limit = arith_is_extended ? 0x1p43 : 0x1p12;
  const float z_in = std::nextafter(static_cast<float>(z_limit), 0.0f);
  const float c_in = std::nextafter(static_cast<float>(c_limit), 0.0f);
  EXPECT_TRUE(bounds_cannot_fault({z_in, c_in}, ArithPath::fixed));
  EXPECT_FALSE(bounds_cannot_fault({z_limit, 0}, ArithPath::fixed));
  EXPECT_FALSE(bounds_cannot_fault({0, c_limit}, ArithPath::fixed));
  view_state.arith_switch = '1';
  EXPECT_EQ(pc.run([&] { escape_band(-z_in, z_in, -c_in, c_in, 50); }), 0);
  // Refused: beyond the real limits, infinities and NaN.
  const ValueBounds refused[] = {{1.75e19, 0}, {0, 3.3e38}, {1e19, 3e38}, {INFINITY, 0}, {0, NAN}, {NAN, 0}};
  for (ArithPath path : {ArithPath::real, ArithPath::fixed}) {
    EXPECT_FALSE(point_cannot_fault(0, NAN, 0, 0, path));
    EXPECT_FALSE(point_cannot_fault(0, 0, 0, NAN, path));
    EXPECT_TRUE(point_cannot_fault(-1, 1, -2, 2, path));
  }
  for (const ValueBounds& b : refused) {
    EXPECT_FALSE(bounds_cannot_fault(b, ArithPath::real)) << b.z_max << " " << b.c_max;
    EXPECT_FALSE(bounds_cannot_fault(b, ArithPath::fixed)) << b.z_max << " " << b.c_max;
  }
}

// Whole views through render_view on the emulated PC, once point by point and
// once through the engines with workers: the same frame, Hercules memory, row
// buffer and final state.
struct DrawnView {
  int status;
  std::vector<uint8_t> frame, hercules;
  int16_t row, col;
  float cur_zr, cur_zi, cur_cr, cur_ci;
  std::vector<uint8_t> row_buffer_copy;
  bool operator==(const DrawnView&) const = default;
};

struct ViewSetup {
  DisplayMode mode;
  int16_t width, height;
  PlaneKind plane;
  float zr, zi, cr, ci, step, aspect;
  int16_t centre_col, centre_row, iterations;
  char arith_switch;
};

DrawnView draw(const ViewSetup& s, RowBandSource* source) {
  auto pc = program_session("");
  ViewState& v = view_state;
  v.display_mode = s.mode, v.width = s.width, v.height = s.height, v.plane = s.plane;
  v.zr = v.cur_zr = s.zr, v.zi = v.cur_zi = s.zi, v.cr = v.cur_cr = s.cr, v.ci = v.cur_ci = s.ci;
  v.step = s.step, v.aspect = s.aspect, v.centre_col = s.centre_col, v.centre_row = s.centre_row;
  v.iterations = s.iterations, v.arith_switch = s.arith_switch;
  v.colour_table = 3;
  set_row_band_source(source);
  DrawnView d{};
  d.status = pc.run([&] {
    if (!is_hercules_mode(s.mode)) {
      set_video_mode(s.mode);
    } else {
      hercules_init();
    }
    render_view();
  });
  set_row_band_source(nullptr);
  const uint8_t* frame = pc.pc().video.pixels();
  d.frame.assign(frame, frame + pc.pc().video.width() * pc.pc().video.height());
  d.hercules.assign(v.display_memory, v.display_memory + 65536);
  d.row = v.row, d.col = v.col, d.cur_zr = v.cur_zr, d.cur_zi = v.cur_zi, d.cur_cr = v.cur_cr, d.cur_ci = v.cur_ci;
  d.row_buffer_copy.assign(row_buffer, row_buffer + row_buffer_size);
  return d;
}

TEST(EngineRendering, ViewsDrawTheSameAsPointByPoint) {
  const ViewSetup views[] = {
      {mode_ega_320x200, 320, 200, plane_mandelbrot, 0, 0, -0.5f, 0, 3.0f / 320, 1.28f, 160, 100, 256, 0},
      {mode_ega_320x200, 320, 200, plane_julia, 0, 0, -0.8f, 0.156f, 3.0f / 320, 1.28f, 160, 100, 300, '1'},
      {mode_hercules, 720, 348, plane_mandelbrot, 0.1f, 0, -0.75f, 0.1f, 0.5f / 720, 1.655f, 360, 174, 150, 0},
      {mode_hercules_coarse, 360, 174, plane_mandelbrot, 0, 0, -0.5f, 0, 3.0f / 360, 1.655f, 180, 87, 64, '1'},
      // Far columns and rows end the program at row 185, column 146: the rows
      // before it come from the workers, the fault from the renderer.
      {mode_ega_320x200, 320, 200, plane_julia, 0, 0, 0, 0, 1e17f, 1.0f, 160, 0, 20, 0},
  };
  EngineRowSource source(4);
  for (const ViewSetup& s : views) {
    const DrawnView expected = draw(s, nullptr);
    const DrawnView got = draw(s, &source);
    EXPECT_TRUE(got == expected) << "mode " << s.mode << " plane " << s.plane << " status " << got.status << "/"
                                 << expected.status << " row " << got.row << "/" << expected.row << " col "
                                 << got.col << "/" << expected.col;
  }
  const DrawnView faulted = draw(views[4], &source);
  EXPECT_EQ(faulted.status, 3);
  EXPECT_EQ(faulted.row, 185);
  EXPECT_EQ(faulted.col, 146);
}

}  // namespace
