// The plain per-point program: one VGA 640 x 480 view computed the
// straightforward way, the baseline of the whole-process timings
// (time_whole.py). The view is mapped as the program maps it
// (derive_view_geometry, then the vertical value once a row and the
// horizontal value for each point, each stored to single precision), and each
// point's count comes from plain_real_count, one point after the other on one
// thread: no cycle detection, no row engines, no emulated PC. Built once per
// arithmetic rule, like the program.
//
//   plain_view_x87 mandelbrot|julia BUDGET ZR ZI CR CI RANGE [TABLE OUT.pgm]
//
// With TABLE and OUT it writes the picture as the screen shows it: a binary
// PGM of the colour index of each pixel's band in colour table TABLE, to
// compare with a screen print. It prints the number of points in the highest
// band (which also keeps the computation from being optimised away). Status 1
// for bad arguments, a point whose mapping overflows or that lies outside the
// no-fault bounds (where the plain loop is not defined), or a failed write.
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "bench/plain_loop.h"
#include "common/view_state.h"
#include "control/view_loop.h"
#include "fractal/engines/no_fault_bounds.h"
#include "fractal/escape_band.h"
#include "fractal/render_view.h"
#include "fractal/store_faults.h"
#include "pc/formatted_input.h"

namespace {

constexpr int16_t vga_width = 640, vga_height = 480;

// A whole argument read as the dialogue reads a typed answer.
bool read_real(const char* text, float& value) {
  const std::string_view answer(text);
  return !answer.empty() && convert_real(answer, value) == answer.size();
}

bool read_int16(const char* text, int16_t& value) {
  const std::string_view answer(text);
  return !answer.empty() && convert_int16(answer, value) == answer.size();
}

bool read_plane(const char* text, PlaneKind& plane) {
  const bool julia = std::strcmp(text, "julia") == 0;
  plane = julia ? plane_julia : plane_mandelbrot;
  return julia || std::strcmp(text, "mandelbrot") == 0;
}

// Stores a mapped value as the program stores it; false where that store would
// end the program (which has no PC to end here).
bool store_mapped(MappingReal wide, float& value) {
  if (store_float_faults(wide)) return false;
  value = static_cast<float>(wide);
  return true;
}

// Sets up view_state as the dialogue and the view loop leave it for a VGA view.
bool read_view(char** args) {
  ViewState& v = view_state;
  v.display_mode = mode_vga_640x480;
  v.width = vga_width;
  v.height = vga_height;
  v.arith_switch = 0;
  if (!read_plane(args[0], v.plane) || !read_int16(args[1], v.iterations)) return false;
  float* const fields[] = {&v.zr, &v.zi, &v.cr, &v.ci, &v.range};
  for (int k = 0; k < 5; ++k)
    if (!read_real(args[2 + k], *fields[k])) return false;
  derive_view_geometry();
  return true;
}

// The bands of the whole view, row by row from the top, each row from the left;
// false at the first point whose mapping overflows or that lies outside the
// no-fault bounds.
bool compute_bands(std::vector<uint8_t>& bands) {
  ViewState& v = view_state;
  const bool julia = v.plane == plane_julia;
  for (v.row = 0; v.row < v.height; ++v.row) {
    float& row_value = julia ? v.cur_zi : v.cur_ci;
    v.col = 0;
    if (!store_mapped(vertical_value_wide(v.row, v.centre_row, v.step, v.aspect, julia ? v.zi : v.ci), row_value))
      return false;
    for (v.col = 0; v.col < v.width; ++v.col) {
      float& column_value = julia ? v.cur_zr : v.cur_cr;
      if (!store_mapped(horizontal_value_wide(v.col, v.centre_col, v.step, julia ? v.zr : v.cr), column_value) ||
          !point_cannot_fault(v.cur_zr, v.cur_zi, v.cur_cr, v.cur_ci, ArithPath::real))
        return false;
      const int16_t count = plain_real_count(v.cur_zr, v.cur_zi, v.cur_cr, v.cur_ci, v.iterations);
      bands[static_cast<size_t>(v.row) * v.width + v.col] = static_cast<uint8_t>(band_of_count(count, v.iterations));
    }
  }
  return true;
}

bool write_picture(const char* path, const std::vector<uint8_t>& bands, int16_t table) {
  std::vector<uint8_t> indices(bands.size());
  for (size_t k = 0; k < bands.size(); ++k) indices[k] = static_cast<uint8_t>(colour_tables[table][bands[k]]);
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fprintf(file, "P5\n%d %d\n255\n", view_state.width, view_state.height) > 0 &&
                       std::fwrite(indices.data(), 1, indices.size(), file) == indices.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc != 8 && argc != 10) || !read_view(argv + 1)) {
    std::fprintf(stderr, "usage: %s mandelbrot|julia BUDGET ZR ZI CR CI RANGE [TABLE OUT.pgm]\n", argv[0]);
    return 1;
  }
  int16_t table = 0;
  if (argc == 10 && (!read_int16(argv[8], table) || table < 0 || table >= colour_table_count)) {
    std::fprintf(stderr, "%s: colour table %s: not 0 to %d\n", argv[0], argv[8], colour_table_count - 1);
    return 1;
  }
  std::vector<uint8_t> bands(static_cast<size_t>(view_state.width) * view_state.height);
  if (!compute_bands(bands)) {
    std::fprintf(stderr,
                 "%s: the point at row %d, column %d overflows or lies outside "
                 "the no-fault bounds\n",
                 argv[0], view_state.row, view_state.col);
    return 1;
  }
  if (argc == 10 && !write_picture(argv[9], bands, table)) {
    std::perror(argv[9]);
    return 1;
  }
  size_t at_budget = 0;
  for (const uint8_t band : bands) at_budget += band == band_count - 1;
  std::printf("%zu points in the highest band\n", at_budget);
  return 0;
}
