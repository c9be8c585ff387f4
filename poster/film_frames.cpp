#include "poster/film_frames.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int least_digits = 4;

int name_digits(int count) {
  int digits = 1;
  for (int n = count; n >= 10; n /= 10) ++digits;
  return digits < least_digits ? least_digits : digits;
}
}  // namespace

FrameView whole_plane(PlaneKind plane) {
  return plane == plane_julia ? FrameView{0.0f, 0.0f, 3.0f} : FrameView{-0.5f, 0.0f, 3.0f};
}

FrameView film_frame(const FrameView& first, const FrameView& last, int index, int count) {
  if (index <= 0 || count <= 1) return count <= 1 ? last : first;
  if (index >= count - 1) return last;
  const double t = static_cast<double>(index) / (count - 1);
  const double r0 = first.range, r1 = last.range;
  const double range = r0 * std::pow(r1 / r0, t);
  // The centre is affine in the range: it is the first centre at the first
  // range and the last at the last, so the fixed point keeps its place. With
  // equal ranges the film is a pan, at an even pace.
  const double w = r0 != r1 ? (range - r1) / (r0 - r1) : 1.0 - t;
  FrameView frame;
  frame.hc = static_cast<float>(last.hc + (static_cast<double>(first.hc) - last.hc) * w);
  frame.vc = static_cast<float>(last.vc + (static_cast<double>(first.vc) - last.vc) * w);
  frame.range = static_cast<float>(range);
  return frame;
}

std::string frame_name(int number, int count) {
  char name[48];
  std::snprintf(name, sizeof name, "frame-%0*d.png", name_digits(count), number);
  return name;
}

std::string frame_name_pattern(int count) { return "frame-%0" + std::to_string(name_digits(count)) + "d.png"; }
