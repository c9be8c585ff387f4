#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "common/view_state.h"
#include "pc/headless/headless_session.h"
#include "pc/program_exit.h"
#include "poster/poster_rows.h"

namespace {

ViewTask wide_view(int width, int height, float range, char arith_switch) {
  ViewTask view{};
  view.plane = plane_mandelbrot;
  view.hc = -0.75f;
  view.vc = 0.1f;
  view.step = range / static_cast<float>(width);
  view.aspect = 0.8f * static_cast<float>(width) / static_cast<float>(height);
  view.width = static_cast<int16_t>(width);
  view.height = static_cast<int16_t>(height);
  view.centre_col = static_cast<int16_t>(width / 2);
  view.centre_row = static_cast<int16_t>(height / 2);
  view.iterations = 48;
  view.arith_switch = arith_switch;
  return view;
}

std::vector<uint8_t> rows_of(const ViewTask& view, int threads) {
  PosterRows rows(view, threads);
  std::vector<uint8_t> all;
  for (int row = 0; row < view.height; ++row) {
    PosterRows::Row got{};
    while (!rows.wait_for(row, std::chrono::milliseconds(200), got)) {
    }
    std::vector<uint8_t> bands(got.bands, got.bands + view.width);
    if (got.engine_columns < view.width) compute_points_one_by_one(view, row, got.engine_columns, bands.data());
    all.insert(all.end(), bands.begin(), bands.end());
    rows.release(row);
  }
  return all;
}

// Rows wider than a screen are computed in pieces; every point must still be
// the one the renderer's own mapping gives, at its column difference.
TEST(PosterRows, EveryPointOfAWideViewIsTheRenderersPoint) {
  HeadlessSession session("");
  for (char arith_switch : {char{0}, '1'}) {
    view_state.arith_switch = arith_switch;
    for (int width : {799, 800, 801, 1601, 2501}) {
      const ViewTask view = wide_view(width, 9, 0.6f, arith_switch);
      std::vector<uint8_t> want;
      for (int row = 0; row < view.height; ++row) {
        std::vector<uint8_t> bands(static_cast<size_t>(width));
        compute_points_one_by_one(view, row, 0, bands.data());
        want.insert(want.end(), bands.begin(), bands.end());
      }
      for (int threads : {1, 3}) EXPECT_EQ(rows_of(view, threads), want) << width << " " << threads;
    }
  }
}

// More rows than the slots hold, on more workers than rows a slot ring holds
// at once: every row comes, in order.
TEST(PosterRows, ATallViewComesWholeThroughTheSlots) {
  HeadlessSession session("");
  view_state.arith_switch = 0;
  const ViewTask view = wide_view(40, 500, 3.0f, 0);
  std::vector<uint8_t> want;
  for (int row = 0; row < view.height; ++row) {
    std::vector<uint8_t> bands(40);
    compute_points_one_by_one(view, row, 0, bands.data());
    want.insert(want.end(), bands.begin(), bands.end());
  }
  EXPECT_EQ(rows_of(view, 16), want);
}

// Near the float range a column's mapping overflows: the engines leave it,
// and computing it ends the program as the renderer would.
TEST(PosterRows, APointThatEndsTheProgramIsLeftToTheCallersThread) {
  HeadlessSession session("");
  view_state.arith_switch = 0;
  ViewTask view = wide_view(1700, 2, 0, 0);
  view.hc = 3.0e38f;
  view.step = 1.0e36f;
  PosterRows rows(view, 2);
  PosterRows::Row got{};
  while (!rows.wait_for(0, std::chrono::milliseconds(200), got)) {
  }
  EXPECT_LT(got.engine_columns, view.width);
  std::vector<uint8_t> bands(1700);
  try {
    compute_points_one_by_one(view, 0, got.engine_columns, bands.data());
    FAIL() << "no overflow";
  } catch (const ProgramExit& ending) {
    EXPECT_EQ(ending.status, 3);
    EXPECT_EQ(ending.message, "Floating point error: Overflow.");
  }
}

}  // namespace
