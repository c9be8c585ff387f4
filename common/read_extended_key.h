#pragma once

#include <cstdint>

// Reads keys until the 0 prefix of an extended key arrives, discarding every
// other character, then returns the code that follows it (0 to 255).
uint8_t read_extended_key();
