// The scan renderer: the pixel mapping, whole pictures against an independent
// mapping, the row buffer in the Hercules modes, the stop key and other keys
// pressed while drawing, overflow of a coordinate, and the seam for row engines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/arith.h"
#include "common/view_state.h"
#include "display/hercules_driver.h"
#include "fractal/escape_band.h"
#include "fractal/render_view.h"
#include "program/program_session.h"

namespace {

// The mapping restated with the types written out: cplane forms it in long
// double and rounds once; cplane-sw rounds each float operation.
float expected_h(int col, int centre_col, float step, float hc) {
  // The offset from the centre is a signed 16-bit value, negative to the left of it: column 0 with
  // centre 320 gives -320.
  const int16_t e = static_cast<int16_t>(col - centre_col);
  if constexpr (arith_is_extended) return static_cast<float>(static_cast<long double>(e) * step + hc);
  // Holding the product in a float rounds it before hc is added. Folding both operations into one
  // expression could let a compiler keep extra precision or fuse them, and the second rounding
  // would be lost.
  const float product = static_cast<float>(e) * step;
  return product + hc;
}
// Rows count downwards while the imaginary part grows upwards, so the offset is subtracted: row 0
// with centre 100, step 2^-7 and aspect 2 gives vc + 1.5625. In the float branch the order is step
// first, then aspect, with a rounding after each, so regrouping the product can change the last
// bit.
float expected_v(int row, int centre_row, float step, float aspect, float vc) {
  const int16_t d = static_cast<int16_t>(row - centre_row);
  if constexpr (arith_is_extended)
    return static_cast<float>(static_cast<long double>(vc) - static_cast<long double>(d) * step * aspect);
  const float product = static_cast<float>(d) * step;
  const float scaled = product * aspect;
  return vc - scaled;
}

// The meaning of the two pairs depends on the plane. For a Mandelbrot view cr, ci is the centre of
// the picture and zr, zi the common z0; for a Julia view zr, zi is the centre and cr, ci the
// common parameter.
struct View {
  DisplayMode mode;
  int16_t width, height;
  PlaneKind plane;
  float zr, zi, cr, ci, range;
  int16_t iterations;
  int16_t colour_table;
};

// Sets view_state up as the view loop does before render_view.
void set_up(HeadlessSession& session, const View& v) {
  ViewState& s = view_state;
  s.display_mode = v.mode;
  s.width = v.width;
  s.height = v.height;
  s.plane = v.plane;
  s.zr = s.cur_zr = v.zr;
  s.zi = s.cur_zi = v.zi;
  s.cr = s.cur_cr = v.cr;
  s.ci = s.cur_ci = v.ci;
  s.range = v.range;
  s.iterations = v.iterations;
  s.colour_table = v.colour_table;
  // The range is the width of the picture in plane units, so a range of 3 over 320 columns gives a
  // step of 0.009375.
  s.step = v.range / v.width;
  // The factor by which a row step exceeds a column step: 320 x 200 gives 256 / 200 = 1.28, and
  // 640 x 200 gives 2.56.
  s.aspect = static_cast<float>(v.width * 0.8 / v.height);
  s.centre_col = static_cast<int16_t>(v.width / 2);
  s.centre_row = static_cast<int16_t>(v.height / 2);
  if (!is_hercules_mode(v.mode))
    session.pc().video.set_mode(v.mode);
  else
    hercules_init();
}

// The band of a pixel, from the independent mapping and the kernel.
Band expected_band(const View& v, int col, int row) {
  // Step, aspect and centre come from view_state and everything else from v, so set_up must have
  // run for a view of the same geometry. The start point, the parameter and the budget may differ
  // from those set up.
  const ViewState& s = view_state;
  const bool julia = v.plane == plane_julia;
  const float h = expected_h(col, s.centre_col, s.step, julia ? v.zr : v.cr);
  const float vv = expected_v(row, s.centre_row, s.step, s.aspect, julia ? v.zi : v.ci);
  // In the Julia plane the pixel is z0 and c stays fixed; in the Mandelbrot plane the pixel is c
  // and z0 stays fixed.
  return julia ? escape_band(h, vv, v.cr, v.ci, v.iterations) : escape_band(v.zr, v.zi, h, vv, v.iterations);
}

int expected_colour(const View& v, int col, int row) {
  return colour_tables[v.colour_table][expected_band(v, col, row)];
}

TEST(RenderMapping, CentreAndEdges) {
  HeadlessSession session = program_session();
  // step 2^-7 and aspect 2 keep every value exact
  const float step = 0x1p-7f, aspect = 2.0f, hc = -0.5f, vc = 0.25f;
  EXPECT_EQ(horizontal_value(320, 320, step, hc), hc);
  EXPECT_EQ(vertical_value(100, 100, step, aspect, vc), vc);
  // By hand: -320 / 128 = -2.5, and -0.5 is added to it. The right edge is 319 columns from the
  // centre, not 320, because the centre column belongs to the right half.
  EXPECT_EQ(horizontal_value(0, 320, step, hc), -3.0f);
  EXPECT_EQ(horizontal_value(639, 320, step, hc), -0.5f + 319.0f / 128);
  EXPECT_EQ(vertical_value(0, 100, step, aspect, vc), 0.25f + 1.5625f);
  EXPECT_EQ(vertical_value(199, 100, step, aspect, vc), 0.25f - 99.0f / 64);
  // the centre is exact for any step and aspect
  const float odd_step = 3.0f / 640, odd_aspect = static_cast<float>(640 * 0.8 / 480);
  EXPECT_EQ(horizontal_value(320, 320, odd_step, 0.1f), 0.1f);
  EXPECT_EQ(vertical_value(240, 240, odd_step, odd_aspect, -0.3f), -0.3f);
  // Away from the centre the odd step makes the products inexact, so these values depend on how
  // often the program rounds. The columns tried are both edges and the neighbours of the centre.
  for (int k : {0, 1, 319, 321, 639})
    EXPECT_EQ(horizontal_value(static_cast<int16_t>(k), 320, odd_step, 0.1f), expected_h(k, 320, odd_step, 0.1f));
  for (int k : {0, 1, 239, 241, 479})
    EXPECT_EQ(vertical_value(static_cast<int16_t>(k), 240, odd_step, odd_aspect, -0.3f),
              expected_v(k, 240, odd_step, odd_aspect, -0.3f));
}

const View platform_views[] = {
    {13, 320, 200, plane_mandelbrot, 0, 0, -0.5f, 0, 3, 32, 7},
    {13, 320, 200, plane_mandelbrot, 0.5f, 0, -0.5f, 0, 3, 32, 8},  // z0 = 0.5 at every point
    {13, 320, 200, plane_julia, 0, 0.1f, -0.8f, 0.156f, 3.2f, 64, 9},
    {4, 320, 200, plane_mandelbrot, 0, 0, -0.75f, 0.1f, 0.3f, 100, 5},  // colours clamp to 3
    {14, 640, 200, plane_mandelbrot, 0, 0, -0.5f, 0, 3, 16, 0},
};

TEST(RenderView, PlatformModesDrawEveryPixelInItsBandsColour) {
  for (const View& v : platform_views) {
    auto session = program_session();
    set_up(session, v);
    render_view();
    const VideoAdapter& video = session.pc().video;
    int mismatches = 0;
    for (int row = 0; row < v.height; ++row)
      for (int col = 0; col < v.width; ++col) {
        // The table entry is limited to what the mode can show before the comparison, since
        // expected_colour returns it unclamped.
        const int colour = std::min(expected_colour(v, col, row), video.highest_colour());
        // Every wrong pixel is counted but only the first four are reported, so a broken mapping
        // does not print 64000 failures.
        if (video.get_pixel(col, row) != colour && ++mismatches < 5)
          ADD_FAILURE() << "mode " << v.mode << " plane " << v.plane << " pixel " << col << "," << row;
      }
    EXPECT_EQ(mismatches, 0);
    // After a complete picture both counters stand one past the last pixel, and the row buffer
    // holds bands, not colours, of the last row.
    EXPECT_EQ(view_state.row, v.height);
    EXPECT_EQ(view_state.col, v.width);
    EXPECT_EQ(row_buffer[v.width - 1], expected_band(v, v.width - 1, v.height - 1));
  }
}

TEST(RenderView, StartsEveryMandelbrotPointFromZ0) {
  // The view with z0 = 0.5 must differ from the same view from 0.
  HeadlessSession session = program_session();
  // Nothing is drawn here. The two views differ only in z0, so one set_up serves both, and the
  // bands along the centre row show that view 1 of platform_views can tell a renderer that ignores
  // z0 from one that uses it.
  View from_half = platform_views[1], from_zero = platform_views[1];
  from_zero.zr = 0;
  set_up(session, from_half);
  int differing = 0;
  for (int col = 0; col < 320; col += 7) differing += expected_band(from_half, col, 100) != expected_band(from_zero, col, 100);
  EXPECT_GT(differing, 5);
}

TEST(RenderView, HerculesModesFillTheRowBufferAndPackEachRow) {
  for (DisplayMode mode : {mode_hercules, mode_hercules_coarse}) {
    auto session = program_session();
    // A coarse point covers two dots across and two scan lines down, so 360 x 174 points fill the
    // 720 x 348 frame. The row buffer is counted in dots in both modes: entries 718 and 719 both
    // hold the band of coarse column 359.
    const bool coarse = mode == mode_hercules_coarse;
    const View v{mode, static_cast<int16_t>(coarse ? 360 : 720), static_cast<int16_t>(coarse ? 174 : 348),
                 plane_mandelbrot, 0, 0, -0.5f, 0, 3, 24, 4};
    set_up(session, v);
    render_view();
    // the row buffer holds the last row
    for (int x = 0; x < 720; ++x)
      ASSERT_EQ(row_buffer[x], expected_band(v, coarse ? x / 2 : x, v.height - 1)) << "mode " << mode << " entry " << x;
    const MonoFrame frame = session.pc().hercules.decode();
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 348);
    int mismatches = 0;
    for (int s = 0; s < 348; ++s)
      for (int x = 0; x < 720; ++x) {
        const int lit = expected_colour(v, coarse ? x / 2 : x, coarse ? s / 2 : s);
        if (frame.dots[s * 720 + x] != lit && ++mismatches < 5) ADD_FAILURE() << "mode " << mode << " dot " << x << "," << s;
      }
    EXPECT_EQ(mismatches, 0);
  }
}

// A view whose every point escapes at once: band 0, colour 1 with table 0.
const View far_out{13, 320, 200, plane_mandelbrot, 0, 0, 10, 10, 1, 32, 0};

// Counts the leading rows whose first and last pixels have colour 1, then requires every pixel
// below to be 0. A row broken off partway has its first pixel set but not its last, so it gives -1
// and not a count. It suits only 320 x 200 views drawn wholly in colour 1, such as far_out.
int rows_drawn(const VideoAdapter& video) {
  int rows = 0;
  while (rows < 200 && video.get_pixel(0, rows) == 1 && video.get_pixel(319, rows) == 1) ++rows;
  for (int row = rows; row < 200; ++row)
    for (int col = 0; col < 320; ++col)
      if (video.get_pixel(col, row) != 0) return -1;  // a row drawn after the stop
  return rows;
}

// The renderer polls after a row and takes one code at a time, so the row on which a code is read
// fixes how many rows appear. Del stops the picture because its second code, 83, is also the
// character S; the second code of Up, 72, is not. The end row 801 lies beyond every picture
// height, which tells a stopped view from a finished one at 200.
TEST(RenderView, KeysPressedWhileDrawing) {
  struct {
    const char* keys;
    int rows;          // rows drawn
    int16_t end_row;   // view_state.row afterwards
    uint8_t last_key;
  } const cases[] = {
      {"+S", 1, 801, 'S'},
      {"+s", 1, 801, 's'},
      {"+a +b +S", 3, 801, 'S'},  // each poll takes one key
      {"+Del", 2, 801, 83},       // 0, then 83 on the next row
      {"+Up", 200, 200, 72},      // both codes consumed, the picture completes
      {"+x", 200, 200, 'x'},
      {"", 200, 200, 0},
  };
  for (const auto& c : cases) {
    auto session = program_session(c.keys);
    set_up(session, far_out);
    render_view();
    EXPECT_EQ(rows_drawn(session.pc().video), c.rows) << c.keys;
    EXPECT_EQ(view_state.row, c.end_row) << c.keys;
    EXPECT_EQ(view_state.last_key, c.last_key) << c.keys;
    // Codes that did not stop the picture must also have been taken from the keyboard, or they
    // would remain for whatever reads it next.
    EXPECT_FALSE(session.pc().keyboard.key_waiting()) << c.keys;
  }
}

TEST(RenderView, StopKeyInAHerculesModeLeavesTheRowsBelowClear) {
  auto session = program_session("+a +S");
  View v{mode_hercules_coarse, 360, 174, plane_mandelbrot, 0, 0, 10, 10, 1, 32, 3};  // band 0 lit
  set_up(session, v);
  render_view();
  EXPECT_EQ(view_state.row, 801);
  // Key a is read after row 0 and S after row 1, so two coarse rows are drawn, which is four scan
  // lines. Each line is 720 / 8 = 90 bytes, and 0xFF is eight lit dots. The offset function is
  // needed because Hercules scan lines are interleaved in memory.
  const uint8_t* memory = session.pc().hercules.memory();
  for (int s = 0; s < 348; ++s)
    for (int b = 0; b < 90; ++b)
      ASSERT_EQ(memory[hercules_scan_line_offset(static_cast<int16_t>(s)) + b], s < 4 ? 0xFF : 0) << s << " " << b;
}

TEST(RenderView, ACoordinateBeyondTheFloatRangeEndsTheProgram) {
  // cr + e 2^120 reaches 2^128 at e = 128 (column 288); budget 0 runs no
  // iteration, so only the store of the coordinate can report it.
  struct {
    // Each case overflows in one direction only. In the first, 128 x 2^120 + 2^127 = 2^128 while
    // the tiny aspect keeps the vertical value small; in the second, the horizontal offset is at
    // most 160 x 2^120, which still fits a float.
    float cr, ci, aspect;
    int16_t row, col;
  } const cases[] = {
      {0x1p127f, 0, 0x1p-10f, 0, 288},
      {0, 0x1p127f, 2.0f, 0, 0},  // row 0 is 100 x 2^120 x 2 above 2^127
  };
  for (const auto& c : cases) {
    auto session = program_session();
    set_up(session, {13, 320, 200, plane_mandelbrot, 0, 0, c.cr, c.ci, 1, 0, 0});
    // This must follow set_up, which derives step and aspect from the view and would overwrite
    // these values.
    view_state.step = 0x1p120f;
    view_state.aspect = c.aspect;
    const int status = session.run(render_view);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(session.last_error(), "Floating point error: Overflow.");
    // The counters still name the pixel being computed when the program ended, so they show that
    // no earlier coordinate was reported.
    EXPECT_EQ(view_state.row, c.row);
    EXPECT_EQ(view_state.col, c.col);
  }
}

// A source that supplies a fixed band for the first `supplied` columns of
// every row and records how it was called.
struct FixedBandSource : RowBandSource {
  int16_t supplied;
  uint8_t band;
  std::vector<int16_t> rows;
  int begun = 0, ended = 0;
  ViewTask task{};
  FixedBandSource(int16_t s, uint8_t b) : supplied(s), band(b) {}
  void begin_view(const ViewTask& view) override {
    ++begun;
    // The task is copied so that the test can inspect it after render_view has returned.
    task = view;
  }
  int16_t row_bands(int16_t row, uint8_t* bands) override {
    rows.push_back(row);
    for (int16_t c = 0; c < supplied; ++c) bands[c] = band;
    // The return value tells the renderer how many leading columns are filled; it computes the
    // rest itself.
    return supplied;
  }
  void end_view() override { ++ended; }
};

// Removes the source on every way out of a test, including the early return of a failed ASSERT.
// Declare it after the source, so that it is destroyed first and the renderer is never left with a
// pointer to a dead object.
struct SourceInstalled {
  explicit SourceInstalled(RowBandSource* s) { set_row_band_source(s); }
  ~SourceInstalled() { set_row_band_source(nullptr); }
};

TEST(RenderSeam, SuppliedColumnsAreShownAndTheRestComputed) {
  auto session = program_session("+a +a +S");
  const View v{13, 320, 200, plane_julia, 0.1f, 0.2f, -0.8f, 0.156f, 3.2f, 64, 0};
  set_up(session, v);
  FixedBandSource source(100, 30);
  SourceInstalled installed(&source);
  render_view();
  EXPECT_EQ(source.begun, 1);
  EXPECT_EQ(source.ended, 1);
  // The third key stops the view after row 2, and no row beyond it may have been requested.
  EXPECT_EQ(source.rows, (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(source.task.plane, plane_julia);
  EXPECT_EQ(source.task.hc, 0.1f);
  EXPECT_EQ(source.task.vc, 0.2f);
  EXPECT_EQ(source.task.fixed_r, -0.8f);
  EXPECT_EQ(source.task.fixed_i, 0.156f);
  EXPECT_EQ(source.task.width, 320);
  EXPECT_EQ(source.task.centre_row, 100);
  const VideoAdapter& video = session.pc().video;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 320; ++col)
      ASSERT_EQ(video.get_pixel(col, row), col < 100 ? colour_tables[0][30] : expected_colour(v, col, row))
          << col << "," << row;
  EXPECT_EQ(video.get_pixel(0, 3), 0);
}

TEST(RenderSeam, AWholeSuppliedRowLeavesTheLastPointInPlace) {
  HeadlessSession session = program_session();
  const View v{13, 320, 200, plane_mandelbrot, 0, 0, -0.5f, 0.3f, 3, 32, 0};
  set_up(session, v);
  // Band 0 need not be right for these points, since no pixel is compared. The source covers the
  // full width, so the renderer has no point to compute, yet it must leave the coordinates of
  // column 319, row 199 behind.
  FixedBandSource source(320, 0);
  SourceInstalled installed(&source);
  render_view();
  EXPECT_EQ(source.rows.size(), 200u);
  EXPECT_EQ(view_state.col, 320);
  EXPECT_EQ(view_state.cur_cr, expected_h(319, 160, view_state.step, -0.5f));
  EXPECT_EQ(view_state.cur_ci, expected_v(199, 100, view_state.step, view_state.aspect, 0.3f));
}

TEST(RenderSeam, EndViewIsCalledWhenTheProgramEnds) {
  HeadlessSession session = program_session();
  set_up(session, {13, 320, 200, plane_mandelbrot, 0, 0, 0x1p127f, 0, 1, 0, 0});
  view_state.step = 0x1p120f;
  view_state.aspect = 0x1p-10f;
  // Ten supplied columns leave column 288 to the renderer, where the coordinate reaches 2^128 and
  // ends the program in the first row. The source must still get its end_view call, exactly once,
  // on this way out.
  FixedBandSource source(10, 0);
  SourceInstalled installed(&source);
  EXPECT_EQ(session.run(render_view), 3);
  EXPECT_EQ(source.ended, 1);
  EXPECT_EQ(view_state.col, 288);
}

}  // namespace
