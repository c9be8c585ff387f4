// The PC's character set (code page 437) and Unicode, both ways.
#pragma once

#include <array>

extern const std::array<char32_t, 256> cp437_to_unicode;

// The code 1 to 255 of a Unicode character in code page 437, or -1 when it has none.
int cp437_from_unicode(char32_t character);
