// A shared object opened for the dynamic loader so that loading it can neither
// hang nor crash the process: the loader would block for good opening a FIFO
// that nobody writes, and maps a truncated library's segments past the end of
// the file, where the first touch of such a page kills the process with SIGBUS.
#pragma once

#include <string>

// A descriptor of `file` opened for reading (close-on-exec, without waiting
// for a writer), or -1 with `reason` saying why it must not be loaded
// ("FILE: not a regular file", "FILE: file too short: ..."). The file must be
// a regular file; when it is an ELF object of this machine's class, every
// segment the loader maps must lie within it. A file that is no such object is
// left to the loader, which refuses it with its own reason without mapping it.
int open_loadable_file(const std::string& file, std::string& reason);

// The name under which the loader opens that very descriptor, so that the file
// checked is the file loaded ("/proc/self/fd/N").
std::string loader_path_of(int descriptor);
