/*
 * Recovers a view from the text stored in a PNG file. One function collects the file's text pairs
 * through libpng, another finds a pair by its key, and the last splits the fields, checks that the
 * required ones are present and converts them into a PrintedView. The reading and parsing
 * functions return false with a reason in error, and the view or the text may then be partly
 * filled, so callers must use them only after success.
 */
#include "poster/printed_view.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "control/setup_dialogue.h"
#include "pc/formatted_input.h"
#include "poster/poster_view.h"

namespace {

// What the libpng callbacks can reach through the error pointer. The file is borrowed from
// read_png_text, which closes it. An error still empty after a failure means libpng reported
// nothing, and it is then described as out of memory.
struct ReadState {
  std::FILE* file;
  char error[160] = "";
};

// libpng requires its error handler not to return. The message is copied, cut to 159 characters if
// longer, before the jump back to the setjmp in read_chunks.
[[noreturn]] void keep_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(state->error, sizeof state->error, "%s", message);
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// The chunks belong to the info structure, so keys and values are copied before it is destroyed. A
// chunk without text becomes an empty string.
void append_text(png_structp png, png_infop info, PngTextPairs& text) {
  png_textp chunks = nullptr;
  const int count = png_get_text(png, info, &chunks, nullptr);
  for (int i = 0; i < count; ++i) text.emplace_back(chunks[i].key, chunks[i].text ? chunks[i].text : "");
}

// libpng reports errors by longjmp: no object with a destructor lives here
// but the ones made before setjmp. The rows are read one at a time into one
// buffer, only to reach the chunks after the picture.
bool read_chunks(ReadState& state, std::vector<png_byte>& row, PngTextPairs& text) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, keep_error, ignore_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  png_infop end = info ? png_create_info_struct(png) : nullptr;
  // The null test comes first, so setjmp runs only when all three structures exist, and one
  // cleanup serves failed allocations and later errors alike. The three pointers must not be
  // changed between setjmp and a possible jump, or their values here would be indeterminate.
  if (end == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
    return false;
  }
  png_init_io(png, state.file);
  // No print or poster is larger; a larger picture is refused before any row is read.
  png_set_user_limits(png, poster_size_limit, poster_size_limit);
  png_read_info(png, info);
  append_text(png, info, text);
  // An interlaced picture takes several passes over its rows, any other just one. This call must
  // come before png_read_update_info, which settles the row size that the buffer is given below.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  row.resize(png_get_rowbytes(png, info));
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
  png_read_end(png, end);
  append_text(png, end, text);
  png_destroy_read_struct(&png, &info, &end);
  return true;
}

// Parses all of `text` as the program's conversion reads a typed answer.
bool whole_real(const std::string& text, float& value) {
  // The conversion may stop early, so its count must equal the length: "1.5x" is refused although
  // it begins with a number.
  return !text.empty() && convert_real(text, value) == text.size();
}

bool whole_int16(const std::string& text, int16_t& value) {
  // Digits beyond 16 bits would be read as the nearest 16-bit value; a print
  // never holds them.
  if (text.empty() || text.size() > 6 || convert_int16(text, value) != text.size()) return false;
  // Only the plain spelling survives the trip back to text: "007" would return as "7" and is
  // refused. The length limit of 6 leaves room for "-32768".
  return std::to_string(value) == text;
}

struct NamedCode {
  const char* name;
  int code;
};
constexpr NamedCode modes[] = {{"4", mode_cga_320x200}, {"13", mode_ega_320x200}, {"14", mode_ega_640x200},
                               {"16", mode_ega_640x350}, {"18", mode_vga_640x480}, {"20", mode_hercules},
                               {"21", mode_hercules_coarse}};
constexpr NamedCode function_keys[] = {{"F1", key::f1}, {"F2", key::f2}, {"F3", key::f3}, {"F4", key::f4},
                                       {"F5", key::f5}, {"F6", key::f6}, {"F7", key::f7}, {"F8", key::f8},
                                       {"F9", key::f9}, {"F10", key::f10}};

template <size_t N>
bool named_code(const NamedCode (&table)[N], const std::string& name, int& code) {
  // When no name matches, code keeps its old value, so callers must look at the result first.
  for (const NamedCode& entry : table)
    if (name == entry.name) {
      code = entry.code;
      return true;
    }
  return false;
}

bool fail(std::string& error, const std::string& reason) {
  error = reason;
  return false;
}

}  // namespace

bool read_png_text(const std::string& path, PngTextPairs& text, std::string& error) {
  text.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), std::fclose);
  if (!file) return fail(error, std::string("cannot read ") + path + ": " + std::strerror(errno));
  unsigned char signature[8] = {};
  if (std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
      png_sig_cmp(signature, 0, sizeof signature) != 0)
    return fail(error, path + " is not a print: not a PNG file");
  // The signature was read only for the check; libpng is not told of it and expects to read those
  // 8 bytes itself.
  std::rewind(file.get());
  ReadState state{file.get()};
  std::vector<png_byte> row;
  if (!read_chunks(state, row, text))
    return fail(error, path + " is not a print: a damaged PNG file, or one larger than 32767 pixels a side (" +
                           (state.error[0] ? state.error : "out of memory") + ")");
  return true;
}

// The first pair with the key wins. The pointer leads into text and holds only while that list is
// neither changed nor destroyed.
const std::string* text_value(const PngTextPairs& text, const std::string& key) {
  for (const auto& [k, v] : text)
    if (k == key) return &v;
  return nullptr;
}

bool parse_view_fields(const std::string& fields, PrintedView& view, std::string& error) {
  std::map<std::string, std::string> values;
  size_t at = 0;
  while (at < fields.size()) {
    if (fields[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = fields.find(' ', at);
    if (end == std::string::npos) end = fields.size();
    const std::string item = fields.substr(at, end - at);
    at = end;
    // The split is at the first equals sign, so "a=b=c" gives the name a and the value "b=c". An
    // empty value passes here and is refused by the check of its field.
    const size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) return fail(error, "the view holds \"" + item + "\", not name=value");
    const std::string name = item.substr(0, equals);
    if (!values.emplace(name, item.substr(equals + 1)).second) return fail(error, "the view names " + name + " twice");
  }
  const auto field = [&](const char* name) -> const std::string* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
  };
  // Names outside this list are stored but not looked at, so additional fields do no harm.
  // Checking presence here first lets the code below dereference field() without a null test.
  const char* required[] = {"program", "arithmetic", "mode", "palette", "iterations", "plane",
                            "zr",      "zi",         "cr",   "ci",      "range"};
  for (const char* name : required)
    if (field(name) == nullptr) return fail(error, std::string("the view has no ") + name);
  const auto bad = [&](const char* name, const char* what) {
    return fail(error, std::string("the view's ") + name + " \"" + *field(name) + "\" is not " + what);
  };

  view.program = *field("program");
  if (view.program != "cplane" && view.program != "cplane-sw") return bad("program", "cplane or cplane-sw");
  const std::string& arithmetic = *field("arithmetic");
  if (arithmetic != "real" && arithmetic != "fixed-point") return bad("arithmetic", "real or fixed-point");
  view.fixed_point = arithmetic == "fixed-point";
  int code = 0;
  if (!named_code(modes, *field("mode"), code)) return bad("mode", "a display mode (4, 13, 14, 16, 18, 20, 21)");
  view.mode = static_cast<DisplayMode>(code);
  // A known key name is not enough: the key must also belong to the palette screen of the mode, so
  // the mode has to be parsed before it.
  if (!named_code(function_keys, *field("palette"), code) ||
      palette_key_without_file(view.mode, static_cast<uint8_t>(code)) == 0)
    return bad("palette", "a key of the mode's palette screen");
  view.palette_key = static_cast<uint8_t>(code);
  if (!whole_int16(*field("iterations"), view.iterations)) return bad("iterations", "a 16-bit integer");
  const std::string& plane = *field("plane");
  if (plane != "Mandelbrot" && plane != "Julia") return bad("plane", "Mandelbrot or Julia");
  view.plane = plane == "Julia" ? plane_julia : plane_mandelbrot;
  struct Real {
    const char* name;
    float PrintedView::*value;
  };
  const Real reals[] = {{"zr", &PrintedView::zr}, {"zi", &PrintedView::zi}, {"cr", &PrintedView::cr},
                        {"ci", &PrintedView::ci}, {"range", &PrintedView::range}};
  for (const Real& real : reals)
    if (!whole_real(*field(real.name), view.*real.value)) return bad(real.name, "a number");
  return true;
}
