/*
 * Skips values from read_key until it yields 0, then returns the next one narrowed to a byte.
 */
#include "common/read_extended_key.h"

#include "pc/platform.h"

uint8_t read_extended_key() {
  while (read_key() != 0) {
  }
  return static_cast<uint8_t>(read_key());
}
