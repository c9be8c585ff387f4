/*
 * Decodes short byte strings one character at a time with next_utf8 and compares the results with
 * a table. Malformed input must give U+FFFD and leave the position where decoding can go on.
 */
#include "pc/utf8.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

struct Utf8Case {
  const char* what;
  std::string_view bytes;
  std::vector<char32_t> decoded;  // U+FFFD for each sequence that is not a character
};

// Some literals are split because a hex escape would take a following A, B or D as another digit.
const Utf8Case utf8_cases[] = {
    {"ASCII", "A~", {U'A', U'~'}},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
    {"the last character", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
    {"overlong two bytes", "\xC0\x80" "A", {0xFFFD, U'A'}},
    {"overlong three bytes", "\xE0\x9F\xBF", {0xFFFD}},
    {"smallest three bytes", "\xE0\xA0\x80", {0x800}},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", {0xFFFD}},
    {"a surrogate", "\xED\xA0\x80", {0xFFFD}},
    {"just below the surrogates", "\xED\x9F\xBF", {0xD7FF}},
    {"a lone continuation byte", "\x80" "B", {0xFFFD, U'B'}},
    {"truncated at the end", "C\xE2\x82", {U'C', 0xFFFD}},
    {"interrupted by ASCII", "\xE2" "D", {0xFFFD, U'D'}},
    {"an invalid lead byte", "\xFF\xFE", {0xFFFD, 0xFFFD}},
};

TEST(Utf8, DecodesStrictlyAndResumesAfterWhatIsSpoiled) {
  for (const Utf8Case& c : utf8_cases) {
    SCOPED_TRACE(c.what);
    const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    std::vector<char32_t> decoded;
    // The loop has no step of its own: next_utf8 must move at forward on every call, even for bad
    // bytes, or this never ends.
    for (size_t at = 0; at < c.bytes.size();) decoded.push_back(next_utf8(data, c.bytes.size(), at));
    EXPECT_EQ(decoded, c.decoded);
  }
}

}  // namespace
