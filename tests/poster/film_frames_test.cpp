#include <gtest/gtest.h>

#include <cmath>

#include "poster/film_frames.h"

namespace {

// Where the plane's point (x, y) shows on the screen of a frame, in ranges from the centre.
double screen_x(const FrameView& frame, double x) { return (x - frame.hc) / frame.range; }

TEST(FilmFrames, StartAtTheWholePlaneAndEndAtThePrintsViewExactly) {
  for (PlaneKind plane : {plane_mandelbrot, plane_julia}) {
    const FrameView first = whole_plane(plane);
    EXPECT_EQ(first, (plane == plane_julia ? FrameView{0, 0, 3} : FrameView{-0.5f, 0, 3}));
    const FrameView last{-0.7436439f, 0.1318259f, 1e-5f};
    for (int count : {2, 3, 10, 1000}) {
      EXPECT_EQ(film_frame(first, last, 0, count), first) << count;
      EXPECT_EQ(film_frame(first, last, count - 1, count), last) << count;
    }
    EXPECT_EQ(film_frame(first, last, 0, 1), last);  // a film of one frame is the view itself
  }
}

TEST(FilmFrames, TheRangeShrinksGeometricallyAndTheFixedPointStaysPut) {
  const FrameView first{-0.5f, 0, 3}, last{0.25f, 0.5f, 3e-3f};
  const int count = 31;
  // The point the first and last frames show at one place.
  const double fx = (first.hc * last.range - last.hc * first.range) / (last.range - first.range);
  const double fy = (first.vc * last.range - last.vc * first.range) / (last.range - first.range);
  for (int i = 1; i < count; ++i) {
    const FrameView a = film_frame(first, last, i - 1, count), b = film_frame(first, last, i, count);
    EXPECT_NEAR(b.range / a.range, std::pow(1e-3, 1.0 / (count - 1)), 1e-6) << i;
    EXPECT_NEAR(screen_x(b, fx), screen_x(first, fx), 1e-4) << i;
    EXPECT_NEAR((fy - b.vc) / b.range, (fy - first.vc) / first.range, 1e-4) << i;
  }
}

TEST(FilmFrames, EqualRangesPanAtAnEvenPace) {
  const FrameView first{-0.5f, 0, 3}, last{0.5f, 1, 3};
  EXPECT_EQ(film_frame(first, last, 1, 3), (FrameView{0, 0.5f, 3}));
}

TEST(FilmFrames, NamesSortInOrder) {
  EXPECT_EQ(frame_name(1, 40), "frame-0001.png");
  EXPECT_EQ(frame_name(9999, 9999), "frame-9999.png");
  EXPECT_EQ(frame_name(7, 10000), "frame-00007.png");
  EXPECT_EQ(frame_name_pattern(40), "frame-%04d.png");
  EXPECT_EQ(frame_name_pattern(100000), "frame-%06d.png");
}

}  // namespace
