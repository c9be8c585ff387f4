/*
 * Bridges C++ calls to JavaScript methods on Module.page. The page_ functions reduce their
 * arguments to pointers and numbers, and the js_page_ bodies turn those addresses into strings or
 * typed arrays over the module's memory. The three EM_ASYNC_JS functions suspend the C++ stack
 * until the page's promise resolves, while the rest run straight through. Buffers that JavaScript
 * allocates for the PNG call are freed on the C++ side.
 */
#include "pc/web/page.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(void, js_page_draw, (const uint32_t* pixels, const uint32_t* with_cursor, int width, int height), {
  const image = at => at ? HEAPU32.subarray(at >> 2, (at >> 2) + width * height) : null;
  Module.page.draw(image(pixels), image(with_cursor), width, height);
});
EM_JS(void, js_page_text_screen, (const char* lines), { Module.page.textScreen(UTF8ToString(lines)); });
EM_JS(void, js_page_status, (const char* status), { Module.page.status(UTF8ToString(status)); });
EM_JS(void, js_page_message, (const char* line), { Module.page.message(UTF8ToString(line)); });
EM_JS(void, js_page_state, (const char* state), { Module.page.state(UTF8ToString(state)); });
// slice copies the bytes, so the page may keep them after the caller's buffer is gone; subarray
// would give only a view.
EM_JS(void, js_page_download, (const char* name, const uint8_t* bytes, size_t size), {
  Module.page.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_ASYNC_JS(void, js_page_bring_file, (const char* name), { await Module.page.bringFile(UTF8ToString(name)); });
EM_ASYNC_JS(void, js_page_wait_for_input, (int ms), { await Module.page.nextInput(ms); });
EM_ASYNC_JS(void, js_page_take_turn, (), { await Module.page.nextTurn(); });
EM_JS(double, js_page_now, (), { return performance.now(); });
// Returns a malloc'ed buffer (its size at *size) or 0 with the reason in *size's place as a string.
EM_JS(uint8_t*, js_page_encode_png, (const uint8_t* pixels, int width, int height, const uint8_t* palette, int colours,
                                     const char* text, size_t text_size, size_t* size, char** error), {
  try {
    const png = Module.page.encodePng(HEAPU8.subarray(pixels, pixels + width * height), width, height,
                                      HEAPU8.subarray(palette, palette + 3 * colours),
                                      HEAPU8.subarray(text, text + text_size));
    const out = _malloc(png.length);
    // HEAPU8 is named afresh after _malloc, since an allocation that grows the memory replaces the
    // heap views.
    HEAPU8.set(png, out);
    // The address counts bytes but HEAPU32 counts 4-byte words, so address 4096 is index 1024.
    HEAPU32[size >> 2] = png.length;
    return out;
  } catch (e) {
    // A thrown value need not be an Error; without a message the value itself becomes the text.
    const reason = String(e && e.message || e);
    // One byte more for the NUL that stringToUTF8 writes: "é" takes 2 + 1 = 3.
    const length = lengthBytesUTF8(reason) + 1;
    const buffer = _malloc(length);
    stringToUTF8(reason, buffer, length);
    HEAPU32[error >> 2] = buffer;
    return 0;
  }
});
// clang-format on

void page_draw(const uint32_t* pixels, const uint32_t* with_cursor, int width, int height) {
  // The page receives views of the program's memory, not copies, so it must copy any pixels it
  // wants after this call returns.
  js_page_draw(pixels, with_cursor, width, height);
}
void page_text_screen(const std::string& lines) { js_page_text_screen(lines.c_str()); }
void page_status(const std::string& status) { js_page_status(status.c_str()); }
void page_message(const std::string& line) { js_page_message(line.c_str()); }
void page_state(const char* state) { js_page_state(state); }
void page_download(const std::string& name, const uint8_t* bytes, size_t size) {
  js_page_download(name.c_str(), bytes, size);
}
void page_bring_file(const std::string& name) { js_page_bring_file(name.c_str()); }
void page_take_turn() { js_page_take_turn(); }
void page_wait_for_input(int ms) { js_page_wait_for_input(ms); }
double page_now() { return js_page_now(); }

bool page_encode_png(const uint8_t* pixels, int width, int height, const uint8_t* palette, int colours,
                     const char* text, size_t text_size, std::string& png, std::string& error) {
  size_t size = 0;
  char* reason = nullptr;
  uint8_t* bytes = js_page_encode_png(pixels, width, height, palette, colours, text, text_size, &size, &reason);
  if (bytes == nullptr) {
    error = reason != nullptr ? reason : "the page could not make the PNG";
    std::free(reason);
    return false;
  }
  // The size is passed explicitly because PNG data contains zero bytes; the string holds its own
  // copy, so the buffer can be freed.
  png.assign(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return true;
}
