// Regular files opened for reading, as the platform's named text files are:
// the open never waits (a FIFO without a writer is refused at once), takes only
// a regular file and is not inherited by other programs.
#pragma once

#include <string>

// The descriptor of `name` opened for reading, or -1 with the reason in
// `reason` (the system's text, or "Not a regular file").
int open_regular_file(const std::string& name, std::string& reason);

// Reads up to `size` bytes, retrying after signals: the count, 0 at the end,
// or -1 with the reason in `reason`.
long read_file_bytes(int fd, char* buffer, long size, std::string& reason);
