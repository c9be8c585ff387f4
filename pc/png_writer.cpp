#include "pc/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

#include "pc/utf8.h"

namespace {

// What libpng's callbacks share with the caller.
struct PngSink {
  std::string* out;
  const PngRowStream* stream = nullptr;  // rows and bytes through the stream's functions instead
  bool out_of_memory = false;
  bool stopped = false;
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
  if (sink->stream != nullptr) {
    if (!sink->stream->write(reinterpret_cast<const char*>(data), length)) png_error(png, "cannot write");
    return;
  }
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
  png_byte* row_buffer;  // a streamed picture's row, filled by the stream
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
  for (png_uint_32 y = 0; y < plan.height; ++y) {
    if (sink.stream == nullptr) {
      png_write_row(png, plan.rows + static_cast<size_t>(y) * plan.width);
    } else if (sink.stream->fill_row(static_cast<int>(y), plan.row_buffer)) {
      png_write_row(png, plan.row_buffer);
    } else {
      sink.stopped = true;
      std::snprintf(sink.error, sizeof sink.error, "stopped");
      png_destroy_write_struct(&png, &info);
      return false;
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool valid_key(const std::string& key) {
  if (key.empty() || key.size() > 79 || key.front() == ' ' || key.back() == ' ') return false;
  if (key.find("  ") != std::string::npos) return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The characters of `text` when it is well-formed UTF-8; false when it is not.
bool utf8_characters(const std::string& text, std::u32string& characters) {
  characters.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = decode_utf8(bytes, text.size(), at);
    if (!character) return false;
    characters.push_back(*character);
  }
  return true;
}

// The bytes a chunk holds for `value`, and whether it must be iTXt.
std::string chunk_text(const std::string& value, bool& international) {
  std::u32string characters;
  international = false;
  if (!utf8_characters(value, characters)) return value;  // not UTF-8: Latin-1 bytes as they are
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

bool stream_indexed_png(const PngRowStream& stream, std::string& error) {
  if (stream.width <= 0 || stream.height <= 0 || stream.colours < 1 || stream.colours > 256) {
    error = "no picture to write";
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(stream.width));
  TextChunks chunks(stream.text);
  PngPlan plan{};
  plan.width = static_cast<png_uint_32>(stream.width);
  plan.height = static_cast<png_uint_32>(stream.height);
  plan.row_buffer = row.data();
  for (int i = 0; i < stream.colours; ++i) plan.palette[i] = {stream.palette[i].r, stream.palette[i].g, stream.palette[i].b};
  plan.colours = stream.colours;
  plan.texts = chunks.texts.data();
  plan.text_count = static_cast<int>(chunks.texts.size());
  PngSink sink{nullptr, &stream};
  if (write_png(plan, sink)) return true;
  error = sink.error;
  return false;
}
