#include "pc/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// What libpng's callbacks share with the caller.
struct PngSink {
  std::string* out;
  bool out_of_memory = false;
  char error[160] = "";
};

[[noreturn]] void keep_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  std::snprintf(sink->error, sizeof sink->error, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are about what libpng repaired; the file is still whole.
void ignore_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  try {
    sink->out->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    sink->out_of_memory = true;
  }
  if (sink->out_of_memory) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// Everything the writing needs, prepared with no libpng call in flight.
struct PngPlan {
  png_uint_32 width, height;
  const png_byte* rows;
  png_color palette[256];
  int colours;
  bool fast;
  png_text* texts;
  int text_count;
};

// libpng reports errors by longjmp, so this function holds no object with a
// destructor.
bool write_png(const PngPlan& plan, PngSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, keep_error, ignore_warning);
  if (png == nullptr) {
    std::snprintf(sink.error, sizeof sink.error, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (info == nullptr) std::snprintf(sink.error, sizeof sink.error, "out of memory");
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &sink, append_bytes, flush_nothing);
  // Screen prints are runs of a few colours: run-length matching packs them
  // about as small as the default search in a third of the time, and the
  // filters libpng would try gain nothing on palette indices.
  if (plan.fast) {
    png_set_compression_level(png, 1);
  } else {
    png_set_compression_strategy(png, Z_RLE);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, plan.width, plan.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, plan.palette, plan.colours);
  if (plan.text_count > 0) png_set_text(png, info, plan.texts, plan.text_count);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < plan.height; ++y) png_write_row(png, plan.rows + static_cast<size_t>(y) * plan.width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool valid_key(const std::string& key) {
  if (key.empty() || key.size() > 79 || key.front() == ' ' || key.back() == ' ') return false;
  if (key.find("  ") != std::string::npos) return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The characters of `text` when it is well-formed UTF-8 (shortest forms, no
// surrogates); false when it is not.
bool decode_utf8(const std::string& text, std::u32string& characters) {
  characters.clear();
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    characters.push_back(code);
    i += static_cast<size_t>(length);
  }
  return true;
}

// The bytes a chunk holds for `value`, and whether it must be iTXt.
std::string chunk_text(const std::string& value, bool& international) {
  std::u32string characters;
  international = false;
  if (!decode_utf8(value, characters)) return value;  // not UTF-8: Latin-1 bytes as they are
  if (std::any_of(characters.begin(), characters.end(), [](char32_t c) { return c > 0xFF; })) {
    international = true;
    return value;
  }
  return std::string(characters.begin(), characters.end());
}

// The chunks' strings, kept alive while libpng reads them.
struct TextChunks {
  std::vector<std::string> keys, values;
  std::vector<png_text> texts;
  std::string empty;

  explicit TextChunks(const PngTextPairs* pairs) {
    if (pairs == nullptr) return;
    for (const auto& [key, value] : *pairs) {
      if (!valid_key(key)) continue;
      bool international = false;
      keys.push_back(key);
      values.push_back(chunk_text(value, international));
      png_text text{};
      text.compression = international ? PNG_ITXT_COMPRESSION_NONE : PNG_TEXT_COMPRESSION_NONE;
      texts.push_back(text);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      texts[i].key = keys[i].data();
      texts[i].text = values[i].data();
      if (texts[i].compression == PNG_ITXT_COMPRESSION_NONE) {
        texts[i].lang = empty.data();
        texts[i].lang_key = empty.data();
      }
    }
  }
};

}  // namespace

bool encode_indexed_png(const IndexedFrame& picture, const PngOptions& options, std::string& png,
                        std::string& error) {
  png.clear();
  const int colours = png_palette_size(picture, options, error);
  if (colours == 0) return false;
  TextChunks chunks(options.text);
  PngPlan plan{};
  plan.width = static_cast<png_uint_32>(picture.width);
  plan.height = static_cast<png_uint_32>(picture.height);
  plan.rows = picture.pixels.data();
  for (int i = 0; i < colours; ++i) plan.palette[i] = {picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};
  plan.colours = colours;
  plan.fast = options.fast;
  plan.texts = chunks.texts.data();
  plan.text_count = static_cast<int>(chunks.texts.size());
  PngSink sink{&png};
  if (write_png(plan, sink)) return true;
  png.clear();
  error = sink.error;
  return false;
}
