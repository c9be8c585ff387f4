// Writes a whole buffer to a file descriptor, retrying after signals and short
// writes. Async-signal-safe (no allocation, no locks), so the terminal's
// restore may use it from a signal handler.
#pragma once

#include <cstddef>

// 0 when every byte was written, else the errno of the failing write (EIO when
// the descriptor accepted nothing).
int write_all(int fd, const char* bytes, size_t length);
