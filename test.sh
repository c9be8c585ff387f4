#!/usr/bin/env bash
# Builds everything (installing missing Debian packages) and runs every test:
# the unit and in-process tests, the end-to-end runs of both programs, the page
# built for the browser against them in headless Chromium (CTest's web.* tests,
# which build the page with scripts/build-web), the same tests again in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for
# a bounded time (when clang-14 is present). Every build treats a warning as an
# error, also one compiled as ./run.sh compiles (-O3), where the optimiser sees more.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps test
jobs=$(nproc)

# Tests and benchmarks on explicitly: ./run.sh configures the same directory without them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCPLANE_TESTS=ON -DCPLANE_BENCH=ON -DCPLANE_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure --no-tests=error --timeout 1200

# Compiled only: the release flags of ./run.sh, tests and benchmarks included.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCPLANE_TESTS=ON -DCPLANE_BENCH=ON -DCPLANE_WERROR=ON >/dev/null
cmake --build build-release -j"$jobs"

if [ "${CPLANE_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCPLANE_SANITIZE=ON -DCPLANE_TESTS=ON -DCPLANE_BENCH=OFF \
    -DCPLANE_WERROR=ON
  cmake --build build-sanitize -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize -j"$jobs" --output-on-failure --no-tests=error --timeout 1800
fi
# Fuzzing for a bounded time (about a minute), then the kept crash cases replayed.
if [ "${CPLANE_SKIP_FUZZ:-0}" != 1 ] && command -v clang++-14 >/dev/null \
    && dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
  scripts/fuzz 10
fi
echo "All tests passed."
