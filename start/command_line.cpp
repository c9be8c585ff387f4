/*
 * Answers --help and --version and reports through `status` whether the text got out. The
 * program's name and the paragraph on arithmetic are picked at compile time from
 * arith_is_extended, so the two builds describe themselves differently with the same code.
 */
#include "start/command_line.h"

#include <cstdio>
#include <cstring>

#include "common/arith.h"

#ifndef CPLANE_VERSION
#error "CPLANE_VERSION must be defined by the build (from the project's version)"
#endif

namespace {

constexpr int status_write_failure = 1;

// Which program this build is; the arithmetic rule is a compile definition.
constexpr const char* name = arith_is_extended ? "cplane" : "cplane-sw";
constexpr const char* arithmetic =
    arith_is_extended ? "cplane computes reals in x87 extended precision: each expression is\n"
                        "evaluated with a 64-bit significand and rounded only when stored.\n"
                      : "cplane-sw rounds every real operation at once: float with float in\n"
                        "single precision, anything with a double in double.\n";

void print_usage() {
  // The four %s take name, name, arithmetic, name in that order; a new one in the text needs its
  // argument at the same place.
  std::printf(
      "Usage: %s [1]\n"
      "       %s --help | --version\n"
      "\n"
      "An explorer of the Mandelbrot and Julia sets, with the exact pictures and keys\n"
      "of a classic MS-DOS program.\n%s"
      "\n"
      "  1          iterate in 32-bit fixed point instead: any first argument whose\n"
      "             first character is 1; any other argument is ignored\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n"
      "\n"
      "A dialogue of function keys and typed answers sets up each view. The keys of\n"
      "every screen, the settings (environment variables such as CPLANE_DISPLAY,\n"
      "CPLANE_KEYS and CPLANE_SCREENSHOT_DIR), key scripts and screen prints are\n"
      "described in the manual page, `man 6 %s`, and in README.md (installed in\n"
      "share/doc/cplane).\n",
      name, name, arithmetic, name);
}

void print_version() { std::printf("%s %s\n", name, CPLANE_VERSION); }

}  // namespace

bool informational_argument(int argc, char** argv, int& status) {
  // Exactly one argument counts: `--help x` has argc 3 and is left to the program.
  if (argc != 2 || argv[1] == nullptr) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    print_usage();
  } else if (std::strcmp(argv[1], "--version") == 0) {
    print_version();
  } else {
    return false;
  }
  // printf may only fill a buffer, so a full disk can show up first at the flush; ferror also
  // catches a write that failed earlier, while the text was being printed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", name);
    status = status_write_failure;
  } else {
    status = 0;
  }
  return true;
}
