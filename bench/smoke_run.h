// --smoke: each benchmark runs once for about a millisecond, so that a test can
// check cheaply that a benchmark program starts and its checks pass.
#pragma once

#include <cstring>

inline constexpr double smoke_min_time = 0.001;

// Removes --smoke from the arguments; true when it was there.
inline bool take_smoke_flag(int& argc, char** argv) {
  bool found = false;
  int kept = 0;
  for (int k = 0; k < argc; ++k) {
    if (k > 0 && std::strcmp(argv[k], "--smoke") == 0)
      found = true;
    else
      argv[kept++] = argv[k];
  }
  argc = kept;
  return found;
}
