// Writes a whole buffer to a file descriptor, retrying after signals and short
// writes. Async-signal-safe (no allocation, no locks), so the terminal's
// restore may use it from a signal handler.
#pragma once

#include <cstddef>

// 0 when every byte was written, else the errno of the failing write (EIO when
// the descriptor accepted nothing).
int write_all(int fd, const char* bytes, size_t length);

// The same on a non-blocking descriptor, waiting for room at most until
// `deadline_ms` (CLOCK_MONOTONIC, in milliseconds) has come: ETIMEDOUT when the
// reader took too little by then. A blocking descriptor is written as by
// write_all.
int write_all_before(int fd, const char* bytes, size_t length, long long deadline_ms);

// Now on CLOCK_MONOTONIC, in milliseconds; async-signal-safe.
long long monotonic_ms();
